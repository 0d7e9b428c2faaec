#pragma once

#include "editor/version.h"

#include <QStringList>

struct EditorState;
class Prompter;
class frmMDI;

// Runs once, after the welcome window's OK: a notice if there were command-line
// arguments (they are otherwise ignored), the layout constants, then the
// captioned main window, maximised.
void StartUp(EditorState &state, frmMDI &mdi, Prompter &prompter, const QStringList &arguments,
             const ProgramVersion &version);
