#pragma once

#include <QString>

#include <functional>
#include <ostream>
#include <string>

// Deletes what the overview's benchmarks made, windows included; call it
// before the application object goes.
void ReleaseOverviewBenchmarks();

// The verdicts of the overview tools' timings, from the medians by name.
void ReportOverviewToolVerdicts(std::ostream &out, const std::function<double(const std::string &)> &median);
// Deletes what the tools' benchmarks made, windows included.
void ReleaseOverviewToolBenchmarks();

// The program a budget run of the overview measures: bench --overview-budget
// FOLDER shows the overview and the chooser, loads FOLDER's 256 pictures and
// prints its peak resident bytes, the longest pause of its event loop in
// milliseconds, the pictures that arrived ready and the seconds until the
// last arrived.
int OverviewBudgetRun(const QString &folder);

// The verdict of File > Play's timing, from the medians by name.
void ReportPlayVerdict(std::ostream &out, const std::function<double(const std::string &)> &median);
// Deletes what Play's benchmarks made, windows included.
void ReleasePlayBenchmarks();
