#include "app/qtprompter.h"

#include "app/closekeys.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

bool holdsWildcard(const QString &text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// The patterns of a filter such as "Savestate (*.gs*)" or "*.sts".
QStringList patternsOf(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    return patterns.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

bool QtPrompter::openFile(QWidget *parent, FileOpenDialog &dialog)
{
    QFileDialog fileDialog(parent, dialog.title);
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name is taken as it stands, whether the file exists or not.
    fileDialog.setFileMode(QFileDialog::AnyFile);
    fileDialog.setNameFilter(dialog.filter);
    if (!dialog.initDir.isEmpty())
        fileDialog.setDirectory(dialog.initDir);
    // "gs*" names a family of extensions, not one to add.
    if (!holdsWildcard(dialog.defaultExt))
        fileDialog.setDefaultSuffix(dialog.defaultExt);
    fileDialog.selectFile(dialog.fileName);

    // A name with a wildcard, such as the initial "*.gs*", is a pattern for
    // the listing, not a choice: the dialog then shows again, listing it.
    for (;;) {
        if (fileDialog.exec() != QDialog::Accepted)
            return false;
        const QStringList chosen = fileDialog.selectedFiles();
        if (chosen.isEmpty())
            return false;
        const QFileInfo name(chosen.first());
        if (!holdsWildcard(name.fileName()) || name.exists()) {
            dialog.fileName = chosen.first();
            return true;
        }
        const QString pattern = name.fileName();
        fileDialog.setDirectory(name.absolutePath());
        if (!patternsOf(fileDialog.selectedNameFilter()).contains(pattern))
            fileDialog.setNameFilter(pattern);
        fileDialog.selectFile(pattern);
    }
}

void QtPrompter::inform(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtPrompter::informToRead(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    CloseOnKeys(box);
    box.exec();
}

void QtPrompter::warn(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtPrompter::askYesNo(QWidget *parent, const QString &title, const QString &text, Default answer)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(answer == Default::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
