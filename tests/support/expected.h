#pragma once

#include <QString>
#include <QtGlobal>

// Picture names and layout indices as the file and view rules give them,
// written out here rather than taken from the editor's own functions, so a
// fault in those cannot move a test's expectation along with it.
namespace Expected {

// prefix, the tile number in upper-case hexadecimal without leading zeros,
// ".gif": tile 0x2A of prefix "t" is "t2A.gif", tile 10 "tA.gif".
QString pictureName(const QString &prefix, quint8 tile);

// The layout byte that cell shows at view position (h, v): cell 0 at (12, 2)
// shows index 780, cell 11 at the origin 771.
int layoutIndex(int cell, int h, int v);

} // namespace Expected
