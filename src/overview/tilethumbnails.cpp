#include "overview/tilethumbnails.h"

#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"
#include "view/handover.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>
#include <new>

namespace {

constexpr uint DecoderStackSize = 1024 * 1024;

} // namespace

// With nothing in decoding, hasRoom still asks for MaxFileSize within the budget. Were the budget
// smaller, no file would ever be read.
static_assert(TileThumbnails::ByteBudget >= GifTileLoader::MaxFileSize,
              "the budget must leave room for the largest file a tile picture may be");

TileThumbnails::TileThumbnails(std::vector<int> sides, QObject *parent)
    : TileThumbnails(std::move(sides), [](const QByteArray &bytes, QString *error) {
        return DecodeTileGif(bytes, error);
    }, parent)
{
}

TileThumbnails::TileThumbnails(std::vector<int> sides, Decoder decoder, QObject *parent)
    : QObject(parent)
    , m_sides(std::move(sides))
    , m_decoder(std::move(decoder))
    , m_watchers(std::make_unique<QObject>())
{
    // A thread's stack takes address space whether it is used or not, and
    // decoding needs little: where the address space is limited, the room
    // goes to the pictures' bytes instead.
    m_pool.setStackSize(DecoderStackSize);
    // A thread once started stays for the run: a start that fails where
    // memory ran out would leave its task waiting for ever, and stop() with
    // it.
    m_pool.setExpiryTimeout(-1);
    m_reader.setSingleShot(true);
    m_reader.setInterval(0);
    connect(&m_reader, &QTimer::timeout, this, &TileThumbnails::readNext);
}

TileThumbnails::~TileThumbnails()
{
    // The tasks point into m_decoder and m_sides, so they must be finished before the members go.
    stop();
}

// The order matters: the reader and the queue stop first so that nothing new starts, then the pool
// drops tasks not yet begun and waits for the running ones. Only then may the watchers go, as
// tasks use their addresses as tokens.
void TileThumbnails::stop()
{
    m_reader.stop();
    m_waiting.clear();
    m_pool.clear();
    m_pool.waitForDone();
    for (QObject *watcher : m_watchers->children())
        TakeOver(watcher);
    // Their results have been posted but not delivered: deleting the
    // watchers drops them.
    m_watchers = std::make_unique<QObject>();
    // Dropped results do not reach arrive, which would have counted these down.
    m_decoding = 0;
    m_filesInDecoding = 0;
    m_bytesInDecoding = 0;
}

void TileThumbnails::setTileset(const QString &folder, const QString &prefix)
{
    stop();
    m_folder = folder;
    m_prefix = prefix;
    // Starts at 0, which request takes as no tileset set yet. Results carry the number they were
    // started under.
    ++m_tileset;
    // Puts every picture back to NotRead, so that request accepts it again; stop() leaves the
    // statuses as they are.
    m_thumbnails.fill(Thumbnail());
    emit tilesetChanged();
}

void TileThumbnails::request(quint8 tile)
{
    Thumbnail &thumbnail = m_thumbnails[tile];
    if (m_tileset == 0 || thumbnail.status != Status::NotRead)
        return;
    thumbnail.fileName = TilePictureName(m_folder, m_prefix, tile);
    // Set while the tile is still only queued, so that a second request returns above and each
    // tile is queued once. m_decoding therefore counts waiting tiles too.
    thumbnail.status = Status::Decoding;
    ++m_decoding;
    m_waiting.push_back(tile);
    readLater();
}

// A file's size is not known before it is read, so the largest one allowed is assumed. With 4
// threads at most 8 files are in decoding, fewer when their bytes fill the budget first.
bool TileThumbnails::hasRoom() const
{
    return m_filesInDecoding < FilesPerThread * m_pool.maxThreadCount()
           && m_bytesInDecoding + GifTileLoader::MaxFileSize <= ByteBudget;
}

// On the next turn of the event loop: what came in meanwhile, input
// included, is handled before.
void TileThumbnails::readLater()
{
    if (!m_waiting.empty() && hasRoom() && !m_reader.isActive())
        m_reader.start();
}

void TileThumbnails::readNext()
{
    if (m_waiting.empty() || !hasRoom())
        return;
    const quint8 tile = m_waiting.front();
    m_waiting.pop_front();
    Thumbnail &thumbnail = m_thumbnails[tile];
    QString problem;
    std::optional<QByteArray> bytes = ReadTileFile(thumbnail.fileName, &problem);
    if (!bytes) {
        // A failed read ends here: it took no room, so only m_decoding goes down, and the next
        // read is scheduled before listeners hear of this one.
        thumbnail.status = Status::Unreadable;
        thumbnail.problem = problem;
        --m_decoding;
        readLater();
        emit pictureArrived(tile);
        return;
    }
    ++m_filesInDecoding;
    m_bytesInDecoding += bytes->size();
    auto *watcher = new QFutureWatcher<Decoded>(m_watchers.get());
    // Connected before setFuture, so that even a task that ends at once is noticed. With this as
    // context, the lambda runs on the object's thread.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        TakeOver(watcher);
        const Decoded decoded = watcher->result();
        // Deleted later because its own signal is still being delivered.
        watcher->deleteLater();
        arrive(decoded);
    });
    // Must come before the task can start: decode takes over the same token first thing, and hands
    // it back for the finished handler.
    HandOver(watcher);
    // The decoder and the sides by address: they outlive every task, as stop()
    // waits for them.
    const Decoder *decoder = &m_decoder;
    const std::vector<int> *sides = &m_sides;
    const int tileset = m_tileset;
    watcher->setFuture(QtConcurrent::run(&m_pool, [watcher, decoder, sides, tile, tileset](QByteArray file) {
        return decode(watcher, *decoder, std::move(file), tile, tileset, *sides);
    }, std::move(*bytes)));
    readLater();
}

TileThumbnails::Decoded TileThumbnails::decode(void *token, const Decoder &decoder, QByteArray bytes, quint8 tile,
                                               int tileset, const std::vector<int> &sides)
{
    TakeOver(token);
    Decoded decoded{tileset, tile, bytes.size(), {}, QString()};
    // Memory that runs out fails this one picture, here on the worker
    // thread, never the run.
    bool outOfMemory = false;
    try {
        const QImage picture = decoder(bytes, &decoded.problem);
        // The bytes go before the picture arrives, so that what is counted
        // as in decoding is never less than what is held.
        bytes = QByteArray();
        if (!picture.isNull()) {
            for (int side : sides) {
                decoded.images.push_back(picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                // Qt gives a null image where it finds no memory for one.
                outOfMemory = outOfMemory || decoded.images.back().isNull();
            }
        }
    } catch (const std::bad_alloc &) {
        bytes = QByteArray();
        outOfMemory = true;
    }
    if (outOfMemory) {
        decoded.images.clear();
        decoded.problem = NoMemoryToDecode();
    }
    HandOver(token);
    return decoded;
}

void TileThumbnails::arrive(const Decoded &decoded)
{
    // Returns before the counters as well, since stop() has already set them to zero for an older
    // tileset.
    if (decoded.tileset != m_tileset)
        return;
    Thumbnail &thumbnail = m_thumbnails[decoded.tile];
    --m_decoding;
    --m_filesInDecoding;
    m_bytesInDecoding -= decoded.size;
    if (decoded.images.empty()) {
        thumbnail.status = Status::Unreadable;
        thumbnail.problem = decoded.problem;
    } else {
        thumbnail.status = Status::Ready;
        thumbnail.images = decoded.images;
    }
    // Comes after the counters have gone down, as hasRoom reads them.
    readLater();
    emit pictureArrived(decoded.tile);
}

QImage TileThumbnails::image(quint8 tile, int side) const
{
    const Thumbnail &thumbnail = m_thumbnails[tile];
    const auto found = std::find(m_sides.begin(), m_sides.end(), side);
    if (thumbnail.status != Status::Ready || found == m_sides.end())
        return QImage();
    // Images stand in the order of m_sides: with sides 16 and 28, side 28 is image 1.
    return thumbnail.images[std::size_t(std::distance(m_sides.begin(), found))];
}
