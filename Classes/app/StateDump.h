#pragma once
// A JSON snapshot of what the game holds and shows, for scripted runs and tests.
#include <string>

#include "app/JsonWriter.h"

class Building;

class StateDump {
public:
    static std::string toJson();
    static bool writeToFile(const std::string& path, std::string* error = nullptr);
    static const char* popupName(int popupType);
    // What a building is doing on a timer ("production", "research", ...), null when idle,
    // and the seconds it has left.
    struct Activity {
        const char* what = nullptr;
        int remaining = 0;
    };
    static Activity activityOf(const Building* b);

private:
    static void writePlayer(JsonWriter& w);
    static void writeModes(JsonWriter& w);
    static void writePopups(JsonWriter& w);
    static void writeNodes(JsonWriter& w);
    // Game state: catalogue sizes, stock, research items, material, certificates, quests.
    static void writeCatalogue(JsonWriter& w);
    static void writeStock(JsonWriter& w);
    static void writeInventory(JsonWriter& w);
    static void writeProductionMaterial(JsonWriter& w);
    static void writeCertificates(JsonWriter& w);
    static void writeQuests(JsonWriter& w);
    // The open minigame: its clock, profit and multiplier, and every piece on the board.
    static void writeMiniGame(JsonWriter& w);
    // The zone's map: placed buildings and road pieces.
    static void writeBuildings(JsonWriter& w);
    static void writeRoads(JsonWriter& w);
};
