#include "persistence/SQLHelper.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "persistence/DataTransfer.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "ui/Hud.h"
#include "world/Road.h"
#include "world/World.h"

using eng::log;
using eng::logError;
using eng::logWarning;

namespace {

// What the row callback receives: the helper and the statement's tag.
struct RowTag {
    SQLHelper* helper;
    const char* tag;
};

using RowHandler = void (GameClass::*)(int, char**, char**);
struct Dispatch {
    const char* tag;
    RowHandler handler;
};
const Dispatch kGameTables[] = {
    {"LevelUpData", &GameClass::parseLevelUpTable},
    {"XPGains", &GameClass::parseXpGainsTable},
    {"GameValues", &GameClass::parseGameValuesTable},
    {"InAppPurchase", &GameClass::parseInAppTable},
    {"UnlockTable", &GameClass::parseUnlockTable},
    {"RawMaterial", &GameClass::parseRawMaterialTable},
    {"Inventory", &GameClass::parseInventoryTable},
    {"ProductUpgrade", &GameClass::parseProductUpgradeTable},
    {"Product", &GameClass::parseProductTable},
    {"Items", &GameClass::parseItemsTable},
    {"ProductCurrentStats", &GameClass::parseProductCurrentStatsTable},
    {"ShopFactories", &GameClass::parseShopFactoryTable},
    {"ShopHouses", &GameClass::parseShopHouseTable},
    {"ShopResearchCenters", &GameClass::parseShopResearchCentersTable},
    {"ShopTrainingCenters", &GameClass::parseShopTrainingCentersTable},
    {"ShopRecreationalStructures", &GameClass::parseShopRecreationalStructuresTable},
    {"ShopProductionMaterial", &GameClass::parseShopProductionMaterialTable},
    {"UniqueCounters", &GameClass::parseUniqueCountersTable},
    {"PlayerHUD", &GameClass::parsePlayerHUDTable},
    {"ProductionMaterial", &GameClass::parseProductionMaterialTable},
    {"Certificates", &GameClass::parseCertificatesTable},
    {"FreeCash", &GameClass::parseFreeCashTable},
    {"Quest", &GameClass::parseQuestTable},
    {"Tutorial", &GameClass::parseTutorialTable},
    {"GameText", &GameClass::parseGameTextTable},
    {"Warehouse", &GameClass::parseWarehouseTable},
};

World* currentWorldLayer() { return objects::world(); }

std::string boolText(bool b) { return b ? "1" : "0"; }

}  // namespace

const char* const SQLHelper::databaseName = "GameData.db3";
std::function<void(const std::string&)> SQLHelper::beforeStatement;

SQLHelper::SQLHelper() = default;

SQLHelper::~SQLHelper() {
    depth_ = 0;
    commit();
    closeConnection();
    if (memoryDb_) sqlite3_close(memoryDb_);
}

std::string SQLHelper::shippedCopyPath() { return Utility::xmlPath + databaseName; }

std::string SQLHelper::workingCopyPath() const {
    return eng::FileUtils::getInstance()->getWritablePath() + databaseName;
}

// ---------------------------------------------------------------- columns

const char* SQLHelper::columnValue(int argc, char** argv, char** colName, const char* name) {
    // The first letters compared before the whole names: most columns differ there, and a
    // restored building asks for a dozen of its eighteen.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char first = lower(name[0]);
    for (int i = 0; i < argc; ++i)
        if (colName[i] && lower(colName[i][0]) == first && strcasecmp(colName[i], name) == 0) return argv[i];
    return nullptr;
}

std::string SQLHelper::columnText(int argc, char** argv, char** colName, const char* name) {
    const char* v = columnValue(argc, argv, colName, name);
    return v ? std::string(v) : std::string();
}

int SQLHelper::columnInt(int argc, char** argv, char** colName, const char* name) {
    const char* v = columnValue(argc, argv, colName, name);
    return v ? textToInt(v) : 0;
}

int SQLHelper::textToInt(const char* text) {
    // As Utility::convertStringToInt reads a number (a stream's `>> int`: blanks skipped, a
    // sign, the digits up to the first other character, 0 when there are none or they do not
    // fit), without building a stream and its locale for every column of every row.
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 2147483648LL) return 0;
    }
    if (negative) n = -n;
    return n > 2147483647LL ? 0 : static_cast<int>(n);
}

// ---------------------------------------------------------------- connection

namespace {
// A save that another program holds for a moment is waited for, not given up on.
constexpr int kBusyTimeoutMs = 2000;

bool onlyBlanks(const char* tail) {
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') return false;
    return true;
}
}  // namespace

SQLHelper::Transaction::Transaction(SQLHelper* helper) : helper_(helper) {
    if (helper_) helper_->beginTransaction();
}

SQLHelper::Transaction::~Transaction() {
    if (helper_) helper_->endTransaction();
}

void SQLHelper::beginTransaction() { ++depth_; }

void SQLHelper::endTransaction() {
    if (depth_ <= 0) return;
    if (--depth_ == 0) commit();
}

void SQLHelper::commit() {
    if (!txDb_) return;
    sqlite3* db = txDb_;
    txDb_ = nullptr;
    if (!sqlite3_get_autocommit(db)) {
        if (beforeStatement) beforeStatement("COMMIT");
        char* err = nullptr;
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
            logWarning("could not open table %s", err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    // The connection stays open for the next statement; it holds no lock between transactions.
}

void SQLHelper::closeConnection() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SQLHelper::keepConnection(sqlite3* db) {
    closeConnection();
    struct stat st {};
    if (::stat(workingCopyPath().c_str(), &st) == 0) {
        openedDev_ = st.st_dev;
        openedIno_ = st.st_ino;
    }
    db_ = db;
}

bool SQLHelper::workingCopyIsStillThere() {
    // A connection open on a file that was deleted or replaced under it would write where
    // nobody reads: the path must still name the file the connection has open.
    struct stat now {};
    if (::stat(workingCopyPath().c_str(), &now) != 0) return false;
    return now.st_dev == openedDev_ && now.st_ino == openedIno_;
}

sqlite3* SQLHelper::openDatabase() {
    if (txDb_) return txDb_;
    sqlite3* db = memoryDb_;
    if (!db) {
        // One connection, kept open: opening the file and reading its schema again for every
        // transaction was most of a small write's cost.
        if (db_ && !workingCopyIsStillThere()) closeConnection();
        if (!db_) {
            // Never create: a working copy that went missing must not turn into an empty database.
            int rc = sqlite3_open_v2(workingCopyPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            if (rc != SQLITE_OK) {
                logWarning("cannot open db %s", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
                sqlite3_close(db);
                return nullptr;
            }
            sqlite3_busy_timeout(db, kBusyTimeoutMs);
            keepConnection(db);
        }
        db = db_;
    }
    if (depth_ == 0) return db;
    // The first statement of a transaction opens it; the rest share its connection.
    char* err = nullptr;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, &err) != SQLITE_OK) {
        logWarning("cannot open db %s", err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        // Each statement then commits on its own, as without a transaction.
        return db;
    }
    txDb_ = db;
    return db;
}

void SQLHelper::closeDatabase(sqlite3* db) {
    if (db && db != memoryDb_ && db != txDb_ && db != db_) sqlite3_close(db);
}

SQLHelper::Prepared SQLHelper::prepare(sqlite3* db, const std::string& sql, sqlite3_stmt*& stmt, bool& cached) {
    stmt = nullptr;
    cached = false;
    auto it = statements_.find(sql);
    if (it != statements_.end() && sqlite3_db_handle(it->second) == db && !sqlite3_stmt_busy(it->second)) {
        stmt = it->second;
        cached = true;
        return Prepared::Ready;
    }
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) !=
        SQLITE_OK)
        return Prepared::Failed;
    if (!stmt) return Prepared::Blank;
    // One statement per call: whatever follows the first is never run.
    if (!onlyBlanks(tail)) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return Prepared::Several;
    }
    // Statements that bind their values come back with the same text: those are kept. (The
    // rest carry their numbers in the text, so few of them would ever be used again.)
    if (stmt && it == statements_.end() && sqlite3_bind_parameter_count(stmt) > 0 &&
        statements_.size() < kCachedStatements) {
        statements_.emplace(sql, stmt);
        cached = true;
    }
    return Prepared::Ready;
}

void SQLHelper::release(sqlite3_stmt* stmt, bool cached) {
    if (!stmt) return;
    if (!cached) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset at once, so that a kept statement holds no read lock on the file.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

bool SQLHelper::run(sqlite3* db, const std::string& tag, const std::string& sql,
                    const std::vector<std::string>* values, bool logMessage, bool logStatement, bool bindNumbers) {
    auto fail = [&](const char* why) {
        if (logMessage)
            logWarning("could not open table %s", why);
        else
            logWarning("could not open table");
        return false;
    };
    sqlite3_stmt* stmt = nullptr;
    bool cached = false;
    switch (prepare(db, sql, stmt, cached)) {
        case Prepared::Failed:
            return fail(sqlite3_errmsg(db));
        case Prepared::Several:
            return fail("more than one statement in one call");
        case Prepared::Blank:
            return true;
        case Prepared::Ready:
            break;
    }
    int params = sqlite3_bind_parameter_count(stmt);
    if (values) {
        if (params != static_cast<int>(values->size())) {
            release(stmt, cached);
            return fail("placeholders and values differ in number");
        }
        for (int i = 0; i < params; ++i) {
            const std::string& v = (*values)[static_cast<size_t>(i)];
            if (bindNumbers && Utility::isNumber(v)) {
                // Stored as the unquoted literal would be: a whole number, or a real past 64 bits.
                errno = 0;
                long long n = std::strtoll(v.c_str(), nullptr, 10);
                if (errno == 0)
                    sqlite3_bind_int64(stmt, i + 1, n);
                else
                    sqlite3_bind_double(stmt, i + 1, std::strtod(v.c_str(), nullptr));
            } else {
                sqlite3_bind_text(stmt, i + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
            }
        }
    }
    if (logStatement) {
        // With its values in place, as it runs.
        char* text = sqlite3_expanded_sql(stmt);
        log("Running query: %s", text ? text : sql.c_str());
        sqlite3_free(text);
    }
    if (beforeStatement) beforeStatement(sql);
    RowTag rowTag{this, tag.c_str()};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        int n = sqlite3_column_count(stmt);
        std::vector<char*> row(static_cast<size_t>(n)), names(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            row[static_cast<size_t>(i)] = const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            names[static_cast<size_t>(i)] = const_cast<char*>(sqlite3_column_name(stmt, i));
        }
        callback(&rowTag, n, row.data(), names.data());
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) fail(sqlite3_errmsg(db));
    release(stmt, cached);
    return ok;
}

int SQLHelper::callback(void* tag, int argc, char** argv, char** colName) {
    auto* t = static_cast<RowTag*>(tag);
    if (!t || !t->tag) return 0;
    SQLHelper* self = t->helper;
    if (std::strstr(t->tag, "ExistanceCheck")) {
        self->tableHasRows = argc > 0 && argv[0] && Utility::convertStringToInt(argv[0]) != 0;
    }
    if (std::strcmp(t->tag, "Trees") == 0) {
        if (World* w = currentWorldLayer()) w->renderRecreationCenterAtTile(argc, argv, colName);
        return 0;
    }
    if (std::strcmp(t->tag, "Roads") == 0) {
        if (World* w = currentWorldLayer()) w->placeRoadTile(argc, argv, colName);
        return 0;
    }
    if (std::strcmp(t->tag, "Buildings") == 0) {
        if (World* w = currentWorldLayer()) w->renderBuildings(argc, argv, colName);
        return 0;
    }
    GameClass* game = self ? self->game : nullptr;
    if (!game) return 0;
    for (const Dispatch& d : kGameTables) {
        if (std::strcmp(t->tag, d.tag) == 0) {
            (game->*d.handler)(argc, argv, colName);
            break;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- first start

bool SQLHelper::copyShippedDatabase(const std::string& shipped) {
    namespace fs = std::filesystem;
    const std::string path = workingCopyPath();
    // Written beside and renamed into place: a start killed half-way leaves no half copy.
    const std::string part = path + ".part";
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(shipped.data(), 1, shipped.size(), out) == shipped.size();
    ok = std::fflush(out) == 0 && ok;
    ok = fsync(fileno(out)) == 0 && ok;
    ok = (std::fclose(out) == 0) && ok;
    std::error_code ec;
    if (ok) {
        // A journal lying about with no database belongs to some other file: it must not be
        // played into the new copy.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, path + suffix + ".stale", ec);
        fs::rename(part, path, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(part, ec);
    return ok;
}

namespace {
// Runs `sql` and hands back the first column of its first row ("" when none).
int firstValue(sqlite3* db, const char* sql, std::string& out) {
    out.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const unsigned char* v = sqlite3_column_text(stmt, 0);
        out = v ? reinterpret_cast<const char*>(v) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Table name -> the CREATE statement SQLite keeps for it.
std::map<std::string, std::string> tablesOf(sqlite3* db) {
    std::map<std::string, std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table'", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(stmt, 0);
        const unsigned char* sql = sqlite3_column_text(stmt, 1);
        if (t) out[reinterpret_cast<const char*>(t)] = sql ? reinterpret_cast<const char*>(sql) : "";
    }
    sqlite3_finalize(stmt);
    return out;
}

// The column names (lower case) of one table.
std::set<std::string> columnsOf(sqlite3* db, const std::string& table) {
    std::set<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info(?1)", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    sqlite3_bind_text(stmt, 1, table.c_str(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        if (const unsigned char* c = sqlite3_column_text(stmt, 0)) out.insert(reinterpret_cast<const char*>(c));
    sqlite3_finalize(stmt);
    return out;
}

// The player's counters: each must read as a whole number that fits the game's counters.
const char* const kCounterChecks[] = {
    "SELECT COUNT(*) FROM PlayerHUD WHERE NOT ("
    "typeof(Level) = 'integer' AND Level BETWEEN 0 AND 2147483647 AND "
    "typeof(Coins) = 'integer' AND Coins BETWEEN 0 AND 2147483647 AND "
    "typeof(XP) = 'integer' AND XP BETWEEN 0 AND 2147483647 AND "
    "typeof(BMCash) = 'integer' AND BMCash BETWEEN 0 AND 2147483647 AND "
    "typeof(Conmat) = 'integer' AND Conmat BETWEEN 0 AND 2147483647 AND "
    "typeof(TotalWorkers) = 'integer' AND TotalWorkers BETWEEN 0 AND 2147483647 AND "
    "typeof(AssignedWorkers) = 'integer' AND AssignedWorkers BETWEEN 0 AND 2147483647)",
    // New ids are the counter + 101: it must leave room for them.
    "SELECT COUNT(*) FROM UniqueCounters WHERE NOT (typeof(Count) = 'integer' AND Count BETWEEN 0 AND 2000000000)",
};

// Tables that only a played game fills: rows in them without a PlayerHUD row mean the
// HUD row was lost, not that the game is new.
const char* const kProgressTables[] = {"Buildings", "Roads", "Trees", "Quest", "UniqueCounters", "FreeCash",
                                       "Certificates", "ProductionMaterial", "Warehouse"};
// The tables of the player's progress, which every build has had.
const char* const kPlayerTables[] = {"PlayerHUD", "Buildings", "Roads", "Trees", "Quest", "UniqueCounters", "FreeCash",
                                     "Certificates", "ProductionMaterial", "Warehouse", "Inventory",
                                     "ProductCurrentStats"};
}  // namespace

namespace {
std::string fileBytes(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

bool putBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

uint32_t bigEndian(const std::string& b, size_t at, size_t width = 4) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// Whether a rollback journal beside the database cannot be its own: SQLite would play any
// journal back into the file, and another database's pages would overwrite the player's.
// Ours was written in a transaction on this file: same page size, and a first page whose
// change counter is the file's, or one behind when the commit had begun to write.
bool journalIsForeign(const std::string& db, const std::string& journal, std::string& why) {
    static const unsigned char kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (journal.size() < 28 || db.size() < 100 || std::memcmp(journal.data(), kMagic, 8) != 0) return false;  // not hot
    uint32_t dbPage = bigEndian(db, 16, 2);
    if (dbPage == 1) dbPage = 65536;
    const uint32_t records = bigEndian(journal, 8), sector = bigEndian(journal, 20), page = bigEndian(journal, 24);
    if (page != dbPage) {
        why = "a journal with " + std::to_string(page) + "-byte pages beside a database of " + std::to_string(dbPage);
        return true;
    }
    if (sector < 32 || sector > 65536 || page < 512) return false;
    const size_t recordSize = 4 + static_cast<size_t>(page) + 4;
    const size_t count = records == 0xffffffffu ? (journal.size() - sector) / recordSize : records;
    for (size_t i = 0, at = sector; i < count && at + recordSize <= journal.size(); ++i, at += recordSize) {
        if (bigEndian(journal, at) != 1) continue;
        const uint32_t theirs = bigEndian(journal, at + 4 + 24), ours = bigEndian(db, 24);
        if (ours - theirs > 1) {
            why = "a journal of change " + std::to_string(theirs) + " beside a database at change " +
                  std::to_string(ours);
            return true;
        }
        return false;
    }
    return false;
}
}  // namespace

SQLHelper::CopyState SQLHelper::checkWorkingCopy(const std::string& shipped, std::string& why) {
    return checkWorkingCopy(shipped, why, nullptr);
}

SQLHelper::CopyState SQLHelper::checkWorkingCopy(const std::string& /*shipped*/, std::string& why,
                                                 sqlite3** keepOpen) {
    namespace fs = std::filesystem;
    const std::string path = workingCopyPath();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return CopyState::Missing;
        why = std::strerror(errno);
        return CopyState::Unusable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return CopyState::Unusable;
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        why = std::strerror(errno);
        return CopyState::Unusable;
    }

    // A table or column of the shipped database that the copy lacks is not damage: an earlier
    // build made the copy. addWhatTheShippedCopyAdded adds it once the copy has passed.

    // A copy held by another program is waited for; it is not damaged.
    for (int attempt = 0; attempt < 3; ++attempt) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            if (isBusy(rc)) continue;
            return CopyState::Damaged;
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        std::string value;
        auto done = [&](CopyState s, std::string text) {
            why = std::move(text);
            sqlite3_close(db);
            return s;
        };
        // The full check: the quick one passes broken indexes.
        rc = firstValue(db, "PRAGMA integrity_check", value);
        if (isBusy(rc)) {
            why = sqlite3_errmsg(db);
            sqlite3_close(db);
            continue;
        }
        if (rc != SQLITE_OK) return done(CopyState::Damaged, sqlite3_errmsg(db));
        if (value != "ok") return done(CopyState::Damaged, "integrity check: " + value);
        // Every build has had the player's tables: one missing lost progress, it was not added since.
        const auto have = tablesOf(db);
        for (const char* table : kPlayerTables)
            if (!have.count(table)) return done(CopyState::Damaged, std::string("table ") + table + " is missing");

        for (const char* check : kCounterChecks) {
            rc = firstValue(db, check, value);
            if (rc != SQLITE_OK) return done(CopyState::Damaged, sqlite3_errmsg(db));
            if (value != "0") return done(CopyState::Damaged, "a counter cannot be read as a number");
        }
        rc = firstValue(db, "SELECT COUNT(*) FROM PlayerHUD", value);
        if (rc != SQLITE_OK) return done(CopyState::Damaged, sqlite3_errmsg(db));
        if (value == "0") {
            for (const char* table : kProgressTables) {
                std::string rows;
                if (firstValue(db, ("SELECT COUNT(*) FROM " + std::string(table)).c_str(), rows) == SQLITE_OK &&
                    rows != "0")
                    return done(CopyState::Damaged, std::string("progress in ") + table + " but no PlayerHUD row");
            }
        }
        if (keepOpen) {
            // The game goes on with this connection: its schema is read already.
            why.clear();
            *keepOpen = db;
            return CopyState::Sound;
        }
        return done(CopyState::Sound, "");
    }
    return CopyState::Busy;
}

void SQLHelper::keepDamagedCopyAside() {
    namespace fs = std::filesystem;
    std::string path = workingCopyPath();
    std::error_code ec;
    std::string aside = path + ".damaged";
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".damaged-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        logError("Working copy %s is damaged and could not be kept aside: %s", path.c_str(), ec.message().c_str());
        return;
    }
    // A journal left by the damaged copy would be played into the fresh one: it goes along.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    keptAside_ = aside;
    logWarning("Working copy %s is damaged; kept aside as %s, starting again from the shipped copy", path.c_str(),
        aside.c_str());
    pendingNotices.push_back("save_damaged");
}

void SQLHelper::startFromMemory(const std::string& shipped, const char* reason) {
    logError("cannot write the working copy %s (%s): the game runs from memory and progress will not be kept",
        workingCopyPath().c_str(), reason);
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        logError("cannot open db %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(shipped.size()));
    if (!bytes) {
        sqlite3_close(db);
        return;
    }
    std::memcpy(bytes, shipped.data(), shipped.size());
    int rc = sqlite3_deserialize(db, "main", bytes, shipped.size(), shipped.size(),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) {
        logError("cannot open db %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    memoryDb_ = db;
    pendingNotices.push_back("save_unwritable");
}

void SQLHelper::migrateWorkingCopy() {
    // Research centres are named by uid and zone; older copies kept the uid alone (zone 0).
    sqlite3* db = openDatabase();
    if (!db) return;
    bool hasWorld = false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lower(name) FROM pragma_table_info('ProductCurrentStats')", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* c = sqlite3_column_text(stmt, 0);
            hasWorld = hasWorld || (c && std::strcmp(reinterpret_cast<const char*>(c), "world") == 0);
        }
    }
    sqlite3_finalize(stmt);
    closeDatabase(db);
    if (!hasWorld) runQuery("AddResearchWorld", "ALTER TABLE ProductCurrentStats ADD COLUMN World INTEGER DEFAULT 0");
}

void SQLHelper::createDB() {
    bool ok = false;
    std::string shipped = eng::FileUtils::getInstance()->getDataFromFile(shippedCopyPath(), &ok);
    if (!ok || shipped.empty()) {
        logError("Database failed to open");
        return;
    }
    log("Database opened for copying");
    if (!memoryDb_) {
        // The checks below rename and reopen the file: nothing of ours may hold it open.
        int depth = depth_;
        depth_ = 0;
        commit();
        closeConnection();
        std::string why;
        const std::string path = workingCopyPath();
        // SQLite settles a leftover journal as soon as the file is opened, changing it: the
        // bytes as they were are what must be kept aside if the file proves damaged.
        std::error_code ec;
        const bool journal = std::filesystem::exists(path + "-journal", ec) || std::filesystem::exists(path + "-wal", ec);
        std::string dbBefore, journalBefore, walBefore;
        if (journal && std::filesystem::is_regular_file(path, ec)) {
            dbBefore = fileBytes(path);
            journalBefore = fileBytes(path + "-journal");
            walBefore = fileBytes(path + "-wal");
        }
        CopyState state = CopyState::Missing;
        sqlite3* checked = nullptr;
        if (!dbBefore.empty() && journalIsForeign(dbBefore, journalBefore, why)) {
            state = CopyState::Damaged;  // never opened: set aside exactly as found
            dbBefore.clear();
        } else {
            state = checkWorkingCopy(shipped, why, &checked);
        }
        if (state == CopyState::Sound && !addWhatTheShippedCopyAdded(shipped, why, checked)) {
            if (checked) sqlite3_close(checked);  // the file is about to be set aside
            checked = nullptr;
            state = CopyState::Damaged;
        }
        switch (state) {
            case CopyState::Missing:
                if (!copyShippedDatabase(shipped)) startFromMemory(shipped, std::strerror(errno));
                break;
            case CopyState::Sound:
                if (checked) keepConnection(checked);
                break;
            case CopyState::Damaged:
                logWarning("Working copy %s is damaged: %s", workingCopyPath().c_str(), why.c_str());
                keepDamagedCopyAside();
                if (!keptAside_.empty() && !dbBefore.empty()) {
                    putBytes(keptAside_, dbBefore);
                    if (!journalBefore.empty()) putBytes(keptAside_ + "-journal", journalBefore);
                    if (!walBefore.empty()) putBytes(keptAside_ + "-wal", walBefore);
                }
                if (keptAside_.empty() || !copyShippedDatabase(shipped)) startFromMemory(shipped, "damaged copy");
                break;
            case CopyState::Busy:
                // Held by someone else for longer than we wait: not damaged, so left as it is.
                logWarning("Working copy %s is busy: %s", workingCopyPath().c_str(), why.c_str());
                break;
            case CopyState::Unusable:
                // Neither absent nor ours to replace: left alone, and nothing is saved this time.
                logWarning("Working copy %s cannot be used: %s", workingCopyPath().c_str(), why.c_str());
                startFromMemory(shipped, why.c_str());
                break;
        }
        depth_ = depth;
    }
    migrateWorkingCopy();
    checkIfTableIsEmpty("PlayerHUD");
}

void SQLHelper::checkIfTableIsEmpty(const std::string& name) {
    sqlite3* db = openDatabase();
    if (!db) return;
    log("db successfully opened");
    tableHasRows = false;
    bool counted = run(db, name + "ExistanceCheck", "SELECT COUNT (*) from " + name, nullptr, false);
    closeDatabase(db);
    // Without a count there is nothing to decide on; createDB has already replaced a damaged copy.
    if (!counted) return;
    if (tableHasRows) {
        log("check if it is coming in else");
        return;
    }
    // All or nothing: the HUD row marks the transfer done, so it may only land with the rest.
    Transaction tx(this);
    DataTransfer transfer(this);
    transfer.transferHUDData();
    transfer.transferProductionMaterialData();
    transfer.transferFreeCashData();
    transfer.transferCertData();
    transfer.transferWorldData("GameWorld.xml");
    transfer.transferWorldData("GameWorld_1.xml");
    transfer.transferQuestData("Quest.xml");
    transfer.transferQuestData("Quest_2.xml");
}

// ---------------------------------------------------------------- statements

void SQLHelper::openTableWithName(const std::string& table) {
    sqlite3* db = openDatabase();
    if (!db) return;
    // Rows are read first and handled after the read has finished: their handlers write
    // (a restored building saves its catch-up, a house its workers), and a write from a
    // second connection while this one still reads would fail with "database is locked".
    // Every value of the table goes into one buffer, each followed by its terminating zero;
    // the names once for the table.
    std::string text;
    std::vector<std::string> names;
    std::vector<long> offsets;  // per value: where it starts in `text`, or -1 for NULL
    sqlite3_stmt* stmt = nullptr;
    int n = 0;
    if (sqlite3_prepare_v2(db, ("SELECT * from " + table).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        logWarning("could not open table");
    } else {
        n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            names.emplace_back(name ? name : "");
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                const unsigned char* v = sqlite3_column_text(stmt, i);
                if (!v) {
                    offsets.push_back(-1);
                    continue;
                }
                offsets.push_back(static_cast<long>(text.size()));
                text.append(reinterpret_cast<const char*>(v), static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
                text.push_back('\0');
            }
        }
        if (rc != SQLITE_DONE) logWarning("could not open table");
    }
    sqlite3_finalize(stmt);
    closeDatabase(db);
    RowTag rowTag{this, table.c_str()};
    std::vector<char*> nameList, values(static_cast<size_t>(n));
    for (std::string& name : names) nameList.push_back(name.data());
    for (size_t at = 0; n > 0 && at + static_cast<size_t>(n) <= offsets.size(); at += static_cast<size_t>(n)) {
        // Fresh pointers for every row: a handler may write through them (argv is char**).
        for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            values[i] = offsets[at + i] < 0 ? nullptr : text.data() + offsets[at + i];
        callback(&rowTag, n, values.data(), nameList.data());
    }

    if (table != "UniqueCounters" || !game) return;
    World* w = currentWorldLayer();
    if (!w) return;
    // New buildings get the counter + 101: it must lie past every uid in use, or the next
    // purchase takes the id of a standing building (a counter of 0, a gap left by an old
    // save's demolished building, a counter that fell behind).
    int counter = w->buildingCounter == 0 ? static_cast<int>(game->buildings.size()) : w->buildingCounter;
    for (Building* b : game->buildings) counter = std::max(counter, b->uid - 100);
    if (counter == w->buildingCounter) return;
    if (w->buildingCounter != 0)
        logWarning("building counter %d is behind the ids in use: %d", w->buildingCounter, counter);
    w->buildingCounter = counter;
    runQuery("ResetBuildingCounter", "UPDATE UniqueCounters SET Count = " + std::to_string(w->buildingCounter) +
                                         " WHERE Id = 'allBuildingCounter' AND WORLD=" +
                                         std::to_string(static_cast<int>(game->currentWorld)));
}

bool SQLHelper::runQuery(const std::string& tag, const std::string& sql) {
    sqlite3* db = openDatabase();
    if (!db) return false;
    bool ok = run(db, tag, sql, nullptr, true, true);
    closeDatabase(db);
    return ok;
}

bool SQLHelper::runQuery(const std::string& tag, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* db = openDatabase();
    if (!db) return false;
    bool ok = run(db, tag, sql, &values, true, true);
    closeDatabase(db);
    return ok;
}

void SQLHelper::insertData(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<std::string>& values, const std::string& tagSuffix) {
    if (columns.size() != values.size()) {
        logWarning("Inconsistency in vectors provided");
        return;
    }
    // Bound, so no value can end the statement; digits go in as numbers and anything else
    // as text, exactly as the unquoted and quoted literals were stored.
    std::string sql = "INSERT INTO " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
    sql += ") VALUES (";
    for (size_t i = 0; i < values.size(); ++i) sql += i ? ",?" : "?";
    sql += ");";
    sqlite3* db = openDatabase();
    if (!db) return;
    run(db, "Insert" + tagSuffix, sql, &values, true, true, true);
    closeDatabase(db);
}

// ---------------------------------------------------------------- writers

void SQLHelper::savePlayerHud() {
    if (!game) return;
    std::string sql = "UPDATE PlayerHUD SET Level=" + std::to_string(game->getPlayerLevel()) +
                      ", Coins=" + std::to_string(game->getPlayerCoins()) +
                      ", XP=" + std::to_string(game->getPlayerXP()) +
                      ", BMCash=" + std::to_string(game->getPlayerBankMoney()) +
                      ", Conmat=" + std::to_string(game->getPlayerConmat()) +
                      ", TotalWorkers=" + std::to_string(game->getTotalWorkers()) +
                      ", AssignedWorkers=" + std::to_string(game->getAssignedWorkers()) +
                      ", Music=" + boolText(Utility::isMusicOn);
    sqlite3* db = openDatabase();
    if (!db) return;
    if (run(db, "UpdatePlayerHUD", sql, nullptr, true)) log("Operation done successfully\n");
    closeDatabase(db);
}

void SQLHelper::saveRoad() {
    if (!game) return;
    // The zone's roads are replaced as a whole, so they must land as a whole.
    Transaction tx(this);
    const std::string zone = std::to_string(static_cast<int>(game->currentWorld));
    runQuery("delete road", "DELETE FROM Roads WHERE World = " + zone);
    World* w = currentWorldLayer();
    const std::vector<std::string> columns{"TileId", "Type", "UID", "IsDestructible", "IsARoad", "ConnectionValue",
                                           "World"};
    for (Road* r : game->roads) {
        int tile = w ? w->getTileID(r->getTile()) : r->tileId;
        insertData("Roads", columns,
                   {std::to_string(tile), r->getRoadType(), std::to_string(r->roadNumber), boolText(r->isDestructible()),
                    boolText(r->isARoad()), std::to_string(r->connectionValue), zone},
                   "");
    }
}

void SQLHelper::saveQuest() {
    if (!MainClass::hasInstance() || !MainClass::getInstance()->questManager) return;
    Transaction tx(this);
    for (QuestManager::Quest* q : MainClass::getInstance()->questManager->allQuests) saveQuestRow(*q);
}

void SQLHelper::saveQuestRow(const QuestManager::Quest& q) {
    runQuery("saveingquest", "UPDATE Quest SET Status = ?, Progress = ? WHERE Id = ?",
             {std::to_string(QuestManager::storedStatus(q)), std::to_string(q.progress), std::to_string(q.questId)});
}

void SQLHelper::saveTutorialStep(int step) {
    runQuery("tutorialprogress", "UPDATE FreeCash SET Value = ? WHERE FreeCashId = 'tutorialInProgress'",
             {std::to_string(step)});
}

void SQLHelper::saveFreeCash() {
    if (!game) return;
    Transaction tx(this);
    runQuery("fbLiked",
             "UPDATE FreeCash SET Value = " + boolText(game->facebookLiked) + " WHERE FreeCashId = 'facebookLiked'");
    runQuery("tutorialInProgress", "UPDATE FreeCash SET Value = " + std::to_string(game->tutorialStep) +
                                       " WHERE FreeCashId = 'tutorialInProgress'");
    runQuery("googleShared",
             "UPDATE FreeCash SET Value = " + boolText(game->googleShared) + " WHERE FreeCashId = 'googleShared'");
    if (game->facebookLiked && game->twitterFollowing && game->googleShared && MainClass::hasInstance()) {
        if (Hud* hud = MainClass::getInstance()->hud)
            if (eng::Node* layer = hud->member("ysoldeLayer")) layer->setVisible(false);
    }
}

void SQLHelper::saveInventory(const GameClass::ItemStruct& item) {
    if (!game || game->gameLoading) return;
    bool known = false;
    for (const auto& i : inventoryItems) known = known || i.itemId == item.itemId;
    if (!known) inventoryItems.push_back(item);
    auto it = game->inventory.find(item.itemId);
    int count = it == game->inventory.end() ? 0 : it->second;
    const std::vector<std::string> values{item.itemId};
    std::string sql = "UPDATE Inventory SET ItemCount=" + std::to_string(count) + " WHERE ItemId==?";
    sqlite3* db = openDatabase();
    if (!db) return;
    run(db, "UpdateInventory", sql, &values, true);
    closeDatabase(db);
}

void SQLHelper::updateProductStat(const std::string& productId, const std::string& attribute, int level,
                                  bool upgrading, int totalTime, int researchCenterUID, int world) {
    // The stamp comes from the platform and the ids from the save: all bound.
    const std::vector<std::string> values{FacebookInterface::getTime(), productId, attribute};
    std::string sql = "UPDATE ProductCurrentStats SET Level=" + std::to_string(level) +
                      ", Upgrading = " + boolText(upgrading) +
                      ", ResearchCenterUID = " + std::to_string(researchCenterUID) +
                      ", World = " + std::to_string(world) + ", StartTime = ?, TotalTime = " +
                      std::to_string(totalTime) + " WHERE ProductId=? AND Attribute=?";
    sqlite3* db = openDatabase();
    if (!db) return;
    run(db, "UpdateProductCurrentStats", sql, &values, true);
    closeDatabase(db);
}

void SQLHelper::saveGameToDB() {
    if (!game) return;
    Transaction tx(this);
    for (const auto& cert : game->certificates) {
        if (!cert.unlocked) continue;
        std::string productId = Utility::replaceFromString(cert.certId, "_cert", "_product");
        bool researched = false;
        for (const auto& p : game->products)
            if (p.productId == productId) {
                researched = p.researched;
                break;
            }
        runQuery("updateCertificate",
                 "INSERT OR REPLACE INTO Certificates (CertId,ResearchDone) VALUES (CASE WHEN (SELECT CertId FROM "
                 "Certificates WHERE CertId =?1) == NULL THEN ?1 ELSE ?1 END," +
                     boolText(researched) + ")",
                 {cert.certId});
    }
}

// ---------------------------------------------------------------- what a newer build adds

namespace {
// The shipped database's bytes, opened read-only in memory (null when they cannot be). SQLite
// reads them where they are, without a copy: the connection must close before they go.
sqlite3* openShippedBytes(const std::string& shipped) {
    sqlite3* mem = nullptr;
    if (shipped.empty() || sqlite3_open(":memory:", &mem) != SQLITE_OK) {
        sqlite3_close(mem);
        return nullptr;
    }
    // Read-only and not resizeable: nothing is ever written into them.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(shipped.data()));
    if (sqlite3_deserialize(mem, "main", bytes, shipped.size(), shipped.size(), SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
        sqlite3_close(mem);
        return nullptr;
    }
    return mem;
}

// A table or column name as an SQL identifier (names come from our own shipped schema).
std::string identifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

bool tableHasRowsIn(sqlite3* db, const std::string& table) {
    std::string value;
    return firstValue(db, ("SELECT EXISTS (SELECT 1 FROM " + identifier(table) + ")").c_str(), value) != SQLITE_OK ||
           value != "0";
}

std::string textAt(sqlite3_stmt* stmt, int column) {
    const unsigned char* v = sqlite3_column_text(stmt, column);
    return v ? reinterpret_cast<const char*>(v) : "";
}
}  // namespace

bool SQLHelper::addWhatTheShippedCopyAdded(const std::string& shipped, std::string& why, sqlite3* db) {
    // Texts and catalogues are content, not progress: an update's new tables, columns and
    // texts must reach a save made before it, or its new messages show nothing. What the
    // copy already has stays as it is.
    sqlite3* from = openShippedBytes(shipped);
    if (!from) return true;
    sqlite3* to = db;
    if (!to) {
        if (sqlite3_open_v2(workingCopyPath().c_str(), &to, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(to);
            sqlite3_close(from);
            return true;  // the load reports it
        }
        sqlite3_busy_timeout(to, kBusyTimeoutMs);
    }
    // A table whose CREATE statement is the shipped one word for word has its columns.
    const auto wanted = tablesOf(from);
    const auto have = tablesOf(to);

    std::string failure;
    int tables = 0, columns = 0, texts = 0;
    // Runs one statement of `to` with `bind` filling its placeholders; false on failure.
    auto write = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& bind) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(to, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(to);
            return false;
        }
        if (bind) bind(stmt);
        if (beforeStatement) beforeStatement(sql);
        const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
        if (!ok) failure = sqlite3_errmsg(to);
        sqlite3_finalize(stmt);
        return ok;
    };
    // Each row of `select` on the shipped database, as a statement to read from.
    auto eachShippedRow = [&](const std::string& select, const std::string& bound,
                              const std::function<bool(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(from, select.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            failure = sqlite3_errmsg(from);
            return false;
        }
        if (!bound.empty()) sqlite3_bind_text(stmt, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
        bool ok = true;
        while (ok && sqlite3_step(stmt) == SQLITE_ROW) ok = row(stmt);
        sqlite3_finalize(stmt);
        return ok;
    };

    bool began = false, busy = false;
    auto begin = [&] {
        if (began) return true;
        if (busy) return false;
        if (beforeStatement) beforeStatement("BEGIN IMMEDIATE");
        began = sqlite3_exec(to, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        busy = !began;
        if (busy) failure = sqlite3_errmsg(to);
        return began;
    };

    bool ok = true;
    for (const auto& entry : wanted) {
        // References, not a structured binding: clang 14 cannot capture a binding in a lambda.
        const std::string& table = entry.first;
        const auto& created = entry.second;
        if (!ok || busy) break;
        if (table.rfind("sqlite_", 0) == 0) continue;  // SQLite's own
        auto it = have.find(table);
        if (it == have.end()) {
            if (!begin()) break;
            // A whole table: made as shipped, with the shipped rows.
            ok = eachShippedRow("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", table,
                                           [&](sqlite3_stmt* s) { return write(textAt(s, 0), nullptr); });
            const std::string select = "SELECT * FROM " + identifier(table);
            int count = 0;
            if (ok) {
                sqlite3_stmt* probe = nullptr;
                if (sqlite3_prepare_v2(from, select.c_str(), -1, &probe, nullptr) == SQLITE_OK)
                    count = sqlite3_column_count(probe);
                sqlite3_finalize(probe);
            }
            std::string insert = "INSERT INTO " + identifier(table) + " VALUES (";
            for (int i = 0; i < count; ++i) insert += i ? ", ?" : "?";
            insert += ")";
            ok = ok && count > 0 && eachShippedRow(select, "", [&](sqlite3_stmt* s) {
                return write(insert, [&](sqlite3_stmt* w) {
                    for (int i = 0; i < count; ++i) sqlite3_bind_value(w, i + 1, sqlite3_column_value(s, i));
                });
            });
            if (ok) ++tables;
            if (!ok) why = "table " + table + " is missing and could not be added: " + failure;
            continue;
        }
        if (it->second == created) continue;
        const std::set<std::string> haveColumns = columnsOf(to, table);
        for (const std::string& column : columnsOf(from, table)) {
            if (haveColumns.count(column)) continue;
            if (!begin()) break;
            // A column: as shipped, holding its default in the rows the copy has.
            ok = eachShippedRow("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", table,
                                [&](sqlite3_stmt* s) {
                                    const std::string name = textAt(s, 0);
                                    if (strcasecmp(name.c_str(), column.c_str()) != 0) return true;
                                    if (sqlite3_column_int(s, 4) != 0) {
                                        failure = "a key column";
                                        return false;
                                    }
                                    std::string sql = "ALTER TABLE " + identifier(table) + " ADD COLUMN " +
                                                      identifier(name) + " " + textAt(s, 1);
                                    const bool hasDefault = sqlite3_column_type(s, 3) != SQLITE_NULL;
                                    // Without a default nothing says what the rows the copy
                                    // has would hold: that copy stays damaged, as before.
                                    if (!hasDefault && tableHasRowsIn(to, table)) {
                                        failure = "no default for the rows the copy has";
                                        return false;
                                    }
                                    if (hasDefault) {
                                        if (sqlite3_column_int(s, 2) != 0) sql += " NOT NULL";
                                        sql += " DEFAULT " + textAt(s, 3);
                                    }
                                    return write(sql, nullptr);
                                });
            if (!ok) {
                why = "column " + table + "." + column + " is missing and could not be added: " + failure;
                break;
            }
            ++columns;
        }
    }

    // Texts the copy lacks, each key as shipped; a text the copy has stays the copy's.
    auto gameText = have.find("GameText");
    std::set<std::string> textColumns = {"id", "text"};
    if (gameText != have.end() && wanted.count("GameText") && gameText->second != wanted.at("GameText"))
        textColumns = columnsOf(to, "GameText");
    if (ok && !busy && gameText != have.end() && wanted.count("GameText") && textColumns.count("id") &&
        textColumns.count("text")) {
        std::set<std::string> keys;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(to, "SELECT Id FROM GameText", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) keys.insert(textAt(stmt, 0));
        sqlite3_finalize(stmt);
        eachShippedRow("SELECT Id, Text FROM GameText", "", [&](sqlite3_stmt* s) {
            const std::string id = textAt(s, 0);
            if (keys.count(id) || !begin()) return true;
            const std::string text = textAt(s, 1);
            // A text that cannot be added leaves the save as good as before: not damage.
            if (write("INSERT INTO GameText (Id, Text) VALUES (?, ?)", [&](sqlite3_stmt* w) {
                    sqlite3_bind_text(w, 1, id.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(w, 2, text.c_str(), -1, SQLITE_TRANSIENT);
                }))
                ++texts;
            else
                logWarning("could not add the text %s to the working copy: %s", id.c_str(), failure.c_str());
            return true;
        });
    }

    if (began) {
        if (beforeStatement) beforeStatement(ok ? "COMMIT" : "ROLLBACK");
        if (!ok || sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (ok) {
                busy = true;
                failure = sqlite3_errmsg(to);
                tables = columns = texts = 0;
            }
            sqlite3_exec(to, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (busy) {
        // Held by another program: nothing added this time, the next start tries again.
        logWarning("Working copy %s: could not add what the shipped database added: %s", workingCopyPath().c_str(),
                   failure.c_str());
    }
    if (ok && (tables || columns || texts))
        log("Working copy: added %d tables, %d columns and %d texts of the shipped database", tables, columns, texts);
    if (to != db) sqlite3_close(to);
    sqlite3_close(from);
    return ok;
}
