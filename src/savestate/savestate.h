#pragma once

#include "app/editorstate.h"

#include <QString>

// Where the editor's two blocks lie in a Genecyst savestate. The layout block
// sits inside the image: work RAM starts at 9336, and the layout is work RAM
// 0x8000..0x9000.
namespace Savestate {
constexpr qint64 ImageOffset = 0;
constexpr qint64 ImageSize = EditorState::ImageSize;   // 0x22478
constexpr qint64 LayoutOffset = 42104;                 // 0xA478
constexpr qint64 LayoutSize = EditorState::LayoutSize; // 0x1001
} // namespace Savestate

// Reads the layout block and the image of fileName into the state. On failure
// the state is left exactly as it was and error says why, naming the file.
// A file shorter than a savestate is refused; bytes past the image are not read.
bool LoadState(EditorState &state, const QString &fileName, QString *error);

// Writes the image with the layout laid over it at its offset, in place and
// in one write, then flushes it to the disk. The file keeps any bytes past the
// image and is never shortened; a missing file is created.
bool WriteState(const EditorState &state, const QString &fileName, QString *error);
