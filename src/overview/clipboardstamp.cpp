#include "overview/clipboardstamp.h"

#include <QMimeData>

namespace {

std::nullopt_t tooLong(QString *reason, qsizetype length, const char *unit)
{
    *reason = QStringLiteral("Nothing pasted: the clipboard holds %1 %2 of text, more than the %3 a stamp is read "
                             "from.")
                  .arg(length)
                  .arg(QLatin1String(unit))
                  .arg(MaxStampTextLength);
    return std::nullopt;
}

} // namespace

std::optional<QString> StampTextOf(const QMimeData *data, QString *reason)
{
    if (!data || !data->hasText()) {
        *reason = QStringLiteral("Nothing pasted: the clipboard holds no tile numbers.");
        return std::nullopt;
    }
    // Text this program put there, or Qt's own clipboard where there is no
    // system one, is held as text: taking it shares it. Another program's
    // comes as bytes, counted before they are turned into text.
    if (data->metaObject() == &QMimeData::staticMetaObject) {
        QString text = data->text();
        if (text.size() > MaxStampTextLength)
            return tooLong(reason, text.size(), "characters");
        return text;
    }
    const QByteArray bytes = data->data(QStringLiteral("text/plain"));
    if (bytes.size() > MaxStampTextLength)
        return tooLong(reason, bytes.size(), "bytes");
    return QString::fromUtf8(bytes);
}
