// Timings of the level window's redraws at three picture sizes, each against
// floors that do the same work without the window: reading the files that
// redraw reads with the loader's system calls, decoding them with the
// editor's decoder into the pictures as they are kept, and blitting each
// picture scaled to its 128 x 128 cell onto a surface of the window's format.
// One floor decodes on one thread, one side by side on a thread pool, a
// reference one with Qt's GIF reader. The redraws once more with the
// overview loading its pictures on its own pool meanwhile. Then the bounds on
// what one picture costs. The ratios printed at the end show how the window compares.

#include "benchoverview.h"
#include "benchpictures.h"
#include "heapcounter.h"

#include "app/frmmdi.h"
#include "editor/editorsession.h"
#include "editor/palette.h"
#include "gifwriter.h"
#include "overview/overviewgeometry.h"
#include "overview/tilegrid.h"
#include "overview/tilethumbnails.h"
#include "palette/frmlist.h"
#include "support/countingloader.h"
#include "support/expected.h"
#include "support/fixtures.h"
#include "support/gifflavours.h"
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
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int CellSide = 128;
constexpr int CellPitch = 129;
constexpr QSize CellAreaSize{512, 384};
constexpr qint16 StepH = 10;
constexpr qint16 StepV = 5;
// The sides of the pictures the redraws are timed with.
constexpr std::array<int, 3> PictureSides{32, 128, 512};

// The floor's file reads, with the system calls the loader makes and nothing
// else: the tileset folder opened once for an update, by path alone (open
// with O_PATH and O_DIRECTORY); for each file fstatat on its name in the
// folder (so that no device is ever opened), openat (non-blocking), fstat,
// one pread of the whole file into a buffer of its own, close; the folder
// closed at the end.
class ReadsAsTheLoader
{
public:
    // names all lie in one folder.
    explicit ReadsAsTheLoader(const QStringList &names)
    {
        const QString first = names.value(0);
        m_nameStart = first.lastIndexOf(u'/') + 1;
        m_folder = ::open(QFile::encodeName(first.left(m_nameStart)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~ReadsAsTheLoader()
    {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    ReadsAsTheLoader(const ReadsAsTheLoader &) = delete;
    ReadsAsTheLoader &operator=(const ReadsAsTheLoader &) = delete;

    QByteArray read(const QString &fileName) const
    {
        const QByteArray name = QFile::encodeName(fileName.sliced(m_nameStart));
        struct stat status;
        if (::fstatat(m_folder, name.constData(), &status, 0) != 0 || !S_ISREG(status.st_mode))
            return {};
        const int fd = ::openat(m_folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return {};
        QByteArray bytes;
        if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            bytes = QByteArray(qsizetype(status.st_size), Qt::Uninitialized);
            const ssize_t count = ::pread(fd, bytes.data(), std::size_t(bytes.size()), 0);
            bytes.truncate(qsizetype(std::max<ssize_t>(count, 0)));
        }
        ::close(fd);
        return bytes;
    }

private:
    int m_folder = -1;
    qsizetype m_nameStart = 0;
};

QImage decodeBytes(QByteArray bytes)
{
    return DecodeTileGif(bytes);
}

// Qt's reader opens and reads the file its own way; its picture is then kept
// as the editor keeps one, at most a cell's size.
QImage decodeWithQtReader(const QString &fileName)
{
    QImageReader reader(fileName, "gif");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QSize kept = image.size().boundedTo({MaxKeptSide, MaxKeptSide});
    return image.size() == kept ? image : image.scaled(kept, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QRect cellRect(int cell)
{
    return {CellPitch * (cell % ViewGeometry::Columns), CellPitch * (cell / ViewGeometry::Columns), CellSide,
            CellSide};
}

// The tileset of one picture size on disk, the editor state and the level
// window, shared by all benchmarks of one run.
class Fixture
{
public:
    explicit Fixture(int side) : m_side(side) {}
    bool setUp(QString *error);

    int side() const { return m_side; }
    const QString &folder() const { return m_folder; }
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

    int m_side;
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

std::vector<std::unique_ptr<Fixture>> g_fixtures;

bool Fixture::setUp(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    m_folder = m_dir.path() + u'/';
    const int side = m_side;
    if (!Fixtures::writeTilePictures(
            m_folder, QStringLiteral("t"), [side](quint8 tile) { return BenchTilePicture(tile, side); }, error))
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
// benchmarked redraws on a copy of the state and compares the files read.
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
    const int kept = qMin(m_side, MaxKeptSide);
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        const TilePicture &picture = m_level->mapTile(cell)->picture();
        if (picture.kind != TilePicture::Kind::Picture || picture.image.size() != QSize(kept, kept)) {
            *error = QStringLiteral("cell %1 shows no %2 x %2 picture (%3: %4)")
                         .arg(cell)
                         .arg(kept)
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

// The overview of the fixture's tileset loading its 256 pictures on its own
// pool during a run, the level view's redraws meanwhile. Between two redraws,
// outside the timing, its finished pictures arrive, it is asked for as many
// more, so that Backlog pictures are asked for, and the event loop turns
// until it reads no more (one file a turn, on this thread, as the overview
// does): as many files as it lets wait for its pool are being decoded when
// the next redraw starts; after the last tile it starts the tileset over. Its reads then decode while it reads on: for small
// pictures its pool empties before the redraw starts, which the counters
// show (the pictures that arrived per redraw, and the share of redraws after
// which none was left decoding).
class OverviewLoading
{
public:
    static constexpr int Backlog = 128;

    OverviewLoading(benchmark::State &run, const QString &folder) : m_run(run), m_folder(folder)
    {
        QObject::connect(&m_thumbnails, &TileThumbnails::pictureArrived, [this] { ++m_arrived; });
        m_thumbnails.setTileset(m_folder, QStringLiteral("t"));
        feed();
    }
    ~OverviewLoading()
    {
        m_run.counters["overview_pictures"] = benchmark::Counter(double(m_arrived), benchmark::Counter::kAvgIterations);
        m_run.counters["overview_idle"] = benchmark::Counter(double(m_idle), benchmark::Counter::kAvgIterations);
    }
    OverviewLoading(const OverviewLoading &) = delete;
    OverviewLoading &operator=(const OverviewLoading &) = delete;

    void betweenRedraws()
    {
        m_run.PauseTiming();
        QCoreApplication::processEvents();
        m_idle += m_thumbnails.decoding() == 0 ? 1 : 0;
        feed();
        for (int before = -1; m_thumbnails.filesInDecoding() > before;) {
            before = m_thumbnails.filesInDecoding();
            QCoreApplication::processEvents();
        }
        m_run.ResumeTiming();
    }

private:
    void feed()
    {
        while (m_thumbnails.decoding() < Backlog) {
            if (m_next == 256) {
                m_thumbnails.setTileset(m_folder, QStringLiteral("t"));
                m_next = 0;
            }
            m_thumbnails.request(quint8(m_next++));
        }
    }

    benchmark::State &m_run;
    QString m_folder;
    TileThumbnails m_thumbnails{{OverviewGeometry::TileSide, TileGrid::TileSide}};
    int m_next = 0;
    std::int64_t m_arrived = 0;
    std::int64_t m_idle = 0;
};

// The redraws, with the overview loading meanwhile when overview is set.

// Twelve loads and a repaint of the whole window.
void FullRedraw(benchmark::State &run, Fixture &fixture, bool overview)
{
    {
        std::optional<OverviewLoading> loading;
        if (overview)
            loading.emplace(run, fixture.folder());
        const AllocationCount allocations(run);
        for (auto _ : run) {
            fixture.state().ForceRedraw = 1;
            fixture.level().DrawView(0, 0);
            if (loading)
                loading->betweenRedraws();
        }
    }
    QCoreApplication::processEvents();
}

// Steps to one side and back, one step an iteration: the pictures that stay
// visible handed on, the uncovered cells loaded, a repaint. 3 files loaded
// and 9 pictures handed on for a horizontal step, 4 and 8 for a vertical one.
void Steps(benchmark::State &run, Fixture &fixture, qint16 dh, qint16 dv, bool overview)
{
    fixture.state().ForceRedraw = 1;
    fixture.level().DrawView(StepH, StepV);
    bool forward = true;
    {
        std::optional<OverviewLoading> loading;
        if (overview)
            loading.emplace(run, fixture.folder());
        const AllocationCount allocations(run);
        for (auto _ : run) {
            fixture.level().DrawView(forward ? StepH + dh : StepH, forward ? StepV + dv : StepV);
            forward = !forward;
            if (loading)
                loading->betweenRedraws();
        }
    }
    QCoreApplication::processEvents();
}

// The floors: the files read and decoded into the cells' pictures, then all
// 12 pictures blitted, each scaled to its cell, onto a surface of the
// window's format, as a repaint of the cell area paints all of them.

enum class FloorKind { OneThread, SideBySide, QtReader };

// The pool of the floor that decodes side by side, as large as the view's.
QThreadPool &floorPool()
{
    static QThreadPool pool;
    static const bool once = [] {
        pool.setMaxThreadCount(qMin(QThread::idealThreadCount(), ViewGeometry::CellCount));
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(once);
    return pool;
}

// Decodes names into the pictures of cells.
void decodeInto(FloorKind kind, const QStringList &names, const std::vector<int> &cells,
                std::array<QImage, ViewGeometry::CellCount> &pictures)
{
    switch (kind) {
    case FloorKind::OneThread: {
        const ReadsAsTheLoader files(names);
        for (qsizetype i = 0; i < names.size(); ++i)
            pictures[std::size_t(cells[std::size_t(i)])] = DecodeTileGif(files.read(names[i]));
        break;
    }
    case FloorKind::QtReader:
        for (qsizetype i = 0; i < names.size(); ++i)
            pictures[std::size_t(cells[std::size_t(i)])] = decodeWithQtReader(names[i]);
        break;
    case FloorKind::SideBySide: {
        const ReadsAsTheLoader files(names);
        std::array<QFuture<QImage>, ViewGeometry::CellCount> decoded;
        // The last file decodes on this thread, which would otherwise wait.
        const qsizetype last = names.size() - 1;
        for (qsizetype i = 0; i < last; ++i)
            decoded[std::size_t(i)] = QtConcurrent::run(&floorPool(), decodeBytes, files.read(names[i]));
        pictures[std::size_t(cells[std::size_t(last)])] = DecodeTileGif(files.read(names[last]));
        for (qsizetype i = 0; i < last; ++i)
            pictures[std::size_t(cells[std::size_t(i)])] = decoded[std::size_t(i)].takeResult();
        break;
    }
    }
}

// A floor run: each iteration decodes the files of one step into that step's
// cells, the steps taking turns, then blits every cell.
void Floor(benchmark::State &run, FloorKind kind, const std::vector<const QStringList *> &files,
           const std::vector<std::vector<int>> &cells, const QStringList &fullFiles)
{
    QImage surface(CellAreaSize, QImage::Format_RGB32);
    surface.fill(Qt::black);
    std::array<QImage, ViewGeometry::CellCount> pictures;
    std::vector<int> all(ViewGeometry::CellCount);
    std::iota(all.begin(), all.end(), 0);
    decodeInto(kind, fullFiles, all, pictures);
    std::size_t step = 0;
    {
        const AllocationCount allocations(run);
        for (auto _ : run) {
            decodeInto(kind, *files[step], cells[step], pictures);
            QPainter painter(&surface);
            for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
                painter.drawImage(cellRect(cell), pictures[std::size_t(cell)]);
            painter.end();
            benchmark::DoNotOptimize(surface.constBits());
            step = (step + 1) % files.size();
        }
    }
}

std::vector<int> loadedCells(ViewGeometry::Step step)
{
    const auto &loads = ViewGeometry::PlanFor(step).loads;
    return std::vector<int>(loads.begin(), loads.end());
}

void floorFull(benchmark::State &run, Fixture &fixture, FloorKind kind)
{
    std::vector<int> all(ViewGeometry::CellCount);
    std::iota(all.begin(), all.end(), 0);
    Floor(run, kind, {&fixture.fullFiles()}, {all}, fixture.fullFiles());
}

void floorHorizontal(benchmark::State &run, Fixture &fixture, FloorKind kind)
{
    const auto &files = fixture.horizontalFiles();
    Floor(run, kind, {&files[0], &files[1]},
          {loadedCells(ViewGeometry::Step::Right), loadedCells(ViewGeometry::Step::Left)}, fixture.fullFiles());
}

void floorVertical(benchmark::State &run, Fixture &fixture, FloorKind kind)
{
    const auto &files = fixture.verticalFiles();
    Floor(run, kind, {&files[0], &files[1]},
          {loadedCells(ViewGeometry::Step::Down), loadedCells(ViewGeometry::Step::Up)}, fixture.fullFiles());
}

// The bounds on what one picture costs: hostile files of 16 MiB and the
// largest pictures allowed, loaded as the editor loads a cell's picture, a
// tileset choice among 256 hostile pictures, and the peak memory of twelve
// of the largest pictures in view.

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 LargestFile = GifTileLoader::MaxFileSize;

// 128 x 128, 256 colours, as giflib writes it.
GifFlavours::Flavour cellFlavour(int side = CellSide)
{
    GifFlavours::Flavour flavour;
    flavour.screen = {side, side};
    flavour.frame = {0, 0, side, side};
    flavour.colourBits = 8;
    return flavour;
}

// A 128-pixel picture behind five-byte comment records up to 16 MiB.
QByteArray manyRecords()
{
    const GifFlavours::Flavour flavour = cellFlavour();
    QByteArray bytes = GifFlavours::write(flavour);
    const qint64 records = (LargestFile - bytes.size()) / 5;
    bytes.insert(GifFlavours::firstDescriptorAt(flavour), QByteArray("\x21\xFE\x01x\x00", 5).repeated(records));
    return bytes;
}

// A 128-pixel picture behind one comment of 255-byte blocks up to 16 MiB.
QByteArray manyBlocks()
{
    const GifFlavours::Flavour flavour = cellFlavour();
    QByteArray bytes = GifFlavours::write(flavour);
    const qint64 blocks = (LargestFile - bytes.size() - 3) / 256;
    QByteArray block(256, 'x');
    block[0] = char(255);
    bytes.insert(GifFlavours::firstDescriptorAt(flavour),
                 QByteArray("\x21\xFE", 2) + block.repeated(blocks) + QByteArray(1, '\0'));
    return bytes;
}

// A 1024 x 1024 frame of four colours whose image data is nothing but clear
// codes, three bits each, up to 16 MiB.
QByteArray manyClearCodes()
{
    QByteArray bytes("GIF89a", 6);
    const auto word = [&](int value) { bytes.append(char(value & 0xFF)).append(char(value >> 8)); };
    word(MaxTileSide);
    word(MaxTileSide);
    bytes.append(char(0x81)).append(2, '\0');
    bytes.append(QByteArray("\0\0\0\x40\x40\x40\x80\x80\x80\xFF\xFF\xFF", 12));
    bytes.append(',');
    word(0);
    word(0);
    word(MaxTileSide);
    word(MaxTileSide);
    bytes.append('\0').append(char(2));
    // Eight clear codes (4, 0b100) in three bytes.
    const QByteArray clears("\x24\x49\x92", 3);
    QByteArray block(1, char(255));
    block += clears.repeated(85);
    const qint64 blocks = (LargestFile - bytes.size() - 2) / 256;
    return bytes + block.repeated(blocks) + QByteArray("\0;", 2);
}

// The slowest picture to decode that is allowed: 1024 x 1024 pixels of 256
// colours, as an encoder that compresses nothing writes them, with a clear
// code before every 128 pixels: MaxClearCodes in all, nine bits each.
QByteArray clearCodesAtTheLimit()
{
    GifFlavours::Flavour flavour = cellFlavour(MaxTileSide);
    flavour.frame = {0, 0, 1, 1};
    QByteArray bytes = GifFlavours::write(flavour);
    bytes.truncate(GifFlavours::firstDescriptorAt(flavour));
    bytes.append(QByteArray("\x2C\0\0\0\0\0\x04\0\x04\0\x08", 11));
    QByteArray packed;
    quint32 pending = 0;
    int bits = 0;
    const auto put = [&](int code) {
        pending |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            packed.append(char(pending & 0xFF));
    };
    for (int segment = 0; segment < MaxClearCodes; ++segment) {
        put(256);
        for (int pixel = 0; pixel < MaxTileSide * MaxTileSide / MaxClearCodes; ++pixel)
            put((segment * 7 + pixel * 13) % 256);
    }
    put(257);
    if (bits > 0)
        packed.append(char(pending & 0xFF));
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        bytes.append(char(block.size())).append(block);
    }
    return bytes + QByteArray("\0;", 2);
}

struct HostileFile
{
    const char *name;
    QString fileName;
};

// The files of the bounds, and two tileset folders of 256 pictures each (hard
// links to one file, which costs a read what 256 files in the cache would):
// one of the 16 MiB records file, one of the largest picture.
class BoundsFixture
{
public:
    bool setUp(QString *error);

    std::vector<HostileFile> files;
    QString recordsSet, largestSet, normalSet, savestate;

private:
    QString tileset(const QString &name, const QString &target);
    QTemporaryDir m_dir;
};

BoundsFixture *g_bounds = nullptr;

QString BoundsFixture::tileset(const QString &name, const QString &target)
{
    const QString folder = m_dir.filePath(name);
    LinkTilePictures(folder, QStringLiteral("t"), target);
    return Fixtures::writeDescription(folder, QStringLiteral("set.sts"), "t\n");
}

bool BoundsFixture::setUp(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
        return false;
    }
    const QByteArray largest = LargestBenchPicture(m_dir.path());
    if (largest.isEmpty()) {
        *error = QStringLiteral("the largest picture could not be written");
        return false;
    }
    QByteArray padded = largest;
    padded.append(QByteArray(LargestFile - largest.size(), '\0'));
    const std::pair<const char *, QByteArray> contents[] = {
        {"records", manyRecords()},  {"blocks", manyBlocks()},          {"clearcodes", manyClearCodes()},
        {"largest", largest},        {"largest16MiB", padded},      {"clearcodesAtTheLimit", clearCodesAtTheLimit()},
    };
    for (const auto &[name, bytes] : contents) {
        if (bytes.size() > LargestFile) {
            *error = QStringLiteral("%1 is larger than 16 MiB").arg(QLatin1String(name));
            return false;
        }
        const QString fileName = m_dir.filePath(QLatin1String(name) + QStringLiteral(".gif"));
        Fixtures::writeFile(fileName, bytes);
        files.push_back({name, fileName});
    }
    QString normal = m_dir.filePath(QStringLiteral("normal.gif"));
    Fixtures::writeFile(normal, GifFlavours::write(cellFlavour()));
    recordsSet = tileset(QStringLiteral("records"), files[0].fileName);
    largestSet = tileset(QStringLiteral("largest"), files[3].fileName);
    normalSet = tileset(QStringLiteral("normal"), normal);
    savestate = m_dir.filePath(QStringLiteral("level.gs0"));
    Fixtures::writeFile(savestate, Fixtures::savestateBytes());
    return true;
}

// One hostile or largest picture loaded, read and decoded or refused.
void PictureBound(benchmark::State &run, std::size_t file)
{
    GifTileLoader loader;
    const QString &name = g_bounds->files[file].fileName;
    for (auto _ : run) {
        TilePicture picture = loader.load(name, 0x5C);
        benchmark::DoNotOptimize(picture.image.constBits());
    }
    run.SetLabel(loader.load(name, 0x5C).problem.toStdString());
}

// The whole program's main window with a savestate open, to choose tilesets in.
class Program
{
public:
    explicit Program(const QString &savestate) : m_session(m_loader), m_window(m_session, m_prompter)
    {
        m_window.show();
        m_prompter.files = {savestate};
        m_window.Command1()->click();
    }

    void nextPalettePage() { m_window.findChild<frmList *>()->FillPalette(Palette::EntryCount); }

    // "Select Tiles" the first time, "Change Tileset" after.
    void choose(const QString &description)
    {
        m_prompter.files = {description};
        if (m_window.Command2()->isEnabled())
            m_window.Command2()->click();
        else
            m_window.findChild<QPushButton *>(QStringLiteral("cmdTiles"))->click();
    }

private:
    GifTileLoader m_loader;
    EditorSession m_session;
    ScriptedPrompter m_prompter;
    frmMDI m_window;
};

// The choice of a tileset whose 256 pictures are each 16 MiB of records: the
// palette and three full redraws of the level view.
void TilesetChoice(benchmark::State &run)
{
    for (auto _ : run) {
        run.PauseTiming();
        auto program = std::make_unique<Program>(g_bounds->savestate);
        run.ResumeTiming();
        program->choose(g_bounds->recordsSet);
        run.PauseTiming();
        QCoreApplication::processEvents();
        program.reset();
        run.ResumeTiming();
    }
}

// What a program of its own reaches at its peak when it opens the savestate,
// chooses the tileset and moves the palette on by one page: this benchmark
// program run with --peak-memory, so that no other benchmark's memory counts.
double peakOfAChoice(const QString &description)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak-memory"), g_bounds->savestate, description});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return 0;
    return child.readAllStandardOutput().trimmed().toDouble();
}

// The peak memory of a program with twelve of the largest pictures in view
// and a palette of them, over that of one with 128-pixel pictures.
void PeakMemory(benchmark::State &run)
{
    double normal = 0;
    double largest = 0;
    for (auto _ : run) {
        normal = peakOfAChoice(g_bounds->normalSet);
        largest = peakOfAChoice(g_bounds->largestSet);
    }
    if (normal <= 0 || largest <= 0)
        run.SkipWithError("the program choosing a tileset failed");
    run.counters["normal_MB"] = normal / 1e6;
    run.counters["largest_MB"] = largest / 1e6;
    run.counters["extra_MB"] = (largest - normal) / 1e6;
}

// The program that peakOfAChoice measures.
int choiceForPeakMemory(const QString &savestate, const QString &description)
{
    Program program(savestate);
    program.choose(description);
    program.nextPalettePage();
    QCoreApplication::processEvents();
    std::printf("%.0f\n", PeakResident());
    return 0;
}

// The redraws and their floors at each picture size, named for instance
// FullRedraw/128, FloorFull/128, ParallelFloorFull/128, QtFloorFull/128, and
// the redraws again with the overview loading, FullRedrawWithOverview/128.
void registerBenchmarks()
{
    const auto add = [](const std::string &name, auto function) {
        benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMicrosecond);
    };
    for (const std::unique_ptr<Fixture> &owned : g_fixtures) {
        Fixture *fixture = owned.get();
        const std::string side = "/" + std::to_string(fixture->side());
        for (const bool overview : {false, true}) {
            const std::string with = overview ? "WithOverview" : "";
            add("FullRedraw" + with + side,
                [fixture, overview](benchmark::State &run) { FullRedraw(run, *fixture, overview); });
            add("StepHorizontal" + with + side,
                [fixture, overview](benchmark::State &run) { Steps(run, *fixture, 1, 0, overview); });
            add("StepVertical" + with + side,
                [fixture, overview](benchmark::State &run) { Steps(run, *fixture, 0, 1, overview); });
        }
        const std::pair<const char *, FloorKind> kinds[] = {
            {"Floor", FloorKind::OneThread}, {"ParallelFloor", FloorKind::SideBySide}, {"QtFloor", FloorKind::QtReader}};
        for (const auto &[prefix, kind] : kinds) {
            const std::string name = prefix;
            add(name + "Full" + side, [fixture, kind](benchmark::State &run) { floorFull(run, *fixture, kind); });
            add(name + "Horizontal" + side,
                [fixture, kind](benchmark::State &run) { floorHorizontal(run, *fixture, kind); });
            add(name + "Vertical" + side, [fixture, kind](benchmark::State &run) { floorVertical(run, *fixture, kind); });
        }
    }
    for (std::size_t file = 0; file < g_bounds->files.size(); ++file)
        add(std::string("Picture/") + g_bounds->files[file].name,
            [file](benchmark::State &run) { PictureBound(run, file); });
    benchmark::RegisterBenchmark("TilesetChoice", TilesetChoice)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("PeakMemory", PeakMemory)->Iterations(1);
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
            const auto overviewPictures = run.counters.find("overview_pictures");
            const auto overviewIdle = run.counters.find("overview_idle");
            if (overviewPictures != run.counters.end() && overviewIdle != run.counters.end()
                && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                m_overview[name] = {overviewPictures->second.value, overviewIdle->second.value};
            if (name == "OverviewBudget" && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                for (const auto &[counter, value] : run.counters)
                    m_budget[counter].push_back(value.value);
            if (run.run_type == Run::RT_Iteration) {
                m_seconds[name].push_back(seconds);
                const auto extra = run.counters.find("extra_MB");
                if (extra != run.counters.end())
                    m_extraMegabytes[name].push_back(extra->second.value);
                if (allocations != run.counters.end())
                    m_allocations[name] = allocations->second.value;
            } else if (run.aggregate_name == "median") {
                m_medianAggregate[name] = seconds;
                const auto extra = run.counters.find("extra_MB");
                if (extra != run.counters.end())
                    m_extraMegabytes[name] = {extra->second.value};
                if (allocations != run.counters.end())
                    m_allocations[name] = allocations->second.value;
            }
        }
    }

    void Finalize() override
    {
        m_inner->Finalize();
        std::ostream &out = m_console ? GetOutputStream() : GetErrorStream();
        // The targets depend on the cores this run had: with 4 or more, a full
        // redraw at most half its one-thread floor and a step at most 0.8 of
        // it, each at most 1.1 times its side-by-side floor; with one, at most
        // 1.1 times the one-thread floor; with 2 or 3, the ratios as measured.
        const int cores = QThread::idealThreadCount();
        struct Row
        {
            const char *label;
            const char *redraw;
            const char *floor; // with Floor, ParallelFloor or QtFloor before it
            double manyCoresTarget;
        };
        const Row rows[] = {
            {"full redraw", "FullRedraw", "Full", 0.5},
            {"step left/right", "StepHorizontal", "Horizontal", 0.8},
            {"step up/down", "StepVertical", "Vertical", 0.8},
        };

        out << "\nRedraw time over its floors (medians, real time per redraw), " << cores << " cores:\n"
            << std::left << std::setw(22) << "redraw" << std::right << std::setw(11) << "measured" << std::setw(11)
            << "floor" << std::setw(8) << "ratio" << std::setw(9) << "target" << std::setw(11) << "parallel"
            << std::setw(8) << "ratio" << std::setw(9) << "target" << std::setw(11) << "Qt floor" << std::setw(8)
            << "ratio" << std::setw(8) << "allocs" << "  verdict\n";
        for (int side : PictureSides) {
            for (const Row &row : rows) {
                const std::string suffix = std::string(row.floor) + "/" + std::to_string(side);
                const std::string redraw = std::string(row.redraw) + "/" + std::to_string(side);
                const double measured = median(redraw);
                const double floor = median("Floor" + suffix);
                const double parallel = median("ParallelFloor" + suffix);
                const double qtFloor = median("QtFloor" + suffix);
                out << std::left << std::setw(22) << (std::string(row.label) + ", " + std::to_string(side) + " px")
                    << std::right;
                if (measured <= 0 || floor <= 0 || parallel <= 0 || qtFloor <= 0) {
                    out << "  not run\n";
                    continue;
                }
                const double ratio = measured / floor;
                const double parallelRatio = measured / parallel;
                double floorTarget = 0;
                double parallelTarget = 0;
                if (cores >= 4) {
                    floorTarget = row.manyCoresTarget;
                    parallelTarget = 1.1;
                } else if (cores == 1) {
                    floorTarget = 1.1;
                }
                const bool met = (floorTarget == 0 || ratio <= floorTarget)
                                 && (parallelTarget == 0 || parallelRatio <= parallelTarget);
                out << std::setw(11) << micros(measured) << std::setw(11) << micros(floor) << std::setw(8)
                    << fixed(ratio, 3) << std::setw(9) << (floorTarget > 0 ? target(floorTarget) : std::string("-"))
                    << std::setw(11) << micros(parallel) << std::setw(8) << fixed(parallelRatio, 3) << std::setw(9)
                    << (parallelTarget > 0 ? target(parallelTarget) : std::string("-")) << std::setw(11)
                    << micros(qtFloor) << std::setw(8) << fixed(measured / qtFloor, 3) << std::setw(8)
                    << fixed(allocations(redraw), 1) << "  "
                    << (floorTarget == 0 && parallelTarget == 0 ? "reported" : met ? "met" : "MISSED") << '\n';
            }
        }
        reportWithOverview(out, rows);
        reportBounds(out);
        ReportOverviewToolVerdicts(out, [this](const std::string &name) { return median(name); });
        out.flush();
    }

private:
    // The redraws with the overview loading its pictures on its own pool,
    // against the same redraws without it and the parallel floor.
    template<typename Rows>
    void reportWithOverview(std::ostream &out, const Rows &rows) const
    {
        out << "\nWith the overview loading its pictures meanwhile (medians):\n"
            << std::left << std::setw(22) << "redraw" << std::right << std::setw(11) << "measured" << std::setw(11)
            << "alone" << std::setw(8) << "ratio" << std::setw(11) << "parallel" << std::setw(8) << "ratio"
            << std::setw(11) << "arrived" << std::setw(8) << "idle" << '\n';
        for (int side : PictureSides) {
            for (const auto &row : rows) {
                const std::string size = "/" + std::to_string(side);
                const std::string redraw = std::string(row.redraw) + "WithOverview" + size;
                const double measured = median(redraw);
                const double alone = median(std::string(row.redraw) + size);
                const double parallel = median("ParallelFloor" + std::string(row.floor) + size);
                out << std::left << std::setw(22) << (std::string(row.label) + ", " + std::to_string(side) + " px")
                    << std::right;
                if (measured <= 0 || alone <= 0 || parallel <= 0) {
                    out << "  not run\n";
                    continue;
                }
                const auto overview = m_overview.find(redraw);
                out << std::setw(11) << micros(measured) << std::setw(11) << micros(alone) << std::setw(8)
                    << fixed(measured / alone, 3) << std::setw(11) << micros(parallel) << std::setw(8)
                    << fixed(measured / parallel, 3);
                if (overview != m_overview.end())
                    out << std::setw(11) << fixed(overview->second.first, 1) << std::setw(8)
                        << fixed(overview->second.second, 2);
                out << '\n';
            }
        }
        out << "(arrived: the overview's pictures that arrived per redraw; idle: the share of redraws after which\n"
               " it had none left decoding)\n";
    }

    // What one picture, a tileset choice of hostile pictures and the largest
    // pictures in view cost, against their limits.
    void reportBounds(std::ostream &out) const
    {
        out << "\nBounds on what pictures cost (medians):\n";
        const auto line = [&](const std::string &what, double value, double limit, const std::string &unit) {
            out << std::left << std::setw(28) << what << std::right;
            if (value <= 0) {
                out << "  not run\n";
                return;
            }
            out << std::setw(12) << (fixed(value, 2) + " " + unit) << std::setw(14)
                << ("<= " + fixed(limit, 0) + " " + unit) << "  " << (value <= limit ? "met" : "MISSED") << '\n';
        };
        std::set<std::string> pictures;
        for (const auto &[name, seconds] : m_seconds)
            pictures.insert(name);
        for (const auto &[name, seconds] : m_medianAggregate)
            pictures.insert(name);
        for (const std::string &name : pictures)
            if (name.rfind("Picture/", 0) == 0)
                line(name, median(name) * 1e3, 20, "ms");
        line("TilesetChoice", median("TilesetChoice") * 1e3, 1000, "ms");
        const auto extra = m_extraMegabytes.find("PeakMemory");
        line("PeakMemory, extra", extra == m_extraMegabytes.end() ? 0 : medianOf(extra->second), 40, "MB");
        // The overview and the chooser loading 256 pictures of 16 MiB: at most
        // 64 MiB more than with 128-pixel ones, no pause of the event loop
        // longer than 50 ms, every picture there.
        const auto budget = [&](const std::string &counter) {
            const auto found = m_budget.find(counter);
            return found == m_budget.end() ? 0 : medianOf(found->second);
        };
        line("OverviewBudget, extra", budget("extra_MiB"), 64, "MiB");
        line("OverviewBudget, pause", budget("pause_large_ms"), 50, "ms");
        const double arrived = std::min(budget("arrived_large"), budget("arrived_normal"));
        out << std::left << std::setw(28) << "OverviewBudget, arrived" << std::right << std::setw(12) << fixed(arrived, 0)
            << std::setw(14) << "of 256" << "  " << (arrived == 256 ? "met" : "MISSED") << '\n';
    }

    static double medianOf(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    double median(const std::string &name) const
    {
        const auto found = m_seconds.find(name);
        if (found == m_seconds.end() || found->second.empty()) {
            const auto aggregate = m_medianAggregate.find(name);
            return aggregate == m_medianAggregate.end() ? 0 : aggregate->second;
        }
        return medianOf(found->second);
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
    // Per redraw with the overview loading: its pictures that arrived, and
    // the share of redraws it ended with none left decoding.
    std::map<std::string, std::pair<double, double>> m_overview;
    std::map<std::string, std::vector<double>> m_extraMegabytes;
    // OverviewBudget's counters, by name.
    std::map<std::string, std::vector<double>> m_budget;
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
    if (argc == 4 && std::string(argv[1]) == "--peak-memory")
        return choiceForPeakMemory(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "--overview-budget")
        return OverviewBudgetRun(QString::fromLocal8Bit(argv[2]));

    std::unique_ptr<RatioReporter> reporter = makeReporter(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QString error;
    for (int side : PictureSides) {
        g_fixtures.push_back(std::make_unique<Fixture>(side));
        if (!g_fixtures.back()->setUp(&error)) {
            std::fprintf(stderr, "mirvo_bench: %s\n", qPrintable(error));
            return 1;
        }
    }
    BoundsFixture bounds;
    if (!bounds.setUp(&error)) {
        std::fprintf(stderr, "mirvo_bench: %s\n", qPrintable(error));
        return 1;
    }
    g_bounds = &bounds;

    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks(reporter.get());
    benchmark::Shutdown();
    ReleaseOverviewBenchmarks();
    ReleaseOverviewToolBenchmarks();
    g_fixtures.clear();
    return 0;
}
