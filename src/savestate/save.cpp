#include "savestate/savestate.h"

#include "files/errortext.h"
#include "files/folder.h"
#include "files/regularfile.h"
#include "savestate/savestatefiles.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

using namespace SavestateFiles;

namespace {

using Kind = SavestateEntry::Kind;

bool sameFile(const FileStatus &one, const FileStatus &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The new copy of the savestate beside it is hidden, and its name tells
// whose it is should a kill leave it behind: the savestate's name, then six
// of these.
constexpr char HiddenLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int HiddenLength = 6;

QByteArray hiddenPrefix(const QByteArray &name)
{
    return '.' + name.left(200) + ".mirvo-";
}

QByteArray hiddenName(const QByteArray &name)
{
    QByteArray hidden = hiddenPrefix(name);
    for (int i = 0; i < HiddenLength; ++i)
        hidden += HiddenLetters[QRandomGenerator::global()->bounded(int(sizeof HiddenLetters) - 1)];
    return hidden;
}

// Whether candidate is one of the names hiddenName gives for name.
bool isHiddenName(const QByteArray &candidate, const QByteArray &name)
{
    const QByteArray prefix = hiddenPrefix(name);
    if (candidate.size() != prefix.size() + HiddenLength || !candidate.startsWith(prefix))
        return false;
    const std::string_view letters(HiddenLetters);
    return std::all_of(candidate.begin() + prefix.size(), candidate.end(),
                       [&](char letter) { return letters.find(letter) != std::string_view::npos; });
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
    Save(const SavestateBlocks &state, const SavestateFile &opened)
        : m_opened(opened)
        , m_place(placeOf(opened.path))
        , m_folder(m_place.folder)
        , m_bytes(std::make_unique<std::array<quint8, SavestateBlocks::ImageSize>>())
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

    // Makes the hidden file that takes the new bytes, and locks it.
    bool createCopy(mode_t mode, int *error);
    // Writes the new bytes into it, then flushes and closes it.
    bool writeCopy(int *error);
    // Copies every byte from the image's end on from the savestate.
    bool copyTail(int *error);
    // Gives the copy the savestate's name where what stands there is still
    // what the save accepted.
    SaveOutcome putInPlace();
    // After the exchange: what came out of the name is at the copy's.
    SaveOutcome checkWhatCameOut();
    // Where the exchange is not to be had: a look, and a rename right after.
    SaveOutcome renameAfterLook();
    // The copy stands at the name.
    SaveOutcome saved();
    // What stands at the name is not what the save accepted: the copy goes,
    // and the outcome tells what stands there.
    SaveOutcome changed();
    void removeCopy();
    // Removes the hidden files of the savestate that saves cut short left;
    // not those that a save still running writes, which it holds locked.
    void removeLeftovers();

    SaveOutcome failed(const QString &reason);
    // A step of writing the new file failed with error: the folder cannot
    // take it, where that is the reason and the file itself can be written.
    SaveOutcome newFileFailed(int error, const QString &reason);
    bool canWriteInPlace() const { return m_found.kind == Kind::Opened || m_found.kind == Kind::Rewritten; }

    const SavestateFile &m_opened;
    Place m_place;
    Folder m_folder;
    std::unique_ptr<std::array<quint8, SavestateBlocks::ImageSize>> m_bytes; // 137 KiB: kept off the stack
    SavestateEntry m_found;
    std::unique_ptr<RegularFile> m_file; // the savestate as found, when a regular file
    QByteArray m_hidden;                 // the copy's name
    std::unique_ptr<RegularFile> m_copy;
    std::unique_ptr<RegularFile> m_guard; // holds the copy's lock
    FileStamp m_written;                  // the copy as written
    QString m_problem;
};

SaveOutcome Save::failed(const QString &reason)
{
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Failed;
    outcome.error = QStringLiteral("Could not write %1: %2.").arg(displayName(m_opened.shownPath), reason);
    return outcome;
}

SaveOutcome Save::newFileFailed(int error, const QString &reason)
{
    if (!noRoomOrRight(error) || !canWriteInPlace())
        return failed(reason);
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::NoNewFile;
    outcome.error =
        QStringLiteral("Could not write a new copy of %1 in its folder: %2.").arg(displayName(m_opened.shownPath), reason);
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
    if (!isFolderOpened(*folder, m_opened))
        return failed(QStringLiteral("its folder was replaced by another since it was opened"));
    if (!look(method))
        return failed(m_problem);
    if (m_found != accepted) {
        SaveOutcome outcome;
        outcome.result = SaveOutcome::Result::Changed;
        outcome.entry = m_found;
        return outcome;
    }
    const SaveOutcome outcome = method == SaveMethod::InPlace ? writeInPlace() : replace();
    if (outcome.result == SaveOutcome::Result::Saved)
        removeLeftovers();
    return outcome;
}

bool Save::createCopy(mode_t mode, int *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_hidden = hiddenName(m_place.name);
        m_copy = std::make_unique<RegularFile>(m_folder, m_hidden, RegularFile::Access::CreateNew,
                                               RegularFile::Links::Refuse, mode);
        if (!m_copy->isOpen()) {
            if (m_copy->problemCode() == EEXIST)
                continue;
            *error = m_copy->problemCode();
            m_problem = m_copy->problem();
            return false;
        }
        // The lock is held on a descriptor of its own, which outlasts the
        // close of the copy, until the save ends: also once the copy has the
        // savestate's name, since a save beside this one may yet take it
        // out to its own hidden name, to be put back from there. Where it
        // cannot be taken, no save can take it to remove the copy either.
        m_guard = std::make_unique<RegularFile>(m_folder, m_hidden, RegularFile::Access::Read);
        if (m_guard->isOpen())
            m_guard->lock();
        // Another save removing leftovers may have taken the new file for
        // one just before the lock: then another name.
        const std::optional<FileStatus> now = m_folder.entryStatus(m_hidden);
        if (now && sameFile(*now, m_copy->status()))
            return true;
    }
    *error = EEXIST;
    m_problem = SystemErrorText(EEXIST);
    return false;
}

bool Save::copyTail(int *error)
{
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (qint64 offset = Savestate::ImageSize;;) {
        const qint64 read = m_file->readAt(offset, buffer.data(), Chunk, &m_problem);
        if (read < 0) {
            *error = m_file->lastError();
            return false;
        }
        if (read > 0 && !m_copy->writeAt(offset, buffer.constData(), read, &m_problem)) {
            *error = m_copy->lastError();
            return false;
        }
        if (read < Chunk)
            return true;
        offset += read;
    }
}

bool Save::writeCopy(int *error)
{
    const qint64 tail = m_file ? std::max<qint64>(0, m_file->status().st_size - Savestate::ImageSize) : 0;
    if (!m_copy->reserve(Savestate::ImageSize + tail, &m_problem)
        || !m_copy->writeAt(Savestate::ImageOffset, reinterpret_cast<const char *>(m_bytes->data()),
                            qint64(m_bytes->size()), &m_problem)) {
        *error = m_copy->lastError();
        return false;
    }
    if (m_file && !copyTail(error))
        return false;
    if (m_file) {
        const FileStatus &before = m_file->status();
        if (!m_copy->setOwner(before.st_uid, before.st_gid, &m_problem)) {
            *error = m_copy->lastError();
            m_problem = QStringLiteral("it cannot be given the savestate's owner and group (%1)").arg(m_problem);
            return false;
        }
        if (!m_copy->setMode(before.st_mode & 07777, &m_problem)) {
            *error = m_copy->lastError();
            return false;
        }
    }
    if (!m_copy->flush(&m_problem) || !m_copy->refreshStatus(&m_problem) || !m_copy->close(&m_problem)) {
        *error = m_copy->lastError();
        return false;
    }
    return true;
}

SaveOutcome Save::replace()
{
    // A savestate the program may not write stays as it is, as it would
    // were it rewritten in place.
    if (m_file && !m_folder.mayWrite(m_place.name, &m_problem))
        return failed(m_problem);

    // Private while it is written; a new savestate gets the usual mode.
    int error = 0;
    if (!createCopy(m_file ? 0600 : 0666, &error))
        return newFileFailed(error, m_problem);
    if (!writeCopy(&error)) {
        removeCopy();
        return newFileFailed(error, m_problem);
    }
    m_written = FileStamp::fromStatus(m_copy->status());

    if (m_file) {
        // A file changed while its tail was copied is another program's
        // newer version, which stays.
        if (!m_file->refreshStatus(&m_problem)) {
            removeCopy();
            return failed(m_problem);
        }
        if (FileStamp::fromStatus(m_file->status()) != m_found.stamp)
            return changed();
        // For a moment after the exchange it stands at the copy's name: a
        // save running beside this one, removing leftovers, passes it by.
        m_file->tryLock();
    }
    return putInPlace();
}

SaveOutcome Save::putInPlace()
{
    // With nothing at the name, the copy takes it only while nothing is;
    // anything else there changes places with the copy, to be looked at.
    const bool free = m_found.kind == Kind::Missing;
    const Folder::Step step = free ? m_folder.renameIfFree(m_hidden, m_place.name, &m_problem)
                                   : m_folder.exchange(m_hidden, m_place.name, &m_problem);
    if (step == Folder::Step::NotSupported)
        return renameAfterLook();
    if (step == Folder::Step::Done)
        return free ? saved() : checkWhatCameOut();
    // Something came to the name since the look, or what it found went.
    if (m_folder.lastError() == (free ? EEXIST : ENOENT))
        return changed();
    removeCopy();
    return failed(m_problem);
}

SaveOutcome Save::checkWhatCameOut()
{
    // The tail was read from the file accepted: what came out being that
    // file as accepted also says the tail is its own.
    if (entryAt(m_folder, m_hidden, m_opened.stamp) == m_found) {
        m_folder.remove(m_hidden);
        return saved();
    }
    // Another program's: at its name again at once.
    if (m_folder.exchange(m_hidden, m_place.name, &m_problem) != Folder::Step::Done) {
        const QString hidden = QDir(m_place.folder).filePath(Folder::nameText(m_hidden));
        return failed(QStringLiteral("what stood at its name changed during the save and could not be put back (%1); "
                                     "it is now %2")
                          .arg(m_problem, displayName(hidden)));
    }
    return changed();
}

SaveOutcome Save::renameAfterLook()
{
    // The file system takes no exchange: the look comes right before the
    // rename, which narrows the time for a change between them, but cannot
    // close it.
    if (entryAt(m_folder, m_place.name, m_opened.stamp) != m_found)
        return changed();
    // Closed first: some systems replace no file that is open.
    m_file.reset();
    if (!m_folder.rename(m_hidden, m_place.name, &m_problem)) {
        removeCopy();
        return failed(m_problem);
    }
    return saved();
}

SaveOutcome Save::saved()
{
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Saved;
    outcome.written =
        SavestateFile{m_opened.path, m_written, m_opened.folderDevice, m_opened.folderInode, m_opened.shownPath};
    // The new name is in place, but until the folder is on the disk a power
    // cut can still take it back.
    if (!m_folder.flush(&m_problem))
        outcome.error = QStringLiteral("%1 was saved, but its folder could not be flushed to the disk: %2. A power cut "
                                       "now may still undo the save.")
                            .arg(displayName(m_opened.shownPath), m_problem);
    return outcome;
}

SaveOutcome Save::changed()
{
    removeCopy();
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Changed;
    outcome.entry = entryAt(m_folder, m_place.name, m_opened.stamp);
    return outcome;
}

void Save::removeCopy()
{
    m_copy.reset();
    m_folder.remove(m_hidden);
    m_guard.reset();
}

void Save::removeLeftovers()
{
    const std::optional<QList<QByteArray>> names = m_folder.names();
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        if (!isHiddenName(name, m_place.name))
            continue;
        RegularFile left(m_folder, name, RegularFile::Access::Read);
        if (left.isOpen() && left.tryLock())
            m_folder.remove(name);
    }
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
    QString unread;
    const bool looked = m_file->refreshStatus(&unread);
    const bool closed = m_file->close(written ? &m_problem : nullptr);
    std::optional<FileStamp> left;
    if (looked) {
        left = FileStamp::fromStatus(m_file->status());
    } else {
        // The name tells the same, while it leads to the file.
        const std::optional<FileStatus> status = m_folder.entryStatus(m_place.name);
        if (status && sameFile(*status, m_file->status()))
            left = FileStamp::fromStatus(*status);
    }
    const auto leftFile = [&] {
        return SavestateFile{m_opened.path, *left, m_opened.folderDevice, m_opened.folderInode, m_opened.shownPath};
    };
    if (written && closed) {
        SaveOutcome outcome;
        outcome.result = SaveOutcome::Result::Saved;
        if (left)
            outcome.written = leftFile();
        else
            outcome.error = QStringLiteral("%1 was saved, but what the save left could not be looked at: %2. The next "
                                           "save may take it for another program's change and ask before writing.")
                                .arg(displayName(m_opened.shownPath), unread);
        return outcome;
    }
    SaveOutcome outcome = failed(m_problem);
    // What this save left in the file is no other program's change.
    if (left && *left != m_found.stamp)
        outcome.written = leftFile();
    return outcome;
}

} // namespace

SaveOutcome WriteState(const SavestateBlocks &state, const SavestateFile &opened, const SavestateEntry &accepted,
                       SaveMethod method)
{
    return Save(state, opened).run(accepted, method);
}
