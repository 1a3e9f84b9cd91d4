#pragma once
// The zone's map layer: tiles, camera, placed buildings, trees and roads.
#include <string>

#include "eng/Layer.h"

class World : public eng::Layer {
public:
    static eng::Ptr<World> create();
    World();

    // Row handlers of the "Buildings", "Roads" and "Trees" tables (column count, values, names).
    void renderBuildings(int argc, char** argv, char** colName);
    void placeRoadTile(int argc, char** argv, char** colName);
    void renderRecreationCenterAtTile(int argc, char** argv, char** colName);

    // Tiles: ids, positions and layer locations.
    int getTileID(eng::Vec2 tile) const;
    eng::Vec2 getRowColm(int id) const;
    eng::Vec2 tilePosFromLocation(eng::Vec2 p) const;
    eng::Vec2 actualTilePosFromLocation(eng::Vec2 p) const;
    eng::Vec2 locationFromTilePos(eng::Vec2 t) const;
    static int getLowerTileBound() { return 24; }
    static int getUpperTileBound() { return 80; }
    void addChildAtTile(eng::Node* node, const std::string& kind, eng::Vec2 tile);
    void placeChildAtTile(eng::Node* node, const std::string& kind, eng::Vec2 tile);

    void showGrid(bool show);
    void disableRoadConstructMode();
    int buildingCounter = 0;
    int roadCounter = 0;
    int mapWidth = 100, mapHeight = 100;
    float tileWidth = 128, tileHeight = 64;
};
