#include "tileset/tilesetdescription.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

std::optional<QString> FirstItem(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;

    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;

    if (pos < text.size() && text[pos] == u'"') {
        const qsizetype close = text.indexOf(u'"', pos + 1);
        qsizetype end = close;
        if (close < 0) { // an unclosed quote runs to the end of its line
            end = pos + 1;
            while (end < text.size() && !isLineEnd(text[end]))
                ++end;
        }
        return text.mid(pos + 1, end - pos - 1);
    }

    qsizetype end = pos;
    while (end < text.size() && text[end] != u',' && !isLineEnd(text[end]))
        ++end;
    qsizetype last = end;
    while (last > pos && isBlank(text[last - 1]))
        --last;
    return text.mid(pos, last - pos);
}

std::optional<QString> ReadTilesetDescription(const QString &fileName, QString *error)
{
    const QString shown = QDir::toNativeSeparators(fileName);
    if (QFileInfo(fileName).isDir()) {
        *error = QStringLiteral("Could not read the tileset description %1: it is a folder.").arg(shown);
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Could not read the tileset description %1: %2.").arg(shown, file.errorString());
        return std::nullopt;
    }
    // Only the first line can hold the first item; a quoted one may go on.
    const QByteArray bytes = file.read(64 * 1024);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Could not read the tileset description %1: %2.").arg(shown, file.errorString());
        return std::nullopt;
    }
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::optional<QString> item = FirstItem(text);
    if (!item)
        *error = QStringLiteral("Could not read the tileset description %1: the file is empty.").arg(shown);
    return item;
}

QString TilePrefixFromItem(const QString &item)
{
    return item == QLatin1String("null") ? QString() : item;
}
