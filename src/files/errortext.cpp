/*
 * Turns errno values into text and hands error texts to callers.
 */
#include "files/errortext.h"

#include <cstring>

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
