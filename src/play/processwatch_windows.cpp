/*
 * Asks Windows whether a process still runs, by a zero-length wait on its handle.
 */
#include "play/processwatch.h"

#include <windows.h>

bool ProcessRunning(qint64 pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}
