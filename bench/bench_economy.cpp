// The economy's catch-up: a town of 300 buildings whose productions, upgrades, product and
// attribute research, trainings and constructions were all running when the game closed 30
// days ago. Its complete load beside the same town at rest, the first second after the load in
// which every timer ends, and opening the warehouse (its scene file and its boxes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/MainClass.h"
#include "app/StateDump.h"
#include "buildings/Building.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/JavaBridge.h"
#include "eng/Log.h"
#include "persistence/CoreXMLParser.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"

#ifndef SMOKESTACK_ASSET_DIR_DEFAULT
#define SMOKESTACK_ASSET_DIR_DEFAULT ""
#endif

namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1700000000;
constexpr long long kClosedFor = 30LL * 24 * 3600;
// Of the 300: four kinds of large building on 4 x 4 tiles, houses four to such a block.
constexpr int kProducing = 50, kUpgrading = 25, kResearching = 25, kTraining = 25, kHouses = 175;
constexpr int kBuildings = kProducing + kUpgrading + kResearching + kTraining + kHouses;
// The zone's six lines.
const char* const kLines[] = {"fruit", "snack", "textile", "tea", "coffee", "rubber"};

std::string g_assets, g_root, g_running, g_resting;
std::string g_setupError;

std::string assetDir() {
    const char* env = std::getenv("SMOKESTACK_ASSET_DIR");
    return env && *env ? env : SMOKESTACK_ASSET_DIR_DEFAULT;
}

bool exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok) g_setupError = std::string(err ? err : "?") + " in " + sql.substr(0, 100);
    sqlite3_free(err);
    return ok;
}

std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

void useDataDir(const std::string& dir) { eng::FileUtils::getInstance()->setWritablePath(dir); }

void makeGameObjects() {
    MainClass* m = MainClass::getInstance();
    eng::Director::getInstance()->runWithScene(m);
    GameComposition parts;
    parts.clouds = false;
    parts.notices = true;
    m->composeGame(parts);
}

void dropGameObjects() {
    if (MainClass::hasInstance()) {
        eng::Director::getInstance()->runWithScene(nullptr);
        MainClass::destroyInstance();
    }
    CoreXMLParser::destroyInstance();
}

GameClass* loadGame(const std::string& dir) {
    dropGameObjects();
    useDataDir(dir);
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();
    return MainClass::getInstance()->game;
}

int runningActivities() {
    int n = 0;
    for (Building* b : MainClass::getInstance()->game->buildings) n += StateDump::activityOf(b).what != nullptr;
    return n;
}

// The 4 x 4 blocks of the playable square left and right of the main road (column 50), as
// anchor tiles (a footprint reaches back from its anchor).
std::vector<std::pair<int, int>> blocks() {
    std::vector<std::pair<int, int>> out;
    for (int y = 27; y <= 79; y += 4) {
        for (int x = 27; x <= 47; x += 4) out.emplace_back(x, y);
        for (int x = 54; x <= 78; x += 4) out.emplace_back(x, y);
    }
    return out;
}

// A first start, then the town: `running` saves every timer as started 30 days before now.
bool makeTown(const std::string& dir, bool running) {
    fs::create_directories(dir);
    useDataDir(dir);
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();  // copies and transfers the defaults
    dropGameObjects();

    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "GameData.db3").c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Buildings; DELETE FROM Trees WHERE World = 0; "
                                            "DELETE FROM Roads WHERE World = 0;");
    const std::string stamp = std::to_string(kNow - kClosedFor);
    const auto spots = blocks();
    size_t block = 0;
    int uid = 101;
    std::map<std::string, std::vector<std::string>> products;  // line -> its products
    for (const char* line : kLines)
        products[line] = column(db, std::string("SELECT productId FROM Product WHERE researchCenter = '") + line +
                                        "_rnd' ORDER BY rowid");
    std::map<std::string, int> producingFactory;  // line -> a factory a training centre trains for
    auto insert = [&](const std::string& type, int tile, int level, const char* state, const std::string& extraCols,
                      const std::string& extraValues) {
        ok = ok && exec(db, "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, "
                            "AssignedWorkers, TrainedWorkers, World" + extraCols + ") VALUES (" +
                                std::to_string(uid) + ", '" + type + "', " + std::to_string(tile) + ", " +
                                std::to_string(level) + ", '" + (running ? state : "CONSTRUCTED") + "', 0, '" +
                                (running ? stamp : "0") + "', " + extraValues + ")");
        ++uid;
    };
    auto bigTile = [&]() {
        const auto [x, y] = spots.at(block++);
        return x * 100 + y;
    };
    for (int i = 0; i < kProducing; ++i) {
        const std::string line = kLines[i % 6];
        producingFactory.emplace(line, uid);
        insert(line + "_factory", bigTile(), 2, "PRODUCTION_PROGRESS", ", ProductId, ProductCount, ProductionXP",
               "10, 0, 0, '" + products[line].front() + "', 10, 5");
    }
    for (int i = 0; i < kUpgrading; ++i) {
        const std::string line = kLines[i % 6];
        insert(line + "_factory", bigTile(), 2, "UPGRADING", "", "10, 0, 0");
    }
    std::vector<int> centres;
    for (int i = 0; i < kResearching; ++i) {
        const std::string line = kLines[i % 6];
        const auto& list = products[line];
        centres.push_back(uid);
        insert(line + "_rnd", bigTile(), 0, "RESEARCH_PROGRESS", ", ProductId, ResearchSpeedupCost",
               "0, 0, 0, '" + list[static_cast<size_t>(i / 6) % list.size()] + "', 3");
    }
    for (int i = 0; i < kTraining; ++i) {
        const std::string line = kLines[i % 6];
        insert(line + "_training", bigTile(), 0, "TRAINING_PROGRESS", ", TraineeCount, ParentUID, ParentType",
               "0, 0, 0, 10, " + std::to_string(producingFactory[line]) + ", '" + line + "_factory'");
    }
    for (int i = 0; i < kHouses; ++i) {
        const auto [x, y] = spots.at(block + static_cast<size_t>(i / 4));
        const int dx = (i % 4) % 2 * 2, dy = (i % 4) / 2 * 2;
        insert("cottage_res", (x - dx) * 100 + (y - dy), 1, "UNDER_CONSTRUCTION", "", "0, 0, 0");
    }
    // Attribute research: each centre one attribute of a product of its line.
    if (running)
        for (size_t i = 0; ok && i < centres.size(); ++i) {
            const std::string line = kLines[i % 6];
            const auto& list = products[line];
            ok = exec(db, "UPDATE ProductCurrentStats SET Upgrading = 1, ResearchCenterUID = " +
                              std::to_string(centres[i]) + ", StartTime = '" + stamp +
                              "', TotalTime = 600, World = 0 WHERE ProductId = '" +
                              list[(i / 6 + 1) % list.size()] + "' AND Attribute = 'Quality'");
        }
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = " + std::to_string(uid - 101) + " WHERE World = 0");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool setUp() {
    g_assets = assetDir();
    if (g_assets.empty() || !fs::exists(g_assets + "/XML/GameData.db3")) {
        g_setupError = "no built GameData.db3 (set SMOKESTACK_ASSET_DIR to the build's Resources)";
        return false;
    }
    char pattern[] = "/tmp/smokestack-bench-economy-XXXXXX";
    if (!mkdtemp(pattern)) {
        g_setupError = "no temp folder";
        return false;
    }
    g_root = pattern;
    g_running = g_root + "/running/";
    g_resting = g_root + "/resting/";
    eng::FileUtils::getInstance()->setSearchPaths({g_assets, g_assets + "/art_assets/1280x720_v3/Resources"});
    if (!makeTown(g_running, true) || !makeTown(g_resting, false)) return false;
    // A town that did not load whole measures nothing.
    GameClass* g = loadGame(g_running);
    const int shown = static_cast<int>(g->buildings.size()), running = runningActivities();
    dropGameObjects();
    if (shown != kBuildings || running != kBuildings) {
        g_setupError = "the town loads " + std::to_string(shown) + " buildings with " + std::to_string(running) +
                       " timers running, not " + std::to_string(kBuildings);
        return false;
    }
    return true;
}

// Loading writes what it caught up: every iteration starts from the save as it was made.
class SavedTown {
public:
    explicit SavedTown(const std::string& dir) : dir_(dir), save_(dir + "GameData.db3"), copy_(save_ + ".bench") {
        fs::copy_file(save_, copy_, fs::copy_options::overwrite_existing);
    }
    ~SavedTown() {
        dropGameObjects();
        restore();
    }
    // The game objects gone and the save as it was, ready to load.
    void reset() {
        dropGameObjects();
        restore();
        useDataDir(dir_);
    }

private:
    void restore() { fs::copy_file(copy_, save_, fs::copy_options::overwrite_existing); }
    std::string dir_, save_, copy_;
};

// running:1 the town with every timer 30 days old; running:0 the same town at rest.
void BM_LoadTown(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    SavedTown town(state.range(0) ? g_running : g_resting);
    int shown = 0, running = 0;
    for (auto _ : state) {
        state.PauseTiming();
        town.reset();
        makeGameObjects();
        state.ResumeTiming();
        MainClass::getInstance()->game->parseGameData();
        state.PauseTiming();
        shown = static_cast<int>(MainClass::getInstance()->game->buildings.size());
        running = runningActivities();
        state.ResumeTiming();
    }
    state.counters["buildings"] = shown;
    state.counters["timers"] = running;
}

// The first second after the load: every timer's tick finds its time up and ends it (the
// products wait, the levels go up, the research is done, the workers are trained, the houses
// stand), writing its rows. running:0 the same second on the town at rest.
void BM_FirstSecond(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    SavedTown town(state.range(0) ? g_running : g_resting);
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        town.reset();
        makeGameObjects();
        MainClass::getInstance()->game->parseGameData();
        state.ResumeTiming();
        for (int i = 0; i < 61; ++i) eng::Director::getInstance()->stepFrame(false);
        state.PauseTiming();
        left = runningActivities();
        state.ResumeTiming();
    }
    state.counters["timersLeft"] = left;
}

// Opening the warehouse: its scene file read and bound, one box per product in stock.
void BM_OpenWarehouse(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    GameClass* g = loadGame(g_resting);
    g->warehouse.clear();
    const int products = static_cast<int>(state.range(0));
    for (int i = 0; i < products && i < static_cast<int>(g->products.size()); ++i)
        g->addToWarehouse(g->products[static_cast<size_t>(i)].productId, 5 + i, false);
    for (auto _ : state) {
        g->showPopUp(WAREHOUSE_POPUP);
        state.PauseTiming();
        if (!g->popupFor(WAREHOUSE_POPUP)) state.SkipWithError("the warehouse did not open");
        g->currentPopup = WAREHOUSE_POPUP;
        g->hidePopUp();
        eng::Director::getInstance()->stepFrame(false);  // lets the closed popup go
        state.ResumeTiming();
    }
    state.counters["boxes"] = static_cast<double>(g->warehouse.size());
    dropGameObjects();
}

BENCHMARK(BM_LoadTown)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstSecond)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenWarehouse)->Arg(0)->Arg(6)->Arg(33)->ArgNames({"products"})->Unit(benchmark::kMicrosecond);

class KeepTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double of(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? -1 : it->second;
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // The game's debug lines would drown the report.
    eng::setLogSink([](const std::string&) {});
    eng::Director::getInstance()->setBackend(eng::createHeadlessBackend());
    eng::Director::getInstance()->setDesignResolutionSize(1280, 720);
    eng::Director::getInstance()->setAnimationInterval(1.0 / 60);
    // The Java side's clock stands at kNow: a stamp of 30 days ago has 30 days elapsed.
    auto* bridge = eng::JavaBridge::getInstance();
    bridge->registerStaticMethod(FBJavaLoginClassName, "getCurrentTime", "()Ljava/lang/String;",
                                 [](const std::vector<std::string>&) { return std::to_string(kNow); });
    bridge->registerStaticMethod(FBJavaLoginClassName, "timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
                                 [](const std::vector<std::string>& a) {
                                     const long long stamp = a.empty() ? 0 : std::atoll(a[0].c_str());
                                     return std::to_string(stamp > 0 && kNow > stamp ? kNow - stamp : 0);
                                 });
    setUp();

    benchmark::Initialize(&argc, argv);
    KeepTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    dropGameObjects();

    const double running = reporter.of("BM_LoadTown/running:1/iterations:10");
    const double resting = reporter.of("BM_LoadTown/running:0/iterations:10");
    const double second = reporter.of("BM_FirstSecond/running:1/iterations:10");
    const double quiet = reporter.of("BM_FirstSecond/running:0/iterations:10");
    if (running >= 0 && resting >= 0)
        std::printf("complete load %.2f ms with %d timers to catch up, %.2f ms at rest: catch-up on load %.2f ms\n",
                    running, kBuildings, resting, running - resting);
    if (second >= 0 && quiet >= 0)
        std::printf("first second %.2f ms ending them, %.2f ms at rest: ending the timers %.2f ms\n", second, quiet,
                    second - quiet);
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_economy: %s\n", g_setupError.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
    return 0;
}
