#pragma once
// The one lookup of the game's long-lived objects, as MainClass holds them. Before the game
// is made (the menu; tests that build one part) a missing object is normal and answers null.
// Once the game has started every one of them must exist: a missing one is a fault, logged
// once, and still answers null so that the caller's check keeps the game running.
class MainClass;
class GameClass;
class World;
class Hud;
class SQLHelper;
class QuestManager;
class Feedback;

namespace objects {

MainClass* mainScene();
GameClass* game();
World* world();
Hud* hud();
SQLHelper* sql();
QuestManager* quests();
Feedback* notices();

}  // namespace objects
