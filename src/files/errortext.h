#pragma once

#include <QString>

// Core functions that can fail take QString *error = nullptr and say why
// through here: the text goes only where the caller asked for it.
void SetError(QString *error, const QString &text);

// The system's text for an errno value: "No space left on device".
QString SystemErrorText(int error);
