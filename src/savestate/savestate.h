#pragma once

#include "app/editorstate.h"
#include "savestate/filestamp.h"

#include <QString>

#include <optional>

// Where the editor's two blocks lie in a Genecyst savestate. The layout block
// sits inside the image: work RAM starts at 9336, and the layout is work RAM
// 0x8000..0x9000.
namespace Savestate {
constexpr qint64 ImageOffset = 0;
constexpr qint64 ImageSize = EditorState::ImageSize;   // 0x22478
constexpr qint64 LayoutOffset = 42104;                 // 0xA478
constexpr qint64 LayoutSize = EditorState::LayoutSize; // 0x1001
} // namespace Savestate

// Reads the layout block and the image of fileName into the state, and gives
// the stamp of the file as it was when read. On failure the state is left
// exactly as it was and error says why, naming the file. Only a regular file
// is read; a file shorter than a savestate is refused; bytes past the image
// are not read.
std::optional<FileStamp> LoadState(EditorState &state, const QString &fileName, QString *error = nullptr);

// Writes the image with the layout laid over it at its offset, in place and
// in one go, then flushes it to the disk, and gives the stamp of the file as
// written. The file keeps any bytes past the image and is never shortened; a
// missing file is created. Only a regular file is written, and the space for
// the image is set aside first: a disk too full for it gets no byte at all.
std::optional<FileStamp> WriteState(const EditorState &state, const QString &fileName, QString *error = nullptr);

// The stamp of the file of that name now, to hold against the one LoadState
// or WriteState gave. Only a regular file has one.
std::optional<FileStamp> ReadFileStamp(const QString &fileName, QString *error = nullptr);
