#pragma once

#include "files/filestatus.h"

#include <QString>

#include <string>
#include <windows.h>

// What the Windows file layer's two halves share: paths in the form that
// takes any length and any name, the status of an open handle, and the
// errno values the layer reports for Windows' own errors.
namespace WindowsFiles {

// An absolute path with the \\?\ prefix, which lifts the length limit and
// keeps every name as it is.
std::wstring longPath(const QString &path);
// A path as the user knows it, without that prefix.
QString shortPath(const std::wstring &path);
std::wstring wide(const QByteArray &name);

// The status shown by what the handle leads to.
bool status(HANDLE handle, FileStatus *into);
// The errno value for a Windows error.
int errnoOf(DWORD error);
// Why a file with the read-only attribute is not written, in words that say
// what to change: Windows' own text for it speaks only of access.
QString readOnlyText();

} // namespace WindowsFiles
