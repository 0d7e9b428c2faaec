/*
 * Converts stamps to clipboard text and back, row by row, with the tiles in one row-major list.
 * Parsing takes the width from the first line, holds the other lines to it, and gives up at the
 * first error, so a caller gets a whole stamp or none.
 */
#include "overview/stamptext.h"

#include "overview/overviewgeometry.h"

#include <QRegularExpression>
#include <QStringList>

using ToolGeometry::Stamp;

namespace {

// Text to quote in a message, with each control character (a NUL most of
// all, which would end the message where it is shown) as its visible symbol.
QString visible(QString text)
{
    for (QChar &character : text) {
        // The symbols lie in the same order as the codes, so a tab, 0x09, becomes U+2409; 0x7F
        // stands apart from that run and has its own.
        if (character.unicode() < 0x20)
            character = QChar(char16_t(0x2400 + character.unicode()));
        else if (character.unicode() == 0x7F)
            character = QChar(char16_t(0x2421));
    }
    return text;
}

} // namespace

QString StampText(const Stamp &stamp)
{
    QString text;
    for (int row = 0; row < stamp.rows; ++row) {
        for (int column = 0; column < stamp.columns; ++column) {
            if (column > 0)
                text += u' ';
            const int tile = stamp.tiles[std::size_t(row * stamp.columns + column)];
            // Tile 10 goes from "a" to "0a" to "0A".
            text += tile == Stamp::NoTile ? QStringLiteral("--") : QString::number(tile, 16).rightJustified(2, u'0').toUpper();
        }
        text += u'\n';
    }
    return text;
}

std::optional<Stamp> ParseStampText(const QString &text, QString *reason)
{
    // Writes through reason unchecked, so callers must pass a valid pointer; on success it stays
    // untouched.
    const auto refuse = [reason](const QString &why) {
        *reason = QStringLiteral("Nothing pasted: ") + why;
        return std::nullopt;
    };
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // StampText ends each row with a line break, which leaves an empty last entry after the split.
    // Blank lines at the end go, but those above stay, so that row + 1 in the messages is the
    // clipboard's own line number.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return refuse(QStringLiteral("the clipboard holds no tile numbers."));
    if (lines.size() > OverviewGeometry::Rows)
        return refuse(QStringLiteral("the clipboard holds %1 rows of tiles, the level %2.")
                          .arg(lines.size())
                          .arg(OverviewGeometry::Rows));
    static const QRegularExpression separator(QStringLiteral("[ \\t]+"));
    static const QRegularExpression number(QStringLiteral("^([0-9A-Fa-f]{1,2}|--)$"));
    Stamp stamp;
    stamp.rows = int(lines.size());
    for (int row = 0; row < stamp.rows; ++row) {
        const QStringList tiles = lines[row].trimmed().split(separator, Qt::SkipEmptyParts);
        if (row == 0)
            stamp.columns = int(tiles.size());
        // A blank line between rows counts as 0 tiles and is refused here.
        if (tiles.size() != stamp.columns)
            return refuse(QStringLiteral("line %1 of the clipboard holds %2 tiles, line 1 holds %3.")
                              .arg(row + 1)
                              .arg(tiles.size())
                              .arg(stamp.columns));
        if (stamp.columns > OverviewGeometry::Columns)
            return refuse(QStringLiteral("the clipboard holds %1 columns of tiles, the level %2.")
                              .arg(stamp.columns)
                              .arg(OverviewGeometry::Columns));
        for (const QString &tile : tiles) {
            if (!number.match(tile).hasMatch())
                return refuse(QStringLiteral("\"%1\" in line %2 of the clipboard is not a tile number from 00 to FF.")
                                  .arg(visible(tile.left(20)))
                                  .arg(row + 1));
            // The pattern has let through at most two digits, so the value lies between 0 and 255:
            // "a" gives 10, "FF" gives 255.
            stamp.tiles.push_back(tile == QLatin1String("--") ? Stamp::NoTile : tile.toInt(nullptr, 16));
        }
    }
    if (stamp.columns == 0)
        return refuse(QStringLiteral("the clipboard holds no tile numbers."));
    return stamp;
}
