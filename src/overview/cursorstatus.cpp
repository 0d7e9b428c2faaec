/*
 * A flag set by cursorText and cleared when pointerAt sees a new place decides whose text is kept;
 * show reports only real changes.
 */
#include "overview/cursorstatus.h"

void CursorStatus::pointerAt(QPointF global)
{
    if (global == m_lastPointer)
        return;
    m_lastPointer = global;
    m_followsCursor = false;
}

bool CursorStatus::pointerText(const QString &text)
{
    return !m_followsCursor && show(text);
}

bool CursorStatus::cursorText(const QString &text)
{
    m_followsCursor = true;
    return show(text);
}

bool CursorStatus::show(const QString &text)
{
    if (text == m_text)
        return false;
    m_text = text;
    return true;
}
