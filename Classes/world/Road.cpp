/*
 * Keeps a road piece's four neighbour flags in step with its picture, and takes the piece out of
 * the zone when it is demolished. Top is y - 1, right x + 1, bottom y + 1 and left x - 1. The
 * setters end in checkTypeAndChangeTexture, which rebuilds the type text and the frame from the
 * flags. A tap in demolish mode goes to the world, which comes back through demolishMe; that
 * clears the facing flags of the neighbours before the piece leaves the zone's records and the
 * map.
 */
#include "world/Road.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Log.h"
#include "state/GameClass.h"
#include "world/World.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {
using objects::game;
using objects::world;

// The latest piece at a tile, from the zone's list.
Road* pieceAt(const Vec2& tile) {
    if (World* w = world()) return w->roadAt(tile);
    GameClass* g = game();
    if (!g) return nullptr;
    for (auto it = g->roads.rbegin(); it != g->roads.rend(); ++it)
        if ((*it)->anchorTile == tile) return *it;
    return nullptr;
}
}  // namespace

Ptr<Road> Road::create() {
    Ptr<Road> r(new Road());
    r->init();
    return r;
}

Road::Road() = default;

bool Road::init() {
    setAnchorPoint(Vec2(0.5f, 0));
    auto s = Sprite::createWithSpriteFrameName("1111.png");
    if (!s) s = Sprite::create();
    s->setAnchorPoint(Vec2(0.5f, 0));
    addChild(s);
    sprite = s;
    setContentSize(s->getContentSize());
    checkTypeAndChangeTexture();
    // Pieces take a touch only to be demolished; anything else passes to the map.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kMapPiece);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Road::setAnchorTile(const Vec2& tile) {
    anchorTile = tile;
    World* w = world();
    tileId = w ? w->getTileID(tile) : grid::tileId(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

void Road::setRoadType(bool top, bool right, bool btm, bool left, bool d, bool a) {
    roadAtTop = top;
    roadAtRight = right;
    roadAtBtm = btm;
    roadAtLeft = left;
    destructible = d;
    isARoadFlag = a;
    checkTypeAndChangeTexture();
}

void Road::setRoadAtTop(bool v) {
    roadAtTop = v;
    checkTypeAndChangeTexture();
}
void Road::setRoadAtRight(bool v) {
    roadAtRight = v;
    checkTypeAndChangeTexture();
}
void Road::setRoadAtBtm(bool v) {
    roadAtBtm = v;
    checkTypeAndChangeTexture();
}
void Road::setRoadAtLeft(bool v) {
    roadAtLeft = v;
    checkTypeAndChangeTexture();
}

// A piece at y 3168 with a picture 64 high gives 3200. World::placeChildAtTile subtracts this from
// the map's height, so a piece lower on the screen gets a higher depth.
int Road::getZOffset() const {
    float h = sprite ? sprite->getContentSize().height : 0;
    return static_cast<int>(getPositionY() + h / 2);
}

std::string Road::frameNameFor(bool top, bool right, bool btm, bool left) {
    std::string digits;
    for (bool f : {top, right, btm, left}) digits += f ? '1' : '0';
    return digits == "0000" ? "1111.png" : digits + ".png";
}

void Road::checkTypeAndChangeTexture() {
    std::string digits;
    for (bool f : {roadAtTop, roadAtRight, roadAtBtm, roadAtLeft}) digits += f ? '1' : '0';
    // A lone piece keeps the type "0000" although it shows 1111.png, so the type still tells it
    // from a crossing. Top and bottom neighbours give "1010.png".
    roadType = digits == "0000" ? digits : digits + ".png";
    if (!sprite) return;
    const std::string frame = frameNameFor(roadAtTop, roadAtRight, roadAtBtm, roadAtLeft);
    if (!sprite->setSpriteFrame(frame)) logWarning("[Road] road picture %s is missing", frame.c_str());
    // The picture is a tile's diamond centred on the piece's position (the tile's centre).
    sprite->setPosition(0, -sprite->getContentSize().height / 2);
}

bool Road::onTouchBegan(Touch* touch) {
    GameClass* g = game();
    World* w = world();
    if (!g || !w || !g->isDemolishModeEnabled() || !destructible) return false;
    // The touch arrives in screen points, so it is brought into the world's own space first, which
    // takes out the pan and the zoom.
    const Vec2 tile = w->tilePosFromLocation(w->convertToNodeSpace(touch->getLocation()));
    if (tile != anchorTile) return false;
    return w->handleRoadTouch(anchorTile);
}

void Road::demolishMe() {
    Ptr<Road> keep(this);  // the lists and the map let go of us below
    const float x = anchorTile.x, y = anchorTile.y;
    // The side that faces this piece is the one to clear: the neighbour above loses its bottom
    // flag, the one on the right its left flag. The setter redraws the neighbour at once.
    if (roadAtTop)
        if (Road* r = pieceAt(Vec2(x, y - 1))) r->setRoadAtBtm(false);
    if (roadAtRight)
        if (Road* r = pieceAt(Vec2(x + 1, y))) r->setRoadAtLeft(false);
    if (roadAtBtm)
        if (Road* r = pieceAt(Vec2(x, y + 1))) r->setRoadAtTop(false);
    if (roadAtLeft)
        if (Road* r = pieceAt(Vec2(x - 1, y))) r->setRoadAtRight(false);
    if (GameClass* g = game()) {
        // The tile is freed by the stored tileId, so anchorTile must be changed through
        // setAnchorTile, which keeps the two in step.
        auto occupied = std::find(g->occupiedTiles.begin(), g->occupiedTiles.end(), tileId);
        if (occupied != g->occupiedTiles.end()) g->occupiedTiles.erase(occupied);
        g->tileOwners.erase(tileId);
        auto it = std::find_if(g->roads.begin(), g->roads.end(), [&](Road* r) { return r->roadNumber == roadNumber; });
        if (it != g->roads.end()) g->roads.erase(it);
    }
    setTouchEnabled(false);
    removeFromParent();
}
