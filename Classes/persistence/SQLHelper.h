#pragma once
// The only gateway to the game database. Every operation runs exactly one prepared statement
// against the working copy; rows come back through one callback that hands each row to the
// handler owning its table. One connection to the working copy stays open; outside a
// transaction each statement commits on its own, inside one they commit together.
#include <sys/types.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "quests/QuestManager.h"
#include "state/GameClass.h"

struct sqlite3;
struct sqlite3_stmt;

class SQLHelper {
public:
    SQLHelper();
    ~SQLHelper();

    // Everything written while one of these lives commits at once, when the outermost one
    // ends: a player action killed half-way leaves nothing of itself behind. Nests; null is
    // allowed and does nothing.
    class Transaction {
    public:
        explicit Transaction(SQLHelper* helper);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        SQLHelper* helper_;
    };
    void beginTransaction();
    void endTransaction();
    bool inTransaction() const { return depth_ > 0; }

    // First start: copies the shipped database into the writable folder; then the migration check.
    void createDB();
    // Counts the table's rows; none means a fresh install or an old XML save: transfer it.
    void checkIfTableIsEmpty(const std::string& name);
    // "SELECT * from" the table; every row goes to the table's handler.
    void openTableWithName(const std::string& table);
    // Runs one statement; a text holding more than one is refused. Returns whether it ran.
    bool runQuery(const std::string& tag, const std::string& sql);
    // Same, with `values` bound as texts, in order, to the statement's placeholders. Every text
    // that the game did not make itself (ids and names read back from the save, the platform's
    // stamps, a gift's item id) goes through here, never into the SQL text.
    bool runQuery(const std::string& tag, const std::string& sql, const std::vector<std::string>& values);
    // One INSERT with every value bound (stored as the quoted or unquoted literal would be).
    void insertData(const std::string& table, const std::vector<std::string>& columns,
                    const std::vector<std::string>& values, const std::string& tagSuffix);
    // Row callback of every statement; `tag` is a RowTag. Always continues.
    static int callback(void* tag, int argc, char** argv, char** colName);

    // Writers.
    void savePlayerHud();
    void saveRoad();
    void saveQuest();
    // One quest's Status and Progress, as the full quest save writes them.
    void saveQuestRow(const QuestManager::Quest& q);
    void saveFreeCash();
    // The first-run tutorial's step, as each is entered.
    void saveTutorialStep(int step);
    void saveInventory(const GameClass::ItemStruct& item);
    // `world` is the zone of the research centre: uids restart in each zone.
    void updateProductStat(const std::string& productId, const std::string& attribute, int level, bool upgrading,
                           int totalTime, int researchCenterUID, int world);
    void saveGameToDB();

    // Value of the named column in a row (names compare as SQL does, ignoring case); null
    // when the column is missing or holds NULL.
    static const char* columnValue(int argc, char** argv, char** colName, const char* name);
    static std::string columnText(int argc, char** argv, char** colName, const char* name);
    static int columnInt(int argc, char** argv, char** colName, const char* name);
    // A column's text as a whole number, read as Utility::convertStringToInt reads it.
    static int textToInt(const char* text);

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

    // Called before every statement runs (tests stop a process there to prove all or nothing).
    static std::function<void(const std::string& sql)> beforeStatement;

    // What the start-up check found in the working copy.
    enum class CopyState { Missing, Sound, Damaged, Busy, Unusable };
    // Checks the working copy: SQLite's full check and the counters (a table or column that
    // only the shipped database has is added afterwards, not damage); `why` says what is wrong.
    CopyState checkWorkingCopy(const std::string& shipped, std::string& why);
    // Same; a sound copy's connection is handed over through `keepOpen` instead of closed.
    CopyState checkWorkingCopy(const std::string& shipped, std::string& why, sqlite3** keepOpen);

private:
    sqlite3* openDatabase();
    void closeDatabase(sqlite3* db);
    // The kept connection and its statements go (before the file is checked, renamed or
    // replaced, and at the end).
    void closeConnection();
    // `db` becomes the kept connection to the working copy as the path names it now.
    void keepConnection(sqlite3* db);
    bool workingCopyIsStillThere();
    enum class Prepared { Ready, Blank, Failed, Several };
    // The statement of `sql`, from those kept when it binds values; `cached` says it is kept.
    Prepared prepare(sqlite3* db, const std::string& sql, sqlite3_stmt*& stmt, bool& cached);
    // Done with a statement: a kept one is reset (and so holds no lock), the rest finalized.
    void release(sqlite3_stmt* stmt, bool cached);
    // Prepares and runs exactly one statement, rows to the callback; logs its failure.
    bool run(sqlite3* db, const std::string& tag, const std::string& sql, const std::vector<std::string>* values,
             bool logMessage, bool logStatement = false, bool bindNumbers = false);
    void commit();
    bool copyShippedDatabase(const std::string& shipped);
    void keepDamagedCopyAside();
    void startFromMemory(const std::string& shipped, const char* reason);
    void migrateWorkingCopy();
    // What the shipped database has and a copy made by an earlier build lacks: whole tables
    // (with their shipped rows), columns, GameText keys. Added in one transaction; false, with
    // `why`, when a table or column cannot be added (the copy is then left as it was). `db` is
    // the start-up check's connection to the copy, or null for one of its own.
    bool addWhatTheShippedCopyAdded(const std::string& shipped, std::string& why, sqlite3* db);

    sqlite3* memoryDb_ = nullptr;
    sqlite3* db_ = nullptr;    // the working copy's connection, kept open
    dev_t openedDev_ = 0;      // the file it has open
    ino_t openedIno_ = 0;
    static constexpr size_t kCachedStatements = 64;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
    sqlite3* txDb_ = nullptr;  // the open transaction's connection
    int depth_ = 0;
    std::string keptAside_;
};
