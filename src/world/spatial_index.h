// A uniform grid of buckets over the battlefield that knows which units and buildings stand in
// which cell, by their centres. It lives for one tick: the tick builds it from the lists, keeps
// it current as units step, are born and are removed (renumbering with the lists), and drops it
// at the end, so handlers and scripts between ticks may write the world as they like.
//
// The grid only narrows the search: every query still applies the exact test of the plain scan
// to each candidate, and takes the first or last match by list position where the plain scan's
// answer depends on order. The answers are the same as the plain scans', always.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace skirmish {

struct World;

class SpatialIndex {
  public:
    // A copied world gets no grid: the tick builds one from the lists when it needs it.
    SpatialIndex() = default;
    SpatialIndex(const SpatialIndex&) {}
    SpatialIndex& operator=(const SpatialIndex&) {
        live_ = false;
        return *this;
    }
    // Cell edge in map pixels. Measured against 32 and 128 on crowds, battles and the long
    // unattended match; 64 was the fastest or within noise of it everywhere.
    static constexpr int32_t kCell = 64;
    // Lists this short are scanned whole: the grid would cost more than it saves.
    static constexpr int32_t kShortList = 16;

    // Fills the grid from the world's lists; from now on the grid must follow every change.
    void rebuild(const World& w);
    // Stops answering; queries go back to plain scans.
    void drop() { live_ = false; }
    bool live() const { return live_; }

    void unitAdded(int32_t index, int32_t x, int32_t y, uint8_t side);
    void unitMoved(int32_t index, int32_t x, int32_t y);
    void unitRemoved(int32_t index, uint8_t side);

    // Every listed unit is of side `side`: nobody has an enemy to look for.
    bool onlySide(uint8_t side) const {
        return unitsOfSide_[side] == static_cast<int32_t>(units_.cellOf.size());
    }
    void buildingAdded(int32_t index, int32_t x, int32_t y);
    void buildingRemoved(int32_t index);

    // How far a rectangle can reach from its centre, over every unit frame or every building
    // picture: left and up by the rounded half size, right and down by the rest.
    struct Spread {
        int32_t left = 0, up = 0, right = 0, down = 0;
    };
    const Spread& unitSpread() const { return unitSpread_; }
    const Spread& buildingSpread() const { return buildingSpread_; }

    // A block of cells covering the map box [x0, x1] x [y0, y1], clamped to the grid. Points
    // outside the map are kept in the edge cells, so clamping loses nothing.
    struct Cells {
        int32_t c0, r0, c1, r1;
        int64_t count() const { return int64_t{c1 - c0 + 1} * (r1 - r0 + 1); }
    };
    Cells cellsOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const {
        return {col(x0), row(y0), col(x1), row(y1)};
    }

    // Calls f(index) for every unit (or building) whose centre lies in one of the cells; f
    // returns false to stop. Visits in no particular order, but the cell holding the map point
    // `first` comes first: in a crowd, an overlap is usually found there at once.
    template <typename F>
    bool eachUnit(const Cells& c, int64_t firstX, int64_t firstY, F&& f) const {
        return each(units_, c, col(firstX), row(firstY), f);
    }
    template <typename F>
    bool eachBuilding(const Cells& c, int64_t firstX, int64_t firstY, F&& f) const {
        return each(buildings_, c, col(firstX), row(firstY), f);
    }

  private:
    struct Grid {
        std::vector<std::vector<int32_t>> cells;
        std::vector<int32_t> cellOf;  // by list position
        std::vector<int32_t> used;    // cells given an entry since the last rebuild
        std::vector<uint8_t> inUsed;  // by cell: listed in `used`
    };

    int32_t col(int64_t x) const { return clampCell(x, cols_); }
    int32_t row(int64_t y) const { return clampCell(y, rows_); }
    static int32_t clampCell(int64_t v, int32_t n) {
        const int64_t c = v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell);
        return static_cast<int32_t>(std::clamp<int64_t>(c, 0, n - 1));
    }
    int32_t cellAt(int32_t x, int32_t y) const { return row(y) * cols_ + col(x); }

    void put(Grid& g, int32_t index, int32_t cell);
    void place(Grid& g, int32_t index, int32_t x, int32_t y);
    void append(Grid& g, int32_t index, int32_t x, int32_t y);
    static void remove(Grid& g, int32_t index);

    template <typename F>
    bool each(const Grid& g, const Cells& c, int32_t firstCol, int32_t firstRow, F& f) const {
        auto visit = [&](int32_t r, int32_t k) {
            for (int32_t index : g.cells[static_cast<std::size_t>(r * cols_ + k)])
                if (!f(index)) return false;
            return true;
        };
        const bool inside =
            c.c0 <= firstCol && firstCol <= c.c1 && c.r0 <= firstRow && firstRow <= c.r1;
        if (inside && !visit(firstRow, firstCol)) return false;
        for (int32_t r = c.r0; r <= c.r1; ++r)
            for (int32_t k = c.c0; k <= c.c1; ++k)
                if (!(inside && r == firstRow && k == firstCol) && !visit(r, k)) return false;
        return true;
    }

    Grid units_, buildings_;
    int32_t cols_ = 1, rows_ = 1;
    Spread unitSpread_, buildingSpread_;
    std::array<int32_t, 256> unitsOfSide_{};
    bool live_ = false;
};

}  // namespace skirmish
