#pragma once

#include "editor/fileopendialog.h"

class QString;
class QWidget;

// Every modal question the editor asks goes through here, so tests can answer
// them without running a modal loop.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Shows dialog; a confirmed choice sets dialog.fileName and returns true.
    // A cancelled showing, or one that could not be shown, returns false.
    virtual bool openFile(QWidget *parent, FileOpenDialog &dialog) = 0;

    virtual void inform(QWidget *parent, const QString &title, const QString &text) = 0;
    // Information to read, such as About, which also closes with Ctrl+W like
    // the Usage window; shown as any other information where no box of its
    // own is needed.
    virtual void informToRead(QWidget *parent, const QString &title, const QString &text)
    {
        inform(parent, title, text);
    }
    virtual void warn(QWidget *parent, const QString &title, const QString &text) = 0;

    // The answer that Return gives.
    enum class Default { Yes, No };
    // True for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &title, const QString &text, Default answer) = 0;
};
