#pragma once

#include "overview/overviewtool.h"

// A press gives the current tile to the byte and to every byte 4-connected
// to it that holds the same tile, as one step for undo.
class FillTool : public OverviewTool
{
public:
    using OverviewTool::OverviewTool;

    void press(const OverviewPointer &at) override;
    void move(const OverviewPointer &, bool) override {}
    void release(const OverviewPointer &) override {}
};
