#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

// What one image view shows: nothing, a decoded tile picture, or the mark of
// a tile whose picture could not be read. Copies share the decoded image, so
// handing a picture from one view to another reads no file.
struct TilePicture
{
    enum class Kind { Empty, Picture, Unreadable };

    Kind kind = Kind::Empty;
    QImage image;     // Picture only
    quint8 tile = 0;  // Picture and Unreadable
    QString fileName; // the file it came from, or could not be read from
    QString problem;  // Unreadable only: why

    static TilePicture picture(QImage image, quint8 tile, QString fileName)
    {
        return {Kind::Picture, std::move(image), tile, std::move(fileName), QString()};
    }
    static TilePicture unreadable(quint8 tile, QString fileName, QString problem)
    {
        return {Kind::Unreadable, QImage(), tile, std::move(fileName), std::move(problem)};
    }

    bool isEmpty() const { return kind == Kind::Empty; }
};
