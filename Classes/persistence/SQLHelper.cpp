#include "persistence/SQLHelper.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

World* currentWorldLayer() { return MainClass::hasInstance() ? MainClass::getInstance()->world : nullptr; }

// A text value for SQL: digits stay a number, anything else becomes a quoted literal.
// Quotes inside are doubled so a stray apostrophe cannot end the literal early.
std::string sqlValue(const std::string& v) {
    if (Utility::isNumber(v)) return v;
    std::string out = "'";
    for (char c : v) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += "'";
    return out;
}

std::string boolText(bool b) { return b ? "1" : "0"; }

}  // namespace

const char* const SQLHelper::databaseName = "GameData.db3";

SQLHelper::SQLHelper() = default;

SQLHelper::~SQLHelper() {
    if (memoryDb_) sqlite3_close(memoryDb_);
}

std::string SQLHelper::shippedCopyPath() { return Utility::xmlPath + databaseName; }

std::string SQLHelper::workingCopyPath() const {
    return eng::FileUtils::getInstance()->getWritablePath() + databaseName;
}

// ---------------------------------------------------------------- columns

const char* SQLHelper::columnValue(int argc, char** argv, char** colName, const char* name) {
    for (int i = 0; i < argc; ++i)
        if (colName[i] && strcasecmp(colName[i], name) == 0) return argv[i];
    return nullptr;
}

std::string SQLHelper::columnText(int argc, char** argv, char** colName, const char* name) {
    const char* v = columnValue(argc, argv, colName, name);
    return v ? std::string(v) : std::string();
}

int SQLHelper::columnInt(int argc, char** argv, char** colName, const char* name) {
    const char* v = columnValue(argc, argv, colName, name);
    return v ? Utility::convertStringToInt(v) : 0;
}

// ---------------------------------------------------------------- connection

sqlite3* SQLHelper::openDatabase() {
    if (memoryDb_) return memoryDb_;
    sqlite3* db = nullptr;
    // Never create: a working copy that went missing must not turn into an empty database.
    int rc = sqlite3_open_v2(workingCopyPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        log("cannot open db %s", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

void SQLHelper::closeDatabase(sqlite3* db) {
    if (db && db != memoryDb_) sqlite3_close(db);
}

bool SQLHelper::exec(sqlite3* db, const std::string& tag, const std::string& sql, bool logMessage) {
    RowTag rowTag{this, tag.c_str()};
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), &SQLHelper::callback, &rowTag, &err);
    if (rc == SQLITE_OK) return true;
    if (logMessage)
        log("could not open table %s", err ? err : sqlite3_errmsg(db));
    else
        log("could not open table");
    sqlite3_free(err);
    return false;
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
    std::string path = workingCopyPath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(shipped.data(), 1, shipped.size(), out) == shipped.size();
    ok = (std::fclose(out) == 0) && ok;
    if (!ok) std::remove(path.c_str());  // a half-written copy is ours, not the player's
    return ok;
}

bool SQLHelper::workingCopyIsSound() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(workingCopyPath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::string check;
    auto firstValue = [](void* out, int argc, char** argv, char**) {
        auto* s = static_cast<std::string*>(out);
        if (s->empty() && argc > 0 && argv[0]) *s = argv[0];
        return 0;
    };
    bool sound = sqlite3_exec(db, "PRAGMA quick_check", firstValue, &check, nullptr) == SQLITE_OK && check == "ok" &&
                 sqlite3_exec(db, "SELECT COUNT (*) from PlayerHUD", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return sound;
}

void SQLHelper::keepDamagedCopyAside() {
    namespace fs = std::filesystem;
    std::string path = workingCopyPath();
    std::error_code ec;
    std::string aside = path + ".damaged";
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".damaged-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        log("Working copy %s is damaged and could not be kept aside: %s", path.c_str(), ec.message().c_str());
        return;
    }
    // A journal left by the damaged copy would be played into the fresh one: it goes along.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (fs::exists(path + suffix, ignored)) fs::rename(path + suffix, aside + suffix, ignored);
    }
    keptAside_ = aside;
    log("Working copy %s is damaged; kept aside as %s, starting again from the shipped copy", path.c_str(),
        aside.c_str());
    pendingNotices.push_back("save_damaged");
}

void SQLHelper::startFromMemory(const std::string& shipped, const char* reason) {
    log("cannot write the working copy %s (%s): the game runs from memory and progress will not be kept",
        workingCopyPath().c_str(), reason);
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        log("cannot open db %s", sqlite3_errmsg(db));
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
        log("cannot open db %s", sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    memoryDb_ = db;
    pendingNotices.push_back("save_unwritable");
}

void SQLHelper::createDB() {
    bool ok = false;
    std::string shipped = eng::FileUtils::getInstance()->getDataFromFile(shippedCopyPath(), &ok);
    if (!ok || shipped.empty()) {
        log("Database failed to open");
        return;
    }
    log("Database opened for copying");
    if (!memoryDb_) {
        std::string path = workingCopyPath();
        if (FILE* existing = std::fopen(path.c_str(), "r")) {
            std::fclose(existing);
            if (!workingCopyIsSound()) {
                keepDamagedCopyAside();
                if (keptAside_.empty() || !copyShippedDatabase(shipped)) startFromMemory(shipped, "damaged copy");
            }
        } else if (!copyShippedDatabase(shipped)) {
            startFromMemory(shipped, std::strerror(errno));
        }
    }
    checkIfTableIsEmpty("PlayerHUD");
}

void SQLHelper::checkIfTableIsEmpty(const std::string& name) {
    sqlite3* db = openDatabase();
    if (!db) return;
    log("db successfully opened");
    tableHasRows = false;
    bool counted = exec(db, name + "ExistanceCheck", "SELECT COUNT (*) from " + name, false);
    closeDatabase(db);
    // Without a count there is nothing to decide on; createDB has already replaced a damaged copy.
    if (!counted) return;
    if (tableHasRows) {
        log("check if it is coming in else");
        return;
    }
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
    // Rows are read first and handled after the database is closed: their handlers write
    // (a restored building saves its catch-up, a house its workers), and a write from a
    // second connection while this one still reads would fail with "database is locked".
    struct Row {
        std::vector<std::string> values, names;
        std::vector<bool> isNull;
    };
    std::vector<Row> rows;
    auto collect = [](void* out, int argc, char** argv, char** colName) {
        Row r;
        for (int i = 0; i < argc; ++i) {
            r.values.emplace_back(argv[i] ? argv[i] : "");
            r.isNull.push_back(argv[i] == nullptr);
            r.names.emplace_back(colName[i] ? colName[i] : "");
        }
        static_cast<std::vector<Row>*>(out)->push_back(std::move(r));
        return 0;
    };
    char* err = nullptr;
    if (sqlite3_exec(db, ("SELECT * from " + table).c_str(), collect, &rows, &err) != SQLITE_OK) log("could not open table");
    sqlite3_free(err);
    closeDatabase(db);
    RowTag rowTag{this, table.c_str()};
    for (Row& r : rows) {
        std::vector<char*> values, names;
        for (size_t i = 0; i < r.values.size(); ++i) {
            values.push_back(r.isNull[i] ? nullptr : r.values[i].data());
            names.push_back(r.names[i].data());
        }
        callback(&rowTag, static_cast<int>(values.size()), values.data(), names.data());
    }

    if (table != "UniqueCounters" || !game) return;
    World* w = currentWorldLayer();
    if (!w || w->buildingCounter != 0) return;
    // New buildings get the counter + 101: start past every uid in use, so a gap left by an old
    // save's demolished building cannot hand out a uid that is still standing.
    int counter = static_cast<int>(game->buildings.size());
    for (Building* b : game->buildings) counter = std::max(counter, b->uid - 100);
    w->buildingCounter = counter;
    runQuery("ResetBuildingCounter", "UPDATE UniqueCounters SET Count = " + std::to_string(w->buildingCounter) +
                                         " WHERE Id = 'allBuildingCounter' AND WORLD=" +
                                         std::to_string(static_cast<int>(game->currentWorld)));
}

void SQLHelper::runQuery(const std::string& tag, const std::string& sql) {
    sqlite3* db = openDatabase();
    if (!db) return;
    log("Running query: %s", sql.c_str());
    exec(db, tag, sql, true);
    closeDatabase(db);
}

void SQLHelper::runQuery(const std::string& tag, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* db = openDatabase();
    if (!db) return;
    log("Running query: %s", sql.c_str());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        log("could not open table %s", sqlite3_errmsg(db));
        closeDatabase(db);
        return;
    }
    int params = sqlite3_bind_parameter_count(stmt);
    if (params != static_cast<int>(values.size())) {
        log("could not open table %s", "placeholders and values differ in number");
        sqlite3_finalize(stmt);
        closeDatabase(db);
        return;
    }
    for (int i = 0; i < params; ++i)
        sqlite3_bind_text(stmt, i + 1, values[i].c_str(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
    RowTag rowTag{this, tag.c_str()};
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        int n = sqlite3_column_count(stmt);
        std::vector<char*> row(n), names(n);
        for (int i = 0; i < n; ++i) {
            row[i] = const_cast<char*>(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            names[i] = const_cast<char*>(sqlite3_column_name(stmt, i));
        }
        callback(&rowTag, n, row.data(), names.data());
    }
    if (rc != SQLITE_DONE) log("could not open table %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    closeDatabase(db);
}

void SQLHelper::insertData(const std::string& table, const std::vector<std::string>& columns,
                           const std::vector<std::string>& values, const std::string& tagSuffix) {
    if (columns.size() != values.size()) {
        log("Inconsistency in vectors provided");
        return;
    }
    std::string sql = "INSERT INTO " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? "," : "") + columns[i];
    sql += ") VALUES (";
    for (size_t i = 0; i < values.size(); ++i) sql += (i ? "," : "") + sqlValue(values[i]);
    sql += ");";
    runQuery("Insert" + tagSuffix, sql);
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
    if (exec(db, "UpdatePlayerHUD", sql, true)) log("Operation done successfully\n");
    closeDatabase(db);
}

void SQLHelper::saveRoad() {
    if (!game) return;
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
    for (QuestManager::Quest* q : MainClass::getInstance()->questManager->allQuests) {
        int status = q->isActive ? 1 : (q->isClaimed ? 3 : 0);
        runQuery("saveingquest", "UPDATE Quest SET Status = " + std::to_string(status) +
                                     ", Progress = " + std::to_string(q->progress) +
                                     " WHERE Id = " + std::to_string(q->questId));
    }
}

void SQLHelper::saveFreeCash() {
    if (!game) return;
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
    std::string sql = "UPDATE Inventory SET ItemCount=" + std::to_string(count) + " WHERE ItemId=='" + item.itemId + "'";
    sqlite3* db = openDatabase();
    if (!db) return;
    exec(db, "UpdateInventory", sql, true);
    closeDatabase(db);
}

void SQLHelper::updateProductStat(const std::string& productId, const std::string& attribute, int level,
                                  bool upgrading, int totalTime, int researchCenterUID) {
    // A stamp that is not all digits (no clock) is quoted, so the statement still runs.
    std::string sql = "UPDATE ProductCurrentStats SET Level=" + std::to_string(level) +
                      ", Upgrading = " + boolText(upgrading) +
                      ", ResearchCenterUID = " + std::to_string(researchCenterUID) +
                      ", StartTime = " + sqlValue(FacebookInterface::getTime()) +
                      ", TotalTime = " + std::to_string(totalTime) + " WHERE ProductId='" + productId +
                      "' AND Attribute='" + attribute + "'";
    sqlite3* db = openDatabase();
    if (!db) return;
    exec(db, "UpdateProductCurrentStats", sql, true);
    closeDatabase(db);
}

void SQLHelper::saveGameToDB() {
    if (!game) return;
    for (const auto& cert : game->certificates) {
        if (!cert.unlocked) continue;
        std::string productId = Utility::replaceFromString(cert.certId, "_cert", "_product");
        bool researched = false;
        for (const auto& p : game->products)
            if (p.productId == productId) {
                researched = p.researched;
                break;
            }
        const std::string& id = cert.certId;
        runQuery("updateCertificate",
                 "INSERT OR REPLACE INTO Certificates (CertId,ResearchDone) VALUES (CASE WHEN (SELECT CertId FROM "
                 "Certificates WHERE CertId ='" +
                     id + "') == NULL THEN '" + id + "' ELSE '" + id + "' END," + boolText(researched) + ")");
    }
}
