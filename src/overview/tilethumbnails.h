#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <array>
#include <memory>
#include <vector>

// The tile pictures of one tileset, scaled down to the sides that the
// overview and the tile chooser draw them at. A picture is read only when
// asked for, at most once per tileset, by a reader of its own (never the
// level view's or the palette's loader), and decoded on a thread pool of its
// own, so that neither the window nor the level view's own decoding waits.
class TileThumbnails : public QObject
{
    Q_OBJECT

public:
    enum class Status { NotRead, Decoding, Ready, Unreadable };

    struct Thumbnail
    {
        Status status = Status::NotRead;
        std::vector<QImage> images; // Ready: one per side, in the order given
        QString fileName;
        QString problem; // Unreadable: why
    };

    explicit TileThumbnails(std::vector<int> sides, QObject *parent = nullptr);
    ~TileThumbnails() override;

    // From now on pictures come from folder + prefix + HEX + ".gif". What the
    // tileset before has not delivered yet never arrives.
    void setTileset(const QString &folder, const QString &prefix);
    // Reads tile's picture and has it decoded, unless that happened already
    // for this tileset. Nothing before the first tileset.
    void request(quint8 tile);

    const Thumbnail &thumbnail(quint8 tile) const { return m_thumbnails[tile]; }
    // tile's picture at side, one of the sides given; null until it is ready.
    QImage image(quint8 tile, int side) const;
    // How many pictures are still being decoded.
    int decoding() const { return m_decoding; }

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
        std::vector<QImage> images; // empty when the picture is unreadable
        QString problem;
    };
    static Decoded decode(QByteArray bytes, quint8 tile, int tileset, std::vector<int> sides);
    void arrive(const Decoded &decoded);

    std::vector<int> m_sides;
    QThreadPool m_pool;
    QString m_folder;
    QString m_prefix;
    int m_tileset = 0;
    std::array<Thumbnail, 256> m_thumbnails;
    // The watchers of this tileset's decoding, deleted with it.
    std::unique_ptr<QObject> m_watchers;
    int m_decoding = 0;
};
