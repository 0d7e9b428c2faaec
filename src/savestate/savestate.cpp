#include "savestate/savestate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

QString displayName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

QString readFailure(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Could not read %1: %2.").arg(displayName(fileName), reason);
}

QString writeFailure(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Could not write %1: %2.").arg(displayName(fileName), reason);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool readExactly(QFile &file, qint64 offset, char *into, qint64 length)
{
    return file.seek(offset) && file.read(into, length) == length;
}

} // namespace

bool LoadState(EditorState &state, const QString &fileName, QString *error)
{
    if (QFileInfo(fileName).isDir()) {
        *error = readFailure(fileName, errnoText(EISDIR));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = readFailure(fileName, file.errorString());
        return false;
    }
    if (file.size() < Savestate::ImageSize) {
        *error = QStringLiteral("Could not read %1: it holds %2 bytes, but a savestate has %3 bytes.")
                     .arg(displayName(fileName))
                     .arg(file.size())
                     .arg(Savestate::ImageSize);
        return false;
    }

    // Read into buffers first, so that a failure leaves the state untouched.
    std::array<quint8, EditorState::LayoutSize> layout;
    std::array<quint8, EditorState::ImageSize> image;
    if (!readExactly(file, Savestate::LayoutOffset, reinterpret_cast<char *>(layout.data()), layout.size())
        || !readExactly(file, Savestate::ImageOffset, reinterpret_cast<char *>(image.data()), image.size())) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the file ended early");
        *error = readFailure(fileName, reason);
        return false;
    }
    state.LevelLayout = layout;
    state.StateImage = image;
    return true;
}

bool WriteState(const EditorState &state, const QString &fileName, QString *error)
{
    // The same bytes as writing the image and then the layout over it, but in
    // a single write, so that no half-edited layout can reach the disk.
    std::array<quint8, EditorState::ImageSize> bytes = state.StateImage;
    std::copy(state.LevelLayout.begin(), state.LevelLayout.end(), bytes.begin() + Savestate::LayoutOffset);

    if (QFileInfo(fileName).isDir()) {
        *error = writeFailure(fileName, errnoText(EISDIR));
        return false;
    }
    // ReadWrite opens without truncating and creates a missing file; rewriting
    // in place keeps the file's owner, permissions and links.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *error = writeFailure(fileName, file.errorString());
        return false;
    }
    // A freshly opened file stands at offset 0, where the image goes.
    static_assert(Savestate::ImageOffset == 0);
    if (file.write(reinterpret_cast<const char *>(bytes.data()), bytes.size()) != qint64(bytes.size())) {
        *error = writeFailure(fileName, file.error() != QFileDevice::NoError ? file.errorString()
                                                                              : QStringLiteral("the write was cut short"));
        return false;
    }
    // Only a device that cannot be synchronised (EINVAL) may skip the flush.
    if (::fsync(file.handle()) != 0) {
        const int syncError = errno;
        if (syncError != EINVAL || QFileInfo(fileName).isFile()) {
            *error = writeFailure(fileName, errnoText(syncError));
            return false;
        }
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = writeFailure(fileName, file.errorString());
        return false;
    }
    return true;
}
