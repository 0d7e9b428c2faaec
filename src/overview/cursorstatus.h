#pragma once

#include <QPointF>
#include <QString>

// Which text the status line shows for a window with both a pointer and a
// keyboard cursor: the cursor's from a move of the cursor until the pointer
// itself moves (not the window under it, as it scrolls), the pointer's
// otherwise. Each call that may change the text says whether it did, for
// the window to tell.
class CursorStatus
{
public:
    // The pointer seen at global; a place other than the last gives the
    // status line back to the pointer.
    void pointerAt(QPointF global);
    bool followsCursor() const { return m_followsCursor; }
    // The text of what the pointer is over: shown unless the cursor has the line.
    bool pointerText(const QString &text);
    // The text of the cursor's place, as it moves there: the cursor takes the line.
    bool cursorText(const QString &text);
    const QString &text() const { return m_text; }

private:
    bool show(const QString &text);

    QString m_text;
    bool m_followsCursor = false;
    QPointF m_lastPointer{-1e9, -1e9};
};
