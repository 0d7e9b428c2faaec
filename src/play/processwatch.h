#pragma once

#include <QtGlobal>

// Whether the program started with process id pid still runs. The emulator
// is started detached, so it is no child of this process to wait for.
bool ProcessRunning(qint64 pid);
