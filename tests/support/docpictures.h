#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The pictures of the documentation in docs/, drawn by the program's own
// windows from a demo folder as mirvo_make_demo writes it, on Qt's
// offscreen platform: the same demo and the same windows give the same
// pixels, so a picture that differs shows windows that changed.
struct DocPicture
{
    QString fileName; // in docs/
    QImage image;
};

// The pictures, or none and *error saying why; of the Windows build, the
// main window alone, in Windows' own style.
QList<DocPicture> DrawDocPictures(const QString &demoFolder, QString *error);
