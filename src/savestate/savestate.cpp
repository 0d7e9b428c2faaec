#include "savestate/savestate.h"

#include "app/errortext.h"
#include "app/regularfile.h"

#include <QDir>

#include <algorithm>

namespace {

QString displayName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

std::nullopt_t readFailure(QString *error, const QString &fileName, const QString &reason)
{
    SetError(error, QStringLiteral("Could not read %1: %2.").arg(displayName(fileName), reason));
    return std::nullopt;
}

std::nullopt_t writeFailure(QString *error, const QString &fileName, const QString &reason)
{
    SetError(error, QStringLiteral("Could not write %1: %2.").arg(displayName(fileName), reason));
    return std::nullopt;
}

} // namespace

std::optional<FileStamp> LoadState(EditorState &state, const QString &fileName, QString *error)
{
    RegularFile file(fileName, RegularFile::Access::Read);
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
    return stamp;
}

std::optional<FileStamp> WriteState(const EditorState &state, const QString &fileName, QString *error)
{
    // The same bytes as writing the image and then the layout over it, but in
    // one go, so that no half-edited layout can reach the disk.
    std::array<quint8, EditorState::ImageSize> bytes = state.StateImage;
    std::copy(state.LevelLayout.begin(), state.LevelLayout.end(), bytes.begin() + Savestate::LayoutOffset);

    // Rewriting in place keeps the file's owner, permissions and links.
    RegularFile file(fileName, RegularFile::Access::ReadWrite);
    if (!file.isOpen())
        return writeFailure(error, fileName, file.problem());
    // With the space set aside first, a full disk fails the save before any
    // byte is written, also where the file has holes the write would fill.
    QString reason;
    if (!file.reserve(Savestate::ImageOffset + Savestate::ImageSize, &reason)
        || !file.writeAt(Savestate::ImageOffset, reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()), &reason)
        || !file.flush(&reason) || !file.refreshStatus(&reason) || !file.close(&reason))
        return writeFailure(error, fileName, reason);
    return FileStamp::fromStatus(file.status());
}

std::optional<FileStamp> ReadFileStamp(const QString &fileName, QString *error)
{
    const RegularFile file(fileName, RegularFile::Access::Read);
    if (!file.isOpen())
        return readFailure(error, fileName, file.problem());
    return FileStamp::fromStatus(file.status());
}
