/*
 * Builds the ground of a zone, stands roads and buildings on its tiles, and turns fingers and the
 * mouse wheel into panning, zooming, dragging and road laying. Saved rows go by type to a restore
 * method that finds the shop record, checks the place, puts the building on the map, brings back
 * its state and lists it in the zone. Buildings, roads, occupied tiles and tile owners live in
 * GameClass, and Road::demolishMe changes them too, so the road code here looks pieces up afresh.
 * Camera moves read the cloud layer's offset first, put it back after the move and end in
 * setPanningBound.
 */
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "buildings/BuildingSupport.h"
#include "buildings/Factory.h"
#include "buildings/RecreationStructure.h"
#include "buildings/ResearchCenter.h"
#include "buildings/Residence.h"
#include "buildings/TrainingCenter.h"
#include "effects/Clouds.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "ui/Hud.h"
#include "world/Road.h"
#include "eng/Renderer.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

using objects::game;
using objects::mainScene;

// Pictures over the four quarters of the map, each with the corner that meets at tile (50, 50).
struct Decoration {
    const char* picture;
    // The anchor is the picture's corner that lies on the centre: {1, 0} is its lower right
    // corner, so that picture fills the upper left quarter, and {0, 1} its upper left corner, for
    // the lower right quarter.
    Vec2 anchor;
};
const Decoration kDecorations[] = {
    {"tile_map_80_01.png", {1, 0}}, {"tile_effect_01.png", {1, 0}}, {"tile_map_80_02.png", {0, 0}},
    {"tile_effect_02.png", {0, 0}}, {"tile_map_80_03.png", {1, 1}}, {"tile_effect_03.png", {1, 1}},
    {"tile_map_80_04.png", {0, 1}}, {"tile_effect_04.png", {0, 1}},
};
// Above kBlockedBuildingZ as well, so the art at the map's edges covers even a building that
// floats because it is blocked.
constexpr int kDecorationZ = 4000000;
// Ordinary depths are the map's height less an offset, a few thousand on a map 6400 high, so this
// value lies well above them.
constexpr int kBlockedBuildingZ = 100000;
// Taps this far outside the playable square tell the player so.
constexpr int kLowestTappable = 20, kHighestTappable = 84;
// A finger that moved further than this (design points) panned rather than tapped.
constexpr float kTapSlop = 12;

// What a map without its file falls back on: the square map the game expects, no art.
const char* kEmptyMap =
    "<map orientation=\"isometric\" width=\"100\" height=\"100\" tilewidth=\"128\" tileheight=\"64\"/>";


// The two overloads let the same call serve a building's own tile lists and the zone's set of
// occupied tiles.
bool contains(const std::vector<int>& list, int v) { return Building::tileTaken(list, v); }
bool contains(const OccupiedTiles& taken, int v) { return taken.contains(v); }

// One row of a table as the database reader hands it over.
struct Row {
    // The row holds the reader's pointers and copies no text, so it must not outlive the arrays it
    // was made from.
    int argc;
    char** argv;
    char** colName;
    bool has(const char* name) const { return SQLHelper::columnValue(argc, argv, colName, name) != nullptr; }
    std::string text(const char* name) const { return SQLHelper::columnText(argc, argv, colName, name); }
    int integer(const char* name) const { return SQLHelper::columnInt(argc, argv, colName, name); }
};

// The saved progress: the seconds since the save stamp when one is kept, else as stored.
int savedProgress(const Row& r, bool catchUp, const char* kind) {
    int progress = r.integer("ProgressTime");
    const std::string stamp = r.text("SaveTime");
    // A stored ProgressTime of 40 with a stamp 300 seconds old gives 300, so time spent with the
    // game closed counts. An empty stamp or "0" means none was kept. A clock set back can make the
    // result negative; the factory, research and training restores limit it themselves.
    if (catchUp && !stamp.empty() && stamp != "0") {
        progress = Utility::convertStringToInt(FacebookInterface::getTimeElapsed(stamp));
        Utility::debugLog("World", "%s restored with %d seconds elapsed since %s", kind, progress, stamp.c_str());
    }
    return progress;
}

// Searches in list order, passes over null entries and returns the first record of that type. Null
// means the shop has no such type; the restore methods then log it and leave the row out.
template <class Record>
Record* findRecord(const std::vector<Record*>& list, const std::string& type) {
    for (Record* r : list)
        if (r && r->type == type) return r;
    return nullptr;
}

// Fields every kind copies from its shop record.
void copyCommonFields(Building* b, const GameClass::ShopBuildingData& rec) {
    b->displayName = rec.displayName;
    b->maintenanceCost = rec.maintenanceCost;
    b->maintenanceTime = rec.maintenanceTime;
    b->resalePercent = rec.resalePercent;
}

void copyFactoryFields(Factory* f, const GameClass::ShopFactory& rec) {
    f->workerCapacity = rec.workerCapacity;
    f->workersIncrement = rec.workersIncrement;
    f->upgradePercent = rec.upgradePercent;
    f->upgradeTime = rec.upgradeTime;
}

}  // namespace

Ptr<World> World::create() {
    Ptr<World> w(new World());
    w->init();
    return w;
}

World::World() { setName("world"); }

World::~World() = default;

bool World::init() {
    // The window size must be read before addMap, which centres the map with it, and showGrid
    // needs the tile map that addMap makes.
    winSize = Director::getInstance()->getVisibleSize();
    touches.reserve(10);
    enableTouch();
    addMap();
    showGrid(false);
    roadFirstTapSet = roadSecondTapSet = false;
    buildingTouched = false;
    pinchStarting = false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::gameAssetsPath + "road_sprites.plist");
    // The mouse wheel zooms the map that is on screen, like a pinch about the cursor.
    Director::getInstance()->onZoom = [](Vec2 point, float factor) {
        // The world is looked up when the wheel turns instead of being captured here, so the
        // handler acts on whichever world the main scene holds by then and does nothing when there
        // is none.
        MainClass* m = mainScene();
        World* w = m ? m->world : nullptr;
        if (!w || !w->isTouchEnabled() || !w->isVisibleOnScreen()) return;
        if (m->game && !m->game->openPopups().empty()) return;  // popups are modal
        w->zoomAbout(point, factor);
    };
    return true;
}

// ---------------------------------------------------------------- the map

void World::addMap() {
    // The zone must be set in GameClass before the world is created, since it picks the folder for
    // both the map and the decorations.
    GameClass* g = game();
    const bool west = g && g->currentWorld == WEST_ZONE;
    const std::string folder = Utility::gameAssetsPath + (west ? "west_zone" : "map");
    const std::string mapPath = folder + "/" + "tile_map.tmx";
    log("mapPath to load is %s", mapPath.c_str());

    Ptr<TMXTiledMap> map = TMXTiledMap::create(mapPath);
    if (!map) {
        // The loader has logged why.
        logError("World: %s could not be loaded; the zone has no ground", mapPath.c_str());
        map = TMXTiledMap::createWithXML(kEmptyMap, "");
    }
    map->setAnchorPoint(Vec2(0, 0));
    map->setName("tileMap");
    tileMap = map;
    mapContentSize = map->getContentSize();
    groundLayer = map->getLayer("Ground");
    if (!groundLayer) logWarning("World: %s has no layer \"Ground\"", mapPath.c_str());
    mapWidth = static_cast<int>(map->getMapSize().width);
    mapHeight = static_cast<int>(map->getMapSize().height);
    tileWidth = map->getTileSize().width;
    tileHeight = map->getTileSize().height;
    buildingYOffset = -tileHeight;
    addChild(map, -1);
    setContentSize(mapContentSize);

    // On a map of 100 x 100 tiles of 128 x 64 this is (6400, 3200), the middle of the map, where
    // the four quarters meet.
    const Vec2 centre = locationFromTilePos(Vec2(50, 50));
    for (const Decoration& d : kDecorations) {
        // Each zone frames its map in its own art; the shared folder is the fallback.
        Ptr<Sprite> s;
        // The zone's own folder is tried first. A file that exists but gives no sprite does not
        // end the search, because the break needs both.
        for (const std::string& path : {folder + "/" + d.picture, Utility::gameAssetsPath + d.picture})
            if (FileUtils::getInstance()->isFileExist(path) && (s = Sprite::create(path))) break;
        if (!s) {
            logWarning("World: decoration %s is missing", d.picture);
            continue;
        }
        s->setScale(2.0f);
        s->setAnchorPoint(d.anchor);
        s->setPosition(centre);
        addChild(s, kDecorationZ);
        decorations.push_back(s);
    }

    // With the anchor at the lower left corner, the world's position is where map point (0, 0)
    // lies on the screen. setPanTo and setPanningBound count on this.
    setAnchorPoint(Vec2(0, 0));
    const float mapScale = map->getScale();
    setPosition(winSize.width * 0.5f - mapContentSize.width * mapScale * 0.5f,
                winSize.height * 0.5f - mapContentSize.height * mapScale * 0.5f);
    // The clouds start at the world's own position, so cloudOffset is zero until something moves
    // one without the other.
    if (Node* clouds = cloudLayer()) clouds->setPosition(getPosition());
}

// ---------------------------------------------------------------- drawing

void World::visit(Renderer& r, const AffineTransform& parentToWorld, uint8_t parentOpacity, const Color3B& parentColor) {
    // Returning before the kept section opens keeps its begin and end calls in pairs.
    if (!isVisible()) return;
    // Most frames of the town differ from the one before in a few small pictures.
    r.beginKeptSection();
    Layer::visit(r, parentToWorld, parentOpacity, parentColor);
    r.endKeptSection();
}

void World::enableTouch() {
    setTouchMode(TouchMode::AllAtOnce);
    setTouchPriority(touchpriority::kMap);
    setTouchEnabled(true);
}

// Besides refusing new touches this drops the finger copies and the selected building. A finger
// left in the list would make the next single touch count as the second of a pinch.
void World::disableTouch() {
    setTouchEnabled(false);
    // Fingers that were down will not end here any more.
    touches.clear();
    selectedBuilding = nullptr;
    buildingTouched = false;
}

// Leaving the scene forgets the fingers and the selection for the same reason as disableTouch, but
// leaves the touch setting as it is.
void World::onExit() {
    touches.clear();
    selectedBuilding = nullptr;
    buildingTouched = false;
    Layer::onExit();
}

Size World::getTileSize() const { return tileMap ? tileMap->getTileSize() : Size(tileWidth, tileHeight); }

Size World::getMapSizeInTiles() const {
    return tileMap ? tileMap->getMapSize() : Size(float(mapWidth), float(mapHeight));
}

// The fraction of a tile position is cut off before the id is made: (50, 37) gives 50 * 100 + 37 =
// 5037, and getRowColm turns 5037 back into (50, 37).
int World::getTileID(const Vec2& tile) const {
    return grid::tileId(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

Vec2 World::getRowColm(int id) const {
    return Vec2(static_cast<float>(grid::tileX(id)), static_cast<float>(grid::tileY(id)));
}

Vec2 World::actualTilePosFromLocation(const Vec2& p) const {
    const Size tiles = getMapSizeInTiles(), ts = getTileSize();
    const double u = p.x / ts.width, v = p.y / ts.height;
    const double inv = tiles.height - v;
    return Vec2(static_cast<float>(std::trunc(inv + u - tiles.width * 0.5)),
                static_cast<float>(std::trunc(inv - u + tiles.width * 0.5)));
}

// Brings a tile outside the bounds to the nearest edge tile, one axis at a time, so callers get a
// tile they can work with. The caller can't tell from the result that the point was outside; use
// actualTilePosFromLocation for that.
Vec2 World::tilePosFromLocation(const Vec2& p) const {
    Vec2 t = actualTilePosFromLocation(p);
    const float lo = static_cast<float>(getLowerTileBound()), hi = static_cast<float>(getUpperTileBound());
    if (t.x <= lo - 1) {
        t.x = lo;
        log("blocking..");
    }
    if (t.y <= lo - 1) {
        t.y = lo;
        log("blocking..");
    }
    if (t.x > hi) {
        t.x = hi;
        log("blocking..");
    }
    if (t.y > hi) {
        t.y = hi;
        log("blocking..");
    }
    return t;
}

// Gives the upper corner of a tile's diamond, not its centre. On the 100 x 100 map of 128 x 64
// tiles, (50, 50) gives (6400, 3200) and (51, 50) gives (6464, 3168): a step in x goes half a tile
// right and half a tile down. placeChildAtTile lowers the point from there.
Vec2 World::locationFromTilePos(const Vec2& t) const {
    const Size tiles = getMapSizeInTiles(), ts = getTileSize();
    const double W = tiles.width, H = tiles.height, tw = ts.width, th = ts.height;
    const double X = std::trunc(W * 0.5 * tw + tw * t.x * 0.5 - tw * t.y * 0.5);
    const double Y = std::trunc(H * 0.5 * th + th * std::trunc(H - t.y + 1) * 0.5 - th * t.x * 0.5 - th * 0.5);
    return Vec2(static_cast<float>(X), static_cast<float>(Y));
}

void World::showGrid(bool show) {
    if (!tileMap) return;
    // A map without a "Grid" layer, such as the empty fallback, is left as it is.
    if (TMXLayer* grid = tileMap->getLayer("Grid")) grid->setVisible(show);
}

// ---------------------------------------------------------------- the camera

Node* World::cloudLayer() const {
    MainClass* m = mainScene();
    return m ? m->clouds : nullptr;
}

// Read this before moving or scaling the world, and give the result to moveCloudsWith afterwards.
// Read after the move, it would already hold the shift, and the clouds would stay behind.
Vec2 World::cloudOffset() const {
    Node* clouds = cloudLayer();
    return clouds ? clouds->getPosition() - getPosition() : Vec2();
}

void World::moveCloudsWith(const Vec2& offset) {
    if (Node* clouds = cloudLayer()) clouds->setPosition(getPosition() + offset);
}

// Puts map point p at the middle of the window. At scale 0.5 in a window 1000 wide, p.x = 6400
// gives x = 500 - 3200 = -2700. The bounds come last, so a point near the edge of the map may end
// up off centre.
void World::setPanTo(const Vec2& p) {
    const Vec2 d = cloudOffset();
    const float s = getScale();
    setPosition(winSize.width * 0.5f - p.x * s, winSize.height * 0.5f - p.y * s);
    moveCloudsWith(d);
    setPanningBound();
}

void World::setPanToTile(int tileId) { setPanToTile(getRowColm(tileId)); }

void World::setPanToTile(const Vec2& tile) { setPanTo(locationFromTilePos(tile)); }

// Keeps the view inside a margin of 1700 by 900 map points, which scales with the zoom. At scale
// 1, a window 1280 wide over a map 12800 wide has an excess of 11520, so x stays between 1700 -
// 11520 = -9820 and -1700. The clouds are shifted with each correction, by the offset read before
// the first one.
void World::setPanningBound() {
    const float s = getScale();
    const float excessW = s * mapContentSize.width - winSize.width;
    const float excessH = s * mapContentSize.height - winSize.height;
    const Vec2 d = cloudOffset();
    Vec2 p = getPosition();
    // The order matters: on a map too small for both margins the lower bounds win.
    if (p.x > -1700 * s) {
        p.x = -1700 * s;
        setPosition(p);
        moveCloudsWith(d);
    }
    if (p.y > -900 * s) {
        p.y = -900 * s;
        setPosition(p);
        moveCloudsWith(d);
    }
    if (p.x < 1700 * s - excessW) {
        p.x = 1700 * s - excessW;
        setPosition(p);
        moveCloudsWith(d);
    }
    if (p.y < 900 * s - excessH) {
        p.y = 900 * s - excessH;
        setPosition(p);
        moveCloudsWith(d);
    }
}

// Shifts the map by the least that brings a screen rectangle out from under the HUD bands. A
// rectangle starting 30 points left of the left band's edge moves the map 30 to the right. One too
// wide or too high for the free area is lined up at its left or bottom edge, as that side is
// tested first. The panning bounds may still cut the shift short.
void World::bringIntoView(const Rect& r) {
    const float minX = kHudSideBand, maxX = winSize.width - kHudSideBand, minY = kHudBottomBand,
                maxY = winSize.height - kHudTopBand;
    Vec2 d;
    if (r.getMinX() < minX) d.x = minX - r.getMinX();
    else if (r.getMaxX() > maxX) d.x = maxX - r.getMaxX();
    if (r.getMinY() < minY) d.y = minY - r.getMinY();
    else if (r.getMaxY() > maxY) d.y = maxY - r.getMaxY();
    if (d.x == 0 && d.y == 0) return;
    const Vec2 clouds = cloudOffset();
    setPosition(getPosition() + d);
    moveCloudsWith(clouds);
    setPanningBound();
}

void World::zoomAbout(const Vec2& screenPoint, float ratio) {
    // Written as a negated test so that a ratio that is not a number is refused along with zero
    // and negative ones.
    if (!(ratio > 0) || !std::isfinite(ratio)) return;
    const Vec2 d = cloudOffset();
    const float oldScale = getScale();
    float newScale = oldScale * ratio;
    // The limits apply in the direction of the zoom, so zooming in is not stopped by the lower
    // limit, nor zooming out by the upper one.
    if (ratio < 1 && newScale < kMinScale) newScale = kMinScale;
    if (ratio > 1 && newScale > kMaxScale) newScale = kMaxScale;
    if (newScale != oldScale) {
        // The map point under the fingers, before the scale changes.
        const Vec2 m = convertToNodeSpace(screenPoint);
        const Vec2 a = getAnchorPoint();
        const Size c = getContentSize();
        setScale(newScale);
        // Moves the world back by what the scaling shifted the point under the fingers. With the
        // anchor at (0, 0), going from scale 1 to 1.5 carries map point 1000 another 500 points to
        // the right, so x drops by 500.
        setPosition(getPosition() - Vec2((m.x - a.x * c.width) * (newScale - oldScale),
                                         (m.y - a.y * c.height) * (newScale - oldScale)));
        moveCloudsWith(d);
    }
    setPanningBound();
}

// Moves the world alone. The caller must bring the clouds along and apply the panning bounds, as
// onTouchesMoved does at its end.
void World::panBy(const Vec2& d) { setPosition(getPosition() + d); }

// ---------------------------------------------------------------- placing

void World::addChildAtTile(Node* node, const std::string& kind, const Vec2& tile) {
    if (!node) return;
    // Placed before it is added, so that it goes in at its depth at once: moving it there
    // afterwards would search the siblings again (thousands of them in a big town's load).
    placeChildAtTile(node, kind, tile);
    // Road pieces become children of the tile map, which was added at depth -1, and sort among
    // themselves there. Other nodes join the world directly, so their depth is compared with that
    // of the buildings.
    if (kind == "road" && tileMap)
        tileMap->addChild(node, node->getLocalZOrder());
    else
        addChild(node, node->getLocalZOrder());
}

void World::placeChildAtTile(Node* node, const std::string& kind, const Vec2& tile) {
    if (!node) return;
    const Vec2 l = locationFromTilePos(tile);
    const float th = getTileSize().height;
    const float mapTop = mapContentSize.height;
    if (kind == "road") {
        // Half a tile below the upper corner is the diamond's centre, which the road picture is
        // centred on: y 3168 for tile (50, 50) when the corner is at 3200.
        node->setPosition(l.x, l.y - th / 2);
        if (auto* road = dynamic_cast<Road*>(node))
            node->setLocalZOrder(static_cast<int>(std::floor(mapTop - road->getZOffset())));
        return;
    }
    auto* b = dynamic_cast<Building*>(node);
    // The building learns its tile before checkCollision is asked below, so the answer is for the
    // new place.
    if (b) b->setAnchorTile(tile);
    // A full tile below the upper corner is the diamond's lower tip, y 3136 for tile (50, 50). A
    // building of more tiles reaches from there towards smaller x and y.
    node->setPosition(l.x, l.y - th);
    if (!b) return;
    // A blocked building floats over everything; otherwise lower on the screen is nearer.
    node->setLocalZOrder(b->checkCollision() ? kBlockedBuildingZ
                                             : static_cast<int>(std::floor(mapTop - b->getZOffset())));
}

// The first id from a counter at 0 is 101, and the count written to the database is then 1. The
// counter goes up in memory even when there is no database to write to, so ids do not repeat
// within a run. The count is stored per zone.
int World::getNextUniqueId() {
    const int uid = buildingCounter + 101;
    ++buildingCounter;
    MainClass* m = mainScene();
    if (m && m->sqlHelper && m->game)
        m->sqlHelper->runQuery("updatingBuildingCounter",
                               "UPDATE UniqueCounters SET Count = " + std::to_string(buildingCounter) +
                                   " WHERE World = " + std::to_string(static_cast<int>(m->game->currentWorld)));
    return uid;
}

// ---------------------------------------------------------------- new buildings from the shop

namespace {
// Steps every kind shares: type, map, id, floating, the record's fields, the zone's list.
template <class B, class Record>
B* floatNewBuilding(World* w, Ptr<B> b, int uid, int tileId, const Record& rec) {
    // Type and footprint are set before the placing, which asks the building for its collision and
    // its depth.
    b->setBuildingType(rec.type, rec.rowOccupancy, rec.colOccupancy, rec.constructionTime, rec.cost);
    w->addChildAtTile(b.get(), "building", w->getRowColm(tileId));
    // A uid of 0 asks for a fresh id, which also advances the stored counter; another value is
    // taken as it stands.
    b->uid = uid == 0 ? w->getNextUniqueId() : uid;
    b->displayName = rec.displayName;
    b->setState(FLOATING);
    copyCommonFields(b.get(), rec);
    return b.get();
}
// Touches and cancelPlacement find buildings through this list, so a new building can't be picked
// up or cancelled before it is in it.
void addToZone(Building* b) {
    if (GameClass* g = game()) g->buildings.push_back(b);
}
}  // namespace

void World::renderFactoryAtTile(int uid, int tileId, GameClass::ShopFactory* rec) {
    if (!rec) return;
    auto f = Factory::create();
    // A new factory starts at level 1, while the other kinds here get -1.
    f->level = 1;
    Factory* b = floatNewBuilding(this, f, uid, tileId, *rec);
    copyFactoryFields(b, *rec);
    b->assignedWorkers = b->trainedWorkers = 0;
    addToZone(b);
}

void World::renderRNDAtTile(int uid, int tileId, GameClass::ShopResearchCenter* rec) {
    if (!rec) return;
    auto r = ResearchCenter::create();
    r->level = -1;
    ResearchCenter* b = floatNewBuilding(this, r, uid, tileId, *rec);
    b->assignedWorkers = b->trainedWorkers = -1;
    addToZone(b);
}

void World::renderTrainingCenterAtTile(int uid, int tileId, GameClass::ShopTrainingCenter* rec) {
    if (!rec) return;
    auto t = TrainingCenter::create();
    t->level = -1;
    TrainingCenter* b = floatNewBuilding(this, t, uid, tileId, *rec);
    b->assignedWorkers = b->trainedWorkers = 0;
    // A new training centre belongs to no factory yet; a restored one gets its factory from the
    // row through setParentFactory.
    b->parentFactory = nullptr;
    b->parentUID = 0;
    b->parentType.clear();
    addToZone(b);
}

void World::renderResidence(int uid, int tileId, GameClass::ShopResidence* rec) {
    if (!rec) return;
    auto r = Residence::create();
    r->level = -1;
    Residence* b = floatNewBuilding(this, r, uid, tileId, *rec);
    b->capacity = rec->houseCapacity;
    addToZone(b);
}

void World::renderRecreationCenterAtTile(int uid, int tileId, GameClass::ShopRecreationStructure* rec) {
    if (!rec) return;
    auto r = RecreationStructure::create();
    r->level = -1;
    RecreationStructure* b = floatNewBuilding(this, r, uid, tileId, *rec);
    b->assignedWorkers = b->trainedWorkers = -1;
    addToZone(b);
}

// ---------------------------------------------------------------- cancelling a placement

void World::showPlacementCancel(bool show) {
    MainClass* m = mainScene();
    if (!m) return;
    Node* existing = m->getChildByName(kPlacementCancelName);
    if (!show) {
        if (existing) existing->setVisible(false);
        return;
    }
    if (!existing) {
        auto b = Utility::getInstance()->makeControlButton(Utility::commonAssetsPath + "close_normal.png",
                                                           Utility::commonAssetsPath + "close_over.png", Vec2(), "", 0);
        b->setName(kPlacementCancelName);
        b->setTouchPriority(touchpriority::kHud);
        b->setTouchUpInside([](ControlButton*) {
            // The tap looks the world up again, since the button hangs on the main scene and may
            // be pressed under another world than the one that made it.
            if (World* w = objects::world()) w->cancelPlacement();
        });
        m->addChild(b, Z_HUD);
        existing = b.get();
    }
    // Beside the done button, wherever the HUD has it.
    Vec2 at(1218 - 104, 62);
    if (m->hud)
        if (Node* done = m->hud->member("doneButton"); done && done->getParent()) {
            const Vec2 p = done->getParent()->convertToWorldSpace(done->getPosition());
            const float half = done->getContentSize().width * done->getScaleX() / 2;
            // Leaves 16 points between the two buttons. With the done button's middle at 1218 and
            // both buttons 80 wide, x is 1218 - 40 - 16 - 40 = 1122. Without a done button the
            // fixed spot above is used.
            at = Vec2(p.x - half - 16 - existing->getContentSize().width / 2, p.y);
        }
    existing->setPosition(at);
    existing->setVisible(true);
}

// A lifted building goes first: it returns to the tile it was taken from and stands again. Without
// one, a purchase still floating in construction mode is cancelled. The result is false when there
// was nothing to cancel.
bool World::cancelPlacement() {
    GameClass* g = game();
    if (!g) return false;
    for (Building* b : g->buildings) {
        if (b->state != MOVABLE) continue;
        Ptr<Building> keep(b);
        // The selection is dropped before the building goes back, so a finger still down no longer
        // drags it.
        if (selectedBuilding == b) selectedBuilding = nullptr;
        buildingTouched = false;
        // As a drop where it cannot stand does (Building::touchEnded).
        b->setAnchorTile(b->liftedFromTile);
        placeChildAtTile(b, "building", b->liftedFromTile);
        b->setState(CONSTRUCTED);
        return true;
    }
    if (!g->isConstructionModeEnabled()) return false;
    selectedBuilding = nullptr;
    buildingTouched = false;
    return g->cancelFloatingPurchase();
}

// ---------------------------------------------------------------- restoring saved buildings

bool World::inCurrentZone(int argc, char** argv, char** colName) const {
    GameClass* g = game();
    return g && Row{argc, argv, colName}.integer("World") == static_cast<int>(g->currentWorld);
}

void World::renderBuildings(int argc, char** argv, char** colName) {
    for (int i = 0; i < argc; ++i) logNameValue(colName[i] ? colName[i] : "", argv[i] ? argv[i] : "NULL");
    const Row r{argc, argv, colName};
    const std::string type = r.text("Type");
    const std::string state = r.text("State");
    GameClass* g = game();
    if (!g || !inCurrentZone(argc, argv, colName)) return;
    if (state == "FLOATING") {
        // The player left it unplaced: back to placing it.
        if (Hud* h = mainScene()->hud) h->changeHud(3);
        g->enableConstructionMode();
    }
    // A damaged row must not stop the loading of the others.
    try {
        // The first mark found decides: a type holding both "_res" and "_rnd" would be restored as
        // a residence. A new kind whose mark contains an earlier one must be tested before it.
        if (type.find("_res") != std::string::npos)
            renderResidence(argc, argv, colName);
        else if (type.find("_factory") != std::string::npos)
            renderFactoryAtTile(argc, argv, colName);
        else if (type.find("_rnd") != std::string::npos)
            renderRNDAtTile(argc, argv, colName);
        else if (type.find("_training") != std::string::npos)
            renderTrainingCenterAtTile(argc, argv, colName);
        else if (type.find("_rc") != std::string::npos)
            restoreRecreation(argc, argv, colName, false);
        else
            logWarning("World: saved building of unknown type '%s' ignored", type.c_str());
    } catch (const std::exception& e) {
        logWarning("World: saved building %s (uid %d) not restored: %s", type.c_str(), r.integer("UID"), e.what());
    }
}

namespace {

// A whole number of the row in [lo, hi], or a refusal naming the column.
long long savedNumber(const Row& r, const char* column, long long lo, long long hi) {
    // The whole text must be a number: "12a" stops at the a and is refused, as are an empty text
    // and a value too large for long long, which sets errno. That is why errno is cleared first.
    const std::string text = r.text(column);
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || errno != 0 || *end != '\0' || n < lo || n > hi)
        throw std::runtime_error(std::string(column) + " '" + text + "' is out of range");
    return n;
}

// A saved row must name a building the map can hold: an id the counter hands out, once, and a
// footprint on free playable tiles. Anything else is a damaged row, skipped by the caller.
template <class Record>
void checkSavedPlace(const Row& r, const Record& rec, BuildingStates saved) {
    GameClass* g = MainClass::getInstance()->game;
    // The number is limited before the cast, so it fits an int.
    const int uid = static_cast<int>(savedNumber(r, "UID", 1, 2000000100));
    const int tileId = static_cast<int>(savedNumber(r, "TileId", 0, grid::tileId(grid::kMapSize - 1, grid::kMapSize - 1)));
    for (Building* other : g->buildings)
        if (other->uid == uid) throw std::runtime_error("uid " + std::to_string(uid) + " is already standing");
    // The anchor is the corner with the largest x and y. Two rows and three columns at (50, 50)
    // cover x 49 to 50 and y 48 to 50, so testing the two opposite corners covers every tile
    // between them.
    const int ax = grid::tileX(tileId), ay = grid::tileY(tileId);
    // A footprint on playable tiles only can but overlap: its tiles are looked for in one pass.
    if (rec.rowOccupancy > 0 && rec.colOccupancy > 0 && grid::playable(ax, ay) &&
        grid::playable(ax - (rec.rowOccupancy - 1), ay - (rec.colOccupancy - 1))) {
        // A floating building is not placed yet: it may hover over others until it is.
        if (saved != FLOATING &&
            Building::anyTileTaken(g->occupiedTiles, Building::footprintTiles(Vec2(ax, ay), rec.rowOccupancy,
                                                                              rec.colOccupancy)))
            throw std::runtime_error("its footprint overlaps a building or road");
        return;
    }
    for (int i = 0; i < rec.rowOccupancy; ++i)
        for (int j = 0; j < rec.colOccupancy; ++j) {
            const int x = ax - i, y = ay - j;
            // The square is tested before the id is made, because a y below 0 would name a tile of
            // another column: x = 50, y = -1 gives 4999, which is (49, 99).
            if (!grid::playable(x, y)) throw std::runtime_error("its footprint leaves the playable tiles");
            if (saved != FLOATING && contains(g->occupiedTiles, grid::tileId(x, y)))
                throw std::runtime_error("its footprint overlaps a building or road");
        }
}

// The part of every restore after the kind's fields: type, map, id, stamp.
template <class B, class Record>
void restoreCommon(World* w, B* b, const Row& r, const Record& rec, int progress) {
    // Must stay first. It throws for a damaged row, and at this point nothing has been added to
    // the map yet.
    checkSavedPlace(r, rec, Utility::convertStringToBuildingState(r.text("State")));
    b->setBuildingType(rec.type, rec.rowOccupancy, rec.colOccupancy, rec.constructionTime, rec.cost);
    b->activityDuration = static_cast<float>(rec.constructionTime);
    b->progressSeconds = progress;
    // The type with its footprint is already set, as in floatNewBuilding, since placing asks for
    // collision and depth.
    w->addChildAtTile(b, "building", w->getRowColm(r.integer("TileId")));
    b->uid = r.integer("UID");
    copyCommonFields(b, rec);
    // "0" stands for no stamp, the same mark savedProgress looks for.
    b->startTimeStamp = r.has("SaveTime") ? r.text("SaveTime") : "0";
}

// Saved state, through the pre-state the kind needs to enter it.
void enterSavedState(Building* b, BuildingStates saved, BuildingStates pre, bool usePre) {
    // Some states are entered from another one, so the building is taken through that first. With
    // usePre false the saved state is set directly.
    if (usePre) b->setState(pre);
    b->setState(saved);
}

}  // namespace

void World::renderResidence(int argc, char** argv, char** colName) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    GameClass* g = game();
    const std::string type = r.text("Type");
    const BuildingStates saved = Utility::convertStringToBuildingState(r.text("State"));
    GameClass::ShopResidence* rec = findRecord(g->shopResidences, type);
    if (!rec) {
        logWarning("World: no shop record for saved house %s", type.c_str());
        return;
    }
    auto b = Residence::create();
    b->level = -1;
    restoreCommon(this, b.get(), r, *rec, savedProgress(r, true, "residence"));
    b->capacity = rec->houseCapacity;
    // Only a house still being built passes through FLOATING on its way; in other states it goes
    // straight to the saved one.
    enterSavedState(b.get(), saved, FLOATING, saved == UNDER_CONSTRUCTION);
    g->buildings.push_back(b.get());
}

void World::renderFactoryAtTile(int argc, char** argv, char** colName) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    GameClass* g = game();
    const std::string type = r.text("Type");
    const BuildingStates saved = Utility::convertStringToBuildingState(r.text("State"));
    GameClass::ShopFactory* rec = findRecord(g->shopFactories, type);
    if (!rec) {
        logWarning("World: no shop record for saved factory %s", type.c_str());
        return;
    }
    auto f = Factory::create();
    // A stored level of 0 becomes 1 and one of 9 becomes 5, so a damaged value can't ask for a
    // level outside 1 to 5.
    const int level = std::clamp(r.integer("Level"), 1, 5);
    f->level = level;
    // A clock set back after the save gives no negative time.
    const int progress = std::max(0, savedProgress(r, true, "factory"));
    restoreCommon(this, f.get(), r, *rec, progress);
    // The record's own figures go in before upgradeFactoryTo. The other way round they would
    // overwrite whatever the saved level changes in them.
    copyFactoryFields(f.get(), *rec);
    f->upgradeFactoryTo(level);
    // No factory holds fewer workers than none.
    f->assignedWorkers = std::max(0, r.integer("AssignedWorkers"));
    f->trainedWorkers = std::max(0, r.integer("TrainedWorkers"));
    f->currentSpeedUpCost = r.integer("ProductionSpeedupCost");
    f->currentProductId = r.text("ProductId");
    f->currentProductionXP = r.integer("ProductionXP");
    const int count = r.integer("ProductCount");
    // Finished goods of no units (or of a count that is no number) are nothing to collect.
    if (saved == PRODUCTION_COMPLETED && !f->currentProductId.empty() && count > 0)
        f->finishedGoods.emplace_back(f->currentProductId, count);
    ProductionSession* running = nullptr;
    if (saved == PRODUCTION_PROGRESS && !f->currentProductId.empty()) {
        const GameClass::Product* p = Factory::findProduct(f->currentProductId);
        running = new ProductionSession();
        running->productId = f->currentProductId;
        running->factoryUid = f->uid;
        running->factoryType = type;
        // Needs the trained workers set above, since the length of a batch is worked out from them
        // and the product's time.
        running->productionTime = Factory::productionTimeFor(p ? p->pTime : 0.0f, f->trainedWorkers);
        // A batch of 300 seconds with 120 gone has 180 left; with 500 gone it has 0 left, not
        // -200.
        running->remaining = std::max(0, running->productionTime - progress);
        running->coinPrice = p ? p->pCost : 0;
        running->bmPrice = p ? p->pBmCost : 0;
        running->xp = f->currentProductionXP;
        running->speedUpCost = f->currentSpeedUpCost;
        running->timeStamp = f->startTimeStamp;
        f->remainingSeconds = running->remaining;
    }
    const bool site = saved == UNDER_CONSTRUCTION || saved == FLOATING;
    if (running) {
        // The batch goes on with what is left; one that finished while the game was closed
        // completes on the first tick.
        enterSavedState(f.get(), CONSTRUCTED, CONSTRUCTED, false);
        f->resumeProductionSession(running);
    } else if (saved == PRODUCTION_PROGRESS || (saved == PRODUCTION_COMPLETED && f->finishedGoods.empty()) ||
               (saved == UPGRADING && level >= Factory::kMaxLevel)) {
        // Nothing to resume, collect or upgrade to: the factory stands idle rather than busy for ever.
        enterSavedState(f.get(), CONSTRUCTED, CONSTRUCTED, false);
    } else {
        // A site goes through FLOATING, maintenance is entered from itself, and the remaining
        // states come from CONSTRUCTED.
        enterSavedState(f.get(), saved, site ? FLOATING : (saved == MAINTENANCE_PROGRESS ? saved : CONSTRUCTED), true);
    }
    g->buildings.push_back(f.get());
}

void World::renderRNDAtTile(int argc, char** argv, char** colName) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    GameClass* g = game();
    const std::string type = r.text("Type");
    const BuildingStates saved = Utility::convertStringToBuildingState(r.text("State"));
    GameClass::ShopResearchCenter* rec = findRecord(g->shopResearchCenters, type);
    if (!rec) {
        logWarning("World: no shop record for saved research centre %s", type.c_str());
        return;
    }
    auto b = ResearchCenter::create();
    b->level = -1;
    const int progress = savedProgress(r, true, "research centre");
    restoreCommon(this, b.get(), r, *rec, progress);
    b->assignedWorkers = b->trainedWorkers = -1;
    const std::string productId = r.text("ProductId");
    const GameClass::Product* product = nullptr;
    // Counts this centre's products listed before the saved one, which gives the session's box
    // index: the third product of the centre gets 2. The order of the catalogue therefore matters.
    int position = 0;
    for (const GameClass::Product& p : g->products) {
        if (p.productId == productId) {
            product = &p;
            break;
        }
        if (p.researchCenter == type) ++position;
    }
    const bool site = saved == UNDER_CONSTRUCTION || saved == FLOATING;
    // Back in this zone: its attribute research goes on with what is left since its stamp (at a
    // start the loading takes it up once every table is read).
    auto resumeAttributeResearch = [g, uid = b->uid] {
        if (!g->zoneSwitching) return;
        for (const GameClass::ProductAttributeStat& a : g->attributeStats) {
            if (!a.inProgress || a.researchCenterUID != uid || a.world != static_cast<int>(g->currentWorld)) continue;
            int left = 0;
            if (!a.startTime.empty() && a.startTime != "0") {
                const int elapsed = std::max(0, Utility::convertStringToInt(FacebookInterface::getTimeElapsed(a.startTime)));
                // With 600 seconds in total and 200 gone, 400 are left. Without a stamp left stays
                // 0, so the research is handed on as already run out.
                left = std::max(0, a.totalTime - elapsed);
            }
            g->setProductUpgradeData(a.productId, a.attribute, a.level, true, left, uid, false);
        }
    };
    if (saved != RESEARCH_PROGRESS || !product) {
        // A research of a product the catalogue no longer has cannot go on: the centre is free.
        enterSavedState(b.get(), saved == RESEARCH_PROGRESS ? CONSTRUCTED : saved, site ? FLOATING : CONSTRUCTED, true);
        g->buildings.push_back(b.get());
        resumeAttributeResearch();
        return;
    }
    // The research goes on with what is left of it: one that ended while the game was closed
    // ends on the first tick, and a stamp from the future (clock set back) counts as no time.
    auto* s = new ResearchSession();
    s->productId = productId;
    s->centerUid = b->uid;
    s->centerType = product->researchCenter;
    s->boxIndex = position;
    s->speedUpCost = r.integer("ResearchSpeedupCost");
    s->startStamp = b->startTimeStamp;
    s->researchTime = product->rTime;
    // For a research of 600 seconds, 900 gone counts as 600 and leaves 0, while -30 counts as 0
    // and leaves 600. The inner max keeps the upper limit from falling below the lower one, which
    // std::clamp does not allow.
    b->progressSeconds = std::clamp(progress, 0, std::max(product->rTime, 0));
    s->duration = std::max(0, product->rTime - b->progressSeconds);
    b->setState(CONSTRUCTED);
    g->buildings.push_back(b.get());
    b->startResearchSession(s);
    resumeAttributeResearch();
}

void World::renderTrainingCenterAtTile(int argc, char** argv, char** colName) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    GameClass* g = game();
    const std::string type = r.text("Type");
    const BuildingStates saved = Utility::convertStringToBuildingState(r.text("State"));
    GameClass::ShopTrainingCenter* rec = findRecord(g->shopTrainingCenters, type);
    if (!rec) {
        logWarning("World: no shop record for saved training centre %s", type.c_str());
        return;
    }
    auto b = TrainingCenter::create();
    b->level = -1;
    const int progress = savedProgress(r, true, "training centre");
    restoreCommon(this, b.get(), r, *rec, progress);
    b->assignedWorkers = b->trainedWorkers = 0;
    // A negative count is read as none, which the test below then treats as an idle centre.
    b->traineeCount = std::max(0, r.integer("TraineeCount"));
    b->setParentFactory(r.text("ParentType"), r.integer("ParentUID"));
    const bool site = saved == UNDER_CONSTRUCTION || saved == FLOATING;
    // A batch of no workers trains nobody: the centre stands idle.
    if (saved != TRAINING_PROGRESS || b->traineeCount == 0) {
        enterSavedState(b.get(), saved == TRAINING_PROGRESS ? CONSTRUCTED : saved, site ? FLOATING : CONSTRUCTED, true);
        g->buildings.push_back(b.get());
        return;
    }
    // The batch goes on with what is left of it: a batch that ended while the game was closed
    // ends on the first tick, and a stamp from the future (clock set back) counts as no time.
    auto* s = new TrainingSession();
    s->traineeCount = b->traineeCount;
    s->parentUid = b->parentUID;
    s->parentType = b->parentType;
    s->duration = rec->timeToTrain;
    // For a training of 120 seconds with 45 gone, 75 are left. The upper limit is held at 0 or
    // more because std::clamp needs it not to lie below the lower one.
    s->remaining = std::clamp(rec->timeToTrain - std::max(progress, 0), 0, std::max(rec->timeToTrain, 0));
    s->speedUpCost = rec->trainingSpeedUpCost;
    s->timeStamp = b->startTimeStamp;
    // The centre first stands as finished and is listed in the zone; the session is started last.
    b->setState(CONSTRUCTED);
    g->buildings.push_back(b.get());
    b->startTrainingSessions(s);
}

void World::renderRecreationCenterAtTile(int argc, char** argv, char** colName) {
    // Rows of the Trees table come here straight from the reader.
    try {
        restoreRecreation(argc, argv, colName, true);
    } catch (const std::exception& e) {
        logWarning("World: saved tree not restored: %s", e.what());
    }
}

// Serves two tables: rows of the buildings table come through renderBuildings, rows of Trees
// through renderRecreationCenterAtTile. Both callers catch what checkSavedPlace throws. The
// building keeps in fromTreesTable which table it came from.
void World::restoreRecreation(int argc, char** argv, char** colName, bool fromTrees) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    GameClass* g = game();
    const std::string type = r.text("Type");
    const BuildingStates saved = Utility::convertStringToBuildingState(r.text("State"));
    GameClass::ShopRecreationStructure* rec = findRecord(g->shopRecreationStructures, type);
    if (!rec) {
        logWarning("World: no shop record for saved recreation structure %s", type.c_str());
        return;
    }
    auto b = RecreationStructure::create();
    b->level = -1;
    b->fromTreesTable = fromTrees;
    // Decorations do not catch up: their progress stays as stored.
    restoreCommon(this, b.get(), r, *rec, savedProgress(r, false, "recreation structure"));
    b->assignedWorkers = b->trainedWorkers = -1;
    enterSavedState(b.get(), saved, FLOATING, saved == UNDER_CONSTRUCTION);
    g->buildings.push_back(b.get());
}

// ---------------------------------------------------------------- roads

Road* World::roadAt(const Vec2& tile) const {
    GameClass* g = game();
    if (!g) return nullptr;
    // Runs from the newest piece back, so if two pieces share a tile the one laid last is found.
    // Tiles are compared exactly, which works because they hold whole numbers.
    for (auto it = g->roads.rbegin(); it != g->roads.rend(); ++it)
        if ((*it)->anchorTile == tile) return *it;
    return nullptr;
}

// Asks the owner table instead of the list of pieces: a road's tile carries a text such as
// "road-12", written by placeRoadTile.
bool World::checkCollisionForRoadAt(const Vec2& tile) {
    GameClass* g = game();
    if (!g) return false;
    auto it = g->tileOwners.find(getTileID(tile));
    return it != g->tileOwners.end() && it->second.find("road") != std::string::npos;
}

void World::placeRoadAt(const Vec2& t) {
    bool destructible = true;
    if (Road* existing = roadAt(t)) {
        // The replacement inherits whether the old piece may be demolished, so drawing a road
        // across a fixed piece does not make it removable.
        destructible = existing->isDestructible();
        removeRoadTile(t);
    }
    bool top = false, right = false, btm = false, left = false;
    // Links both sides: the neighbour gets the flag facing this tile, and the new piece the flag
    // facing the neighbour. Removing the old piece has just cleared those flags, so this must come
    // after it.
    if (Road* n = roadAt(Vec2(t.x, t.y - 1))) {
        n->setRoadAtBtm(true);
        top = true;
    }
    if (Road* n = roadAt(Vec2(t.x + 1, t.y))) {
        n->setRoadAtLeft(true);
        right = true;
    }
    if (Road* n = roadAt(Vec2(t.x, t.y + 1))) {
        n->setRoadAtTop(true);
        btm = true;
    }
    if (Road* n = roadAt(Vec2(t.x - 1, t.y))) {
        n->setRoadAtRight(true);
        left = true;
    }
    placeRoadTile(0, top, right, btm, left, getTileID(t), destructible, false, 0);
}

Road* World::placeRoadTile(int, bool top, bool right, bool btm, bool left, int tileId, bool destructible, bool isARoad,
                           int connectionValue) {
    auto road = Road::create();
    const Vec2 tile = getRowColm(tileId);
    road->setAnchorTile(tile);
    // The flags choose the picture, and its height enters the depth worked out in addChildAtTile,
    // so they are set before the piece is added.
    road->setRoadType(top, right, btm, left, destructible, isARoad);
    road->connectionValue = connectionValue;
    addChildAtTile(road.get(), "road", tile);
    // Numbers come from a running counter and not from the first argument, which is ignored.
    // Road::demolishMe finds the piece in the list by this number, so it must be unique there.
    road->roadNumber = roadCounter++;
    if (GameClass* g = game()) {
        // The tile may already be listed as occupied; a second entry would survive demolishMe,
        // which erases one.
        if (!contains(g->occupiedTiles, tileId)) g->occupiedTiles.push_back(tileId);
        g->tileOwners[tileId] = "road-" + std::to_string(road->roadNumber);
        g->roads.push_back(road.get());
    }
    return road.get();
}

void World::placeRoadTile(int argc, char** argv, char** colName) {
    if (!inCurrentZone(argc, argv, colName)) return;
    const Row r{argc, argv, colName};
    const std::string type = r.text("Type");
    // The neighbour flags are the first four characters: top, right, bottom, left.
    auto flag = [&](size_t i) { return i < type.size() && type[i] >= '1' && type[i] <= '9'; };
    // "1010.png" gives top and bottom, "0000" no neighbour. The neighbours themselves are not
    // touched here, since each saved row brings its own flags.
    placeRoadTile(r.integer("UID"), flag(0), flag(1), flag(2), flag(3), r.integer("TileId"),
                  r.integer("IsDestructible") != 0, r.integer("IsARoad") != 0, r.integer("ConnectionValue"));
}

// Takes the piece away whether or not it is destructible; that question is asked in
// handleRoadTouch.
void World::removeRoadTile(const Vec2& tile) {
    if (Road* r = roadAt(tile)) r->demolishMe();
}

bool World::handleRoadTouch(const Vec2& tile) {
    GameClass* g = game();
    Road* r = roadAt(tile);
    // Returns true only when a piece was demolished. Road::onTouchBegan passes this on, so a touch
    // that did nothing goes through to the map.
    if (!g || !r || !g->isDemolishModeEnabled() || !r->isDestructible()) return false;
    r->demolishMe();
    return true;
}

namespace {
void roadRefused(const char* gameTextKey) {
    if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText[gameTextKey]);
}
}  // namespace

// Lays a straight road with two taps. The first puts down one piece; a second in the same column
// or row fills the run between them. Taps at (40, 50) and (44, 50) check tiles 41 to 43, then lay
// 40 to 44. A second tap on the first tile is refused, as that tile is occupied by then.
void World::getRoadTouch(const Vec2& t) {
    GameClass* g = game();
    if (!g || !g->isRoadConstructModeEnabled()) return;
    if (contains(g->occupiedTiles, getTileID(t))) {
        roadRefused(checkCollisionForRoadAt(t) ? "road_already_here" : "road_on_building");
        return;
    }
    if (!roadFirstTapSet) {
        roadFirstTapSet = true;
        roadFirstTile = t;
        placeRoadAt(t);
        return;
    }
    const Vec2 a = roadFirstTile, b = t;
    const bool column = a.x == b.x, row = a.y == b.y;
    if (!column && !row) {
        // Not a straight run: the first tap waits for another, and still counts as a lone tap
        // when road mode ends, so its piece does not stay behind on its own.
        roadRefused("road_not_straight");
        return;
    }
    roadSecondTapSet = true;
    roadSecondTile = t;
    auto at = [&](float k) { return column ? Vec2(a.x, k) : Vec2(k, a.y); };
    const float from = column ? std::min(a.y, b.y) : std::min(a.x, b.x);
    const float to = column ? std::max(a.y, b.y) : std::max(a.x, b.x);
    // The ends are left out: the first tile holds the piece just laid, and the second was found
    // free above. Roads in between do not block, as placeRoadAt replaces and joins them.
    for (float k = from + 1; k < to; ++k) {
        const int id = getTileID(at(k));
        auto owner = g->tileOwners.find(id);
        const bool road = owner != g->tileOwners.end() && owner->second.find("road") != std::string::npos;
        if (contains(g->occupiedTiles, id) && !road) {
            // Blocked by a building: no road at all, not even the first piece.
            removeRoadTile(a);
            roadFirstTapSet = roadSecondTapSet = false;
            roadRefused("road_blocked");
            return;
        }
    }
    // The first piece is taken up and laid again with the rest, so the run is built in one order
    // from its lower end.
    removeRoadTile(a);
    for (float k = from; k <= to; ++k) placeRoadAt(at(k));
    roadFirstTapSet = roadSecondTapSet = false;
}

void World::disableRoadConstructMode() {
    if (roadFirstTapSet && !roadSecondTapSet) {
        const Vec2 t = roadFirstTile;
        // The four neighbours are looked up by owner, so a building next to the piece does not
        // count as a join.
        const bool joined = checkCollisionForRoadAt(Vec2(t.x, t.y - 1)) || checkCollisionForRoadAt(Vec2(t.x + 1, t.y)) ||
                            checkCollisionForRoadAt(Vec2(t.x, t.y + 1)) || checkCollisionForRoadAt(Vec2(t.x - 1, t.y));
        // A lone piece laid by a single tap goes; one that joins a road stays.
        if (!joined) removeRoadTile(t);
    }
    roadFirstTapSet = roadSecondTapSet = false;
}

// ---------------------------------------------------------------- touches

void World::onTouchesBegan(const std::vector<Touch*>& began) {
    MainClass* m = mainScene();
    GameClass* g = game();
    if (m && m->hud)
        if (Node* advisor = m->hud->member("ysoldeLayer"); advisor && advisor->isVisible()) advisor->setVisible(false);
    // Fingers are kept as copies matched by id, so the list stays valid after the event, and a
    // finger reported twice is entered once.
    for (Touch* t : began) {
        auto same = [&](const Touch& k) { return k.getID() == t->getID(); };
        if (std::none_of(touches.begin(), touches.end(), same)) touches.push_back(*t);
    }
    if (touches.size() == 1 && g) {
        // Set with the first finger, so that when a second one joins, the first pinch move takes
        // its own positions as the start.
        pinchStarting = true;
        const Vec2 tile = tilePosFromLocation(convertToNodeSpace(touches[0].getLocation()));
        const int id = getTileID(tile);
        for (Building* b : g->buildings) {
            bool hit;
            // In construction mode just the floating purchase can be picked up. Otherwise a
            // building being moved is hit on the tiles it hovers over, and a standing one on the
            // tiles it was placed on. The first hit in list order takes the touch.
            if (g->isConstructionModeEnabled())
                hit = b->state == FLOATING && contains(b->currentOccupiedTiles, id);
            else
                hit = (b->state == MOVABLE && contains(b->currentOccupiedTiles, id)) ||
                      ((b->state == CONSTRUCTED || b->state == PRODUCTION_COMPLETED || b->state == RESEARCH_COMPLETED) &&
                       contains(b->finalOccupiedTiles, id));
            if (!hit) continue;
            buildingTouched = true;
            selectedBuilding = b;
            b->touchBegan();
            break;
        }
    }
    if (g && g->openActionRing && g->openActionRing->isVisible()) {
        // The ring is held and its pointer in GameClass cleared before it is removed, so nothing
        // reached from the removal finds a ring that is going away.
        Ptr<Node> ring(g->openActionRing);
        g->openActionRing = nullptr;
        ring->removeFromParent();
    }
}

void World::onTouchesMoved(const std::vector<Touch*>& moved) {
    for (Touch* t : moved)
        for (Touch& k : touches)
            if (k.getID() == t->getID()) k = *t;
    // Read before the pan or the pinch below, so the clouds can be set back to the same distance
    // at the end.
    const Vec2 offset = cloudOffset();
    if (touches.size() >= 2) {
        log("multitouch");
        // Once a building has been touched, a second finger does not zoom, so a drag is not
        // disturbed.
        if (buildingTouched) return;
        selectedBuilding = nullptr;
        const Vec2 c1 = touches[0].getLocation(), c2 = touches[1].getLocation();
        Vec2 p1 = touches[0].getPreviousLocation(), p2 = touches[1].getPreviousLocation();
        if (pinchStarting) {
            // The first move of a pinch only sets where it starts.
            p1 = c1;
            p2 = c2;
            pinchStarting = false;
        }
        const float before = p1.distance(p2);
        // Fingers going from 100 to 150 points apart give a ratio of 1.5 about the point midway
        // between them. Two fingers on the same spot give no ratio and are left out.
        if (before > 0) zoomAbout((c1 + c2) * 0.5f, c1.distance(c2) / before);
    } else if (touches.size() == 1) {
        const Vec2 d = touches[0].getLocation() - touches[0].getPreviousLocation();
        if (selectedBuilding) {
            // The finger moves in screen points; the building in the zoomed map's.
            const float s = getScale() != 0 ? getScale() : 1;
            Ptr<Building> b = selectedBuilding;
            // At scale 0.5, a finger moving 10 points on the screen carries the building 20 points
            // on the map, which keeps it under the finger.
            b->touchMoved(b->getPosition() + d / s);
            // A building that is being carried holds the map still. In other states the drag falls
            // through and pans the map.
            if (b->state == MOVABLE || b->state == FLOATING) return;
        }
        panBy(d);
    } else {
        return;
    }
    moveCloudsWith(offset);
    setPanningBound();
}

bool World::edgeRefusalWanted(const Touch& t, GameClass& g) const {
    // Only while something is being built or edited: a building dragged to the edge, or a tap
    // (road, move, demolish) out there. A plain pan that reaches the edge just stops.
    if (selectedBuilding && (selectedBuilding->state == FLOATING || selectedBuilding->state == MOVABLE)) return true;
    if (!g.isConstructionModeEnabled() && !g.isEditModeEnabled()) return false;
    // Measures from where the finger went down to where it is now, not the path between.
    return t.getLocation().distance(t.getStartLocation()) <= kTapSlop;
}

void World::onTouchesEnded(const std::vector<Touch*>& ended) {
    // The copies take the final positions first, since the code below reads the fingers from them.
    for (Touch* t : ended)
        for (Touch& k : touches)
            if (k.getID() == t->getID()) k = *t;
    GameClass* g = game();
    if (touches.size() == 1 && g) {
        const Vec2 p = convertToNodeSpace(touches[0].getLocation());
        const Vec2 tile = tilePosFromLocation(p);
        const Vec2 actual = actualTilePosFromLocation(p);
        // Taken from the unlimited position, as the limited tile can't show that the tap was
        // outside. A tile at x = 22 lies off the playable square but still gets no message; x = 19
        // does.
        const bool outside = actual.x < kLowestTappable || actual.x > kHighestTappable ||
                             actual.y < kLowestTappable || actual.y > kHighestTappable;
        if (outside && edgeRefusalWanted(touches[0], *g))
            g->showPopUp(FEEDBACK_MESSAGE, g->gameText[g->isEditModeEnabled() ? "cannot_edit_here" : "cannot_build_here"]);
        // Called for each single touch that ends here; outside road mode it returns at once.
        getRoadTouch(tile);
        if (buildingTouched && selectedBuilding) {
            // The building is held and the selection cleared before touchEnded, so it stays alive
            // whatever that call does with it.
            Ptr<Building> b = selectedBuilding;
            selectedBuilding = nullptr;
            Size pic;
            if (Sprite* image = b->getBuildingImage()) pic = image->getContentSize();
            const Vec2 at = b->getPosition();
            const bool onPicture =
                p.x >= at.x - pic.width / 2 && p.x <= at.x + pic.width / 2 && p.y >= at.y && p.y <= at.y + pic.height;
            // A drag always drops the building; anything else must end on its picture.
            const bool droppedBlocked = b->state == MOVABLE && b->checkCollision();
            if (onPicture || b->state == MOVABLE || b->state == FLOATING) b->touchEnded();
            // Dropped where it cannot stand, it went back: say so.
            if (droppedBlocked) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["building_back_in_place"]);
        }
        selectedBuilding = nullptr;
        buildingTouched = false;
    }
    // The ended fingers leave the list last, because the test for a single finger above still has
    // to count them.
    for (Touch* t : ended)
        touches.erase(std::remove_if(touches.begin(), touches.end(), [&](const Touch& k) { return k.getID() == t->getID(); }),
                      touches.end());
}
