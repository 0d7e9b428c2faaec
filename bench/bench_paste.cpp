// Paste of 100 MB of clipboard text, which a stamp cannot hold: the time
// until it is refused, against one frame (16.7 ms), and the memory it takes
// beyond the text itself, against 100 MB. One line of "00 ", as a stamp
// copied a million times over would be, and line ends alone.

#include "heapcounter.h"

#include "editor/editorsession.h"
#include "overview/frmoverview.h"
#include "overview/tilethumbnails.h"
#include "support/countingloader.h"
#include "view/viewgeometry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>

#include <memory>

namespace {

void PasteOf100MB(benchmark::State &state)
{
    const QString unit = state.range(0) == 0 ? QStringLiteral("00 ") : QStringLiteral("\n");
    CountingLoader loader;
    EditorSession session(loader);
    ViewGeometry::SetLayoutConstants(session.state());
    TileThumbnails thumbnails({8, 28});
    frmOverview overview(session, thumbnails);
    QGuiApplication::clipboard()->setText(unit.repeated(100 * 1000 * 1000 / unit.size()));
    QCoreApplication::processEvents();
    const double before = PeakResident();
    bool refused = true;
    for (auto _ : state) {
        overview.paste();
        refused = refused && !overview.pasting();
    }
    const double extra = PeakResident() - before;
    QGuiApplication::clipboard()->clear();
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["extra_MB"] = extra / 1e6;
}

} // namespace

BENCHMARK(PasteOf100MB)->Arg(0)->Arg(1)->ArgNames({"line_ends"})->Unit(benchmark::kMicrosecond)->UseRealTime();
