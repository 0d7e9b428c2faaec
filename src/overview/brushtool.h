#pragma once

#include "overview/overviewtool.h"

// Paints the current tile on the byte pressed and on every byte a drag
// passes, those between two pointer positions included; one step for undo
// when the button is let go.
class BrushTool : public OverviewTool
{
public:
    using OverviewTool::OverviewTool;

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &at, bool held) override;
    void release(const OverviewPointer &at) override;
    void leave() override;

private:
    void paintTo(OverviewGeometry::Byte byte);

    bool m_stroke = false;
    // The last byte painted while the pointer stayed inside the overview.
    std::optional<OverviewGeometry::Byte> m_last;
    std::vector<Placement> m_changes;
};
