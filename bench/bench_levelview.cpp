// Timings of the level window's redraws. Each redraw is set against its floor:
// the time Qt's GIF reader alone takes for exactly the pictures that redraw
// loads. The ratios printed at the end show how much the window adds on top.

#include "app/editorstate.h"
#include "app/fileopendialog.h"
#include "app/prompter.h"
#include "app/editorsession.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"
#include "view/frmlevel.h"
#include "view/levelview.h"
#include "view/tileview.h"
#include "view/viewgeometry.h"

#include "gifwriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int TileSize = 128;
constexpr qint16 StepH = 10;
constexpr qint16 StepV = 5;

// Answers nothing and shows nothing; the benchmarks never save.
class SilentPrompter : public Prompter
{
public:
    bool openFile(QWidget *, FileOpenDialog &) override { return false; }
    void inform(QWidget *, const QString &, const QString &) override {}
    void warn(QWidget *, const QString &, const QString &) override {}
    bool askYesNo(QWidget *, const QString &, const QString &, Default) override { return true; }
};

// Notes the files a LevelView asks for and decodes nothing.
class RecordingLoader : public TileLoader
{
public:
    TilePicture load(const QString &fileName, quint8 tile) override
    {
        names.append(fileName);
        return TilePicture::picture(QImage(1, 1, QImage::Format_RGB32), tile, fileName);
    }

    QStringList names;
};

// A pixel-art-like picture in six colours: a grid of outlines over 8 x 8
// checks in the tile's own hue, light diagonal stripes and scattered
// dots, so the GIF decoder meets real runs and breaks, not one flat area.
QImage tilePicture(quint8 tile)
{
    const int hue = tile * 359 / 255;
    const QRgb base = QColor::fromHsv(hue, 150 + tile % 80, 200).rgb();
    const QRgb dark = QColor::fromHsv(hue, 200, 110).rgb();
    const QRgb light = QColor::fromHsv(hue, 60, 250).rgb();
    const QRgb accent = QColor::fromHsv((hue + 180) % 360, 230, 230).rgb();
    const QRgb outline = qRgb(16, 16, 24);
    const QRgb shine = qRgb(255, 255, 255);

    QImage image(TileSize, TileSize, QImage::Format_RGB32);
    for (int y = 0; y < TileSize; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < TileSize; ++x) {
            quint32 hash = quint32(x) * 73856093u ^ quint32(y) * 19349663u ^ quint32(tile + 1) * 83492791u;
            hash ^= hash >> 13;
            hash *= 0x5bd1e995u;
            hash ^= hash >> 15;

            QRgb colour = ((x / 8 + y / 8) % 2 == 0) ? base : dark;
            if ((x + y + tile) % 11 == 0)
                colour = light;
            if (x % 32 == 0 || y % 32 == 0)
                colour = outline;
            if (hash % 23 == 0)
                colour = accent;
            else if (hash % 97 == 1)
                colour = shine;
            line[x] = colour;
        }
    }
    return image;
}

void decode(const QString &fileName)
{
    QImageReader reader(fileName, "gif");
    QImage image = reader.read();
    benchmark::DoNotOptimize(image);
    benchmark::DoNotOptimize(image.constBits());
}

// The tileset on disk, the editor state and the level window, shared by all
// benchmarks of one run.
class Fixture
{
public:
    bool setUp(QString *error);

    EditorState &state() { return *m_state; }
    frmLevel &level() { return *m_level; }

    // The files the full redraw at (0, 0) loads, and those of the two
    // alternating one-step shifts around (StepH, StepV): [0] is the step
    // forward, [1] the step back.
    const QStringList &fullFiles() const { return m_fullFiles; }
    const std::array<QStringList, 2> &horizontalFiles() const { return m_horizontalFiles; }
    const std::array<QStringList, 2> &verticalFiles() const { return m_verticalFiles; }

private:
    bool writeTileset(QString *error);
    QString fileAt(int index) const;
    QStringList filesLoadedBy(ViewGeometry::Step step, int h, int v) const;
    bool checkFileLists(QString *error);
    bool checkCellsShowPictures(QString *error) const;

    QTemporaryDir m_dir;
    QString m_folder;
    GifTileLoader m_loader;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    SilentPrompter m_prompter;
    std::unique_ptr<frmLevel> m_level;

    QStringList m_fullFiles;
    std::array<QStringList, 2> m_horizontalFiles;
    std::array<QStringList, 2> m_verticalFiles;
};

Fixture *g_fixture = nullptr;

bool Fixture::setUp(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    m_folder = m_dir.path() + u'/';
    if (!writeTileset(error))
        return false;

    m_session = std::make_unique<EditorSession>(m_loader);
    m_state = &m_session->state();
    EditorState &state = *m_state;
    ViewGeometry::SetLayoutConstants(state);
    state.TilePrefix = QStringLiteral("t");
    state.TilesetFile = m_folder + QStringLiteral("set.sts");
    state.TilesetLoaded = true;
    // Varies along rows as well as columns, so the 12 cells show 12
    // different pictures.
    for (int i = 0; i < EditorState::LayoutSize; ++i)
        state.LevelLayout[i] = quint8((i * 7 + (i / 256) * 29) % 256);

    m_fullFiles.clear();
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
        m_fullFiles.append(fileAt(ViewGeometry::LayoutIndex(state, cell, 0, 0)));
    m_horizontalFiles = {filesLoadedBy(ViewGeometry::Step::Right, StepH + 1, StepV),
                         filesLoadedBy(ViewGeometry::Step::Left, StepH, StepV)};
    m_verticalFiles = {filesLoadedBy(ViewGeometry::Step::Down, StepH, StepV + 1),
                       filesLoadedBy(ViewGeometry::Step::Up, StepH, StepV)};
    if (!checkFileLists(error))
        return false;

    m_level = std::make_unique<frmLevel>(*m_session, m_prompter);
    m_level->show();
    if (!QTest::qWaitForWindowExposed(m_level.get())) {
        *error = QStringLiteral("the level window was never exposed");
        return false;
    }
    state.ForceRedraw = 1;
    m_level->DrawView(0, 0);
    QCoreApplication::processEvents();
    return checkCellsShowPictures(error);
}

bool Fixture::writeTileset(QString *error)
{
    for (int tile = 0; tile < 256; ++tile) {
        const QString name = TilePictureName(m_folder, QStringLiteral("t"), quint8(tile));
        QString problem;
        if (!WriteGif(name, tilePicture(quint8(tile)), &problem)) {
            *error = QStringLiteral("writing %1: %2").arg(name, problem);
            return false;
        }
    }
    return true;
}

QString Fixture::fileAt(int index) const
{
    return TilePictureName(m_folder, m_state->TilePrefix, m_state->LevelLayout[index]);
}

QStringList Fixture::filesLoadedBy(ViewGeometry::Step step, int h, int v) const
{
    QStringList names;
    for (int cell : ViewGeometry::PlanFor(step).loads)
        names.append(fileAt(ViewGeometry::LayoutIndex(*m_state, cell, h, v)));
    return names;
}

// The floors are only fair if they decode what the redraws load: replays the
// benchmarked redraws on a copy of the state and compares the files asked for.
bool Fixture::checkFileLists(QString *error)
{
    auto copy = std::make_unique<EditorState>(*m_state);
    RecordingLoader recorder;
    LevelView view(*copy, recorder);

    const auto expect = [&](qint16 h, qint16 v, const QStringList &wanted, const char *what) {
        recorder.names.clear();
        view.DrawView(h, v);
        if (recorder.names == wanted)
            return true;
        *error = QStringLiteral("%1 loads %2, the floor decodes %3")
                     .arg(QLatin1String(what), recorder.names.join(u' '), wanted.join(u' '));
        return false;
    };

    copy->ForceRedraw = 1;
    if (!expect(0, 0, m_fullFiles, "the full redraw"))
        return false;
    copy->ForceRedraw = 1;
    view.DrawView(StepH, StepV);
    if (!expect(StepH + 1, StepV, m_horizontalFiles[0], "the step right")
        || !expect(StepH, StepV, m_horizontalFiles[1], "the step left")
        || !expect(StepH, StepV + 1, m_verticalFiles[0], "the step down")
        || !expect(StepH, StepV, m_verticalFiles[1], "the step up"))
        return false;
    return true;
}

bool Fixture::checkCellsShowPictures(QString *error) const
{
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        const TilePicture &picture = m_level->mapTile(cell)->picture();
        if (picture.kind != TilePicture::Kind::Picture || picture.image.size() != QSize(TileSize, TileSize)) {
            *error = QStringLiteral("cell %1 shows no %2 x %2 picture (%3: %4)")
                         .arg(cell)
                         .arg(TileSize)
                         .arg(picture.fileName, picture.problem);
            return false;
        }
    }
    return true;
}

// Twelve loads and a repaint of the whole window.
void BM_FullRedraw(benchmark::State &run)
{
    Fixture &fixture = *g_fixture;
    for (auto _ : run) {
        fixture.state().ForceRedraw = 1;
        fixture.level().DrawView(0, 0);
    }
    QCoreApplication::processEvents();
}

void BM_FullRedrawDecodeOnly(benchmark::State &run)
{
    const QStringList &files = g_fixture->fullFiles();
    for (auto _ : run) {
        for (const QString &name : files)
            decode(name);
    }
}

// One step right, then one back: 9 pictures handed on, 3 loaded, a repaint.
void BM_HorizontalStep(benchmark::State &run)
{
    Fixture &fixture = *g_fixture;
    fixture.state().ForceRedraw = 1;
    fixture.level().DrawView(StepH, StepV);
    qint16 h = StepH;
    for (auto _ : run) {
        h = h == StepH ? StepH + 1 : StepH;
        fixture.level().DrawView(h, StepV);
    }
    QCoreApplication::processEvents();
}

void BM_HorizontalStepDecodeOnly(benchmark::State &run)
{
    const std::array<QStringList, 2> &files = g_fixture->horizontalFiles();
    std::size_t step = 0;
    for (auto _ : run) {
        for (const QString &name : files[step])
            decode(name);
        step ^= 1;
    }
}

// One step down, then one back up: 8 pictures handed on, 4 loaded, a repaint.
void BM_VerticalStep(benchmark::State &run)
{
    Fixture &fixture = *g_fixture;
    fixture.state().ForceRedraw = 1;
    fixture.level().DrawView(StepH, StepV);
    qint16 v = StepV;
    for (auto _ : run) {
        v = v == StepV ? StepV + 1 : StepV;
        fixture.level().DrawView(StepH, v);
    }
    QCoreApplication::processEvents();
}

void BM_VerticalStepDecodeOnly(benchmark::State &run)
{
    const std::array<QStringList, 2> &files = g_fixture->verticalFiles();
    std::size_t step = 0;
    for (auto _ : run) {
        for (const QString &name : files[step])
            decode(name);
        step ^= 1;
    }
}

// Where the time of a full redraw goes: its twelve loads through the
// program's own tile loader, and the repaint of the cells after all 12
// changed.
void BM_FullRedrawLoadsOnly(benchmark::State &run)
{
    const QStringList &files = g_fixture->fullFiles();
    GifTileLoader loader;
    for (auto _ : run) {
        for (const QString &name : files) {
            TilePicture picture = loader.load(name, 0);
            benchmark::DoNotOptimize(picture);
        }
    }
}

void BM_FullRedrawRepaintOnly(benchmark::State &run)
{
    frmLevel &level = g_fixture->level();
    for (auto _ : run) {
        for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
            level.mapTile(cell)->update();
        level.cellArea()->repaint();
    }
    QCoreApplication::processEvents();
}

BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullRedrawDecodeOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HorizontalStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_HorizontalStepDecodeOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VerticalStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_VerticalStepDecodeOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullRedrawLoadsOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullRedrawRepaintOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The console table, followed by each redraw's time over its floor. With
// repetitions the median repetition counts; when only aggregates are
// reported, the median aggregate.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration)
                m_seconds[run.run_name.function_name].push_back(seconds);
            else if (run.aggregate_name == "median")
                m_aggregateMedian[run.run_name.function_name] = seconds;
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        struct Row
        {
            const char *label;
            const char *measured;
            const char *floor;
            double target;
        };
        const Row rows[] = {
            {"full redraw", "BM_FullRedraw", "BM_FullRedrawDecodeOnly", 1.15},
            {"horizontal step", "BM_HorizontalStep", "BM_HorizontalStepDecodeOnly", 1.3},
            {"vertical step", "BM_VerticalStep", "BM_VerticalStepDecodeOnly", 1.3},
        };

        std::ostream &out = GetOutputStream();
        out << "\nRedraw time over its decode floor (real time per iteration):\n";
        out << std::left << std::setw(17) << "redraw" << std::right << std::setw(14) << "measured"
            << std::setw(14) << "floor" << std::setw(9) << "ratio" << std::setw(10) << "target"
            << "  verdict\n";
        for (const Row &row : rows) {
            const double measured = median(row.measured);
            const double floor = median(row.floor);
            out << std::left << std::setw(17) << row.label << std::right;
            if (measured <= 0 || floor <= 0) {
                out << std::setw(14) << "-" << std::setw(14) << "-" << std::setw(9) << "-"
                    << std::setw(10) << target(row.target) << "  not run\n";
                continue;
            }
            const double ratio = measured / floor;
            out << std::setw(14) << micros(measured) << std::setw(14) << micros(floor) << std::setw(9)
                << std::fixed << std::setprecision(3) << ratio << std::defaultfloat << std::setw(10)
                << target(row.target) << "  " << (ratio <= row.target ? "met" : "MISSED") << '\n';
        }

        const double full = median("BM_FullRedraw");
        const double loads = median("BM_FullRedrawLoadsOnly");
        const double repaint = median("BM_FullRedrawRepaintOnly");
        if (full > 0 && loads > 0 && repaint > 0) {
            out << "Full redraw " << micros(full) << ": its 12 loads alone " << micros(loads)
                << ", the repaint of its cells alone " << micros(repaint) << ".\n";
        }
        out.flush();
    }

private:
    double median(const std::string &name) const
    {
        const auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty()) {
            const auto aggregate = m_aggregateMedian.find(name);
            return aggregate == m_aggregateMedian.end() ? 0 : aggregate->second;
        }
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    static std::string micros(double seconds)
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(1) << seconds * 1e6 << " us";
        return text.str();
    }

    static std::string target(double limit)
    {
        std::ostringstream text;
        text << "<= " << std::fixed << std::setprecision(2) << limit;
        return text.str();
    }

    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, double> m_aggregateMedian;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Fixture fixture;
    QString error;
    if (!fixture.setUp(&error)) {
        std::fprintf(stderr, "mirvo_bench: %s\n", qPrintable(error));
        return 1;
    }
    g_fixture = &fixture;

    RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}
