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
#include <new>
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

// prefix, then six random letters.
QByteArray randomName(const QByteArray &prefix)
{
    QByteArray name = prefix;
    for (int i = 0; i < HiddenLength; ++i)
        name += HiddenLetters[QRandomGenerator::global()->bounded(int(sizeof HiddenLetters) - 1)];
    return name;
}

QByteArray hiddenName(const QByteArray &name)
{
    return randomName(hiddenPrefix(name));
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
    // Where the exchange is not to be had: what stands at the name is moved
    // aside first, and looked at there.
    SaveOutcome moveAsideFirst();
    // What was moved aside to the name aside is not what the save accepted:
    // back at its name.
    SaveOutcome putBack(const QByteArray &aside);
    // Puts the entry from at to where nothing stands there; 0, or the errno
    // value of the failure, EEXIST where something stands at to.
    int placeIfFree(const QByteArray &from, const QByteArray &to);
    // The copy stands at the name; the savestate it replaced, at old, goes.
    SaveOutcome saved(const QByteArray &old = {});
    // What stands at the name is not what the save accepted: the copy goes,
    // and the outcome tells what stands there.
    SaveOutcome changed();
    // Removes the entry name where it is still the file identity shows.
    bool removeIfSame(const QByteArray &name, const FileStatus &identity);
    // Another program's entry, at the hidden name: under a name that shows
    // it, which the outcome then gives.
    void keep(const QByteArray &hidden);
    // A name beside the savestate at which nothing stands, to move it aside
    // to: one that shows it, so that a kill that leaves it there leaves it
    // where the user finds it, and no save takes it for a leftover.
    QByteArray freeAsideName();
    QString pathOf(const QByteArray &name) const;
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
    FileStatus m_copyIdentity {};         // which file the copy is
    std::unique_ptr<RegularFile> m_guard; // holds the copy's lock, and keeps its inode from another file
    QString m_kept;                       // where another program's file that came out is kept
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
        // A link put at the name since the look is asked about as one.
        if (m_file->problemCode() == ELOOP) {
            m_file.reset();
            m_found = entryAt(m_folder, m_place.name, m_opened.stamp);
            if (m_found.kind == Kind::Link)
                return true;
        }
        m_problem = m_file ? m_file->problem() : SystemErrorText(ELOOP);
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
        if (now && sameFile(*now, m_copy->status())) {
            m_copyIdentity = m_copy->status();
            return true;
        }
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
    if (m_found.kind == Kind::Missing) {
        const int error = placeIfFree(m_hidden, m_place.name);
        if (error == 0)
            return saved();
        if (error == EEXIST)
            return changed();
        removeCopy();
        return failed(m_problem);
    }
    const Folder::Step step = m_folder.exchange(m_hidden, m_place.name, &m_problem);
    if (step == Folder::Step::NotSupported)
        return moveAsideFirst();
    if (step == Folder::Step::Done)
        return checkWhatCameOut();
    // What the look found went since.
    if (m_folder.lastError() == ENOENT)
        return changed();
    removeCopy();
    return failed(m_problem);
}

SaveOutcome Save::checkWhatCameOut()
{
    // The tail was read from the file accepted: what came out being that
    // file as accepted also says the tail is its own.
    if (entryAt(m_folder, m_hidden, m_opened.stamp) == m_found)
        return saved(m_hidden);
    // Another program's: at its name again at once.
    if (m_folder.exchange(m_hidden, m_place.name, &m_problem) != Folder::Step::Done) {
        return failed(QStringLiteral("what stood at its name changed during the save and could not be put back (%1); "
                                     "it is now %2")
                          .arg(m_problem, displayName(pathOf(m_hidden))));
    }
    // The exchange back brings the copy to the hidden name, unless another
    // program put a file at the name since the first exchange: that file
    // stays.
    const std::optional<FileStatus> back = m_folder.entryStatus(m_hidden);
    if (back && !sameFile(*back, m_copyIdentity))
        keep(m_hidden);
    return changed();
}

SaveOutcome Save::moveAsideFirst()
{
    // One rename takes whatever stands at the name to another, where it is
    // looked at; the copy then takes the name only while it is free. A
    // reader of the folder finds no file at the name meanwhile, but no other
    // program's file is ever replaced.
    const QByteArray aside = freeAsideName();
    if (aside.isEmpty() || !m_folder.rename(m_place.name, aside, &m_problem)) {
        if (!aside.isEmpty() && m_folder.lastError() == ENOENT)
            return changed();
        removeCopy();
        return failed(m_problem);
    }
    if (entryAt(m_folder, aside, m_opened.stamp) != m_found)
        return putBack(aside);
    const int error = placeIfFree(m_hidden, m_place.name);
    if (error == 0)
        return saved(aside);
    // Another program's file came to the free name: it stays, and the old
    // savestate, which it replaced, goes.
    if (error == EEXIST) {
        if (entryAt(m_folder, aside, m_opened.stamp) == m_found)
            m_folder.remove(aside);
        return changed();
    }
    const QString reason = m_problem;
    removeCopy();
    if (placeIfFree(aside, m_place.name) != 0)
        return failed(QStringLiteral("%1; the savestate could not be put back at its name (%2): it is now %3")
                          .arg(reason, m_problem, displayName(pathOf(aside))));
    return failed(reason);
}

SaveOutcome Save::putBack(const QByteArray &aside)
{
    const int error = placeIfFree(aside, m_place.name);
    if (error == EEXIST) {
        // Yet another came to the name meanwhile: both stay.
        keep(aside);
    } else if (error != 0) {
        removeCopy();
        return failed(QStringLiteral("what stood at its name changed during the save and could not be put back (%1); "
                                     "it is now %2")
                          .arg(m_problem, displayName(pathOf(aside))));
    }
    return changed();
}

int Save::placeIfFree(const QByteArray &from, const QByteArray &to)
{
    // The first step the file system takes that cannot replace: a rename
    // that takes only a free name, else a second name and the first one's
    // removal.
    Folder::Step step = m_folder.renameIfFree(from, to, &m_problem);
    if (step == Folder::Step::NotSupported) {
        step = m_folder.link(from, to, &m_problem);
        if (step == Folder::Step::Done) {
            if (const std::optional<FileStatus> placed = m_folder.entryStatus(to))
                removeIfSame(from, *placed);
            return 0;
        }
    }
    if (step != Folder::Step::NotSupported)
        return step == Folder::Step::Done ? 0 : m_folder.lastError();
    // Neither: a look right before a plain rename, which leaves a moment
    // between them in which another program's file can come and be
    // replaced.
    if (m_folder.entryStatus(to)) {
        m_problem = SystemErrorText(EEXIST);
        return EEXIST;
    }
    if (m_folder.lastError() != ENOENT) {
        m_problem = SystemErrorText(m_folder.lastError());
        return m_folder.lastError();
    }
    return m_folder.rename(from, to, &m_problem) ? 0 : m_folder.lastError();
}

bool Save::removeIfSame(const QByteArray &name, const FileStatus &identity)
{
    const std::optional<FileStatus> now = m_folder.entryStatus(name);
    return now && sameFile(*now, identity) && m_folder.remove(name);
}

void Save::keep(const QByteArray &hidden)
{
    m_kept = pathOf(hidden);
    for (int number = 1; number <= 100; ++number) {
        const QByteArray name = m_place.name + ".kept-" + QByteArray::number(number);
        const int error = placeIfFree(hidden, name);
        if (error == 0) {
            m_kept = pathOf(name);
            return;
        }
        if (error != EEXIST)
            return;
    }
}

QByteArray Save::freeAsideName()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = randomName(m_place.name.left(200) + ".mirvo-aside-");
        if (!m_folder.entryStatus(name, &m_problem) && m_folder.lastError() == ENOENT)
            return name;
        if (m_folder.lastError() != ENOENT)
            return {};
    }
    m_problem = SystemErrorText(EEXIST);
    return {};
}

QString Save::pathOf(const QByteArray &name) const
{
    return QDir(m_place.folder).filePath(Folder::nameText(name));
}

SaveOutcome Save::saved(const QByteArray &old)
{
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Saved;
    outcome.written = m_opened;
    outcome.written->stamp = m_written;
    QStringList problems;
    // Only the very file the save replaced, as it was accepted.
    if (!old.isEmpty()) {
        const SavestateEntry left = entryAt(m_folder, old, m_opened.stamp);
        const bool removed = left.kind == Kind::Missing || (left == m_found && m_folder.remove(old));
        if (!removed)
            problems.append(QStringLiteral("%1 was saved, but the old savestate could not be removed: it is %2 (%3).")
                                .arg(displayName(m_opened.shownPath), displayName(pathOf(old)),
                                     left == m_found ? SystemErrorText(m_folder.lastError())
                                                     : QStringLiteral("another program changed it there")));
    }
    // The new name is in place, but until the folder is on the disk a power
    // cut can still take it back.
    if (!m_folder.flush(&m_problem))
        problems.append(QStringLiteral("%1 was saved, but its folder could not be flushed to the disk: %2. A power cut "
                                       "now may still undo the save.")
                            .arg(displayName(m_opened.shownPath), m_problem));
    outcome.error = problems.join(QLatin1Char(' '));
    return outcome;
}

SaveOutcome Save::changed()
{
    removeCopy();
    SaveOutcome outcome;
    outcome.result = SaveOutcome::Result::Changed;
    outcome.entry = entryAt(m_folder, m_place.name, m_opened.stamp);
    outcome.kept = m_kept;
    return outcome;
}

void Save::removeCopy()
{
    m_copy.reset();
    removeIfSame(m_hidden, m_copyIdentity);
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
            removeIfSame(name, left.status());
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
        SavestateFile file = m_opened;
        file.stamp = *left;
        return file;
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
    // The save's buffers are all made before the name is touched: memory
    // that runs out fails the save, and the edits stay to be saved again.
    try {
        return Save(state, opened).run(accepted, method);
    } catch (const std::bad_alloc &) {
        SaveOutcome outcome;
        outcome.error = QStringLiteral("Could not write %1: there is not enough memory for the save.")
                            .arg(displayName(opened.shownPath));
        return outcome;
    }
}
