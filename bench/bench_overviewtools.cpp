// Timings of the overview's tools: a fill of the whole reachable layout as
// one step, shown at 8 pixels a tile with the level view's 12 cells taking
// their new pictures, against a floor that sets the same bytes and paints
// the overview once with no undo stack and no windows; its undo and redo;
// and a brush stroke, per pointer move, over bytes the level view does not
// show and over bytes it shows, against the level view's one-step scroll.

#include "benchoverview.h"
#include "benchpictures.h"
#include "lazyfixture.h"
#include "paintcounter.h"

#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/overviewgeometry.h"
#include "overview/overviewpainter.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "overview/toolgeometry.h"
#include "support/fixtures.h"
#include "tileset/tileloader.h"
#include "view/levelview.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <iomanip>
#include <memory>
#include <sstream>

namespace {

using OverviewGeometry::Byte;

constexpr quint8 TileA = 0x21;
constexpr quint8 TileB = 0x42;

// The tileset's 256 pictures at the cells' side on disk, a layout of one
// tile everywhere, the level view at the origin and the overview shown.
class ToolsFixture
{
public:
    bool setUp(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
            return false;
        }
        const QString folder = m_dir.path() + u'/';
        if (!Fixtures::writeTilePictures(folder, QStringLiteral("t"), [](quint8 tile) { return BenchTilePicture(tile); },
                                         error))
            return false;
        Fixtures::writeDescription(m_dir.path(), "t.sts", "t\n");
        session = std::make_unique<EditorSession>(m_loader);
        EditorState &state = session->state();
        ViewGeometry::SetLayoutConstants(state);
        state.TilePrefix = QStringLiteral("t");
        state.TilesetFile = m_dir.filePath("t.sts");
        state.TilesetLoaded = true;
        state.LevelLayout.fill(TileA);
        state.CurrentTile = TileB;
        view = std::make_unique<LevelView>(state, m_loader);
        state.ForceRedraw = 1;
        view->DrawView(0, 0);
        thumbnails.setTileset(folder, QStringLiteral("t"));
        overview = std::make_unique<frmOverview>(*session, thumbnails);
        FollowLayoutChanges(*view, *session, overview.get());
        overview->installEventFilter(&paints);
        overview->show();
        while (thumbnails.decoding() > 0 || !overview->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Every tile's picture, so that no edit waits for one.
        for (int tile = 0; tile < 256; ++tile)
            thumbnails.request(quint8(tile));
        while (thumbnails.decoding() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        return true;
    }

    void mouse(QEvent::Type type, Byte byte)
    {
        const QPointF at(byte.column * 8 + 4, (byte.row - 1) * 8 + 4);
        QMouseEvent event(type, at, overview->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(overview.get(), &event);
    }

    // Until the overview has painted after paints counted before.
    void waitForPaint(int before)
    {
        while (paints.paints == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // One tile everywhere again, shown in the cells and the overview, with
    // no step to undo: a brush stroke timed before may have left others.
    void uniformLayout()
    {
        EditorState &state = session->state();
        session->undoStack().clear();
        state.LevelLayout.fill(TileA);
        state.ForceRedraw = 1;
        view->DrawView(0, 0);
        overview->refresh();
        QCoreApplication::processEvents();
    }

    // The tile that the next edit puts everywhere, and the one it replaces.
    void swapTiles()
    {
        EditorState &state = session->state();
        state.CurrentTile = state.LevelLayout[256] == TileA ? TileB : TileA;
    }

    TileThumbnails thumbnails{{OverviewGeometry::TileSide, TileGrid::TileSide}};
    PaintCounter paints;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<LevelView> view;
    std::unique_ptr<frmOverview> overview;

private:
    QTemporaryDir m_dir;
    GifTileLoader m_loader;
};

LazyFixture<ToolsFixture> g_tools;

// A click of the fill tool on a layout of one tile: all 1921 reachable
// bytes, the 12 cells and the overview repainted.
void ToolFill(benchmark::State &run)
{
    ToolsFixture *fixture = g_tools.get(run);
    if (!fixture)
        return;
    fixture->overview->setTool(OverviewToolKind::Fill);
    fixture->uniformLayout();
    for (auto _ : run) {
        run.PauseTiming();
        fixture->swapTiles();
        fixture->session->undoStack().clear();
        QCoreApplication::processEvents();
        const int before = fixture->paints.paints;
        run.ResumeTiming();
        fixture->mouse(QEvent::MouseButtonPress, {8, 64});
        fixture->mouse(QEvent::MouseButtonRelease, {8, 64});
        fixture->waitForPaint(before);
    }
    if (fixture->session->undoStack().undoText() != QStringLiteral("Fill (1921 tiles)"))
        run.SkipWithError("the fill did not take the whole reachable layout");
}

// The same bytes set in a layout of its own, and the overview's picture
// painted once onto an image.
void ToolFillFloor(benchmark::State &run)
{
    ToolsFixture *fixture = g_tools.get(run);
    if (!fixture)
        return;
    ToolGeometry::Layout layout;
    layout.fill(TileA);
    // The layout as last saved that the overview compares with, so that the
    // same bytes show as unsaved.
    const ToolGeometry::Layout &saved = fixture->session->savedLayout();
    QImage target(OverviewGeometry::Size, QImage::Format_ARGB32_Premultiplied);
    const std::vector<int> bytes = ToolGeometry::AreaBytes(ToolGeometry::Area({1, 0}, {16, 127}));
    quint8 tile = TileB;
    for (auto _ : run) {
        for (int index : bytes)
            layout[index] = tile;
        QPainter painter(&target);
        PaintOverview(painter, target.rect(), {layout, saved, fixture->thumbnails, {0, 0}});
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
        tile = tile == TileA ? TileB : TileA;
    }
}

// That fill undone, then redone, each repainted.
void ToolFillUndoRedo(benchmark::State &run)
{
    ToolsFixture *fixture = g_tools.get(run);
    if (!fixture)
        return;
    fixture->overview->setTool(OverviewToolKind::Fill);
    fixture->uniformLayout();
    fixture->swapTiles();
    fixture->mouse(QEvent::MouseButtonPress, {8, 64});
    fixture->mouse(QEvent::MouseButtonRelease, {8, 64});
    QCoreApplication::processEvents();
    QUndoStack &stack = fixture->session->undoStack();
    for (auto _ : run) {
        int before = fixture->paints.paints;
        stack.undo();
        fixture->waitForPaint(before);
        before = fixture->paints.paints;
        stack.redo();
        fixture->waitForPaint(before);
    }
}

// A stroke of moves, each onto a new byte, the whole stroke repainted at its
// end: over rows 5 to 15, which the view at the origin does not show, or
// over the 12 bytes it shows.
void ToolBrush(benchmark::State &run, bool shown)
{
    ToolsFixture *fixture = g_tools.get(run);
    if (!fixture)
        return;
    std::vector<Byte> path;
    if (shown) {
        for (int row = 1; row <= 3; ++row) {
            for (int i = 0; i < 4; ++i)
                path.push_back({row, row % 2 ? i : 3 - i});
        }
    } else {
        for (int row = 5; path.size() < 1001; ++row) {
            for (int i = 0; i < 128 && path.size() < 1001; ++i)
                path.push_back({row, row % 2 ? i : 127 - i});
        }
    }
    fixture->overview->setTool(OverviewToolKind::Brush);
    for (auto _ : run) {
        run.PauseTiming();
        fixture->session->undoStack().clear();
        EditorState &state = fixture->session->state();
        state.CurrentTile = state.LevelLayout[OverviewGeometry::LayoutIndex(path[1])] == TileA ? TileB : TileA;
        QCoreApplication::processEvents();
        fixture->mouse(QEvent::MouseButtonPress, path[0]);
        const int before = fixture->paints.paints;
        run.ResumeTiming();
        for (std::size_t i = 1; i < path.size(); ++i)
            fixture->mouse(QEvent::MouseMove, path[i]);
        fixture->mouse(QEvent::MouseButtonRelease, path.back());
        fixture->waitForPaint(before);
    }
    run.counters["moves"] = double(path.size() - 1);
}

void ToolBrushUnshown(benchmark::State &run)
{
    ToolBrush(run, false);
}

void ToolBrushShown(benchmark::State &run)
{
    ToolBrush(run, true);
}

BENCHMARK(ToolFill)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ToolFillFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ToolFillUndoRedo)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ToolBrushUnshown)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ToolBrushShown)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::string micros(double seconds)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds * 1e6 << " us";
    return text.str();
}

} // namespace

void ReportOverviewToolVerdicts(std::ostream &out, const std::function<double(const std::string &)> &median)
{
    const double fill = median("ToolFill");
    const double floor = median("ToolFillFloor");
    const double undoRedo = median("ToolFillUndoRedo") / 2;
    const double step = median("StepHorizontal/128");
    const double unshown = median("ToolBrushUnshown") / 1000;
    const double shown = median("ToolBrushShown") / 11;
    out << "\nOverview tools (medians, real time):\n";
    const auto row = [&out](const std::string &what, double measured, double against, double limit,
                            const std::string &bound) {
        out << std::left << std::setw(36) << what << std::right << std::setw(12);
        if (measured <= 0 || against <= 0) {
            out << "not run\n";
            return;
        }
        const double ratio = measured / against;
        out << micros(measured) << "  " << std::setw(6) << std::fixed << std::setprecision(3) << ratio << " of "
            << std::left << std::setw(24) << bound << std::right << "<= " << std::setprecision(2) << limit << "  "
            << (ratio <= limit ? "met" : "MISSED") << '\n';
    };
    row("fill of 1921 bytes, one step", fill, floor, 2, "the floor");
    row("fill of 1921 bytes, one step", fill, 1.0 / 60, 1, "a 60 Hz frame");
    row("undo or redo of that fill", undoRedo, floor, 2, "the floor");
    row("undo or redo of that fill", undoRedo, 1.0 / 60, 1, "a 60 Hz frame");
    row("brush move, bytes not shown", unshown, step, 0.2, "a one-step scroll");
    row("brush move, bytes shown", shown, step, 1, "a one-step scroll");
    out << "(floor " << (floor > 0 ? micros(floor) : std::string("not run")) << ", one-step scroll at 128 px "
        << (step > 0 ? micros(step) : std::string("not run")) << ")\n";
}

void ReleaseOverviewToolBenchmarks()
{
    g_tools.release();
}
