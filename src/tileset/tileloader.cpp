#include "tileset/tileloader.h"

#include "tileset/tiledecoder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace {

// Closes the file on every path.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The whole of fileName, or nothing with the reason in error.
std::optional<QByteArray> readRegularFile(const QString &fileName, QString *error)
{
    const Descriptor file(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat status;
    if (::fstat(file.fd(), &status) != 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return std::nullopt;
    }
    if (status.st_size > GifTileLoader::MaxFileSize) {
        *error = QStringLiteral("it is larger than 16 MiB, more than a tile picture may have");
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    const ssize_t count = ::read(file.fd(), bytes.data(), std::size_t(bytes.size()));
    if (count < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    // A file that shrank since fstat is what it now is; one that grew is read
    // as far as it was.
    bytes.truncate(qsizetype(count));
    return bytes;
}

} // namespace

TilePicture GifTileLoader::load(const QString &fileName, quint8 tile)
{
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(fileName, &problem);
    if (!bytes)
        return TilePicture::unreadable(tile, fileName, problem);
    QImage image = DecodeTileGif(*bytes, &problem);
    if (image.isNull())
        return TilePicture::unreadable(tile, fileName, problem);
    return TilePicture::picture(std::move(image), tile, fileName);
}
