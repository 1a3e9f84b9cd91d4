// The complete load of a large save (hundreds of buildings, thousands of road pieces, every
// quest) against reading the same tables straight through SQLite in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "effects/Feedback.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "persistence/DataTransfer.h"
#include "persistence/SQLHelper.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/Road.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBuildings = 320;
constexpr int kRoadPieces = 2000;

// The tables of the complete load, in its order.
const char* const kTables[] = {
    "Inventory",          "LevelUpData",  "XPGains",      "GameValues",          "InAppPurchase",
    "UnlockTable",        "Items",        "Product",      "RawMaterial",         "ShopHouses",
    "ShopFactories",      "ShopResearchCenters",          "ShopTrainingCenters", "ShopRecreationalStructures",
    "ShopProductionMaterial", "Trees",    "Roads",        "Buildings",           "UniqueCounters",
    "PlayerHUD",          "ProductionMaterial",           "Certificates",        "FreeCash",
    "Quest",              "Tutorial",     "GameText",     "ProductUpgrade",      "ProductCurrentStats",
    "Warehouse",
};

std::string g_assets, g_dataDir;
std::string g_setupError;
long long g_logLines = 0;

using bench::column;
using bench::dropGameObjects;
using bench::makeGameObjects;

bool exec(sqlite3* db, const std::string& sql) { return bench::exec(db, sql, g_setupError); }

// A first start from the shipped defaults, then a big town on top of it.
bool makeLargeSave() {
    char pattern[] = "/tmp/smokestack-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        g_setupError = "no temp folder";
        return false;
    }
    g_dataDir = std::string(pattern) + "/";
    g_assets = bench::assetDir();
    if (g_assets.empty() || !fs::exists(g_assets + "/XML/GameData.db3")) {
        g_setupError = "no built GameData.db3 (set SMOKESTACK_ASSET_DIR to the build's Resources)";
        return false;
    }
    eng::FileUtils::getInstance()->setSearchPaths({g_assets, g_assets + "/art_assets/1280x720_v3/Resources"});
    eng::FileUtils::getInstance()->setWritablePath(g_dataDir);
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();  // copies and transfers the defaults
    dropGameObjects();

    sqlite3* db = nullptr;
    if (sqlite3_open((g_dataDir + "GameData.db3").c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "BEGIN");
    std::vector<std::string> types;
    for (const char* t : {"ShopFactories", "ShopHouses", "ShopResearchCenters", "ShopTrainingCenters",
                          "ShopRecreationalStructures"})
        for (auto& type : column(db, std::string("SELECT Type FROM ") + t + " WHERE AvailableInWorld LIKE '%0%'"))
            types.push_back(type);
    if (types.empty()) types.push_back("cottage_res");
    ok = ok && exec(db, "DELETE FROM Buildings; DELETE FROM Roads WHERE World = 0;");
    // Roads fill the rows of the playable square from its top; buildings stand below them.
    int tile = 0;
    for (int i = 0; ok && i < kRoadPieces; ++i, ++tile) {
        int x = 24 + tile % 57, y = 24 + tile / 57;
        ok = exec(db, "INSERT INTO Roads (TileId,Type,UID,IsDestructible,IsARoad,ConnectionValue,World) VALUES (" +
                          std::to_string(x * 100 + y) + ",'1010.png'," + std::to_string(i) + ",1,0,0,0)");
    }
    for (int i = 0; ok && i < kBuildings; ++i) {
        int x = 24 + (i * 3) % 57, y = 62 + (i * 3) / 57 % 18;
        const std::string& type = types[static_cast<size_t>(i) % types.size()];
        bool factory = type.find("_factory") != std::string::npos;
        ok = exec(db,
                  "INSERT INTO Buildings (UID,Type,TileId,Level,State,ProgressTime,SaveTime,AssignedWorkers,"
                  "TrainedWorkers,World) VALUES (" +
                      std::to_string(101 + i) + ",'" + type + "'," + std::to_string(x * 100 + y) + "," +
                      (factory ? "2" : "1") + ",'CONSTRUCTED',0,'0',0,0,0)");
    }
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = " + std::to_string(kBuildings) + " WHERE World = 0");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// state.range(0) == 0: without the map layer, so the placed objects' rows are read and dropped;
// this splits the database side of the load from the map's restoring of what it reads.
void BM_CompleteLoad(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    size_t buildings = 0, roads = 0, quests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropGameObjects();
        makeGameObjects(state.range(0) != 0);
        state.ResumeTiming();
        MainClass::getInstance()->game->parseGameData();
        state.PauseTiming();
        GameClass* g = MainClass::getInstance()->game;
        buildings = g->buildings.size();
        roads = g->roads.size();
        quests = MainClass::getInstance()->questManager->allQuests.size();
        state.ResumeTiming();
    }
    state.counters["buildings"] = static_cast<double>(buildings);
    state.counters["roads"] = static_cast<double>(roads);
    state.counters["quests"] = static_cast<double>(quests);
}

void BM_PlainSqliteRead(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    const std::string path = g_dataDir + "GameData.db3";
    size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        size_t bytes = 0;
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (const char* t : kTables) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, (std::string("SELECT * from ") + t).c_str(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                ++rows;
                for (int i = 0; i < n; ++i) {
                    const unsigned char* v = sqlite3_column_text(st, i);
                    bytes += v ? static_cast<size_t>(sqlite3_column_bytes(st, i)) : 0;
                    benchmark::DoNotOptimize(sqlite3_column_name(st, i));
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The start-up check of the large save: the full check the game runs (integrity, tables,
// counters) against SQLite's quick check alone, which misses broken indexes.
void BM_StartupCheck(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    bool ok = false;
    const std::string shipped = eng::FileUtils::getInstance()->getDataFromFile(g_assets + "/XML/GameData.db3", &ok);
    SQLHelper helper;
    for (auto _ : state) {
        std::string why;
        SQLHelper::CopyState s = helper.checkWorkingCopy(shipped, why);
        if (s != SQLHelper::CopyState::Sound) state.SkipWithError(("not sound: " + why).c_str());
    }
}

void BM_QuickCheckOnly(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2((g_dataDir + "GameData.db3").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// What saving the roads of the large town costs: one transaction, as the game does it, or
// each statement committing alone, as it used to.
void BM_SaveRoads(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    dropGameObjects();
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();
    SQLHelper* sql = MainClass::getInstance()->sqlHelper;
    const bool grouped = state.range(0) != 0;
    for (auto _ : state) {
        if (grouped) {
            sql->saveRoad();
        } else {
            // The same statements, each on its own.
            GameClass* g = MainClass::getInstance()->game;
            sql->runQuery("delete road", "DELETE FROM Roads WHERE World = 0");
            for (Road* r : g->roads)
                sql->insertData("Roads", {"TileId", "Type", "UID", "IsDestructible", "IsARoad", "ConnectionValue", "World"},
                                {std::to_string(r->tileId), r->getRoadType(), std::to_string(r->roadNumber), "1", "0",
                                 "0", "0"},
                                "");
        }
    }
    state.counters["pieces"] = static_cast<double>(MainClass::getInstance()->game->roads.size());
}

BENCHMARK(BM_CompleteLoad)->Arg(1)->Arg(0)->ArgNames({"map"})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartupCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheckOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRoads)->Arg(1)->Arg(0)->ArgNames({"oneTransaction"})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainSqliteRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The game's debug lines would drown the report; count them instead.
    eng::setLogSink([](const std::string&) { ++g_logLines; });
    eng::Director::getInstance()->setBackend(eng::createHeadlessBackend());
    // The Java side's clock: every stamp is "now", so nothing has elapsed.
    bench::setClock(1700000000, false);
    makeLargeSave();

    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    dropGameObjects();

    const double load = reporter.of("BM_CompleteLoad/map:1/iterations:20");
    const double tables = reporter.of("BM_CompleteLoad/map:0/iterations:20");
    const double plain = reporter.of("BM_PlainSqliteRead");
    if (load >= 0 && plain > 0) {
        std::printf("complete load %.2f ms, plain SQLite read %.2f ms, ratio %.1f\n", load, plain, load / plain);
        if (tables >= 0)
            std::printf("load without restoring the map %.2f ms, ratio %.1f\n", tables, tables / plain);
    }
    else if (!g_setupError.empty())
        std::fprintf(stderr, "bench_load: %s\n", g_setupError.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_dataDir.empty()) fs::remove_all(fs::path(g_dataDir).parent_path(), ec);
    return 0;
}
