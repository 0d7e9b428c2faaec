/*
 * Shows the argument notice first, without a parent because the main window is not up yet, and
 * sets the layout constants before that window is shown.
 */
#include "app/startup.h"

#include "app/frmmdi.h"
#include "editor/editorstate.h"
#include "editor/prompter.h"
#include "view/viewgeometry.h"

void StartUp(EditorState &state, frmMDI &mdi, Prompter &prompter, const QStringList &arguments,
             const ProgramVersion &version)
{
    // The argument text is what follows the program's own name.
    if (!arguments.mid(1).join(u' ').isEmpty())
        prompter.inform(nullptr, ApplicationTitle(), CommandLineNotice(version));

    ViewGeometry::SetLayoutConstants(state);

    mdi.setWindowTitle(MainCaption(version));
    mdi.showMaximized();
}
