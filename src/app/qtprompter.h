#pragma once

#include "editor/prompter.h"

// The real dialogs: Qt's own file dialog (the same on every desktop, so the
// pattern and its label show as set) and plain message boxes.
class QtPrompter : public Prompter
{
public:
    bool openFile(QWidget *parent, FileOpenDialog &dialog) override;
    void inform(QWidget *parent, const QString &title, const QString &text) override;
    void informToRead(QWidget *parent, const QString &title, const QString &text) override;
    void warn(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text, Default answer) override;
};
