// The complete load of a large save (hundreds of buildings, thousands of road pieces, every
// quest) against reading the same tables straight through SQLite in the same process.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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
#include "world/Grid.h"
#include "world/Road.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

// The town: the playable square cut into 11 x 11 blocks of 4 x 4 tiles with a road on every
// tile between them (1,313 pieces); 52 blocks hold a large building each, 67 four 2 x 2
// buildings each (320 rows of Buildings), and 2 sixteen trees each (32 rows of Trees).
constexpr int kBlocks = 11, kBigBlocks = 52, kTreeBlocks = 2;
constexpr int kBuildings = kBigBlocks + 4 * (kBlocks * kBlocks - kBigBlocks - kTreeBlocks);
constexpr int kTrees = 16 * kTreeBlocks;
constexpr int kRoadPieces = grid::kPlayableSpan * grid::kPlayableSpan - 16 * kBlocks * kBlocks;
static_assert(kBuildings == 320 && kRoadPieces == 1313, "the town's figures in docs/performance.md");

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
    // The zone's kinds by footprint (4 x 4, 2 x 2, 1 x 1).
    auto typesOf = [&](int rows, int cols) {
        std::vector<std::string> out;
        for (const char* t : {"ShopFactories", "ShopResearchCenters", "ShopTrainingCenters", "ShopHouses",
                              "ShopRecreationalStructures"})
            for (auto& type : column(db, std::string("SELECT Type FROM ") + t + " WHERE AvailableInWorld LIKE '%0%'" +
                                             " AND RowOccp = " + std::to_string(rows) +
                                             " AND ColOccp = " + std::to_string(cols) + " ORDER BY rowid"))
                out.push_back(type);
        return out;
    };
    const std::vector<std::string> big = typesOf(4, 4), small = typesOf(2, 2), trees = typesOf(1, 1);
    if (big.empty() || small.empty() || trees.empty()) {
        g_setupError = "the shop has no 4 x 4, 2 x 2 or 1 x 1 kinds for zone 0";
        sqlite3_close(db);
        return false;
    }
    ok = ok && exec(db, "DELETE FROM Buildings; DELETE FROM Trees WHERE World = 0; DELETE FROM Roads WHERE World = 0;");
    // Offsets into the playable square: a block's tiles are 1-4, 6-9, ... 51-54 of 5k; the rest is road.
    auto onRoad = [](int o) { return o % 5 == 0 || o >= 5 * kBlocks; };
    auto isRoad = [&](int x, int y) {
        return grid::playable(x, y) && (onRoad(x - grid::kPlayableFirst) || onRoad(y - grid::kPlayableFirst));
    };
    int pieces = 0;
    for (int x = grid::kPlayableFirst; ok && x <= grid::kPlayableLast; ++x)
        for (int y = grid::kPlayableFirst; ok && y <= grid::kPlayableLast; ++y) {
            if (!isRoad(x, y)) continue;
            // Its picture joins the neighbouring pieces: top, right, bottom, left.
            std::string type;
            for (bool n : {isRoad(x, y - 1), isRoad(x + 1, y), isRoad(x, y + 1), isRoad(x - 1, y)}) type += n ? '1' : '0';
            ok = exec(db, "INSERT INTO Roads (TileId,Type,UID,IsDestructible,IsARoad,ConnectionValue,World) VALUES (" +
                              std::to_string(grid::tileId(x, y)) + ",'" + type + ".png'," + std::to_string(pieces++) +
                              ",1,0,0,0)");
        }
    // A footprint reaches back from its anchor tile, the block's far corner.
    constexpr int kHousing = kBlocks * kBlocks - kTreeBlocks;  // blocks of buildings
    int uid = 101, buildings = 0, placedBig = 0, housing = 0;
    auto insert = [&](const char* table, const std::string& type, int x, int y, bool factory) {
        const std::string values = std::to_string(uid++) + ",'" + type + "'," + std::to_string(grid::tileId(x, y)) +
                                   "," + (factory ? "2" : "1") + ",'CONSTRUCTED',0,'0',0";
        if (std::string(table) == "Trees")
            ok = ok && exec(db, "INSERT INTO Trees (UID,Type,TileId,Level,State,ProgressTime,SaveTime,World) VALUES (" +
                                    values + ")");
        else
            ok = ok && exec(db, "INSERT INTO Buildings (UID,Type,TileId,Level,State,ProgressTime,SaveTime,"
                                "AssignedWorkers,TrainedWorkers,World) VALUES (" + values + ",0,0)");
    };
    for (int bx = 0; bx < kBlocks; ++bx)
        for (int by = 0; by < kBlocks; ++by) {
            const int x = grid::kPlayableFirst + 5 * bx + 4, y = grid::kPlayableFirst + 5 * by + 4;
            const int block = bx * kBlocks + by;
            if (block == 40 || block == 80) {  // two groves
                for (int i = 0; i < 16; ++i) insert("Trees", trees[static_cast<size_t>(i) % trees.size()], x - i % 4, y - i / 4, false);
                continue;
            }
            // The large ones spread evenly over the blocks.
            const int j = housing++;
            if (j * kBigBlocks / kHousing != (j + 1) * kBigBlocks / kHousing) {
                const std::string& type = big[static_cast<size_t>(placedBig++) % big.size()];
                insert("Buildings", type, x, y, type.find("_factory") != std::string::npos);
                ++buildings;
            } else {
                for (int i = 0; i < 4; ++i, ++buildings)
                    insert("Buildings", small[static_cast<size_t>(buildings) % small.size()], x - i % 2 * 2, y - i / 2 * 2,
                           false);
            }
        }
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = " + std::to_string(uid - 101) + " WHERE World = 0");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    if (ok && (buildings != kBuildings || pieces != kRoadPieces || placedBig != kBigBlocks)) {
        g_setupError = "the layout wrote " + std::to_string(buildings) + " buildings and " + std::to_string(pieces) +
                       " road pieces";
        return false;
    }
    return ok;
}

// The load must restore every row written, or its figure is for a smaller town than it claims.
bool checkLargeSaveRestores() {
    dropGameObjects();
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();
    GameClass* g = MainClass::getInstance()->game;
    const size_t buildings = g->buildings.size(), roads = g->roads.size();
    dropGameObjects();
    if (buildings == static_cast<size_t>(kBuildings + kTrees) && roads == static_cast<size_t>(kRoadPieces)) return true;
    g_setupError = "the large save restores " + std::to_string(buildings) + " of " +
                   std::to_string(kBuildings + kTrees) + " buildings and trees and " + std::to_string(roads) + " of " +
                   std::to_string(kRoadPieces) + " road pieces";
    return false;
}

// Keeps each run's CPU time as well.
class CpuTimesReporter : public bench::TimesReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) cpu_[r.benchmark_name()] = r.GetAdjustedCPUTime();
        bench::TimesReporter::ReportRuns(runs);
    }
    double cpuOf(const std::string& name) const {
        auto it = cpu_.find(name);
        return it == cpu_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, double> cpu_;
};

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

// Reads every table straight through SQLite: prepare, step every row, read every column.
size_t plainRead(const std::string& path) {
    size_t rows = 0, bytes = 0;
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
    return rows;
}

void BM_PlainSqliteRead(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    const std::string path = g_dataDir + "GameData.db3";
    size_t rows = 0;
    for (auto _ : state) rows = plainRead(path);
    state.counters["rows"] = static_cast<double>(rows);
}

// The two side by side: each iteration a complete load and then a plain read, each timed on
// its own (in turn first and second), so that both meet the machine in the same state (on a shared machine its speed
// moves between benchmarks by more than the ratio's margin). The figure is the median of the
// iterations' ratios; the iteration's time is the load's.
double g_pairedLoad = -1, g_pairedPlain = -1, g_pairedRatio = -1;
size_t g_pairs = 0;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? -1 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_LoadAgainstPlainRead(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    const std::string path = g_dataDir + "GameData.db3";
    std::vector<double> loads, plains, ratios;
    bool plainFirst = false;
    for (auto _ : state) {
        dropGameObjects();
        makeGameObjects();
        // In turn first and second, so that neither always finds the caches as the other left them.
        plainFirst = !plainFirst;
        auto t = clock::now();
        double plain = 0;
        if (plainFirst) {
            benchmark::DoNotOptimize(plainRead(path));
            const auto now = clock::now();
            plain = std::chrono::duration<double>(now - t).count();
            t = now;
        }
        MainClass::getInstance()->game->parseGameData();
        const auto loaded = clock::now();
        const double load = std::chrono::duration<double>(loaded - t).count();
        if (!plainFirst) {
            benchmark::DoNotOptimize(plainRead(path));
            plain = std::chrono::duration<double>(clock::now() - loaded).count();
        }
        state.SetIterationTime(load);
        loads.push_back(load * 1e3);
        plains.push_back(plain * 1e3);
        if (plain > 0) ratios.push_back(load / plain);
    }
    g_pairedLoad = median(loads);
    g_pairedPlain = median(plains);
    g_pairedRatio = median(ratios);
    g_pairs = ratios.size();
    state.counters["load_ms"] = g_pairedLoad;
    state.counters["plain_ms"] = g_pairedPlain;
    state.counters["ratio"] = g_pairedRatio;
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
BENCHMARK(BM_LoadAgainstPlainRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    // The game's debug lines would drown the report; count them instead.
    eng::setLogSink([](const std::string&) { ++g_logLines; });
    eng::Director::getInstance()->setBackend(eng::createHeadlessBackend());
    // The Java side's clock: every stamp is "now", so nothing has elapsed.
    bench::setClock(1700000000, false);
    if (makeLargeSave()) checkLargeSaveRestores();
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_load: %s\n", g_setupError.c_str());

    benchmark::Initialize(&argc, argv);
    CpuTimesReporter reporter;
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
        // On a shared disk the wall clock also holds waits for other programs' writes.
        const double loadCpu = reporter.cpuOf("BM_CompleteLoad/map:1/iterations:20");
        const double plainCpu = reporter.cpuOf("BM_PlainSqliteRead");
        if (loadCpu >= 0 && plainCpu > 0)
            std::printf("CPU time: complete load %.2f ms, plain SQLite read %.2f ms, ratio %.1f\n", loadCpu, plainCpu,
                        loadCpu / plainCpu);
    }
    if (g_pairedRatio > 0)
        std::printf("side by side, medians of %d pairs run back to back: complete load %.2f ms, plain SQLite read "
                    "%.2f ms, ratio %.2f\n",
                    int(g_pairs), g_pairedLoad, g_pairedPlain, g_pairedRatio);
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_dataDir.empty()) fs::remove_all(fs::path(g_dataDir).parent_path(), ec);
    // A town short of its rows measured something else: no figure, and a failing status.
    return g_setupError.empty() ? 0 : 1;
}
