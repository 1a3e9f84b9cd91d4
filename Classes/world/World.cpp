#include "world/World.h"

#include <cmath>

#include "eng/Director.h"

using namespace eng;

Ptr<World> World::create() { return make<World>(); }

World::World() {
    setName("world");
    setContentSize(Director::getInstance()->getVisibleSize());
    setTouchEnabled(true);
}

void World::renderBuildings(int, char**, char**) {}
void World::placeRoadTile(int, char**, char**) {}
void World::renderRecreationCenterAtTile(int, char**, char**) {}
void World::showGrid(bool) {}
void World::disableRoadConstructMode() {}

int World::getTileID(Vec2 t) const { return static_cast<int>(mapHeight * t.x + t.y); }

Vec2 World::getRowColm(int id) const {
    return Vec2(static_cast<float>(id / mapWidth), static_cast<float>(id % mapWidth));
}

Vec2 World::actualTilePosFromLocation(Vec2 p) const {
    double u = p.x / tileWidth, v = p.y / tileHeight, inv = mapHeight - v;
    return Vec2(static_cast<float>(std::trunc(inv + u - mapWidth * 0.5)),
                static_cast<float>(std::trunc(inv - u + mapWidth * 0.5)));
}

Vec2 World::tilePosFromLocation(Vec2 p) const {
    Vec2 t = actualTilePosFromLocation(p);
    if (t.x <= 23) t.x = 24;
    if (t.y <= 23) t.y = 24;
    if (t.x > 80) t.x = 80;
    if (t.y > 80) t.y = 80;
    return t;
}

Vec2 World::locationFromTilePos(Vec2 t) const {
    double W = mapWidth, H = mapHeight, tw = tileWidth, th = tileHeight;
    double X = std::trunc(W * 0.5 * tw + tw * t.x * 0.5 - tw * t.y * 0.5);
    double Y = std::trunc(H * 0.5 * th + th * std::trunc(H - t.y + 1) * 0.5 - th * t.x * 0.5 - th * 0.5);
    return Vec2(static_cast<float>(X), static_cast<float>(Y));
}

void World::addChildAtTile(Node* node, const std::string& kind, Vec2 tile) {
    addChild(node);
    placeChildAtTile(node, kind, tile);
}

void World::placeChildAtTile(Node* node, const std::string& kind, Vec2 tile) {
    Vec2 l = locationFromTilePos(tile);
    node->setPosition(l.x, kind == "road" ? l.y - tileHeight / 2 : l.y - tileHeight);
}
