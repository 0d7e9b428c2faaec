#include "view/levelview.h"

#include "editor/editorsession.h"
#include "files/folder.h"
#include "tileset/tiledecoder.h"
#include "tileset/tilenames.h"
#include "view/handover.h"

#include <algorithm>

#include <QFuture>

#include <QStringBuilder>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The smallest picture worth decoding on another thread: a cell's 128 x 128.
constexpr qint64 MinPixelsAside = 128 * 128;

} // namespace

LevelView::LevelView(EditorState &state, TileLoader &loader) : m_state(state), m_loader(loader)
{
    m_decoders.setMaxThreadCount(qMin(QThread::idealThreadCount(), ViewGeometry::CellCount));
    // Threads started once stay for the next redraw.
    m_decoders.setExpiryTimeout(-1);
}

bool LevelView::DrawView(qint16 h, qint16 v)
{
    const std::optional<QString> folder = DeriveTileFolder(m_state.TilesetFile);
    if (!folder) {
        m_state.TileFolder.clear();
        return false;
    }
    m_state.TileFolder = *folder;

    const int horizontalStep = h - m_state.LastHorz;
    const int verticalStep = v - m_state.LastVert;
    m_state.LastVert = v;
    m_state.LastHorz = h;
    m_state.RowStride = ViewGeometry::RowStride;

    if (!m_state.TilesetLoaded)
        return true;

    // Opened once for every file this update reads, and closed before it
    // returns.
    const Folder tiles(m_state.TileFolder);
    if (ViewGeometry::NeedsFullRedraw(horizontalStep, verticalStep, m_state.ForceRedraw == 1)) {
        m_state.ForceRedraw = 0;
        std::array<int, ViewGeometry::CellCount> all;
        for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
            all[std::size_t(cell)] = cell;
        loadCells(tiles, all, h, v);
        return true;
    }

    for (ViewGeometry::Step step : ViewGeometry::StepOrder) {
        if (!ViewGeometry::Applies(step, horizontalStep, verticalStep))
            continue;
        const ViewGeometry::ShiftPlan &plan = ViewGeometry::PlanFor(step);
        loadCells(tiles, plan.loads, h, v, plan.moves);
    }
    return true;
}

void LevelView::loadCells(const Folder &tiles, std::span<const int> cells, int h, int v,
                          std::span<const ViewGeometry::Move> moves)
{
    const auto handOnMoved = [&] {
        for (const ViewGeometry::Move &move : moves)
            setCell(move.to, m_cells[move.from]);
    };
    std::array<int, ViewGeometry::CellCount> indexes;
    int files = 0;
    std::size_t lastRead = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        indexes[i] = ViewGeometry::LayoutIndex(m_state, cells[i], h, v);
        if (ViewGeometry::InsideLayout(indexes[i])) {
            ++files;
            lastRead = i;
        }
    }
    const auto read = [&](std::size_t i) {
        const quint8 tile = m_state.LevelLayout[indexes[i]];
        const QString fileName = TilePictureName(m_state.TileFolder, m_state.TilePrefix, tile);
        return m_loader.read(tiles, fileName.sliced(m_state.TileFolder.size()), fileName, tile);
    };

    // One file, or one core, gains nothing from another thread.
    const int threads = m_decoders.maxThreadCount();
    if (files <= 1 || threads <= 1) {
        handOnMoved();
        for (std::size_t i = 0; i < cells.size(); ++i)
            setCell(cells[i], ViewGeometry::InsideLayout(indexes[i]) ? DecodeTileFile(read(i)) : TilePicture());
        return;
    }

    // No more files read and waiting than there are threads to decode them.
    // A picture smaller than a cell decodes here, in less time than handing
    // it on would take; so does the last file read, as this thread has
    // nothing else to do until the pictures are back.
    std::array<QFuture<TilePicture>, ViewGeometry::CellCount> aside;
    std::array<TilePicture, ViewGeometry::CellCount> here;
    std::size_t waited = 0;
    int running = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!ViewGeometry::InsideLayout(indexes[i]))
            continue;
        TileFile file = read(i);
        if (i == lastRead || DeclaredTilePixels(file.bytes) < MinPixelsAside) {
            here[i] = DecodeTileFile(std::move(file));
            continue;
        }
        for (; running == threads; ++waited) {
            if (aside[waited].isValid()) {
                aside[waited].waitForFinished();
                --running;
            }
        }
        void *const token = &aside[i];
        HandOver(token);
        aside[i] = QtConcurrent::run(&m_decoders, [token](TileFile bytes) {
            TakeOver(token);
            TilePicture picture = DecodeTileFile(std::move(bytes));
            HandOver(token);
            return picture;
        }, std::move(file));
        ++running;
    }
    // While the pool decodes. The moved pictures still go to their cells
    // before any cell takes a loaded one, as a loaded cell may be where a
    // moved picture comes from.
    handOnMoved();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!aside[i].isValid()) {
            setCell(cells[i], std::move(here[i]));
            continue;
        }
        aside[i].waitForFinished();
        TakeOver(&aside[i]);
        setCell(cells[i], aside[i].takeResult());
    }
}

void LevelView::setCell(int cell, TilePicture picture)
{
    m_cells[cell] = std::move(picture);
    if (m_cellChanged)
        m_cellChanged(cell);
}

std::optional<Placement> LevelView::PlaceTile(int cell, qint16 h, qint16 v, const TilePicture &holder)
{
    const int index = ViewGeometry::LayoutIndex(m_state, cell, h, v);
    if (!ViewGeometry::InsideLayout(index))
        return std::nullopt;
    const Placement placement{index, m_state.LevelLayout[index], m_state.CurrentTile};
    // The byte first, so that whoever watches the cell sees the tile behind it.
    m_state.LevelLayout[index] = placement.after;
    setCell(cell, holder);
    if (placement.before == placement.after)
        return std::nullopt;
    return placement;
}

void LevelView::ShowLayoutChanges(std::span<const int> indexes)
{
    std::array<bool, EditorState::LayoutSize> set{};
    for (int index : indexes)
        set[index] = true;
    // Each tile's picture is read once: the cells that show it again take a
    // copy of the first one's.
    std::array<int, ViewGeometry::CellCount> loads;
    std::array<quint8, ViewGeometry::CellCount> loadedTiles;
    std::array<ViewGeometry::Move, ViewGeometry::CellCount> copies;
    std::size_t loading = 0;
    std::size_t copying = 0;
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        const int index = ViewGeometry::LayoutIndex(m_state, cell, m_state.LastHorz, m_state.LastVert);
        if (!ViewGeometry::InsideLayout(index) || !set[index])
            continue;
        const auto end = loadedTiles.begin() + std::ptrdiff_t(loading);
        const auto same = std::find(loadedTiles.begin(), end, m_state.LevelLayout[index]);
        if (same == end) {
            loadedTiles[loading] = m_state.LevelLayout[index];
            loads[loading++] = cell;
        } else {
            copies[copying++] = {cell, loads[std::size_t(same - loadedTiles.begin())]};
        }
    }
    if (loading == 0)
        return;
    const Folder tiles(m_state.TileFolder);
    loadCells(tiles, std::span(loads).first(loading), m_state.LastHorz, m_state.LastVert);
    for (const ViewGeometry::Move &copy : std::span(copies).first(copying))
        setCell(copy.to, m_cells[copy.from]);
}

void FollowLayoutChanges(LevelView &view, EditorSession &session, const QObject *context)
{
    QObject::connect(&session, &EditorSession::layoutChanged, context,
                     [&view](const std::vector<int> &indexes) { view.ShowLayoutChanges(indexes); });
}

QString LevelView::cellDescription(int n) const
{
    return LayoutByteDescription(m_state, ViewGeometry::LayoutIndex(m_state, n, m_state.LastHorz, m_state.LastVert));
}

QString LayoutByteDescription(const EditorState &state, int index)
{
    if (!ViewGeometry::InsideLayout(index))
        return QStringLiteral("Outside the layout");
    return TileDescription(state.TilePrefix, state.LevelLayout[index]) % QLatin1String(", row ")
           % QString::number(index / state.RowStride) % QLatin1String(", column ")
           % QString::number(index % state.RowStride) % QLatin1String(", layout index ") % QString::number(index);
}
