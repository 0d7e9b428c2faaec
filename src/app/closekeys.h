#pragma once

class QWidget;

// Escape and the platform's Close keys (Ctrl+W, Ctrl+F4) close window while
// it is the active window: for the windows that are only read.
void CloseOnKeys(QWidget &window);
