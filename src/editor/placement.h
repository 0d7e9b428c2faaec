#pragma once

#include <QtGlobal>

// One byte of the layout that an edit changed: what it held before and what
// it holds after.
struct Placement
{
    int index;
    quint8 before;
    quint8 after;
};
