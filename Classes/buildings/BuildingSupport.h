#pragma once
// Small helpers the building kinds share: the long-lived game objects, the shop record of a
// type, sheets, and the database statements.
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Types.h"
#include "state/GameClass.h"

#include "world/Grid.h"

class World;
class Hud;
class QuestManager;
class SQLHelper;
class DemolishPopup;

namespace buildingsupport {

// The square map and its playable part (see world/Grid.h).
constexpr int kMapHeight = grid::kMapSize;
constexpr int kLowerTileBound = grid::kPlayableFirst;
constexpr int kUpperTileBound = grid::kPlayableLast;
constexpr int kMainRoadColumn = grid::kMainRoadColumn;

GameClass* game();
World* world();
Hud* hud();
QuestManager* questManager();
SQLHelper* sqlHelper();

// The shop record of a type, searched in the kind's list (null when none matches).
const GameClass::ShopBuildingData* findShopRecord(const std::string& type);

// Appends to `steps` the animation played `times` times, or, while its frames are missing, a
// wait as long as it would have lasted (so an activity lasts as long with or without its art).
void addAnimationStep(std::vector<eng::Ptr<eng::FiniteTimeAction>>& steps, const eng::Ptr<eng::Animation>& a,
                      float seconds, unsigned times);

// Loads a sprite sheet into the frame cache once.
void ensureSheet(const std::string& plistPath);

// One statement; `values` are bound to its "?" placeholders.
void runSql(const std::string& label, const std::string& sql, const std::vector<std::string>& values = {});

// The stamp as a save writes it: empty and "NOW" become "0".
std::string savedStamp(const std::string& stamp);

// Whether a road on the ring around the 4 x 4 footprint anchored at `anchor` leads to the main
// road (column 50). Clears every road's visited mark first.
bool connectedToMainRoad(const eng::Vec2& anchor);
// The recursive walk from the road at `tile`; false when none lies there or it was visited.
bool walkToMainRoad(const eng::Vec2& tile);

// The demolition popup on screen, or null.
DemolishPopup* openDemolishPopup();

}  // namespace buildingsupport
