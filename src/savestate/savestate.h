#pragma once

#include "savestate/filestamp.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The two blocks of a savestate that the editor reads and writes: the image,
// and the level layout, which is a part of it.
struct SavestateBlocks
{
    static constexpr int ImageSize = 140408;
    static constexpr int LayoutSize = 4097; // indices 0..4096: one byte more than 16 rows

    std::array<quint8, ImageSize> StateImage{};
    std::array<quint8, LayoutSize> LevelLayout{};
};

// Where the editor's two blocks lie in a Genecyst savestate. The layout block
// sits inside the image: work RAM starts at 9336, and the layout is work RAM
// 0x8000..0x9000.
namespace Savestate {
constexpr qint64 ImageOffset = 0;
constexpr qint64 ImageSize = SavestateBlocks::ImageSize;   // 0x22478
constexpr qint64 LayoutOffset = 42104;                     // 0xA478
constexpr qint64 LayoutSize = SavestateBlocks::LayoutSize; // 0x1001
} // namespace Savestate

// The savestate as opened or last saved: the regular file that its name led
// to, by that file's own path (no link in it), and the file's stamp.
struct SavestateFile
{
    QString path;
    FileStamp stamp;
    // Which folder path lay in (device and inode): a save works in that
    // folder only, even if another is put at its path.
    quint64 folderDevice = 0;
    quint64 folderInode = 0;
    // The name the user opened it by, links and all: what every message
    // calls the savestate.
    QString shownPath;
};

// What stands at a savestate's path now, held against the file remembered.
struct SavestateEntry
{
    enum class Kind {
        Opened,    // the very file, as opened or last saved
        Missing,   // nothing: a save creates the file
        Rewritten, // the same file, changed since
        Replaced,  // another file
        Link,      // a symbolic link, to target, which may not exist
        Unusable,  // a folder, a FIFO, a device, its folder gone or replaced: a save fails
    };
    Kind kind = Kind::Missing;
    // The stamp of what stands there, tells one look from a later one.
    FileStamp stamp;
    // Link: what the link holds, as it holds it.
    QString target;

    friend bool operator==(const SavestateEntry &, const SavestateEntry &) = default;
};

// How a save puts the bytes into the file.
enum class SaveMethod {
    // A new file beside the savestate takes them, and then its name.
    Replace,
    // The savestate itself is rewritten: a save cut short leaves it torn.
    InPlace,
};

struct SaveOutcome
{
    enum class Result {
        Saved,     // the name holds the new bytes
        Failed,    // the savestate was left as it was; error says why
        Changed,   // what stands at the path is not what was accepted: entry says what is
        NoNewFile, // the folder cannot take a new file; error says why
    };
    Result result = Result::Failed;
    // The file as saved; also after a failed write in place, which may have
    // changed it.
    std::optional<SavestateFile> written;
    SavestateEntry entry;
    // Why it failed; for a save whose folder could not be flushed, or whose
    // old savestate could not be removed, what is left to know.
    QString error;
    // Changed: where another program's file is kept that came to the name
    // during the save, after what came out of it went back; empty if none.
    QString kept;
};

// Reads the layout block and the image of fileName into the state, and gives
// the file as it was when read. On failure the state is left exactly as it
// was and error says why, naming the file. Only a regular file is read; a
// file shorter than a savestate is refused; bytes past the image are not read.
std::optional<SavestateFile> LoadState(SavestateBlocks &state, const QString &fileName, QString *error = nullptr);

// What stands at the savestate's path now.
SavestateEntry LookAtSavestate(const SavestateFile &opened);

// Writes the image with the layout laid over it, followed by every byte from
// the image's end on of the file at the path, and flushes it to the disk.
// Only what the caller accepted is written over: anything else at the path
// gives Changed and is left alone. Nothing at the path is created.
//
// Replace writes a new hidden file in the savestate's folder, gives it the
// savestate's owner, group and mode and exchanges it with what stands at
// the path, so that the name holds the old bytes or the new ones, never a
// mix. What came out of the name is then held against what was accepted,
// and put back at once if it is not that, giving Changed; so is a file
// changed while its bytes after the image were copied. Only the copy, as it
// was made, and the savestate accepted, as it was accepted, are ever
// removed: another program's file that comes to the name during the save
// stays, under the name kept gives. Where the file system takes no
// exchange, what stands at the name is moved aside first and looked at, and
// the copy then takes the name by a step that replaces nothing (a rename
// only to a free name, or a hard link); a file system that takes neither
// gets a look right before a plain rename, which narrows the time for a
// change but cannot close it. A savestate that the program may not
// write is refused first. Where the folder cannot take the new file, the
// result is NoNewFile. A save that succeeds removes the hidden files that
// saves cut short left beside the savestate, but none another save still
// writes.
//
// InPlace rewrites the file remembered, with the space for the image set
// aside first, so that a disk too full for it gets no byte at all.
SaveOutcome WriteState(const SavestateBlocks &state, const SavestateFile &opened, const SavestateEntry &accepted,
                       SaveMethod method = SaveMethod::Replace);
