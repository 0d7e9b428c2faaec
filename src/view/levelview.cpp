#include "view/levelview.h"

#include "tileset/tilenames.h"

#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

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

    if (ViewGeometry::NeedsFullRedraw(horizontalStep, verticalStep, m_state.ForceRedraw == 1)) {
        m_state.ForceRedraw = 0;
        std::array<int, ViewGeometry::CellCount> all;
        for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
            all[std::size_t(cell)] = cell;
        loadCells(all, h, v);
        return true;
    }

    for (ViewGeometry::Step step : ViewGeometry::StepOrder) {
        if (!ViewGeometry::Applies(step, horizontalStep, verticalStep))
            continue;
        const ViewGeometry::ShiftPlan &plan = ViewGeometry::PlanFor(step);
        for (const ViewGeometry::Move &move : plan.moves)
            setCell(move.to, m_cells[move.from]);
        loadCells(plan.loads, h, v);
    }
    return true;
}

void LevelView::loadCells(std::span<const int> cells, int h, int v)
{
    std::array<int, ViewGeometry::CellCount> indexes;
    int files = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        indexes[i] = ViewGeometry::LayoutIndex(m_state, cells[i], h, v);
        files += ViewGeometry::InsideLayout(indexes[i]) ? 1 : 0;
    }
    const auto read = [&](std::size_t i) {
        const quint8 tile = m_state.LevelLayout[indexes[i]];
        return m_loader.read(TilePictureName(m_state.TileFolder, m_state.TilePrefix, tile), tile);
    };

    // One file, or one core, gains nothing from another thread.
    const int threads = m_decoders.maxThreadCount();
    if (files <= 1 || threads <= 1) {
        for (std::size_t i = 0; i < cells.size(); ++i)
            setCell(cells[i], ViewGeometry::InsideLayout(indexes[i]) ? DecodeTileFile(read(i)) : TilePicture());
        return;
    }

    // No more files read and waiting than there are threads to decode them.
    std::array<QFuture<TilePicture>, ViewGeometry::CellCount> pictures;
    std::size_t waited = 0;
    int running = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!ViewGeometry::InsideLayout(indexes[i]))
            continue;
        for (; running == threads; ++waited) {
            if (pictures[waited].isValid()) {
                pictures[waited].waitForFinished();
                --running;
            }
        }
        pictures[i] = QtConcurrent::run(&m_decoders, DecodeTileFile, read(i));
        ++running;
    }
    for (std::size_t i = 0; i < cells.size(); ++i)
        setCell(cells[i], pictures[i].isValid() ? pictures[i].takeResult() : TilePicture());
}

void LevelView::setCell(int cell, TilePicture picture)
{
    m_cells[cell] = std::move(picture);
    if (m_cellChanged)
        m_cellChanged(cell);
}

std::optional<LevelView::Placement> LevelView::PlaceTile(int cell, qint16 h, qint16 v, const TilePicture &holder)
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

void LevelView::SetLayoutTile(int index, quint8 tile)
{
    m_state.LevelLayout[index] = tile;
    std::array<int, ViewGeometry::CellCount> showing;
    std::size_t count = 0;
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        if (ViewGeometry::LayoutIndex(m_state, cell, m_state.LastHorz, m_state.LastVert) == index)
            showing[count++] = cell;
    }
    loadCells(std::span(showing).first(count), m_state.LastHorz, m_state.LastVert);
}

QString LevelView::cellDescription(int n) const
{
    const int index = ViewGeometry::LayoutIndex(m_state, n, m_state.LastHorz, m_state.LastVert);
    if (!ViewGeometry::InsideLayout(index))
        return QStringLiteral("Outside the layout");
    return QStringLiteral("%1, row %2, column %3, layout index %4")
        .arg(TileDescription(m_state.TilePrefix, m_state.LevelLayout[index]))
        .arg(index / m_state.RowStride)
        .arg(index % m_state.RowStride)
        .arg(index);
}
