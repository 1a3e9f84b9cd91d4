#pragma once
// The only gateway to the game database. Every operation opens the working copy, runs one
// statement and closes it again; rows come back through one callback that hands each row to
// the handler owning its table.
#include <string>
#include <vector>

#include "state/GameClass.h"

struct sqlite3;

class SQLHelper {
public:
    SQLHelper();
    ~SQLHelper();

    // First start: copies the shipped database into the writable folder; then the migration check.
    void createDB();
    // Counts the table's rows; none means a fresh install or an old XML save: transfer it.
    void checkIfTableIsEmpty(const std::string& name);
    // "SELECT * from" the table; every row goes to the table's handler.
    void openTableWithName(const std::string& table);
    void runQuery(const std::string& tag, const std::string& sql);
    // Same, with `values` bound in order to the statement's "?" placeholders. Anything that
    // comes from outside the game goes through here, never into the SQL text.
    void runQuery(const std::string& tag, const std::string& sql, const std::vector<std::string>& values);
    void insertData(const std::string& table, const std::vector<std::string>& columns,
                    const std::vector<std::string>& values, const std::string& tagSuffix);
    // Row callback of every statement; `tag` is a RowTag. Always continues.
    static int callback(void* tag, int argc, char** argv, char** colName);

    // Writers.
    void savePlayerHud();
    void saveRoad();
    void saveQuest();
    void saveFreeCash();
    void saveInventory(const GameClass::ItemStruct& item);
    void updateProductStat(const std::string& productId, const std::string& attribute, int level, bool upgrading,
                           int totalTime, int researchCenterUID);
    void saveGameToDB();

    // Value of the named column in a row (names compare as SQL does, ignoring case); null
    // when the column is missing or holds NULL.
    static const char* columnValue(int argc, char** argv, char** colName, const char* name);
    static std::string columnText(int argc, char** argv, char** colName, const char* name);
    static int columnInt(int argc, char** argv, char** colName, const char* name);

    static const char* const databaseName;  // "GameData.db3"
    // Shipped copy, looked up through the asset search paths.
    static std::string shippedCopyPath();
    std::string workingCopyPath() const;

    // The writable folder could not take the working copy: the game runs on a copy in memory.
    bool isRunningFromMemory() const { return memoryDb_ != nullptr; }
    // Where a damaged working copy was put aside at this start ("" when none).
    const std::string& keptAsidePath() const { return keptAside_; }
    // GameText keys of notices to show once the game is on screen.
    std::vector<std::string> pendingNotices;

    GameClass* game = nullptr;
    bool tableHasRows = false;
    std::vector<GameClass::ItemStruct> inventoryItems;

private:
    sqlite3* openDatabase();
    void closeDatabase(sqlite3* db);
    // Runs one statement with the row callback; logs and frees SQLite's message on error.
    bool exec(sqlite3* db, const std::string& tag, const std::string& sql, bool logMessage);
    bool copyShippedDatabase(const std::string& shipped);
    bool workingCopyIsSound();
    void keepDamagedCopyAside();
    void startFromMemory(const std::string& shipped, const char* reason);

    sqlite3* memoryDb_ = nullptr;
    std::string keptAside_;
};
