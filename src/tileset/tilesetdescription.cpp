#include "tileset/tilesetdescription.h"

#include "files/errortext.h"
#include "files/regularfile.h"

#include <QDir>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Text holds no control character but the tab; a NUL shows binary data, or
// UTF-16 text read as UTF-8.
bool isText(const QString &item)
{
    return std::none_of(item.begin(), item.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F;
    });
}

} // namespace

std::optional<QString> FirstItem(const QString &text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    // The text ends before any item begins; a line end begins an empty one.
    if (pos == text.size())
        return std::nullopt;

    if (text[pos] == u'"') {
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
    const auto fail = [&](const QString &reason) {
        SetError(error, QStringLiteral("Could not read the tileset description %1: %2.")
                            .arg(QDir::toNativeSeparators(fileName), reason));
        return std::nullopt;
    };
    RegularFile file(fileName, RegularFile::Access::Read);
    if (!file.isOpen())
        return fail(file.isFolder() ? QStringLiteral("it is a folder") : file.problem());
    // Only the first line can hold the first item; a quoted one may go on.
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    QString reason;
    const qint64 read = file.readAt(0, bytes.data(), bytes.size(), &reason);
    if (read < 0)
        return fail(reason);
    bytes.truncate(read);

    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::optional<QString> item = FirstItem(text);
    if (!item)
        return fail(text.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("it holds nothing but blanks"));
    if (!isText(*item))
        return fail(QStringLiteral("it is not a text file"));
    return item;
}

QString TilePrefixFromItem(const QString &item)
{
    return item == QLatin1String("null") ? QString() : item;
}
