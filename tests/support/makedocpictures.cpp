// Writes the pictures of the documentation, as tst_docpictures expects them.
//   mirvo_make_doc_pictures DEMO-FOLDER DOCS-FOLDER

#include "docpictures.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

// Draws every picture in memory before saving the first, so a failed drawing leaves the docs
// folder untouched, while a failed save keeps the files already written. QApplication comes before
// the argument count because it takes Qt's own options out of argv. Exits with 2 for wrong usage,
// 1 for a failure.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mirvo_make_doc_pictures DEMO-FOLDER DOCS-FOLDER\n");
        return 2;
    }
    QString error;
    const QList<DocPicture> pictures = DrawDocPictures(QString::fromLocal8Bit(argv[1]), &error);
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "Could not draw the pictures: %s\n", qPrintable(error));
        return 1;
    }
    const QDir docs(QString::fromLocal8Bit(argv[2]));
    for (const DocPicture &picture : pictures) {
        const QString fileName = docs.filePath(picture.fileName);
        if (!picture.image.save(fileName, "PNG")) {
            std::fprintf(stderr, "Could not write %s\n", qPrintable(fileName));
            return 1;
        }
        std::printf("Wrote %s\n", qPrintable(fileName));
    }
    return 0;
}
