/*
 * Gives the building classes null-tolerant access to the shared game objects, shop records, sprite
 * sheets and database, and answers whether a building reaches the main road. The road check starts
 * at the ring of tiles round a footprint and follows road pieces recursively, using the visited
 * mark on each Road as shared state. Those marks must be cleared before a search, which
 * connectedToMainRoad does and walkToMainRoad does not.
 */
#include "buildings/BuildingSupport.h"

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "buildings/Building.h"
#include "buildings/DemolishPopup.h"
#include "eng/Sprite.h"
#include "persistence/SQLHelper.h"
#include "world/Road.h"

namespace buildingsupport {

GameClass* game() { return objects::game(); }
World* world() { return objects::world(); }
Hud* hud() { return objects::hud(); }
QuestManager* questManager() { return objects::quests(); }
SQLHelper* sqlHelper() { return objects::sql(); }

namespace {
// A template because the shop lists hold different record types that all convert to
// ShopBuildingData. Null entries are skipped and the first match wins.
template <class T>
const GameClass::ShopBuildingData* findIn(const std::vector<T*>& list, const std::string& type) {
    for (const T* r : list)
        if (r && r->type == type) return r;
    return nullptr;
}
}  // namespace

const GameClass::ShopBuildingData* findShopRecord(const std::string& type) {
    GameClass* g = game();
    if (!g) return nullptr;
    const std::string folder = Building::assetFolderForType(type);
    if (folder == "factory") return findIn(g->shopFactories, type);
    if (folder == "rnd") return findIn(g->shopResearchCenters, type);
    if (folder == "training") return findIn(g->shopTrainingCenters, type);
    if (folder == "res") return findIn(g->shopResidences, type);
    if (folder == "rc") return findIn(g->shopRecreationStructures, type);
    return nullptr;
}

void addAnimationStep(std::vector<eng::Ptr<eng::FiniteTimeAction>>& steps, const eng::Ptr<eng::Animation>& a, float seconds,
                      unsigned times) {
    if (times == 0) return;
    if (a && !a->getFrames().empty()) {
        // A single play goes in bare; only several plays need the Repeat wrapper. Without frames,
        // 0.9 seconds played 10 times becomes one 9 second delay.
        eng::Ptr<eng::FiniteTimeAction> one = eng::Animate::create(a);
        steps.push_back(times == 1 ? one : eng::Ptr<eng::FiniteTimeAction>(eng::Repeat::create(one, times)));
    } else {
        steps.push_back(eng::DelayTime::create(seconds * static_cast<float>(times)));
    }
}

void ensureSheet(const std::string& plistPath) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    if (!cache->isPlistLoaded(plistPath)) cache->addSpriteFramesWithFile(plistPath);
}

void runSql(const std::string& label, const std::string& sql, const std::vector<std::string>& values) {
    SQLHelper* h = sqlHelper();
    // Without a database helper the statement is dropped silently, so callers get no sign that
    // nothing was written.
    if (!h) return;
    if (values.empty()) h->runQuery(label, sql);
    else h->runQuery(label, sql, values);
}

std::string savedStamp(const std::string& stamp) {
    if (stamp.empty() || stamp == "NOW") return "0";
    return stamp;
}

namespace {
Road* roadAt(GameClass* g, const eng::Vec2& tile) {
    for (Road* r : g->roads)
        if (r && r->anchorTile == tile) return r;
    return nullptr;
}
}  // namespace

bool walkToMainRoad(const eng::Vec2& tile) {
    GameClass* g = game();
    if (!g) return false;
    Road* road = roadAt(g, tile);
    // The visited mark stops the recursion from circling forever on a loop of roads.
    if (!road || road->visited) return false;
    if (static_cast<int>(road->anchorTile.x) == kMainRoadColumn) return true;
    road->visited = true;
    const std::string& t = road->roadType;
    const float x = tile.x, y = tile.y;
    // The order must match the characters of roadType: index 0 opens y - 1, 1 opens x + 1, 2 opens
    // y + 1 and 3 opens x - 1. "1010" therefore walks only along y.
    const eng::Vec2 next[4] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
    for (int i = 0; i < 4; ++i)
        if (t.size() > static_cast<size_t>(i) && t[i] == '1' && walkToMainRoad(next[i])) return true;
    return false;
}

bool connectedToMainRoad(const eng::Vec2& anchor) {
    GameClass* g = game();
    if (!g) return false;
    for (Road* r : g->roads)
        if (r) r->visited = false;
    const float ax = anchor.x, ay = anchor.y;
    for (int i = 0; i < 4; ++i) {
        // The footprint runs from the anchor towards lower x and y. For anchor (20, 20) it covers
        // 17 to 20 on both axes, so the ring is rows 21 and 16 and columns 16 and 21, without the
        // corners.
        const eng::Vec2 ring[4] = {{ax - i, ay + 1}, {ax - i, ay - 4}, {ax - 4, ay - i}, {ax + 1, ay - i}};
        for (const eng::Vec2& t : ring) {
            auto owner = g->tileOwners.find(Building::tileIdOf(t));
            if (owner == g->tileOwners.end() || owner->second.find("road") == std::string::npos) continue;
            // Marks stay set between starting tiles: a road already walked has failed to reach the
            // main road, so it need not be tried again.
            if (walkToMainRoad(t)) return true;
        }
    }
    return false;
}

DemolishPopup* openDemolishPopup() {
    GameClass* g = game();
    if (!g) return nullptr;
    return dynamic_cast<DemolishPopup*>(g->popupFor(DEMOLISH_POPUP));
}

}  // namespace buildingsupport
