#pragma once

#include <QWidget>

class QTextBrowser;

// Help > Usage: how to work with the editor, from the text built into the
// program. A window of its own beside the main window, not modal; Escape and
// Ctrl+W close it.
class UsageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit UsageWindow(QWidget *parent = nullptr);

    QTextBrowser *text() const { return m_text; }

private:
    QTextBrowser *m_text = nullptr;
};
