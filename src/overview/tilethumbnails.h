#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The tile pictures of one tileset, scaled down to the sides that the
// overview and the tile chooser draw them at. A picture is read only when
// asked for, at most once per tileset, by a reader of its own (never the
// level view's or the palette's loader), and decoded on a thread pool of its
// own, so that neither the window nor the level view's own decoding waits.
//
// The pictures asked for are read in the order asked, one file per turn of
// the event loop, so that input is answered between two reads, and only while
// the files read but not yet decoded are fewer than FilesPerThread for each
// of the pool's threads and a file as large as a tile picture may be still
// fits into ByteBudget beside their bytes: 256 pictures of 16 MiB never hold
// more than that at once.
class TileThumbnails : public QObject
{
    Q_OBJECT

public:
    enum class Status { NotRead, Decoding, Ready, Unreadable };

    struct Thumbnail
    {
        Status status = Status::NotRead; // Decoding: asked for, not yet there
        std::vector<QImage> images; // Ready: one per side, in the order given
        QString fileName;
        QString problem; // Unreadable: why
    };

    static constexpr int FilesPerThread = 2;
    static constexpr qint64 ByteBudget = 32 * 1024 * 1024;

    // Turns a file's bytes into its picture, or a null image with the reason
    // in error; called on the pool's threads.
    using Decoder = std::function<QImage(const QByteArray &bytes, QString *error)>;

    explicit TileThumbnails(std::vector<int> sides, QObject *parent = nullptr);
    // Pictures decoded by decoder instead of the tile decoder.
    TileThumbnails(std::vector<int> sides, Decoder decoder, QObject *parent = nullptr);
    ~TileThumbnails() override;

    // From now on pictures come from folder + prefix + HEX + ".gif". What the
    // tileset before has not delivered yet never arrives.
    void setTileset(const QString &folder, const QString &prefix);
    // Has tile's picture read and decoded, unless that happened already or
    // is under way for this tileset. Nothing before the first tileset.
    void request(quint8 tile);

    const Thumbnail &thumbnail(quint8 tile) const { return m_thumbnails[tile]; }
    // tile's picture at side, one of the sides given; null until it is ready.
    QImage image(quint8 tile, int side) const;
    // How many pictures asked for have not arrived yet.
    int decoding() const { return m_decoding; }
    // The files read whose pictures have not arrived yet, and their bytes.
    int filesInDecoding() const { return m_filesInDecoding; }
    qint64 bytesInDecoding() const { return m_bytesInDecoding; }

    // Drops what has not started decoding and waits for what has, whose
    // pictures are then dropped too: nothing is left running.
    void stop();

signals:
    // The pictures are all NotRead again, for another tileset.
    void tilesetChanged();
    // tile's picture is Ready or Unreadable.
    void pictureArrived(quint8 tile);

private:
    struct Decoded
    {
        int tileset;
        quint8 tile;
        qint64 size; // of the file's bytes
        std::vector<QImage> images; // empty when the picture is unreadable
        QString problem;
    };
    // token: where the bytes are handed over and the result taken back.
    static Decoded decode(void *token, const Decoder &decoder, QByteArray bytes, quint8 tile, int tileset,
                          const std::vector<int> &sides);
    bool hasRoom() const;
    // Reads the next picture asked for, if there is room for it.
    void readNext();
    void readLater();
    void arrive(const Decoded &decoded);

    std::vector<int> m_sides;
    Decoder m_decoder;
    QThreadPool m_pool;
    QString m_folder;
    QString m_prefix;
    int m_tileset = 0;
    std::array<Thumbnail, 256> m_thumbnails;
    // Asked for, in that order, and not read yet.
    std::deque<quint8> m_waiting;
    QTimer m_reader;
    // The watchers of this tileset's decoding, deleted with it.
    std::unique_ptr<QObject> m_watchers;
    int m_decoding = 0;
    int m_filesInDecoding = 0;
    qint64 m_bytesInDecoding = 0;
};
