#pragma once

// Deletes what the overview's benchmarks made, windows included; call it
// before the application object goes.
void ReleaseOverviewBenchmarks();
