#pragma once

#include <QString>

class frmMDI;
class ScriptedPrompter;
struct EditorState;

// A savestate written at savestate and a tileset "t" in folder, opened with
// the main window's Open State and Select Tiles as the user does, the prompter
// answering with their names; then the prompter's record is cleared. The
// running test fails where the level window does not come.
void openAndChooseTiles(frmMDI &mdi, ScriptedPrompter &prompter, EditorState &state, const QString &savestate,
                        const QString &folder);
