/*
 * Adds to a window one action whose shortcuts, Escape among them, close it.
 */
#include "app/closekeys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

void CloseOnKeys(QWidget &window)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    // Not every platform's bindings hold it.
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    keys.prepend(QKeySequence(Qt::Key_Escape));
    auto *close = new QAction(&window);
    close->setShortcuts(keys);
    QObject::connect(close, &QAction::triggered, &window, &QWidget::close);
    // An action's shortcuts work only once it is added to a widget; being its parent is not
    // enough.
    window.addAction(close);
}
