#pragma once
// The tile ids covered by the zone's buildings and roads, in the order they were taken, with a
// count per tile of the map beside the list: a town takes thousands of tiles, and whether one
// is taken is asked for every tile of every building and road while it loads.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

class OccupiedTiles {
public:
    using const_iterator = std::vector<int>::const_iterator;
    // Read-only: a tile is changed only through the operations below, which keep the counts.
    using iterator = const_iterator;
    using value_type = int;

    OccupiedTiles();
    OccupiedTiles(std::initializer_list<int> tiles);
    OccupiedTiles& operator=(const std::vector<int>& tiles);
    OccupiedTiles& operator=(std::initializer_list<int> tiles);

    void push_back(int tile);
    const_iterator erase(const_iterator at);
    void clear();
    // Without walking the list (ids off the map, from a damaged row, are looked for in it).
    bool contains(int tile) const;

    size_t size() const { return tiles_.size(); }
    bool empty() const { return tiles_.empty(); }
    const_iterator begin() const { return tiles_.begin(); }
    const_iterator end() const { return tiles_.end(); }
    const std::vector<int>& list() const { return tiles_; }
    operator const std::vector<int>&() const { return tiles_; }

    friend bool operator==(const OccupiedTiles& a, const std::vector<int>& b) { return a.tiles_ == b; }
    friend bool operator==(const std::vector<int>& a, const OccupiedTiles& b) { return a == b.tiles_; }
    friend bool operator==(const OccupiedTiles& a, const OccupiedTiles& b) { return a.tiles_ == b.tiles_; }

private:
    static bool onMap(int tile);
    void assign(const int* first, const int* last);

    std::vector<int> tiles_;
    std::vector<uint32_t> counts_;  // by tile id, how often the list holds it
    size_t offMap_ = 0;             // entries of the list with an id off the map
};
