#pragma once
// The square map every zone stands on: its size, the playable square and tile ids both ways.
// A tile id is x * map size + y.
namespace grid {

constexpr int kMapSize = 100;  // tiles along each side
// Buildings stand only on tiles from 24 to 80 in both directions.
constexpr int kPlayableFirst = 24;
constexpr int kPlayableLast = 80;
constexpr int kPlayableSpan = kPlayableLast - kPlayableFirst + 1;
// Every zone's main road runs along this column.
constexpr int kMainRoadColumn = 50;

constexpr int tileId(int x, int y) { return x * kMapSize + y; }
constexpr int tileX(int id) { return id / kMapSize; }
constexpr int tileY(int id) { return id % kMapSize; }
constexpr bool onMap(int x, int y) { return x >= 0 && x < kMapSize && y >= 0 && y < kMapSize; }
constexpr bool playable(int x, int y) {
    return x >= kPlayableFirst && x <= kPlayableLast && y >= kPlayableFirst && y <= kPlayableLast;
}

}  // namespace grid
