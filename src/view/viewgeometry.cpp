/*
 * Holds, for each one-step scroll, which cells take a neighbour's picture and which edge cells
 * load anew.
 */
#include "view/viewgeometry.h"

namespace ViewGeometry {
namespace {

// Cell 3 takes cell 2's picture before 2 takes 1's; the reverse order would spread cell 0's
// picture along the row.
constexpr Move LeftMoves[] = {{3, 2}, {7, 6}, {11, 10}, {2, 1}, {6, 5}, {10, 9}, {1, 0}, {5, 4}, {9, 8}};
constexpr int LeftLoads[] = {0, 4, 8};

constexpr Move RightMoves[] = {{0, 1}, {4, 5}, {8, 9}, {1, 2}, {5, 6}, {9, 10}, {2, 3}, {6, 7}, {10, 11}};
constexpr int RightLoads[] = {3, 7, 11};

constexpr Move UpMoves[] = {{11, 7}, {10, 6}, {9, 5}, {8, 4}, {7, 3}, {6, 2}, {5, 1}, {4, 0}};
constexpr int UpLoads[] = {0, 1, 2, 3};

constexpr Move DownMoves[] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}, {5, 9}, {6, 10}, {7, 11}};
constexpr int DownLoads[] = {8, 9, 10, 11};

// PlanFor indexes this by Step's value, so the rows must keep the enum's order.
const ShiftPlan Plans[] = {
    {LeftMoves, LeftLoads},
    {RightMoves, RightLoads},
    {UpMoves, UpLoads},
    {DownMoves, DownLoads},
};

} // namespace

const ShiftPlan &PlanFor(Step step)
{
    return Plans[static_cast<int>(step)];
}

} // namespace ViewGeometry
