#pragma once

#include <QString>

struct ProgramVersion
{
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The version this build was made from (the CMake project version).
ProgramVersion BuildVersion();

// "MIRVO v1.0" for 1.0.0: the revision shows only when it is not 0.
QString MainCaption(const ProgramVersion &version);

// The notice for a start with command-line arguments; it always names the revision.
QString CommandLineNotice(const ProgramVersion &version);

// The title of message boxes that have none of their own.
inline QString ApplicationTitle() { return QStringLiteral("MIRVO"); }
