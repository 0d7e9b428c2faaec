#include "app/startup.h"

#include "app/editorstate.h"
#include "app/frmmdi.h"
#include "app/prompter.h"

void StartUp(EditorState &state, frmMDI &mdi, Prompter &prompter, const QStringList &arguments,
             const ProgramVersion &version)
{
    if (arguments.size() > 1)
        prompter.inform(nullptr, ApplicationTitle(), CommandLineNotice(version));

    state.RowStride = 256;
    state.ViewCols = 4;
    state.ViewRows = 3;

    mdi.setWindowTitle(MainCaption(version));
    mdi.showMaximized();
}
