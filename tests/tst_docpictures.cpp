/*
 * Draws the documentation's pictures again from a demo and compares each with the copy kept in the
 * docs folder. The demo, the docs folder and the program that writes a demo all come from
 * environment variables, so the caller has to set them. The first picture that differs ends the
 * test and leaves its new drawing in the current directory.
 */
#include "support/docpictures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The pictures in docs/ show the windows as they are: drawn again from a
// fresh demo, each is the same, pixel for pixel.
class DocPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesAreCurrent();
};

void DocPicturesTest::picturesAreCurrent()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The Windows build's demo, only read; elsewhere one written afresh.
    QString demo = qEnvironmentVariable("MIRVO_DEMO");
    if (demo.isEmpty()) {
        demo = dir.filePath("demo");
        QProcess writer;
        writer.start(qEnvironmentVariable("MIRVO_MAKE_DEMO"), {demo});
        QVERIFY2(writer.waitForFinished(60000), "mirvo_make_demo did not finish within 60 seconds");
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                 writer.readAllStandardError().constData());
    }

    QString error;
    const QList<DocPicture> pictures = DrawDocPictures(demo, &error);
    QVERIFY2(!pictures.isEmpty(), qPrintable(error));
    const QDir docs(qEnvironmentVariable("MIRVO_DOCS"));
    for (const DocPicture &picture : pictures) {
        const QImage kept(docs.filePath(picture.fileName));
        // QImage counts two images as different when their formats differ, so both sides are
        // brought to one format first. A kept file that cannot be read gives a null image, which
        // the message reports as 0 x 0 pixels.
        const QImage drawn = picture.image.convertToFormat(QImage::Format_ARGB32);
        const QImage was = kept.convertToFormat(QImage::Format_ARGB32);
        if (was != drawn) {
            // Grows to the smallest rectangle around all differing pixels: (3, 5) and (10, 2) give
            // (3, 2) to (10, 5). With unequal sizes the loop is skipped and it stays null, which
            // picks the message about sizes.
            QRect differs;
            for (int y = 0; was.size() == drawn.size() && y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (was.pixel(x, y) != drawn.pixel(x, y))
                        differs |= QRect(x, y, 1, 1);
                }
            }
            // The picture as drawn now, beside the test, to look at.
            const QString now = QDir::current().filePath(picture.fileName);
            drawn.save(now);
            const QString where = differs.isNull()
                ? QStringLiteral("%1 x %2 pixels, drawn now %3 x %4")
                      .arg(was.width()).arg(was.height()).arg(drawn.width()).arg(drawn.height())
                : QStringLiteral("pixels differ from (%1, %2) to (%3, %4)")
                      .arg(differs.left()).arg(differs.top()).arg(differs.right()).arg(differs.bottom());
            QFAIL(qPrintable(QStringLiteral("docs/%1 is not the windows as they are now, %2 (drawn now: %3); "
                                            "./build.sh pictures writes it again")
                                 .arg(picture.fileName, where, now)));
        }
    }
}

QTEST_MAIN(DocPicturesTest)
#include "tst_docpictures.moc"
