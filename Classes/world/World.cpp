#include "world/World.h"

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
