/*
 * Finds the long-lived objects by reading MainClass's own pointers on each call; no pointer is
 * kept here, so a map replaced by a zone switch is seen at once.
 */
#include "app/GameObjects.h"

#include <set>
#include <string>

#include "app/MainClass.h"
#include "eng/Log.h"

namespace objects {

namespace {
template <class T>
T* lookUp(T* MainClass::*member, const char* what) {
    // getInstance() would create the scene, so a lookup made before there is one stops here.
    if (!MainClass::hasInstance()) return nullptr;
    MainClass* m = MainClass::getInstance();
    T* found = m->*member;
    if (!found && m->gameStarted) {
        static std::set<std::string> reported;
        // insert() reports true only for a new name, so a lookup repeated every frame logs its
        // missing object once.
        if (reported.insert(what).second) eng::logError("%s is missing after start-up", what);
    }
    return found;
}
}  // namespace

MainClass* mainScene() { return MainClass::hasInstance() ? MainClass::getInstance() : nullptr; }
GameClass* game() { return lookUp(&MainClass::game, "the game state"); }
World* world() { return lookUp(&MainClass::world, "the map"); }
Hud* hud() { return lookUp(&MainClass::hud, "the HUD"); }
SQLHelper* sql() { return lookUp(&MainClass::sqlHelper, "the database gateway"); }
QuestManager* quests() { return lookUp(&MainClass::questManager, "the quest manager"); }
Feedback* notices() { return lookUp(&MainClass::feedback, "the notice layer"); }

}  // namespace objects
