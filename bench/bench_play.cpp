// Timings of File > Play: from the command to the emulator's process
// started, with one placement to save first, against Save alone and the
// start of the emulator program alone. The emulator is a stand-in that ends
// at once, so that only the start counts.

#include "benchoverview.h"
#include "lazyfixture.h"

#include "app/frmmdi.h"
#include "app/playcommand.h"
#include "editor/editorsession.h"
#include "play/emulatorfinder.h"
#include "play/emulatorlaunch.h"
#include "support/countingloader.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/tileview.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <iomanip>
#include <memory>
#include <sstream>

namespace {

// The main window with a savestate, its game and a tileset open, and the
// stand-in emulator alone on the PATH.
class PlayFixture
{
public:
    // The PATH belongs to the whole process, so the value setUp kept is put back here for whatever
    // runs after the fixture.
    ~PlayFixture() { qputenv("PATH", m_path); }

    // Each way out with false fills error first. LazyFixture reads an empty error as "not tried
    // yet", so a failure without a text would make the next benchmark run the whole setup again.
    bool setUp(QString *error)
    {
        if (!m_dir.isValid()) {
            *error = QStringLiteral("no temporary folder: %1").arg(m_dir.errorString());
            return false;
        }
        const QDir dir(m_dir.path());
        dir.mkdir(QStringLiteral("bin"));
        emulator = dir.filePath(QStringLiteral("bin/blastem"));
        if (!QFile::link(QStringLiteral("/bin/true"), emulator)) {
            *error = QStringLiteral("could not link %1 to /bin/true").arg(emulator);
            return false;
        }
        // The old value has to be read before the next line overwrites it. From then on a search
        // of the PATH sees only the folder bin, which holds nothing but the blastem link.
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
        savestate = dir.filePath(QStringLiteral("level.gs0"));
        game = dir.filePath(QStringLiteral("level.bin"));
        Fixtures::writeFile(savestate, Fixtures::savestateBytes());
        Fixtures::writeFile(game, "ROM");
        Fixtures::writeTileset(m_dir.path(), QStringLiteral("t"));
        // The window is built on the session, and the layout constants are set in the session's
        // state before the window exists.
        session = std::make_unique<EditorSession>(m_loader);
        ViewGeometry::SetLayoutConstants(session->state());
        window = std::make_unique<frmMDI>(*session, prompter);
        window->playCommand().setEmulatorFolders({});
        window->show();
        // The answers stand in the order of the two commands below: the savestate for opening a
        // state, then the description for selecting tiles.
        prompter.files = {savestate, Fixtures::writeDescription(m_dir.path(), "t.sts", "t\n")};
        window->openStateAction()->trigger();
        window->selectTilesAction()->trigger();
        // place() clicks in this window, so a fixture without it is of no use to the benchmarks.
        if (!window->levelWindow()) {
            *error = QStringLiteral("the level window did not show");
            return false;
        }
        return true;
    }

    // A placement that changes its byte, so that there is one to save.
    void place()
    {
        EditorState &state = session->state();
        // With 1 in byte 256 the click places 2, with anything else it places 1. Starting from 0,
        // repeated calls place 1, 2, 1 and so on, never the value already there.
        state.CurrentTile = state.LevelLayout[256] == 1 ? 2 : 1;
        QTest::mouseClick(window->levelWindow()->mapTile(0), Qt::LeftButton);
        prompter.shown.clear();
    }

    QString emulator;
    QString savestate;
    QString game;
    ScriptedPrompter prompter;
    std::unique_ptr<EditorSession> session;
    // Declared after prompter and session, so it is destroyed before both of the objects it was
    // built with.
    std::unique_ptr<frmMDI> window;

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    CountingLoader m_loader;
};

// Shared by the three benchmarks, so the window is set up once at most. As a global it would
// outlive the application object, which is why ReleasePlayBenchmarks empties it earlier.
LazyFixture<PlayFixture> g_play;

// Few iterations: each start leaves a process for the system to collect.
constexpr int Iterations = 40;

void PlaySave(benchmark::State &run)
{
    PlayFixture *fixture = g_play.get(run);
    // get() has already marked the run as skipped, with the reason, so returning is enough.
    if (!fixture)
        return;
    for (auto _ : run) {
        // The mouse click that makes the placement is kept out of the time; only the Save command
        // counts.
        run.PauseTiming();
        fixture->place();
        run.ResumeTiming();
        fixture->window->saveAction()->trigger();
    }
    if (fixture->session->unsavedPlacements() != 0)
        run.SkipWithError("Save left the placement unsaved");
}

void PlayEmulatorStart(benchmark::State &run)
{
    PlayFixture *fixture = g_play.get(run);
    if (!fixture)
        return;
    EmulatorLaunch launch;
    // Arguments and folder are worked out before the loop, so that an iteration times the start
    // and nothing else.
    const QStringList arguments = EmulatorFinder::Arguments(fixture->savestate, fixture->game);
    const QString folder = QFileInfo(fixture->savestate).absolutePath();
    for (auto _ : run) {
        if (!launch.start(fixture->emulator, arguments, folder))
            run.SkipWithError("the stand-in emulator did not start");
    }
}

void PlayWithSave(benchmark::State &run)
{
    PlayFixture *fixture = g_play.get(run);
    if (!fixture)
        return;
    EmulatorLaunch &launch = fixture->window->playCommand().launch();
    for (auto _ : run) {
        run.PauseTiming();
        fixture->place();
        // Taken before the command, so that a different id afterwards shows that this iteration
        // started a process of its own.
        const qint64 before = launch.processId();
        run.ResumeTiming();
        fixture->window->playAction()->trigger();
        // The check is not part of what Play costs. The timer has to be running again when the
        // iteration ends, hence the resume after it.
        run.PauseTiming();
        if (launch.processId() == before || fixture->session->unsavedPlacements() != 0)
            run.SkipWithError("Play did not save and start the emulator");
        run.ResumeTiming();
    }
}

// The function names registered here are the keys ReportPlayVerdict looks up, so a rename has to
// be made in both places.
BENCHMARK(PlaySave)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(Iterations);
BENCHMARK(PlayEmulatorStart)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(Iterations);
BENCHMARK(PlayWithSave)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(Iterations);

// Takes seconds, as the medians are given: 0.0012345 becomes "1234.5 us", give or take the
// rounding of the last digit.
std::string micros(double seconds)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << seconds * 1e6 << " us";
    return text.str();
}

} // namespace

void ReportPlayVerdict(std::ostream &out, const std::function<double(const std::string &)> &median)
{
    const double save = median("PlaySave");
    const double start = median("PlayEmulatorStart");
    const double play = median("PlayWithSave");
    out << "\nPlay (medians, real time):\n";
    // A median of zero or less counts as a benchmark without a result. Past this point the bound
    // is above zero, so the division below is sound.
    if (save <= 0 || start <= 0 || play <= 0) {
        out << "not run\n";
        return;
    }
    // With Save at 300 us and the start at 500 us the bound is 1100 us; a Play of 990 us then
    // prints 0.900 and "met". The verdict compares the unrounded times, so a ratio of 1.0004
    // prints as 1.000 and still reads "MISSED".
    const double bound = 2 * save + start;
    out << "Save alone " << micros(save) << ", emulator start alone " << micros(start) << "\n"
        << "F5 to the emulator started, save included " << micros(play) << "  " << std::fixed << std::setprecision(3)
        << play / bound << " of 2 x Save + start (" << micros(bound) << ")  <= 1.00  "
        << (play <= bound ? "met" : "MISSED") << '\n';
}

void ReleasePlayBenchmarks()
{
    // This also puts the PATH back, through the fixture's destructor.
    g_play.release();
}
