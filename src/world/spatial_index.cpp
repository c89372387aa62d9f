// Keeping the grid in step with the lists: positions in buckets, renumbered on removal exactly
// as the lists are.
#include "world/spatial_index.h"

#include "world/world.h"

namespace skirmish {

// Builds the grid afresh from the lists. Until this has run once, the added, moved and removed
// calls below return without doing anything.
void SpatialIndex::rebuild(const World& w) {
    const Size map = w.mapSize();
    // Rounds up, so a partly covered last column still gets its cells; a map of zero width still
    // has one.
    cols_ = std::max(1, (map.w + kCell - 1) / kCell);
    rows_ = std::max(1, (map.h + kCell - 1) / kCell);
    unitSpread_ = buildingSpread_ = {};
    for (std::size_t p = 0; p < kPictureCount; ++p) {
        const Pic pic = static_cast<Pic>(p);
        // Icons and solid pictures follow the last building in Pic and never stand on the map, so
        // they must not widen the spreads.
        if (pic > Pic::elllezertorony) break;
        Spread& s = pic < Pic::foepulet ? unitSpread_ : buildingSpread_;
        const Size size = w.pictures[p];
        s.left = std::max(s.left, half(size.w));
        s.up = std::max(s.up, half(size.h));
        // The remainder rather than a second half, so left and right together make up the full
        // width even when it is odd.
        s.right = std::max(s.right, size.w - half(size.w));
        s.down = std::max(s.down, size.h - half(size.h));
    }
    const auto cellCount = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    for (Grid* g : {&units_, &buildings_}) {
        // A changed cell count replaces every bucket. Otherwise the used list tells which ones to
        // empty, so it may be cleared only after this.
        if (g->cells.size() != cellCount) {
            g->cells.assign(cellCount, {});
            g->inUsed.assign(cellCount, 0);
        } else {
            for (int32_t c : g->used) {  // most of a big map stays empty: clear only what was used
                g->cells[static_cast<std::size_t>(c)].clear();
                g->inUsed[static_cast<std::size_t>(c)] = 0;
            }
        }
        g->used.clear();
    }
    // Sized before any placing, because put writes cellOf by index and does not grow it.
    units_.cellOf.assign(static_cast<std::size_t>(w.unitCount), 0);
    buildings_.cellOf.assign(static_cast<std::size_t>(w.buildingCount), 0);
    unitsOfSide_.fill(0);
    // Units no longer alive but still listed count too; unitRemoved takes them off later.
    for (const Tpuffancsok& u : w.units)
        ++unitsOfSide_[u.side];
    for (int32_t i = 0; i < w.unitCount; ++i)
        place(units_, i, w.units[static_cast<std::size_t>(i)].x,
              w.units[static_cast<std::size_t>(i)].y);
    for (int32_t i = 0; i < w.buildingCount; ++i)
        place(buildings_, i, w.buildings[static_cast<std::size_t>(i)].x,
              w.buildings[static_cast<std::size_t>(i)].y);
    live_ = true;
}

// The inUsed flag keeps a cell from entering the used list twice. A repeated cell would make
// renumber lower its entries twice.
void SpatialIndex::put(Grid& g, int32_t index, int32_t cell) {
    auto& bucket = g.cells[static_cast<std::size_t>(cell)];
    if (!g.inUsed[static_cast<std::size_t>(cell)]) {
        g.inUsed[static_cast<std::size_t>(cell)] = 1;
        g.used.push_back(cell);
    }
    bucket.push_back(index);
    g.cellOf[static_cast<std::size_t>(index)] = cell;
}

void SpatialIndex::place(Grid& g, int32_t index, int32_t x, int32_t y) {
    put(g, index, cellAt(x, y));
}

void SpatialIndex::append(Grid& g, int32_t index, int32_t x, int32_t y) {
    // Entries are only ever appended at the end of their list.
    g.cellOf.resize(static_cast<std::size_t>(index) + 1);
    place(g, index, x, y);
}

// Fills the gap with the bucket's last entry, so a bucket's order says nothing about list order.
// The index must be in the bucket that cellOf names; cellOf itself is left for the caller to
// update.
void SpatialIndex::remove(Grid& g, int32_t index) {
    auto& cell = g.cells[static_cast<std::size_t>(g.cellOf[static_cast<std::size_t>(index)])];
    const auto at = std::find(cell.begin(), cell.end(), index);
    *at = cell.back();
    cell.pop_back();
}

void SpatialIndex::unitAdded(int32_t index, int32_t x, int32_t y, uint8_t side) {
    if (!live_) return;
    append(units_, index, x, y);
    ++unitsOfSide_[side];
}

void SpatialIndex::unitMoved(int32_t index, int32_t x, int32_t y) {
    if (!live_) return;
    const int32_t cell = cellAt(x, y);
    // Only the cell is stored, not the position, so a move within one cell changes nothing here.
    if (cell == units_.cellOf[static_cast<std::size_t>(index)]) return;
    remove(units_, index);
    put(units_, index, cell);
}

namespace {

// The list has lost entry `index`: every later position moves down by one, in the buckets too.
void renumber(std::vector<std::vector<int32_t>>& cells, const std::vector<int32_t>& used,
              std::vector<int32_t>& cellOf, int32_t index) {
    // After entry 3 goes, entries 4 and 5 become 3 and 4. The removed index must already be out of
    // its bucket, or it would end up there alongside its successor, now with the same number.
    for (int32_t c : used)
        for (int32_t& e : cells[static_cast<std::size_t>(c)])
            if (e > index) --e;
    cellOf.erase(cellOf.begin() + index);
}

}  // namespace

void SpatialIndex::unitRemoved(int32_t index, uint8_t side) {
    if (!live_) return;
    --unitsOfSide_[side];
    // Has to precede renumber, since it finds the bucket through the old numbering in cellOf.
    remove(units_, index);
    renumber(units_.cells, units_.used, units_.cellOf, index);
}

void SpatialIndex::buildingAdded(int32_t index, int32_t x, int32_t y) {
    // Buildings are not counted by side, so unlike unitAdded this takes none.
    if (live_) append(buildings_, index, x, y);
}

void SpatialIndex::buildingRemoved(int32_t index) {
    if (!live_) return;
    remove(buildings_, index);
    renumber(buildings_.cells, buildings_.used, buildings_.cellOf, index);
}

}  // namespace skirmish
