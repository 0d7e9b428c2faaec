#pragma once

#include "editor/placement.h"
#include "overview/overviewgeometry.h"
#include "overview/toolgeometry.h"

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// Where the pointer is: the byte under it, or the nearest one when it is
// outside the overview.
struct OverviewPointer
{
    OverviewGeometry::Byte byte;
    bool inside;
};

// What the overview gives its tools: the layout, the current tile, and the
// ways to change and show things.
class OverviewToolHost
{
public:
    virtual const ToolGeometry::Layout &layout() const = 0;
    virtual quint8 currentTile() const = 0;
    // Writes the changes into the layout now; the overview and the level
    // view's cells follow.
    virtual void write(const std::vector<Placement> &changes) = 0;
    // Records changes already written as one step for undo, named after the
    // tool; nothing when there are none.
    virtual void record(const QString &tool, std::vector<Placement> changes) = 0;
    // Writes and records at once.
    void apply(const QString &tool, std::vector<Placement> changes)
    {
        write(changes);
        record(tool, std::move(changes));
    }
    // The frame shows there while a drag lasts, at the view again for none.
    virtual void setDragFrame(std::optional<OverviewGeometry::ViewPosition> frame) = 0;
    virtual void requestView(OverviewGeometry::ViewPosition position) = 0;
    // The selection: an area of bytes, or none.
    virtual void setSelection(std::optional<QRect> area) = 0;
    // Repaints what lies over an area of bytes.
    virtual void updateArea(const QRect &bytes) = 0;

protected:
    ~OverviewToolHost() = default;
};

// One tool of the overview: what a press, a move and a release of the left
// button do, and what it draws over the bytes.
class OverviewTool
{
public:
    explicit OverviewTool(OverviewToolHost &host) : m_host(host) {}
    virtual ~OverviewTool() = default;

    virtual void press(const OverviewPointer &at) = 0;
    // A move with the button held or not.
    virtual void move(const OverviewPointer &at, bool held) = 0;
    virtual void release(const OverviewPointer &at) = 0;
    // Another tool takes over: what is under way ends.
    virtual void leave() {}
    // Draws over the bytes, side pixels to a tile.
    virtual void paintOver(QPainter &, int /*side*/) const {}

protected:
    OverviewToolHost &m_host;
};

// The tools of the overview's strip, in its order, with their keys.
enum class OverviewToolKind { Navigate, Brush, Rectangle, Fill, Select };

struct OverviewToolInfo
{
    OverviewToolKind kind;
    const char *name;
    char key;
};

inline constexpr OverviewToolInfo OverviewTools[] = {
    {OverviewToolKind::Navigate, "Navigate", 'N'}, {OverviewToolKind::Brush, "Brush", 'B'},
    {OverviewToolKind::Rectangle, "Rectangle", 'R'}, {OverviewToolKind::Fill, "Fill", 'F'},
    {OverviewToolKind::Select, "Select", 'S'},
};
