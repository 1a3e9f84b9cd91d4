#pragma once
// The only gateway to the game database.
#include <string>

class GameClass;

class SQLHelper {
public:
    SQLHelper();
    ~SQLHelper();
    void createDB();
    void openTableWithName(const std::string& table);
    void runQuery(const std::string& tag, const std::string& sql);
    void saveGameToDB();
    GameClass* game = nullptr;
    bool tableHasRows = false;
};
