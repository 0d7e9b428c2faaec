#pragma once

#include "editor/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the editor's questions from a script and records what was shown.
class ScriptedPrompter : public Prompter
{
public:
    struct Shown
    {
        enum Kind { FileDialog, Information, Warning, Question } kind;
        QString title;
        QString text;
        Default answer = Default::Yes; // Question only
    };

    bool openFile(QWidget *parent, FileOpenDialog &dialog) override;
    void inform(QWidget *parent, const QString &title, const QString &text) override;
    void warn(QWidget *parent, const QString &title, const QString &text) override;
    bool askYesNo(QWidget *parent, const QString &title, const QString &text, Default answer) override;

    // The next file dialogs confirm these names in turn; an empty one cancels.
    QStringList files;
    // The next questions get these answers in turn; none left answers No.
    QList<bool> answers;
    QList<Shown> shown;

    QStringList texts(Shown::Kind kind) const;
};
