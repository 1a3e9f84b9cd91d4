#pragma once
// The zone's map layer: the isometric tile map and its frame, the one set of formulas that
// turn screen points, layer points, tile positions and tile ids into each other, the
// camera (the layer's position is the pan, its scale the zoom), every placed building and
// road, and the touches on the map.
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/TMXTiledMap.h"
#include "world/Grid.h"
#include "eng/Touch.h"
#include "state/GameClass.h"

class Building;
class Road;

class World : public eng::Layer {
public:
    static eng::Ptr<World> create();
    World();
    ~World() override;
    bool init();

    // ---- the map ----
    void addMap();
    void enableTouch();
    void disableTouch();
    int getTileID(const eng::Vec2& tile) const;
    eng::Vec2 getRowColm(int id) const;
    // Layer point -> tile, each coordinate clamped into the playable square.
    eng::Vec2 tilePosFromLocation(const eng::Vec2& p) const;
    eng::Vec2 actualTilePosFromLocation(const eng::Vec2& p) const;
    // The top corner of the tile's diamond, in layer points.
    eng::Vec2 locationFromTilePos(const eng::Vec2& t) const;
    static int getLowerTileBound() { return 24; }
    static int getUpperTileBound() { return 80; }
    eng::Size getMapSize() const { return mapContentSize; }
    // Tile size in pixels and map size in tiles, as the map node has them.
    eng::Size getTileSize() const;
    eng::Size getMapSizeInTiles() const;
    void showGrid(bool show);

    // ---- the camera ----
    void setPanTo(const eng::Vec2& p);
    void setPanToTile(int tileId);
    void setPanToTile(const eng::Vec2& tile);
    void setPanningBound();
    // Pans, within the camera's bounds, so that `screenRect` (design points) stands clear of the
    // HUD's top bar and bottom row: a ring opened near the edge is not left under them.
    void bringIntoView(const eng::Rect& screenRect);
    // The HUD's bands over the map, in screen points: the top bar and the bottom row of buttons.
    static constexpr float kHudTopBand = 96, kHudBottomBand = 112, kHudSideBand = 16;
    // Multiplies the zoom by `ratio` (limits 0.7 and 1.5) keeping the map point under
    // `screenPoint` where it is; the pinch and the mouse wheel.
    void zoomAbout(const eng::Vec2& screenPoint, float ratio);
    static constexpr float kMinScale = 0.7f;
    static constexpr float kMaxScale = 1.5f;

    // ---- placing and restoring buildings ----
    void addChildAtTile(eng::Node* node, const std::string& kind, const eng::Vec2& tile);
    void placeChildAtTile(eng::Node* node, const std::string& kind, const eng::Vec2& tile);
    // The next unique id of the zone (the counter is saved at once).
    int getNextUniqueId();
    // New floating buildings from the shop (uid 0: a new id).
    void renderFactoryAtTile(int uid, int tileId, GameClass::ShopFactory* record);
    void renderRNDAtTile(int uid, int tileId, GameClass::ShopResearchCenter* record);
    void renderTrainingCenterAtTile(int uid, int tileId, GameClass::ShopTrainingCenter* record);
    void renderResidence(int uid, int tileId, GameClass::ShopResidence* record);
    void renderRecreationCenterAtTile(int uid, int tileId, GameClass::ShopRecreationStructure* record);
    // Row handlers (column count, values, names): "Buildings" rows go through renderBuildings,
    // "Trees" rows straight to renderRecreationCenterAtTile, "Roads" rows to placeRoadTile.
    void renderBuildings(int argc, char** argv, char** colName);
    void renderFactoryAtTile(int argc, char** argv, char** colName);
    void renderRNDAtTile(int argc, char** argv, char** colName);
    void renderTrainingCenterAtTile(int argc, char** argv, char** colName);
    void renderResidence(int argc, char** argv, char** colName);
    void renderRecreationCenterAtTile(int argc, char** argv, char** colName);

    // ---- cancelling a placement ----
    // The cancel button beside the HUD's done button, shown while a bought building floats.
    void showPlacementCancel(bool show);
    // Esc/Back or the cancel button: a building lifted in move mode goes back where it stood;
    // a bought one still floating is taken back and its price returned. false when neither.
    bool cancelPlacement();
    static constexpr const char* kPlacementCancelName = "cancelPlacementButton";

    // ---- roads ----
    void placeRoadAt(const eng::Vec2& tile);
    Road* placeRoadTile(int uid, bool top, bool right, bool btm, bool left, int tileId, bool destructible,
                        bool isARoad, int connectionValue);
    void placeRoadTile(int argc, char** argv, char** colName);
    void removeRoadTile(const eng::Vec2& tile);
    // Whether a road piece owns the tile.
    bool checkCollisionForRoadAt(const eng::Vec2& tile);
    // A single-finger release in road mode: the two taps of a straight run.
    void getRoadTouch(const eng::Vec2& tile);
    // A touch on a road piece in demolish mode: removes a destructible piece. true = taken.
    bool handleRoadTouch(const eng::Vec2& tile);
    void disableRoadConstructMode();
    // The piece lying at the tile (the latest laid when there are several), or null.
    Road* roadAt(const eng::Vec2& tile) const;

    // ---- touches ----
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onExit() override;
    // The map, its buildings and its frame are drawn as one kept section (eng/Renderer.h).
    void visit(eng::Renderer& r, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity,
               const eng::Color3B& parentColor) override;

    // ---- fields ----
    std::vector<eng::Sprite*> decorations;  // the frame of the four quarters: ground, effect
    eng::TMXTiledMap* tileMap = nullptr;
    eng::TMXLayer* groundLayer = nullptr;
    float buildingYOffset = 0;
    eng::Size winSize;
    int mapWidth = grid::kMapSize, mapHeight = grid::kMapSize;
    eng::Size mapContentSize;
    int buildingCounter = 0;
    int roadCounter = 0;
    bool roadFirstTapSet = false, roadSecondTapSet = false;
    eng::Vec2 roadFirstTile, roadSecondTile;
    // The fingers that are down, in arrival order (copies: the dispatcher owns the touches).
    std::vector<eng::Touch> touches;
    eng::Ptr<Building> selectedBuilding;
    bool buildingTouched = false;
    bool pinchStarting = false;
    // Used when no map could be loaded, so that the formulas still hold.
    float tileWidth = 128, tileHeight = 64;

private:
    eng::Node* cloudLayer() const;
    void moveCloudsWith(const eng::Vec2& offset);
    eng::Vec2 cloudOffset() const;
    void panBy(const eng::Vec2& d);
    // Whether a release off the town says so: never for a plain pan.
    bool edgeRefusalWanted(const eng::Touch& t, GameClass& g) const;
    // The restore of a recreation row; rows of the Trees table remember where they came from.
    void restoreRecreation(int argc, char** argv, char** colName, bool fromTrees);
    bool inCurrentZone(int argc, char** argv, char** colName) const;
};
