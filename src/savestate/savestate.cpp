/*
 * Reads a savestate into the editor's two blocks, and later tells what stands at its path, held
 * against the stamp taken when it was read. LoadState opens the folder, then the file through it,
 * and returns a record with the stamp and the folder's identity. LookAtSavestate takes that record
 * back, checks the folder first and then sorts the entry by way of entryAt, entryOf and fileEntry.
 * A save uses the same helpers, so both judge an entry alike.
 */
#include "savestate/savestate.h"

#include "files/errortext.h"
#include "files/folder.h"
#include "files/regularfile.h"
#include "savestate/savestatefiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace {
using Kind = SavestateEntry::Kind;
} // namespace

namespace SavestateFiles {

QString displayName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

Place placeOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.absolutePath(), Folder::entryName(info.fileName())};
}

// Device and inode are compared first: another inode gives Replaced even where size and time
// match. With the same inode, a difference in size or time alone gives Rewritten.
SavestateEntry fileEntry(const FileStatus &status, const FileStamp &remembered)
{
    const FileStamp now = FileStamp::fromStatus(status);
    if (now.device != remembered.device || now.inode != remembered.inode)
        return {Kind::Replaced, now, {}};
    return {now == remembered ? Kind::Opened : Kind::Rewritten, now, {}};
}

SavestateEntry entryOf(const FileStatus &status, const Folder &folder, const QByteArray &name,
                       const FileStamp &remembered)
{
    // The status must be that of the link itself, not of its target, or this case could not be
    // met.
    if (S_ISLNK(status.st_mode))
        return {Kind::Link, FileStamp::fromStatus(status), Folder::nameText(folder.linkTarget(name))};
    if (!S_ISREG(status.st_mode))
        return {Kind::Unusable, FileStamp::fromStatus(status), {}};
    return fileEntry(status, remembered);
}

SavestateEntry entryAt(const Folder &folder, const QByteArray &name, const FileStamp &remembered)
{
    const std::optional<FileStatus> status = folder.entryStatus(name);
    // Only ENOENT proves the name free. Another error gives Unusable, so that an entry that could
    // not be looked at is not taken for a missing one.
    if (!status)
        return {folder.lastError() == ENOENT ? Kind::Missing : Kind::Unusable, {}, {}};
    return entryOf(*status, folder, name, remembered);
}

bool isFolderOpened(const FileStatus &folder, const SavestateFile &opened)
{
    return quint64(folder.st_dev) == opened.folderDevice && quint64(folder.st_ino) == opened.folderInode;
}

} // namespace SavestateFiles

using namespace SavestateFiles;

namespace {

std::nullopt_t readFailure(QString *error, const QString &fileName, const QString &reason)
{
    SetError(error, QStringLiteral("Could not read %1: %2.").arg(displayName(fileName), reason));
    return std::nullopt;
}

} // namespace

std::optional<SavestateFile> LoadState(SavestateBlocks &state, const QString &fileName, QString *error)
{
    // The file the name leads to, by its own path: a save replaces that
    // file, and a link that led to it keeps leading to it.
    int resolveError = 0;
    const QString path = Folder::resolvedPath(fileName, &resolveError);
    if (path.isEmpty())
        return readFailure(error, fileName, SystemErrorText(resolveError));

    const Place place = placeOf(path);
    const Folder folder(place.folder);
    if (!folder.isOpen())
        return readFailure(error, fileName, folder.problem());
    const std::optional<FileStatus> folderStatus = folder.status();
    if (!folderStatus)
        return readFailure(error, fileName, SystemErrorText(folder.lastError()));
    RegularFile file(folder, place.name, RegularFile::Access::Read);
    if (!file.isOpen())
        return readFailure(error, fileName, file.problem());
    // Taken before the bytes are read: a write that comes during the read then shows up as
    // Rewritten at the next look.
    const FileStamp stamp = FileStamp::fromStatus(file.status());
    // Checked once for both blocks, since the layout ends at 42104 + 4097 = 46201, well within the
    // image's 140408 bytes. A longer file passes.
    if (stamp.size < Savestate::ImageSize) {
        SetError(error, QStringLiteral("Could not read %1: it holds %2 bytes, but a savestate has %3 bytes.")
                          .arg(displayName(fileName))
                          .arg(stamp.size)
                          .arg(Savestate::ImageSize));
        return std::nullopt;
    }

    // Read into buffers first, so that a failure leaves the state untouched.
    std::array<quint8, SavestateBlocks::LayoutSize> layout;
    std::array<quint8, SavestateBlocks::ImageSize> image;
    QString reason;
    const auto readBlock = [&](qint64 offset, quint8 *into, qint64 length) {
        const qint64 read = file.readAt(offset, reinterpret_cast<char *>(into), length, &reason);
        // A short read is no system error, so it needs a reason of its own.
        if (read >= 0 && read < length)
            reason = QStringLiteral("the file ended early");
        return read == length;
    };
    if (!readBlock(Savestate::LayoutOffset, layout.data(), Savestate::LayoutSize)
        || !readBlock(Savestate::ImageOffset, image.data(), Savestate::ImageSize))
        return readFailure(error, fileName, reason);
    state.LevelLayout = layout;
    state.StateImage = image;
    // The path is the resolved one, which later looks and saves work on; fileName is kept for
    // messages only.
    return SavestateFile{path, stamp, quint64(folderStatus->st_dev), quint64(folderStatus->st_ino), fileName};
}

SavestateEntry LookAtSavestate(const SavestateFile &opened)
{
    const Place place = placeOf(opened.path);
    const Folder folder(place.folder);
    if (!folder.isOpen())
        return {Kind::Unusable, {}, {}};
    // Another folder at the folder's path fails the save whatever stands in
    // it: nothing there is to be asked about.
    const std::optional<FileStatus> status = folder.status();
    if (!status || !isFolderOpened(*status, opened))
        return {Kind::Unusable, {}, {}};
    return entryAt(folder, place.name, opened.stamp);
}
