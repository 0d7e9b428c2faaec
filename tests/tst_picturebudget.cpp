#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "overview/tilethumbnails.h"
#include "support/childprocess.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "tileset/tileloader.h"
#include "view/frmlevel.h"
#include "view/viewgeometry.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// The whole program loading a tileset of the largest pictures into the
// overview and the tile chooser, in a child process on one core whose
// address space is limited. The child is forked before this program has painted anything:
// painting starts threads of Qt's own, which a child would lack.
class PictureBudgetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void largePicturesWithinAnAddressSpaceLimit();

private:
    QTemporaryDir m_dir;
    QString m_description;
    QString m_savestate;
};

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

// The address space this process has mapped, in bytes; 0 when unknown.
rlim_t mappedSize()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return rlim_t(std::stoull(line.substr(7))) * 1024;
    return 0;
}

} // namespace

void PictureBudgetTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // 256 pictures of 16 MiB, the most a tile picture may be: names of one
    // file, a 1024 x 1024 picture of 200 colours in noise, which takes longer
    // to decode than to read, padded with zeros.
    const QString folder = m_dir.filePath("large");
    QString error;
    const auto noise = [](quint8 tile) {
        if (tile != 0)
            return QImage();
        QImage image(1024, 1024, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int index = int((quint32(x) * 2654435761u ^ quint32(y) * 40503u) >> 7) % 200;
                image.setPixel(x, y, qRgb(index, 255 - index, index * 5 % 256));
            }
        }
        return image;
    };
    QVERIFY2(Fixtures::writeTilePictures(folder, "noise", noise, &error), qPrintable(error));
    QByteArray picture = Fixtures::readFile(folder + '/' + Expected::pictureName("noise", 0));
    picture.append(QByteArray(GifTileLoader::MaxFileSize - picture.size(), '\0'));
    Fixtures::writeFile(folder + "/picture.gif", picture);
    for (int tile = 0; tile < 256; ++tile)
        QCOMPARE(::link(QFile::encodeName(folder + "/picture.gif").constData(),
                        QFile::encodeName(folder + '/' + Expected::pictureName("l", quint8(tile))).constData()),
                 0);
    m_description = Fixtures::writeDescription(folder, "l.sts", "l\n");
    m_savestate = m_dir.filePath("level.gs0");
    Fixtures::writeFile(m_savestate, Fixtures::savestateBytes());
}

void PictureBudgetTest::largePicturesWithinAnAddressSpaceLimit()
{
    if (Sanitized)
        QSKIP("a sanitizer's shadow memory takes more address space than any limit leaves");
    // No thread of a pool yet: the child would wait for it forever.
    for (const QString &task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(!Fixtures::readFile("/proc/self/task/" + task + "/comm").startsWith("Thread (pooled)"));
    // The program with its overview and chooser loading them, 600 MB of
    // address space above what it had mapped: a tile placed meanwhile is saved.
    const ChildProcess::Ended ended = ChildProcess::Run([&]() -> QByteArray {
        // A pool whose thread could not start waits for it for ever: the
        // child's own alarm ends it then.
        const rlim_t limit = mappedSize() + 600 * 1000 * 1000;
        const rlimit lowered{limit, limit};
        if (mappedSize() == 0 || setrlimit(RLIMIT_AS, &lowered) != 0)
            return "no limit";
        // One core, where the pool decodes slowest beside the reads.
        cpu_set_t cores;
        if (sched_getaffinity(0, sizeof cores, &cores) != 0)
            return "no cores";
        for (int core = 0, first = -1; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &cores) && first >= 0)
                CPU_CLR(core, &cores);
            else if (CPU_ISSET(core, &cores))
                first = core;
        }
        if (sched_setaffinity(0, sizeof cores, &cores) != 0)
            return "no core";
        GifTileLoader loader;
        EditorSession session(loader);
        ViewGeometry::SetLayoutConstants(session.state());
        ScriptedPrompter prompter;
        frmMDI window(session, prompter);
        window.show();
        prompter.files = {m_savestate, m_description};
        window.Command1()->click();
        window.Command2()->click();
        if (!window.levelWindow())
            return "no tileset";
        window.overviewAction()->trigger();
        window.tilesAction()->trigger();
        session.state().CurrentTile = 0xEE;
        window.levelWindow()->PlaceTile(5);
        QDeadlineTimer deadline(50000);
        while (window.thumbnails().decoding() > 0 && !deadline.hasExpired())
            QTest::qWait(5);
        int ready = 0;
        for (int tile = 0; tile < 256; ++tile)
            ready += window.thumbnails().thumbnail(quint8(tile)).status == TileThumbnails::Status::Ready ? 1 : 0;
        window.levelWindow()->cmdWriteState()->click();
        const QStringList told = prompter.texts(ScriptedPrompter::Shown::Information);
        return QByteArray::number(ready) + ' ' + (told.isEmpty() ? QByteArray() : told.last().toUtf8());
    });
    QVERIFY(!ended.killed);
    QCOMPARE(ended.exitCode, 0);
    QCOMPARE(ended.output, QByteArray("256 Savestate written successfully."));
    // Cell 5 at the view's start, (0, 0).
    QCOMPARE(quint8(Fixtures::readFile(m_savestate).at(42104 + Expected::layoutIndex(5, 0, 0))), quint8(0xEE));
}

QTEST_MAIN(PictureBudgetTest)
#include "tst_picturebudget.moc"
