/*
 * Keeps a list of occupied tile ids together with a count per map tile, so that a lookup on the
 * map takes one array read. Each change goes through push_back, erase or clear, which update list
 * and counts together; the filling constructor and the assignments reach them through assign. Ids
 * off the map have no count and are tallied in offMap_.
 */
#include "state/OccupiedTiles.h"

#include <algorithm>

#include "world/Grid.h"

namespace {
constexpr int kTileIds = grid::kMapSize * grid::kMapSize;
}

OccupiedTiles::OccupiedTiles() : counts_(kTileIds, 0) {}

OccupiedTiles::OccupiedTiles(std::initializer_list<int> tiles) : OccupiedTiles() {
    assign(tiles.begin(), tiles.end());
}

OccupiedTiles& OccupiedTiles::operator=(const std::vector<int>& tiles) {
    // Assigning the object's own list() would clear it before it was copied, so that case is
    // skipped.
    if (&tiles != &tiles_) assign(tiles.data(), tiles.data() + tiles.size());
    return *this;
}

OccupiedTiles& OccupiedTiles::operator=(std::initializer_list<int> tiles) {
    assign(tiles.begin(), tiles.end());
    return *this;
}

bool OccupiedTiles::onMap(int tile) { return tile >= 0 && tile < kTileIds; }

void OccupiedTiles::assign(const int* first, const int* last) {
    clear();
    for (const int* t = first; t != last; ++t) push_back(*t);
}

void OccupiedTiles::push_back(int tile) {
    tiles_.push_back(tile);
    if (onMap(tile))
        ++counts_[static_cast<size_t>(tile)];
    else
        ++offMap_;
}

OccupiedTiles::const_iterator OccupiedTiles::erase(const_iterator at) {
    if (at == tiles_.end()) return at;
    if (onMap(*at))
        --counts_[static_cast<size_t>(*at)];
    else
        --offMap_;
    return tiles_.erase(at);
}

void OccupiedTiles::clear() {
    tiles_.clear();
    std::fill(counts_.begin(), counts_.end(), 0u);
    offMap_ = 0;
}

bool OccupiedTiles::contains(int tile) const {
    if (onMap(tile)) return counts_[static_cast<size_t>(tile)] != 0;
    return offMap_ != 0 && std::find(tiles_.begin(), tiles_.end(), tile) != tiles_.end();
}
