#pragma once

#include "editor/editorstate.h"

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
constexpr int RowStride = 256;

// The three layout constants of the editor state, as start-up sets them.
inline void SetLayoutConstants(EditorState &state)
{
    state.RowStride = RowStride;
    state.ViewCols = Columns;
    state.ViewRows = Rows;
}

// The layout byte behind a cell at view position (h, v), for drawing and for
// placing alike. Before the constants are set there is no such byte (-1).
inline int LayoutIndex(const EditorState &state, int cell, int h, int v)
{
    if (state.ViewCols <= 0 || state.RowStride <= 0)
        return -1;
    return (v + 1 + cell / state.ViewCols) * state.RowStride + h + cell % state.ViewCols;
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
