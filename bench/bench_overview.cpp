// Timings of the overview: from showing it to the last of 256 pictures drawn,
// against reading, decoding and scaling the same 256 files in a loop on one
// thread; one placement's update of the overview, to set against a
// one-step scroll of the level view; and what loading 256 pictures of 16 MiB
// into the overview and the chooser costs in memory and in pauses of the
// event loop, against 256 of 128 pixels.

#include "benchoverview.h"
#include "benchpictures.h"
#include "heapcounter.h"
#include "lazyfixture.h"
#include "paintcounter.h"

#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/frmtiles.h"
#include "overview/overviewgeometry.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "support/fixtures.h"
#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// A layout whose reachable part holds every tile number, the tileset's 256
// pictures on disk and an overview over them.
class OverviewFixture
{
public:
    bool setUp(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
            return false;
        }
        m_folder = m_dir.path() + u'/';
        if (!Fixtures::writeTilePictures(
                m_folder, QStringLiteral("t"), [](quint8 tile) { return BenchTilePicture(tile); }, error))
            return false;
        m_session = std::make_unique<EditorSession>(m_loader);
        EditorState &state = m_session->state();
        ViewGeometry::SetLayoutConstants(state);
        state.TilePrefix = QStringLiteral("t");
        for (int i = 0; i < EditorState::LayoutSize; ++i)
            state.LevelLayout[i] = quint8(i * 7 + i / 256);
        m_overview = std::make_unique<frmOverview>(*m_session, thumbnails);
        m_overview->installEventFilter(&paints);
        QObject::connect(&thumbnails, &TileThumbnails::pictureArrived, [this] { m_paintsAtArrival = paints.paints; });
        return true;
    }

    // Until the last picture has arrived and been painted.
    void waitForPictures()
    {
        while (thumbnails.decoding() > 0 || paints.paints == m_paintsAtArrival)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // Until the overview has painted after paints counted before.
    void waitForPaint(int before)
    {
        while (paints.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QString m_folder;
    TileThumbnails thumbnails{{OverviewGeometry::TileSide, TileGrid::TileSide}};
    PaintCounter paints;
    std::unique_ptr<frmOverview> m_overview;
    std::unique_ptr<EditorSession> m_session;

private:
    QTemporaryDir m_dir;
    GifTileLoader m_loader;
    int m_paintsAtArrival = 0;
};

LazyFixture<OverviewFixture> g_overviewFixture;

// Shown with nothing decoded yet: every picture read, decoded on the pool,
// delivered, and the overview painted after the last one.
void OverviewShown(benchmark::State &run)
{
    OverviewFixture *fixture = g_overviewFixture.get(run);
    if (!fixture)
        return;
    frmOverview &overview = *fixture->m_overview;
    for (auto _ : run) {
        run.PauseTiming();
        overview.hide();
        fixture->thumbnails.setTileset(fixture->m_folder, QStringLiteral("t"));
        QCoreApplication::processEvents();
        run.ResumeTiming();
        overview.show();
        fixture->waitForPictures();
    }
    run.counters["cores"] = QThread::idealThreadCount();
    for (int tile = 0; tile < 256; ++tile) {
        if (fixture->thumbnails.thumbnail(quint8(tile)).status != TileThumbnails::Status::Ready)
            run.SkipWithError("a picture did not arrive");
    }
}

// The same 256 files read, decoded and scaled to both sides one after the
// other on this thread.
void OverviewOneThread(benchmark::State &run)
{
    OverviewFixture *fixture = g_overviewFixture.get(run);
    if (!fixture)
        return;
    for (auto _ : run) {
        for (int tile = 0; tile < 256; ++tile) {
            QString problem;
            const QString name = TilePictureName(fixture->m_folder, QStringLiteral("t"), quint8(tile));
            const QImage picture = DecodeTileGif(ReadTileFile(name, &problem).value_or(QByteArray()), &problem);
            for (int side : {OverviewGeometry::TileSide, TileGrid::TileSide}) {
                const QImage scaled = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                benchmark::DoNotOptimize(scaled.constBits());
            }
        }
    }
}

// A byte of the layout changes, as a placement, an undo or a redo changes
// it: the overview finds it and repaints it alone.
void OverviewPlacement(benchmark::State &run)
{
    OverviewFixture *fixture = g_overviewFixture.get(run);
    if (!fixture)
        return;
    frmOverview &overview = *fixture->m_overview;
    overview.show();
    fixture->waitForPictures();
    auto &layout = fixture->m_session->state().LevelLayout;
    const int index = 7 * 256 + 60;
    for (auto _ : run) {
        const int before = fixture->paints.paints;
        layout[index] = quint8(layout[index] ^ 1);
        overview.refresh();
        fixture->waitForPaint(before);
    }
}

// The tileset folders the budget's runs load: 256 different 128-pixel
// pictures, and 256 names of the largest picture padded with zeros to 16 MiB.
class BudgetFixture
{
public:
    bool setUp(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
            return false;
        }
        normal = m_dir.filePath(QStringLiteral("normal/"));
        large = m_dir.filePath(QStringLiteral("large/"));
        if (!Fixtures::writeTilePictures(
                normal, QStringLiteral("t"), [](quint8 tile) { return BenchTilePicture(tile); }, error))
            return false;
        QByteArray picture = LargestBenchPicture(m_dir.path());
        if (picture.isEmpty()) {
            *error = QStringLiteral("the largest picture could not be written");
            return false;
        }
        picture.append(QByteArray(GifTileLoader::MaxFileSize - picture.size(), '\0'));
        const QString padded = m_dir.filePath(QStringLiteral("padded.gif"));
        Fixtures::writeFile(padded, picture);
        LinkTilePictures(large, QStringLiteral("t"), padded);
        return true;
    }

    QString normal;
    QString large;

private:
    QTemporaryDir m_dir;
};

LazyFixture<BudgetFixture> g_budgetFixture;

// What a program of its own measured loading folder's pictures, as
// OverviewBudgetRun prints it; all 0 when it failed.
struct BudgetRun
{
    double peak = 0;
    double longestPause = 0;
    double arrived = 0;
    double seconds = 0; // until the last picture arrived
};

BudgetRun runOnItsOwn(const QString &folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--overview-budget"), folder});
    if (!child.waitForFinished(180000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
    if (figures.size() != 4)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toDouble()};
}

// The overview and the chooser shown loading 256 pictures of 16 MiB, against
// the same with 128-pixel pictures, each in a program of its own: the extra
// peak memory, the longest pause of the event loop, the pictures arrived.
void OverviewBudget(benchmark::State &run)
{
    BudgetFixture *fixture = g_budgetFixture.get(run);
    if (!fixture)
        return;
    BudgetRun normal;
    BudgetRun large;
    for (auto _ : run) {
        normal = runOnItsOwn(fixture->normal);
        large = runOnItsOwn(fixture->large);
    }
    if (normal.peak <= 0 || large.peak <= 0)
        run.SkipWithError("a program loading the pictures failed");
    run.counters["normal_MiB"] = normal.peak / (1 << 20);
    run.counters["large_MiB"] = large.peak / (1 << 20);
    run.counters["extra_MiB"] = (large.peak - normal.peak) / (1 << 20);
    run.counters["pause_normal_ms"] = normal.longestPause;
    run.counters["pause_large_ms"] = large.longestPause;
    run.counters["arrived_normal"] = normal.arrived;
    run.counters["arrived_large"] = large.arrived;
    run.counters["loaded_normal_s"] = normal.seconds;
    run.counters["loaded_large_s"] = large.seconds;
}

BENCHMARK(OverviewShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OverviewOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(OverviewPlacement)->Unit(benchmark::kMicrosecond);
BENCHMARK(OverviewBudget)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

void ReleaseOverviewBenchmarks()
{
    g_overviewFixture.release();
    g_budgetFixture.release();
}

int OverviewBudgetRun(const QString &folder)
{
    GifTileLoader loader;
    EditorSession session(loader);
    EditorState &state = session.state();
    ViewGeometry::SetLayoutConstants(state);
    state.TilePrefix = QStringLiteral("t");
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        state.LevelLayout[i] = quint8(i * 7 + i / 256);
    TileThumbnails thumbnails{{OverviewGeometry::TileSide, TileGrid::TileSide}};
    frmOverview overview(session, thumbnails);
    frmTiles tiles(session, thumbnails);
    overview.show();
    tiles.show();
    QCoreApplication::processEvents();

    // A timer due every millisecond: how late it comes is how long the
    // event loop answered nothing.
    constexpr qint64 Interval = 1;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(int(Interval));
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last - Interval * 1000000);
        last = now;
    });
    int arrived = 0;
    QEventLoop loop;
    QObject::connect(&thumbnails, &TileThumbnails::pictureArrived, [&] {
        if (++arrived == 256)
            loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    clock.start();
    ticks.start();
    thumbnails.setTileset(folder, QStringLiteral("t"));
    loop.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ticks.stop();
    int ready = 0;
    for (int tile = 0; tile < 256; ++tile)
        ready += thumbnails.thumbnail(quint8(tile)).status == TileThumbnails::Status::Ready ? 1 : 0;
    std::printf("%.0f %.2f %d %.3f\n", PeakResident(), double(longest) / 1e6, ready, seconds);
    return 0;
}
