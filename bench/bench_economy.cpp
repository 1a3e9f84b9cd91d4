// The economy's catch-up on load. A town closed 30 days ago with a timer running in every
// building is loaded beside the same town saved at rest: the difference is the catch-up on
// load, what rebuilding every session with its elapsed time and its display on the map
// (countdown, bar, speed-up button, animation) adds to the complete load. Then the first
// second after the load, in which every timer ends and writes its rows. (Opening the
// economy's popups is bench_popups.)
//
// Two towns: "busy", every 4 x 4 block of the zone off the main road (182, the most the
// playable square holds) producing, upgrading, researching a product and an attribute, or
// training; "sites", 300 buildings (125 of those kinds and 175 houses under construction).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "app/StateDump.h"
#include "buildings/Building.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "state/GameClass.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1700000000;
constexpr long long kClosedFor = 30LL * 24 * 3600;
// The zone's six lines.
const char* const kLines[] = {"fruit", "snack", "textile", "tea", "coffee", "rubber"};

// How many buildings of each activity; the large kinds stand on 4 x 4 tiles, houses four to
// such a block.
struct TownPlan {
    const char* name;
    int producing, upgrading, researching, training, houses;
    int buildings() const { return producing + upgrading + researching + training + houses; }
    // Every building's timer, and an attribute research in each research centre.
    int timers() const { return buildings() + researching; }
};
const TownPlan kBusy{"busy", 47, 45, 45, 45, 0};
const TownPlan kSites{"sites", 50, 25, 25, 25, 175};

// A town's two saves, one with every timer running and one at rest.
struct TownSaves {
    const TownPlan* plan;
    std::string running, resting;
};
TownSaves g_busy{&kBusy, "", ""}, g_sites{&kSites, "", ""};

std::string g_assets, g_root;
std::string g_setupError;

using bench::column;
using bench::dropGameObjects;
using bench::makeGameObjects;

bool exec(sqlite3* db, const std::string& sql) { return bench::exec(db, sql, g_setupError); }

void useDataDir(const std::string& dir) { eng::FileUtils::getInstance()->setWritablePath(dir); }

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
bool makeTown(const std::string& dir, const TownPlan& plan, bool running) {
    fs::create_directories(dir);
    useDataDir(dir);
    makeGameObjects();
    MainClass::getInstance()->game->parseGameData();  // copies and transfers the defaults
    dropGameObjects();

    const auto spots = blocks();
    if (static_cast<size_t>(plan.buildings() - plan.houses + (plan.houses + 3) / 4) > spots.size()) {
        g_setupError = std::string("the ") + plan.name + " town does not fit on the zone";
        return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "GameData.db3").c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Buildings; DELETE FROM Trees WHERE World = 0; "
                                            "DELETE FROM Roads WHERE World = 0;");
    const std::string stamp = std::to_string(kNow - kClosedFor);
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
    for (int i = 0; i < plan.producing; ++i) {
        const std::string line = kLines[i % 6];
        producingFactory.emplace(line, uid);
        insert(line + "_factory", bigTile(), 2, "PRODUCTION_PROGRESS", ", ProductId, ProductCount, ProductionXP",
               "10, 0, 0, '" + products[line].front() + "', 10, 5");
    }
    for (int i = 0; i < plan.upgrading; ++i) {
        const std::string line = kLines[i % 6];
        insert(line + "_factory", bigTile(), 2, "UPGRADING", "", "10, 0, 0");
    }
    std::vector<int> centres;
    for (int i = 0; i < plan.researching; ++i) {
        const std::string line = kLines[i % 6];
        const auto& list = products[line];
        centres.push_back(uid);
        insert(line + "_rnd", bigTile(), 0, "RESEARCH_PROGRESS", ", ProductId, ResearchSpeedupCost",
               "0, 0, 0, '" + list[static_cast<size_t>(i / 6) % list.size()] + "', 3");
    }
    for (int i = 0; i < plan.training; ++i) {
        const std::string line = kLines[i % 6];
        insert(line + "_training", bigTile(), 0, "TRAINING_PROGRESS", ", TraineeCount, ParentUID, ParentType",
               "0, 0, 0, 10, " + std::to_string(producingFactory[line]) + ", '" + line + "_factory'");
    }
    for (int i = 0; i < plan.houses; ++i) {
        const auto [x, y] = spots.at(block + static_cast<size_t>(i / 4));
        const int dx = (i % 4) % 2 * 2, dy = (i % 4) / 2 * 2;
        insert("cottage_res", (x - dx) * 100 + (y - dy), 1, "UNDER_CONSTRUCTION", "", "0, 0, 0");
    }
    // Attribute research: each centre one attribute of a product of its line (the
    // attributes of a product are researched one at a time, so no two centres share one).
    if (running)
        for (size_t i = 0; ok && i < centres.size(); ++i) {
            const std::string line = kLines[i % 6];
            const auto& list = products[line];
            static const char* const kAttributes[] = {"Quality", "Shelf Life", "Packaging", "Taste"};
            const size_t round = i / 6;
            ok = exec(db, "UPDATE ProductCurrentStats SET Upgrading = 1, ResearchCenterUID = " +
                              std::to_string(centres[i]) + ", StartTime = '" + stamp +
                              "', TotalTime = 600, World = 0 WHERE ProductId = '" +
                              list[(round + 1) % list.size()] + "' AND Attribute = '" +
                              kAttributes[round / list.size() % 4] + "'");
        }
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = " + std::to_string(uid - 101) + " WHERE World = 0");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

int runningAttributeResearch() {
    int n = 0;
    for (const GameClass::ProductAttributeStat& a : MainClass::getInstance()->game->attributeStats) n += a.inProgress;
    return n;
}

// Both saves of the town; a town that does not load whole, every timer running, measures nothing.
bool makeTowns(TownSaves& town) {
    const TownPlan& plan = *town.plan;
    town.running = g_root + "/" + plan.name + "-running/";
    town.resting = g_root + "/" + plan.name + "-resting/";
    if (!makeTown(town.running, plan, true) || !makeTown(town.resting, plan, false)) return false;
    GameClass* g = loadGame(town.running);
    const int shown = static_cast<int>(g->buildings.size());
    const int timers = runningActivities() + runningAttributeResearch();
    dropGameObjects();
    if (shown != plan.buildings() || timers != plan.timers()) {
        g_setupError = std::string("the ") + plan.name + " town loads " + std::to_string(shown) + " buildings with " +
                       std::to_string(timers) + " timers running, not " + std::to_string(plan.buildings()) +
                       " with " + std::to_string(plan.timers());
        return false;
    }
    return true;
}

bool setUp() {
    g_assets = bench::assetDir();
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
    eng::FileUtils::getInstance()->setSearchPaths({g_assets, g_assets + "/art_assets/1280x720_v3/Resources"});
    return makeTowns(g_busy) && makeTowns(g_sites);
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

// The complete load. running:1 the town with every timer 30 days old; running:0 the same
// town at rest.
void BM_LoadTown(benchmark::State& state, const TownSaves* town) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    SavedTown saved(state.range(0) ? town->running : town->resting);
    int shown = 0, running = 0;
    for (auto _ : state) {
        state.PauseTiming();
        saved.reset();
        makeGameObjects();
        state.ResumeTiming();
        MainClass::getInstance()->game->parseGameData();
        state.PauseTiming();
        shown = static_cast<int>(MainClass::getInstance()->game->buildings.size());
        running = runningActivities() + runningAttributeResearch();
        state.ResumeTiming();
    }
    state.counters["buildings"] = shown;
    state.counters["timers"] = running;
}

// The first second after the load: every timer's tick finds its time up and ends it (the
// products wait, the levels go up, the research is done, the workers are trained, the houses
// stand), writing its rows. running:0 the same second on the town at rest.
void BM_FirstSecond(benchmark::State& state, const TownSaves* town) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    SavedTown saved(state.range(0) ? town->running : town->resting);
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        saved.reset();
        makeGameObjects();
        MainClass::getInstance()->game->parseGameData();
        state.ResumeTiming();
        for (int i = 0; i < 61; ++i) eng::Director::getInstance()->stepFrame(false);
        state.PauseTiming();
        left = runningActivities() + runningAttributeResearch();
        state.ResumeTiming();
    }
    state.counters["timersLeft"] = left;
}

BENCHMARK_CAPTURE(BM_LoadTown, busy, &g_busy)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_LoadTown, sites, &g_sites)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_FirstSecond, busy, &g_busy)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_FirstSecond, sites, &g_sites)->Arg(1)->Arg(0)->ArgNames({"running"})->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

void printSummary(const bench::TimesReporter& reporter, const TownPlan& plan) {
    const std::string load = std::string("BM_LoadTown/") + plan.name + "/running:";
    const std::string second = std::string("BM_FirstSecond/") + plan.name + "/running:";
    // The medians of five runs: one disturbed run on a shared machine does not move them.
    auto median = [&](const std::string& name) { return reporter.of(name + "/iterations:10/repeats:5_median"); };
    const double running = median(load + "1"), resting = median(load + "0");
    const double ending = median(second + "1"), quiet = median(second + "0");
    if (running >= 0 && resting >= 0)
        std::printf("%s town of %d buildings: complete load %.2f ms with %d timers to catch up, %.2f ms at rest: "
                    "catch-up on load %.2f ms\n",
                    plan.name, plan.buildings(), running, plan.timers(), resting, running - resting);
    if (ending >= 0 && quiet >= 0)
        std::printf("%s town: first second %.2f ms ending them, %.2f ms at rest: ending the timers %.2f ms\n", plan.name,
                    ending, quiet, ending - quiet);
}

}  // namespace

int main(int argc, char** argv) {
    // The Java side's clock stands at kNow: a stamp of 30 days ago has 30 days elapsed.
    bench::startHeadless(kNow, true);
    setUp();

    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    dropGameObjects();

    printSummary(reporter, kBusy);
    printSummary(reporter, kSites);
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_economy: %s\n", g_setupError.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
    return 0;
}
