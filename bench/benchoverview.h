#pragma once

// Deletes what the overview's benchmarks made, windows included; call it
// before the application object goes.
void ReleaseOverviewBenchmarks();

#include <functional>
#include <ostream>
#include <string>

// The verdicts of the overview tools' timings, from the medians by name.
void ReportOverviewToolVerdicts(std::ostream &out, const std::function<double(const std::string &)> &median);
// Deletes what the tools' benchmarks made, windows included.
void ReleaseOverviewToolBenchmarks();
