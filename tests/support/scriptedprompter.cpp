/*
 * Records each prompt in shown before looking at the script, so a cancelled dialog or an
 * unanswered question is there too. Entries of files and answers are used up from the front.
 */
#include "support/scriptedprompter.h"

bool ScriptedPrompter::openFile(QWidget *, FileOpenDialog &dialog)
{
    // Takes the name the dialog came with, before the scripted one replaces it.
    shown.append({Shown::FileDialog, dialog.title, dialog.fileName});
    if (files.isEmpty())
        return false;
    const QString next = files.takeFirst();
    if (next.isEmpty())
        return false;
    dialog.fileName = next;
    return true;
}

void ScriptedPrompter::inform(QWidget *, const QString &title, const QString &text)
{
    shown.append({Shown::Information, title, text});
}

void ScriptedPrompter::warn(QWidget *, const QString &title, const QString &text)
{
    shown.append({Shown::Warning, title, text});
}

bool ScriptedPrompter::askYesNo(QWidget *, const QString &title, const QString &text, Default answer)
{
    shown.append({Shown::Question, title, text, answer});
    return !answers.isEmpty() && answers.takeFirst();
}

QStringList ScriptedPrompter::texts(Shown::Kind kind) const
{
    QStringList result;
    for (const Shown &item : shown)
        if (item.kind == kind)
            result.append(item.text);
    return result;
}
