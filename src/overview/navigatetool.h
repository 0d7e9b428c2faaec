#pragma once

#include "overview/overviewtool.h"

// The default tool: a press or a drag moves the view's frame to the byte
// under the pointer, and letting go asks the level view to go there.
class NavigateTool : public OverviewTool
{
public:
    using OverviewTool::OverviewTool;

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &at, bool held) override;
    void release(const OverviewPointer &at) override;
    void leave() override;

private:
    std::optional<OverviewGeometry::ViewPosition> m_drag;
};
