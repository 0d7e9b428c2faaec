#pragma once

#include <array>
#include <span>

// Which layout byte each of the 12 cells of the level view shows. Cells are
// numbered row by row, 4 to a row; layout row 0 is never shown.
namespace ViewGeometry {

constexpr int Columns = 4;
constexpr int Rows = 3;
constexpr int CellCount = Columns * Rows;
constexpr int MaxHorizontal = 124;
constexpr int MaxVertical = 13;
constexpr int LastLayoutIndex = 4096;

constexpr int LayoutIndex(int cell, int h, int v, int rowStride = 256, int viewCols = Columns)
{
    return (v + 1 + cell / viewCols) * rowStride + h + cell % viewCols;
}

constexpr bool InsideLayout(int index)
{
    return index >= 0 && index <= LastLayoutIndex;
}

// A one-step scroll: pictures handed on (to <- from), in an order that passes
// each picture on before its cell is overwritten, then the uncovered cells.
struct Move
{
    int to;
    int from;
};

struct ShiftPlan
{
    std::span<const Move> moves;
    std::span<const int> loads;
};

enum class Step { Left, Right, Up, Down };

// The four plans, in the order in which a redraw tests them.
constexpr std::array<Step, 4> StepOrder{Step::Left, Step::Right, Step::Up, Step::Down};

const ShiftPlan &PlanFor(Step step);

// Whether a redraw with these steps takes the one-step plan of step.
constexpr bool Applies(Step step, int horizontalStep, int verticalStep)
{
    switch (step) {
    case Step::Left: return horizontalStep == -1;
    case Step::Right: return horizontalStep == 1;
    case Step::Up: return verticalStep == -1;
    case Step::Down: return verticalStep == 1;
    }
    return false;
}

// More than one step either way needs all 12 cells loaded again.
constexpr bool NeedsFullRedraw(int horizontalStep, int verticalStep, bool forced)
{
    return horizontalStep > 1 || horizontalStep < -1 || verticalStep < -1 || verticalStep > 1 || forced;
}

} // namespace ViewGeometry
