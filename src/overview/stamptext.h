#pragma once

#include "overview/toolgeometry.h"

#include <QString>

#include <optional>

// A stamp as text on the clipboard: one line per row, the tiles as two
// upper-case hex digits apart by a space, "--" where the stamp holds no tile.
QString StampText(const ToolGeometry::Stamp &stamp);

// A stamp from such text, however it was written: hex digits of either case,
// one or two to a tile, apart by spaces or tabs, a line ending of either kind.
// Anything else gives nothing, and reason says why.
std::optional<ToolGeometry::Stamp> ParseStampText(const QString &text, QString *reason);
