#include "view/levelview.h"

#include "tileset/tilenames.h"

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
        for (int cell = 0; cell < ViewGeometry::CellCount; ++cell)
            loadCell(cell, h, v);
        return true;
    }

    for (ViewGeometry::Step step : ViewGeometry::StepOrder) {
        if (!ViewGeometry::Applies(step, horizontalStep, verticalStep))
            continue;
        const ViewGeometry::ShiftPlan &plan = ViewGeometry::PlanFor(step);
        for (const ViewGeometry::Move &move : plan.moves)
            setCell(move.to, m_cells[move.from]);
        for (int cell : plan.loads)
            loadCell(cell, h, v);
    }
    return true;
}

void LevelView::loadCell(int cell, int h, int v)
{
    const int index = ViewGeometry::LayoutIndex(m_state, cell, h, v);
    if (!ViewGeometry::InsideLayout(index)) {
        setCell(cell, TilePicture());
        return;
    }
    const quint8 tile = m_state.LevelLayout[index];
    setCell(cell, m_loader.load(TilePictureName(m_state.TileFolder, m_state.TilePrefix, tile), tile));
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
    for (int cell = 0; cell < ViewGeometry::CellCount; ++cell) {
        if (ViewGeometry::LayoutIndex(m_state, cell, m_state.LastHorz, m_state.LastVert) == index)
            loadCell(cell, m_state.LastHorz, m_state.LastVert);
    }
}

QString LevelView::cellDescription(int n) const
{
    return LayoutByteDescription(m_state, ViewGeometry::LayoutIndex(m_state, n, m_state.LastHorz, m_state.LastVert));
}

QString LayoutByteDescription(const EditorState &state, int index)
{
    if (!ViewGeometry::InsideLayout(index))
        return QStringLiteral("Outside the layout");
    return QStringLiteral("%1, row %2, column %3, layout index %4")
        .arg(TileDescription(state.TilePrefix, state.LevelLayout[index]))
        .arg(index / state.RowStride)
        .arg(index % state.RowStride)
        .arg(index);
}
