#pragma once

#include "overview/overviewtool.h"

// A drag selects a rectangle of bytes, for copying or filling.
class SelectTool : public OverviewTool
{
public:
    using OverviewTool::OverviewTool;

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &at, bool held) override;
    void release(const OverviewPointer &at) override;
    void leave() override { m_anchor.reset(); }

private:
    std::optional<OverviewGeometry::Byte> m_anchor;
};
