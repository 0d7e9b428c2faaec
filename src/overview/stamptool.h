#pragma once

#include "overview/overviewtool.h"

class TileThumbnails;

// A pasted stamp: it follows the pointer, held by its middle, shown over the
// bytes, and each press places it, clipped at the edge of the reachable
// bytes, as one step for undo.
class StampTool : public OverviewTool
{
public:
    StampTool(OverviewToolHost &host, const TileThumbnails &thumbnails, ToolGeometry::Stamp stamp,
              OverviewGeometry::Byte at);

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &at, bool held) override;
    void release(const OverviewPointer &) override {}
    void leave() override;
    void paintOver(QPainter &painter, int side) const override;

    // Places the stamp held at byte.
    void placeAt(OverviewGeometry::Byte byte);
    QRect covered() const;
    // Whether the stamp shows tile's picture.
    bool holds(quint8 tile) const;

private:
    void follow(OverviewGeometry::Byte byte);

    const TileThumbnails &m_thumbnails;
    ToolGeometry::Stamp m_stamp;
    OverviewGeometry::Byte m_origin;
};
