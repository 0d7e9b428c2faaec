#include "savestate/savestate.h"

#include "app/errortext.h"
#include "app/folder.h"
#include "app/regularfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

using Kind = SavestateEntry::Kind;

QString displayName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

std::nullopt_t readFailure(QString *error, const QString &fileName, const QString &reason)
{
    SetError(error, QStringLiteral("Could not read %1: %2.").arg(displayName(fileName), reason));
    return std::nullopt;
}

// The folder a path lies in, and its entry there.
struct Place
{
    QString folder;
    QByteArray name;
};

Place placeOf(const QString &path)
{
    const QFileInfo info(path);
    return {info.absolutePath(), Folder::entryName(info.fileName())};
}

// The regular file status shows, held against the file remembered.
SavestateEntry fileEntry(const FileStatus &status, const FileStamp &remembered)
{
    const FileStamp now = FileStamp::fromStatus(status);
    if (now.device != remembered.device || now.inode != remembered.inode)
        return {Kind::Replaced, now, {}};
    return {now == remembered ? Kind::Opened : Kind::Rewritten, now, {}};
}

// What status, of the entry name in folder itself, shows.
SavestateEntry entryOf(const FileStatus &status, const Folder &folder, const QByteArray &name,
                       const FileStamp &remembered)
{
    if (S_ISLNK(status.st_mode))
        return {Kind::Link, FileStamp::fromStatus(status), Folder::nameText(folder.linkTarget(name))};
    if (!S_ISREG(status.st_mode))
        return {Kind::Unusable, FileStamp::fromStatus(status), {}};
    return fileEntry(status, remembered);
}

// A name for the new copy of the savestate beside it: hidden, and telling
// whose it is should a kill leave it behind.
QByteArray hiddenName(const QByteArray &name)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray hidden = '.' + name.left(200) + ".mirvo-";
    for (int i = 0; i < 6; ++i)
        hidden += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return hidden;
}

// Failures that say the folder has no room or no right for one more file,
// where the savestate itself can still be written.
bool noRoomOrRight(int error)
{
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

// One save: its steps share the folder, the bytes to write and the savestate
// as found.
class Save
{
public:
    Save(const EditorState &state, const SavestateFile &opened)
        : m_opened(opened)
        , m_place(placeOf(opened.path))
        , m_folder(m_place.folder)
        , m_bytes(std::make_unique<std::array<quint8, EditorState::ImageSize>>())
    {
        // The same bytes as writing the image and then the layout over it,
        // but in one go, so that no half-edited layout can reach the disk.
        std::copy(state.StateImage.begin(), state.StateImage.end(), m_bytes->begin());
        std::copy(state.LevelLayout.begin(), state.LevelLayout.end(), m_bytes->begin() + Savestate::LayoutOffset);
    }

    SaveOutcome run(const SavestateEntry &accepted, SaveMethod method);

private:
    // Looks at what stands at the path, opening a regular file there.
    bool look(SaveMethod method);
    SaveOutcome replace();
    SaveOutcome writeInPlace();
    // Copies every byte from the image's end on from the savestate to copy.
    bool copyTail(RegularFile &copy, int *error);

    SaveOutcome failed(const QString &reason);
    // A step of writing the new file failed with error: the folder cannot
    // take it, where that is the reason and the file itself can be written.
    SaveOutcome newFileFailed(int error, const QString &reason);
    bool canWriteInPlace() const { return m_found.kind == Kind::Opened || m_found.kind == Kind::Rewritten; }

    const SavestateFile &m_opened;
    Place m_place;
    Folder m_folder;
    std::unique_ptr<std::array<quint8, EditorState::ImageSize>> m_bytes; // 137 KiB: kept off the stack
    SavestateEntry m_found;
    std::unique_ptr<RegularFile> m_file; // the savestate as found, when a regular file
    QString m_problem;
};

SaveOutcome Save::failed(const QString &reason)
{
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Failed;
    outcome.error = QStringLiteral("Could not write %1: %2.").arg(displayName(m_opened.path), reason);
    return outcome;
}

SaveOutcome Save::newFileFailed(int error, const QString &reason)
{
    if (!noRoomOrRight(error) || !canWriteInPlace())
        return failed(reason);
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::NoNewFile;
    outcome.error =
        QStringLiteral("Could not write a new copy of %1 in its folder: %2.").arg(displayName(m_opened.path), reason);
    return outcome;
}

bool Save::look(SaveMethod method)
{
    const std::optional<FileStatus> status = m_folder.entryStatus(m_place.name, &m_problem);
    if (!status) {
        m_found = {};
        return m_folder.lastError() == ENOENT;
    }
    if (S_ISLNK(status->st_mode)) {
        m_found = entryOf(*status, m_folder, m_place.name, m_opened.stamp);
        return true;
    }
    if (!S_ISREG(status->st_mode)) {
        m_problem = S_ISDIR(status->st_mode) ? SystemErrorText(EISDIR) : QStringLiteral("it is not a regular file");
        return false;
    }
    // What the descriptor shows decides: the bytes after the image are read
    // through it, so they come from the very file that passed.
    m_file = std::make_unique<RegularFile>(
        m_folder, m_place.name, method == SaveMethod::InPlace ? RegularFile::Access::ReadWrite : RegularFile::Access::Read);
    if (!m_file->isOpen()) {
        m_problem = m_file->problem();
        return false;
    }
    m_found = fileEntry(m_file->status(), m_opened.stamp);
    return true;
}

SaveOutcome Save::run(const SavestateEntry &accepted, SaveMethod method)
{
    if (!m_folder.isOpen())
        return failed(m_folder.problem());
    const std::optional<FileStatus> folder = m_folder.status();
    if (!folder)
        return failed(SystemErrorText(m_folder.lastError()));
    if (quint64(folder->st_dev) != m_opened.folderDevice || quint64(folder->st_ino) != m_opened.folderInode)
        return failed(QStringLiteral("its folder was replaced by another since it was opened"));
    if (!look(method))
        return failed(m_problem);
    if (m_found != accepted) {
        SaveOutcome outcome;
        outcome.result = SaveOutcome::Result::Changed;
        outcome.entry = m_found;
        return outcome;
    }
    return method == SaveMethod::InPlace ? writeInPlace() : replace();
}

bool Save::copyTail(RegularFile &copy, int *error)
{
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (qint64 offset = Savestate::ImageSize;;) {
        const qint64 read = m_file->readAt(offset, buffer.data(), Chunk, &m_problem);
        if (read < 0) {
            *error = m_file->lastError();
            return false;
        }
        if (read > 0 && !copy.writeAt(offset, buffer.constData(), read, &m_problem)) {
            *error = copy.lastError();
            return false;
        }
        if (read < Chunk)
            return true;
        offset += read;
    }
}

SaveOutcome Save::replace()
{
    // A savestate the program may not write stays as it is, as it would
    // were it rewritten in place.
    if (m_file && !m_folder.mayWrite(m_place.name, &m_problem))
        return failed(m_problem);

    // Private while it is written; a new savestate gets the usual mode.
    const mode_t creationMode = m_file ? 0600 : 0666;
    QByteArray hidden;
    std::unique_ptr<RegularFile> copy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = hiddenName(m_place.name);
        copy = std::make_unique<RegularFile>(m_folder, hidden, RegularFile::Access::CreateNew,
                                              RegularFile::Links::Refuse, creationMode);
        if (copy->isOpen() || copy->problemCode() != EEXIST)
            break;
    }
    if (!copy->isOpen())
        return newFileFailed(copy->problemCode(), copy->problem());

    int error = 0;
    const auto written = [&] {
        const qint64 tail = m_file ? std::max<qint64>(0, m_file->status().st_size - Savestate::ImageSize) : 0;
        if (!copy->reserve(Savestate::ImageSize + tail, &m_problem)
            || !copy->writeAt(Savestate::ImageOffset, reinterpret_cast<const char *>(m_bytes->data()),
                              qint64(m_bytes->size()), &m_problem)) {
            error = copy->lastError();
            return false;
        }
        if (m_file && !copyTail(*copy, &error))
            return false;
        if (m_file) {
            const FileStatus &before = m_file->status();
            if (!copy->setOwner(before.st_uid, before.st_gid, &m_problem)) {
                error = copy->lastError();
                m_problem = QStringLiteral("it cannot be given the savestate's owner and group (%1)").arg(m_problem);
                return false;
            }
            if (!copy->setMode(before.st_mode & 07777, &m_problem)) {
                error = copy->lastError();
                return false;
            }
        }
        if (!copy->flush(&m_problem) || !copy->refreshStatus(&m_problem) || !copy->close(&m_problem)) {
            error = copy->lastError();
            return false;
        }
        return true;
    };
    if (!written()) {
        copy.reset();
        m_folder.remove(hidden);
        return newFileFailed(error, m_problem);
    }
    const FileStamp stamp = FileStamp::fromStatus(copy->status());
    m_file.reset();
    if (!m_folder.rename(hidden, m_place.name, &m_problem)) {
        m_folder.remove(hidden);
        return failed(m_problem);
    }

    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Saved;
    outcome.written = SavestateFile{m_opened.path, stamp, m_opened.folderDevice, m_opened.folderInode};
    // The new name is in place, but until the folder is on the disk a power
    // cut can still take it back.
    if (!m_folder.flush(&m_problem))
        outcome.error = QStringLiteral("%1 was saved, but its folder could not be flushed to the disk: %2. A power cut "
                                       "now may still undo the save.")
                            .arg(displayName(m_opened.path), m_problem);
    return outcome;
}

SaveOutcome Save::writeInPlace()
{
    // Only the file remembered, through the descriptor that passed.
    if (!canWriteInPlace())
        return failed(QStringLiteral("it is not the file that was opened"));
    // With the space set aside first, a full disk fails the save before any
    // byte is written, also where the file has holes the write would fill.
    const bool written = m_file->reserve(Savestate::ImageOffset + Savestate::ImageSize, &m_problem)
                         && m_file->writeAt(Savestate::ImageOffset, reinterpret_cast<const char *>(m_bytes->data()),
                                            qint64(m_bytes->size()), &m_problem)
                         && m_file->flush(&m_problem);
    const bool looked = m_file->refreshStatus(written ? &m_problem : nullptr);
    const bool closed = m_file->close(written && looked ? &m_problem : nullptr);
    const FileStamp left = FileStamp::fromStatus(m_file->status());
    if (written && looked && closed) {
        SaveOutcome outcome;
        outcome.result = SaveOutcome::Result::Saved;
        outcome.written = SavestateFile{m_opened.path, left, m_opened.folderDevice, m_opened.folderInode};
        return outcome;
    }
    SaveOutcome outcome = failed(m_problem);
    // What this save left in the file is no other program's change.
    if (looked && left != m_found.stamp)
        outcome.written = SavestateFile{m_opened.path, left, m_opened.folderDevice, m_opened.folderInode};
    return outcome;
}

} // namespace

std::optional<SavestateFile> LoadState(EditorState &state, const QString &fileName, QString *error)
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
    const FileStamp stamp = FileStamp::fromStatus(file.status());
    if (stamp.size < Savestate::ImageSize) {
        SetError(error, QStringLiteral("Could not read %1: it holds %2 bytes, but a savestate has %3 bytes.")
                          .arg(displayName(fileName))
                          .arg(stamp.size)
                          .arg(Savestate::ImageSize));
        return std::nullopt;
    }

    // Read into buffers first, so that a failure leaves the state untouched.
    std::array<quint8, EditorState::LayoutSize> layout;
    std::array<quint8, EditorState::ImageSize> image;
    QString reason;
    const auto readBlock = [&](qint64 offset, quint8 *into, qint64 length) {
        const qint64 read = file.readAt(offset, reinterpret_cast<char *>(into), length, &reason);
        if (read >= 0 && read < length)
            reason = QStringLiteral("the file ended early");
        return read == length;
    };
    if (!readBlock(Savestate::LayoutOffset, layout.data(), Savestate::LayoutSize)
        || !readBlock(Savestate::ImageOffset, image.data(), Savestate::ImageSize))
        return readFailure(error, fileName, reason);
    state.LevelLayout = layout;
    state.StateImage = image;
    return SavestateFile{path, stamp, quint64(folderStatus->st_dev), quint64(folderStatus->st_ino)};
}

SavestateEntry LookAtSavestate(const SavestateFile &opened)
{
    const Place place = placeOf(opened.path);
    const Folder folder(place.folder);
    if (!folder.isOpen())
        return {Kind::Unusable, {}, {}};
    const std::optional<FileStatus> status = folder.entryStatus(place.name);
    if (!status)
        return {folder.lastError() == ENOENT ? Kind::Missing : Kind::Unusable, {}, {}};
    return entryOf(*status, folder, place.name, opened.stamp);
}

SaveOutcome WriteState(const EditorState &state, const SavestateFile &opened, const SavestateEntry &accepted,
                       SaveMethod method)
{
    return Save(state, opened).run(accepted, method);
}
