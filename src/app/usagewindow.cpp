/*
 * Builds the help window in its constructor: a text browser filling it, loaded from a resource.
 */
#include "app/usagewindow.h"

#include "app/closekeys.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// Qt::Window makes it a top-level window even with a parent, which still deletes it.
UsageWindow::UsageWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("usageWindow"));
    setWindowTitle(QStringLiteral("MIRVO Usage"));
    resize(560, 520);
    m_text = new QTextBrowser(this);
    QFile usage(QStringLiteral(":/app/text/usage.html"));
    // If the resource cannot be opened, the browser just stays empty.
    if (usage.open(QIODevice::ReadOnly))
        m_text->setHtml(QString::fromUtf8(usage.readAll()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_text);
    CloseOnKeys(*this);
}
