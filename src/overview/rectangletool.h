#pragma once

#include "overview/overviewtool.h"

// A drag spans a rectangle of bytes, outlined while it lasts; letting go
// gives every byte in it the current tile, as one step for undo.
class RectangleTool : public OverviewTool
{
public:
    using OverviewTool::OverviewTool;

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &at, bool held) override;
    void release(const OverviewPointer &at) override;
    void leave() override;
    void paintOver(QPainter &painter, int side) const override;

    std::optional<QRect> spanned() const;

private:
    void spanTo(OverviewGeometry::Byte byte);

    std::optional<OverviewGeometry::Byte> m_anchor;
    OverviewGeometry::Byte m_corner{0, 0};
};
