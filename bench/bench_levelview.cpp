// Timings of the level window's redraws, each against two floors of the same
// work without the window: reading and decoding exactly the files that redraw
// loads, then a bare blit of as many 128 x 128 pictures as the redraw paints
// into a surface of the cells' size. The floor decodes with the editor's own
// decoder; the reference floor with Qt's GIF reader. The ratios printed at the
// end show how much the window adds on top.

#include "benchpictures.h"
#include "heapcounter.h"

#include "app/editorsession.h"
#include "support/countingloader.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "tileset/tiledecoder.h"
#include "tileset/tileloader.h"
#include "tileset/tilenames.h"
#include "view/frmlevel.h"
#include "view/levelview.h"
#include "view/tileview.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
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
constexpr int CellPitch = 129;
constexpr QSize CellAreaSize{512, 384};
constexpr qint16 StepH = 10;
constexpr qint16 StepV = 5;

// The floor's own file read: open, size, one read into a buffer kept from
// file to file, as little as getting the bytes can cost.
const QByteArray &readWhole(const QString &fileName, QByteArray &buffer)
{
    buffer.clear();
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && ::fstat(fd, &status) == 0) {
        buffer.resize(qsizetype(status.st_size));
        const ssize_t count = ::read(fd, buffer.data(), std::size_t(buffer.size()));
        buffer.resize(qsizetype(std::max<ssize_t>(count, 0)));
    }
    if (fd >= 0)
        ::close(fd);
    return buffer;
}

QImage decodeWithQt(const QString &fileName)
{
    QImageReader reader(fileName, "gif");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QPoint cellPosition(int cell)
{
    return {CellPitch * (cell % ViewGeometry::Columns), CellPitch * (cell / ViewGeometry::Columns)};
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
    QString fileAt(int index) const;
    QStringList filesLoadedBy(ViewGeometry::Step step, int h, int v) const;
    bool checkFileLists(QString *error);
    bool checkCellsShowPictures(QString *error) const;

    QTemporaryDir m_dir;
    QString m_folder;
    GifTileLoader m_loader;
    std::unique_ptr<EditorSession> m_session;
    EditorState *m_state = nullptr;
    ScriptedPrompter m_prompter;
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
    if (!Fixtures::writeTilePictures(m_folder, QStringLiteral("t"), BenchTilePicture, error))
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
    CountingLoader recorder;
    LevelView view(*copy, recorder);

    const auto expect = [&](qint16 h, qint16 v, const QStringList &wanted, const char *what) {
        recorder.reset();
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
    return expect(StepH + 1, StepV, m_horizontalFiles[0], "the step right")
           && expect(StepH, StepV, m_horizontalFiles[1], "the step left")
           && expect(StepH, StepV + 1, m_verticalFiles[0], "the step down")
           && expect(StepH, StepV, m_verticalFiles[1], "the step up");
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

// Heap allocations per iteration, as a counter of the run.
class AllocationCount
{
public:
    explicit AllocationCount(benchmark::State &run) : m_run(run), m_start(HeapAllocations()) {}
    ~AllocationCount()
    {
        m_run.counters["allocations"] =
            benchmark::Counter(double(HeapAllocations() - m_start), benchmark::Counter::kAvgIterations);
    }
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

private:
    benchmark::State &m_run;
    std::uint64_t m_start;
};

// The redraws.

// Twelve loads and a repaint of the whole window.
void FullRedraw(benchmark::State &run)
{
    Fixture &fixture = *g_fixture;
    {
        const AllocationCount allocations(run);
        for (auto _ : run) {
            fixture.state().ForceRedraw = 1;
            fixture.level().DrawView(0, 0);
        }
    }
    QCoreApplication::processEvents();
}

// Steps to one side and back, one step an iteration: the pictures that stay
// visible handed on, the uncovered cells loaded, a repaint.
void Steps(benchmark::State &run, qint16 dh, qint16 dv)
{
    Fixture &fixture = *g_fixture;
    fixture.state().ForceRedraw = 1;
    fixture.level().DrawView(StepH, StepV);
    bool forward = true;
    {
        const AllocationCount allocations(run);
        for (auto _ : run) {
            fixture.level().DrawView(forward ? StepH + dh : StepH, forward ? StepV + dv : StepV);
            forward = !forward;
        }
    }
    QCoreApplication::processEvents();
}

// 3 files loaded, 9 pictures handed on.
void StepHorizontal(benchmark::State &run)
{
    Steps(run, 1, 0);
}

// 4 files loaded, 8 pictures handed on.
void StepVertical(benchmark::State &run)
{
    Steps(run, 0, 1);
}

// The floors: the files decoded into the cells' pictures, then all 12 cells
// blitted into the surface, as a repaint of the cell area paints all of them.

using Decoder = QImage (*)(const QString &fileName, QByteArray &buffer);

QImage decodeWithTileDecoder(const QString &fileName, QByteArray &buffer)
{
    return DecodeTileGif(readWhole(fileName, buffer));
}

QImage decodeWithQtReader(const QString &fileName, QByteArray &)
{
    return decodeWithQt(fileName);
}

// A floor run: each iteration decodes the files of one step into that step's
// cells, the steps taking turns, then blits every cell.
void Floor(benchmark::State &run, Decoder decode, const std::vector<const QStringList *> &files,
           const std::vector<std::vector<int>> &cells)
{
    QImage surface(CellAreaSize, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    std::array<QImage, ViewGeometry::CellCount> pictures;
    QByteArray buffer;
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
        pictures[std::size_t(cell)] = decode(g_fixture->fullFiles()[cell], buffer);
    std::size_t step = 0;
    {
        const AllocationCount allocations(run);
        for (auto _ : run) {
            const QStringList &names = *files[step];
            for (qsizetype i = 0; i < names.size(); ++i) {
                QImage &picture = pictures[std::size_t(cells[step][std::size_t(i)])];
                picture = QImage(); // let go of it before the next decode, as a cell does
                picture = decode(names[i], buffer);
            }
            QPainter painter(&surface);
            for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
                painter.drawImage(cellPosition(cell), pictures[std::size_t(cell)]);
            painter.end();
            benchmark::DoNotOptimize(surface.constBits());
            step = (step + 1) % files.size();
        }
    }
}

std::vector<int> allCells()
{
    std::vector<int> cells;
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
        cells.push_back(cell);
    return cells;
}

std::vector<int> loadedCells(ViewGeometry::Step step)
{
    const auto &loads = ViewGeometry::PlanFor(step).loads;
    return std::vector<int>(loads.begin(), loads.end());
}

void floorFull(benchmark::State &run, Decoder decode)
{
    Floor(run, decode, {&g_fixture->fullFiles()}, {allCells()});
}

void floorHorizontal(benchmark::State &run, Decoder decode)
{
    const auto &files = g_fixture->horizontalFiles();
    Floor(run, decode, {&files[0], &files[1]},
          {loadedCells(ViewGeometry::Step::Right), loadedCells(ViewGeometry::Step::Left)});
}

void floorVertical(benchmark::State &run, Decoder decode)
{
    const auto &files = g_fixture->verticalFiles();
    Floor(run, decode, {&files[0], &files[1]},
          {loadedCells(ViewGeometry::Step::Down), loadedCells(ViewGeometry::Step::Up)});
}

void registerBenchmarks()
{
    const auto add = [](const char *name, auto function) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMicrosecond);
    };
    add("FullRedraw", FullRedraw);
    add("StepHorizontal", StepHorizontal);
    add("StepVertical", StepVertical);
    add("FloorFull", [](benchmark::State &run) { floorFull(run, decodeWithTileDecoder); });
    add("FloorHorizontal", [](benchmark::State &run) { floorHorizontal(run, decodeWithTileDecoder); });
    add("FloorVertical", [](benchmark::State &run) { floorVertical(run, decodeWithTileDecoder); });
    add("QtFloorFull", [](benchmark::State &run) { floorFull(run, decodeWithQtReader); });
    add("QtFloorHorizontal", [](benchmark::State &run) { floorHorizontal(run, decodeWithQtReader); });
    add("QtFloorVertical", [](benchmark::State &run) { floorVertical(run, decodeWithQtReader); });
}

// Hands everything to the reporter chosen by --benchmark_format and, at the
// end, prints each redraw's time over its two floors: on the console after
// its table, on the error stream when the output is JSON. With
// repetitions the median counts.
class RatioReporter : public benchmark::BenchmarkReporter
{
public:
    explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, bool console)
        : m_inner(std::move(inner)), m_console(console)
    {
    }

    bool ReportContext(const Context &context) override
    {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        m_inner->ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const std::string name = run.run_name.function_name;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto allocations = run.counters.find("allocations");
            if (run.run_type == Run::RT_Iteration) {
                m_seconds[name].push_back(seconds);
                if (allocations != run.counters.end())
                    m_allocations[name] = allocations->second.value;
            } else if (run.aggregate_name == "median") {
                m_medianAggregate[name] = seconds;
                if (allocations != run.counters.end())
                    m_allocations[name] = allocations->second.value;
            }
        }
    }

    void Finalize() override
    {
        m_inner->Finalize();
        std::ostream &out = m_console ? GetOutputStream() : GetErrorStream();
        struct Row
        {
            const char *label;
            const char *measured;
            const char *floor;
            double floorTarget;
            const char *qtFloor;
            double qtTarget; // 0: none
        };
        const Row rows[] = {
            {"full redraw", "FullRedraw", "FloorFull", 1.15, "QtFloorFull", 0.9},
            {"step left/right", "StepHorizontal", "FloorHorizontal", 1.3, "QtFloorHorizontal", 0},
            {"step up/down", "StepVertical", "FloorVertical", 1.3, "QtFloorVertical", 0},
        };

        out << "\nRedraw time over its floors (medians, real time per redraw):\n"
            << std::left << std::setw(16) << "redraw" << std::right << std::setw(11) << "measured"
            << std::setw(11) << "floor" << std::setw(8) << "ratio" << std::setw(9) << "target"
            << std::setw(11) << "Qt floor" << std::setw(8) << "ratio" << std::setw(9) << "target"
            << std::setw(8) << "allocs" << "  verdict\n";
        for (const Row &row : rows) {
            const double measured = median(row.measured);
            const double floor = median(row.floor);
            const double qtFloor = median(row.qtFloor);
            out << std::left << std::setw(16) << row.label << std::right;
            if (measured <= 0 || floor <= 0 || qtFloor <= 0) {
                out << "  not run\n";
                continue;
            }
            const double ratio = measured / floor;
            const double qtRatio = measured / qtFloor;
            const bool met = ratio <= row.floorTarget && (row.qtTarget == 0 || qtRatio <= row.qtTarget);
            out << std::setw(11) << micros(measured) << std::setw(11) << micros(floor) << std::setw(8)
                << fixed(ratio, 3) << std::setw(9) << target(row.floorTarget) << std::setw(11) << micros(qtFloor)
                << std::setw(8) << fixed(qtRatio, 3) << std::setw(9)
                << (row.qtTarget > 0 ? target(row.qtTarget) : std::string("-")) << std::setw(8)
                << fixed(allocations(row.measured), 1) << "  " << (met ? "met" : "MISSED") << '\n';
        }
        out.flush();
    }

private:
    double median(const std::string &name) const
    {
        const auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty()) {
            const auto aggregate = m_medianAggregate.find(name);
            return aggregate == m_medianAggregate.end() ? 0 : aggregate->second;
        }
        std::vector<double> values = found->second;
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    double allocations(const std::string &name) const
    {
        const auto found = m_allocations.find(name);
        return found == m_allocations.end() ? 0 : found->second;
    }

    static std::string micros(double seconds) { return fixed(seconds * 1e6, 1) + " us"; }
    static std::string target(double limit) { return "<= " + fixed(limit, 2); }
    static std::string fixed(double value, int decimals)
    {
        std::ostringstream text;
        text << std::fixed << std::setprecision(decimals) << value;
        return text.str();
    }

    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    bool m_console;
    std::map<std::string, std::vector<double>> m_seconds;
    std::map<std::string, double> m_medianAggregate;
    std::map<std::string, double> m_allocations;
};

// The reporter --benchmark_format asks for; the flag is read before
// benchmark::Initialize takes it out of argv.
std::unique_ptr<RatioReporter> makeReporter(int argc, char **argv)
{
    std::string format = "console";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::string flag = "--benchmark_format=";
        if (argument.rfind(flag, 0) == 0)
            format = argument.substr(flag.size());
    }
    if (format == "json")
        return std::make_unique<RatioReporter>(std::make_unique<benchmark::JSONReporter>(), false);
    return std::make_unique<RatioReporter>(
        std::make_unique<benchmark::ConsoleReporter>(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                            : benchmark::ConsoleReporter::OO_Tabular),
        true);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::unique_ptr<RatioReporter> reporter = makeReporter(argc, argv);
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

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks(reporter.get());
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}
