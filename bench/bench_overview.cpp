// Timings of the overview: from showing it to the last of 256 pictures drawn,
// against reading, decoding and scaling the same 256 files in a loop on one
// thread; and one placement's update of the overview, to set against a
// one-step scroll of the level view.

#include "benchoverview.h"
#include "benchpictures.h"
#include "paintcounter.h"

#include "app/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/overviewgeometry.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "support/fixtures.h"
#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"
#include "view/levelview.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// A layout whose reachable part holds every tile number, the tileset's 256
// pictures on disk and an overview over them.
class OverviewFixture
{
public:
    static OverviewFixture *get(benchmark::State &run);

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
        m_levelView = std::make_unique<LevelView>(state, m_loader);
        m_overview = std::make_unique<frmOverview>(*m_session, thumbnails, *m_levelView);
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
    std::unique_ptr<LevelView> m_levelView;

private:
    QTemporaryDir m_dir;
    GifTileLoader m_loader;
    int m_paintsAtArrival = 0;
};

// Made by the first benchmark that needs it and kept for the others; the
// main program releases it while the application object still exists.
std::unique_ptr<OverviewFixture> g_overviewFixture;
QString g_overviewError;

OverviewFixture *OverviewFixture::get(benchmark::State &run)
{
    if (!g_overviewFixture && g_overviewError.isEmpty()) {
        auto made = std::make_unique<OverviewFixture>();
        if (made->setUp(&g_overviewError))
            g_overviewFixture = std::move(made);
    }
    if (!g_overviewFixture)
        run.SkipWithError(qPrintable(g_overviewError));
    return g_overviewFixture.get();
}

// Shown with nothing decoded yet: every picture read, decoded on the pool,
// delivered, and the overview painted after the last one.
void OverviewShown(benchmark::State &run)
{
    OverviewFixture *fixture = OverviewFixture::get(run);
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
    OverviewFixture *fixture = OverviewFixture::get(run);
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
    OverviewFixture *fixture = OverviewFixture::get(run);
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

BENCHMARK(OverviewShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OverviewOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(OverviewPlacement)->Unit(benchmark::kMicrosecond);

} // namespace

void ReleaseOverviewBenchmarks()
{
    g_overviewFixture.reset();
}
