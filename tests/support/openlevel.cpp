/*
 * Takes a main window to an open level with a tileset, through its own actions and scripted file
 * names.
 */
#include "support/openlevel.h"

#include "app/frmmdi.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "view/frmlevel.h"
#include "view/viewgeometry.h"

#include <QAction>
#include <QDir>
#include <QTest>

void openAndChooseTiles(frmMDI &mdi, ScriptedPrompter &prompter, EditorState &state, const QString &savestate,
                        const QString &folder)
{
    Fixtures::writeFile(savestate, Fixtures::savestateBytes());
    Fixtures::writeTileset(folder, "t");
    // The two file dialogs take these names in turn, so the savestate must come first, as its
    // action does below.
    prompter.files = {savestate, Fixtures::writeDescription(folder, "t.sts", "t\n")};
    ViewGeometry::SetLayoutConstants(state);
    mdi.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi));
    mdi.openStateAction()->trigger();
    mdi.selectTilesAction()->trigger();
    QVERIFY(mdi.levelWindow() && mdi.levelWindow()->isVisible());
    prompter.shown.clear();
}
