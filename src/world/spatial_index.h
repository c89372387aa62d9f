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
#include <cstdint>
#include <vector>

namespace skirmish {

struct World;

class SpatialIndex {
  public:
    // Cell edge in map pixels. Measured against 32 and 128 on crowds, battles and the long
    // unattended match; 64 was the fastest or within noise of it everywhere.
    static constexpr int32_t kCell = 64;

    // Fills the grid from the world's lists; from now on the grid must follow every change.
    void rebuild(const World& w);
    // Stops answering; queries go back to plain scans.
    void drop() { live_ = false; }
    bool live() const { return live_; }

    void unitAdded(int32_t index, int32_t x, int32_t y);
    void unitMoved(int32_t index, int32_t x, int32_t y);
    void unitRemoved(int32_t index);
    void buildingAdded(int32_t index, int32_t x, int32_t y);
    void buildingRemoved(int32_t index);

    // The largest sprite of any unit frame and of any building picture: how far a rectangle can
    // reach from its centre.
    int32_t unitExtent() const { return unitExtent_; }
    int32_t buildingExtent() const { return buildingExtent_; }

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
    // returns false to stop. Visits in no particular order.
    template <typename F>
    bool eachUnit(const Cells& c, F&& f) const {
        return each(units_, c, f);
    }
    template <typename F>
    bool eachBuilding(const Cells& c, F&& f) const {
        return each(buildings_, c, f);
    }

  private:
    struct Grid {
        std::vector<std::vector<int32_t>> cells;
        std::vector<int32_t> cellOf;  // by list position
    };

    int32_t col(int64_t x) const { return clampCell(x, cols_); }
    int32_t row(int64_t y) const { return clampCell(y, rows_); }
    static int32_t clampCell(int64_t v, int32_t n) {
        const int64_t c = v >= 0 ? v / kCell : -((-v + kCell - 1) / kCell);
        return static_cast<int32_t>(std::clamp<int64_t>(c, 0, n - 1));
    }
    int32_t cellAt(int32_t x, int32_t y) const { return row(y) * cols_ + col(x); }

    void add(Grid& g, int32_t index, int32_t x, int32_t y);
    static void remove(Grid& g, int32_t index);

    template <typename F>
    bool each(const Grid& g, const Cells& c, F& f) const {
        for (int32_t r = c.r0; r <= c.r1; ++r)
            for (int32_t k = c.c0; k <= c.c1; ++k)
                for (int32_t index : g.cells[static_cast<std::size_t>(r * cols_ + k)])
                    if (!f(index)) return false;
        return true;
    }

    Grid units_, buildings_;
    int32_t cols_ = 1, rows_ = 1;
    int32_t unitExtent_ = 0, buildingExtent_ = 0;
    bool live_ = false;
};

}  // namespace skirmish
