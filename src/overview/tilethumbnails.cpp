#include "overview/tilethumbnails.h"

#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

TileThumbnails::TileThumbnails(std::vector<int> sides, QObject *parent)
    : QObject(parent)
    , m_sides(std::move(sides))
    , m_watchers(std::make_unique<QObject>())
{
}

TileThumbnails::~TileThumbnails()
{
    stop();
}

void TileThumbnails::stop()
{
    m_pool.clear();
    m_pool.waitForDone();
    // Their results have been posted but not delivered: deleting the
    // watchers drops them.
    m_watchers = std::make_unique<QObject>();
    m_decoding = 0;
}

void TileThumbnails::setTileset(const QString &folder, const QString &prefix)
{
    stop();
    m_folder = folder;
    m_prefix = prefix;
    ++m_tileset;
    m_thumbnails.fill(Thumbnail());
    emit tilesetChanged();
}

void TileThumbnails::request(quint8 tile)
{
    Thumbnail &thumbnail = m_thumbnails[tile];
    if (m_tileset == 0 || thumbnail.status != Status::NotRead)
        return;
    thumbnail.fileName = TilePictureName(m_folder, m_prefix, tile);
    QString problem;
    std::optional<QByteArray> bytes = ReadTileFile(thumbnail.fileName, &problem);
    if (!bytes) {
        thumbnail.status = Status::Unreadable;
        thumbnail.problem = problem;
        emit pictureArrived(tile);
        return;
    }
    thumbnail.status = Status::Decoding;
    ++m_decoding;
    auto *watcher = new QFutureWatcher<Decoded>(m_watchers.get());
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const Decoded decoded = watcher->result();
        watcher->deleteLater();
        arrive(decoded);
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, &TileThumbnails::decode, std::move(*bytes), tile, m_tileset, m_sides));
}

TileThumbnails::Decoded TileThumbnails::decode(QByteArray bytes, quint8 tile, int tileset, std::vector<int> sides)
{
    Decoded decoded{tileset, tile, {}, QString()};
    const QImage picture = DecodeTileGif(bytes, &decoded.problem);
    if (picture.isNull())
        return decoded;
    for (int side : sides)
        decoded.images.push_back(picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return decoded;
}

void TileThumbnails::arrive(const Decoded &decoded)
{
    if (decoded.tileset != m_tileset)
        return;
    Thumbnail &thumbnail = m_thumbnails[decoded.tile];
    --m_decoding;
    if (decoded.images.empty()) {
        thumbnail.status = Status::Unreadable;
        thumbnail.problem = decoded.problem;
    } else {
        thumbnail.status = Status::Ready;
        thumbnail.images = decoded.images;
    }
    emit pictureArrived(decoded.tile);
}

QImage TileThumbnails::image(quint8 tile, int side) const
{
    const Thumbnail &thumbnail = m_thumbnails[tile];
    const auto found = std::find(m_sides.begin(), m_sides.end(), side);
    if (thumbnail.status != Status::Ready || found == m_sides.end())
        return QImage();
    return thumbnail.images[std::size_t(std::distance(m_sides.begin(), found))];
}
