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

    void showGrid(bool show);
    int buildingCounter = 0;
};
