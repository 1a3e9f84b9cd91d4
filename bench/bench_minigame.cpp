// One frame of the commodity minigame on the headless software renderer, updated and drawn
// the way the game runs it: the board full (23 commodities, about half of them bought with
// their price boxes and arrows, and 2 power-ups on the other cells), every price ticking, the
// ring of a running power-up on the HUD and the money bar with its milestones; and the same
// play with nothing on its board. Beside them, a frame of the starting town with the HUD,
// measured the same way. The summary line sets them side by side.
//
// The built art and the shipped database are used (SMOKESTACK_ASSET_DIR or the build's
// Resources); the save is made in a temporary folder and removed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Renderer.h"
#include "minigame/Commodity.h"
#include "minigame/MiniGame.h"
#include "minigame/PowerUp.h"
#include "state/GameClass.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kCommodities = 23;

struct Game {
    Director* dir = nullptr;
    MainClass* main = nullptr;
    std::string data;
    bool ready = false;
};

Game& game() {
    static Game g = [] {
        Game g;
        bench::startHeadless(1700000000, false);
        g.dir = Director::getInstance();
        const std::string assets = bench::assetDir();
        std::vector<std::string> paths;
        if (!assets.empty()) {
            paths.push_back(assets + "/");
            paths.push_back(assets + "/art_assets/1280x720_v3/Resources/");
        }
        FileUtils::getInstance()->setSearchPaths(paths);
        g.data = (fs::temp_directory_path() / ("smokestack-minigame-" + std::to_string(::getpid()))).string() + "/";
        fs::create_directories(g.data);
        FileUtils::getInstance()->setWritablePath(g.data);
        g.main = MainClass::getInstance();
        g.dir->runWithScene(g.main);
        GameComposition parts;  // the town, its clouds and the HUD, as the game has them
        parts.notices = true;
        g.main->composeGame(parts);
        g.main->game->parseGameData();
        g.main->game->tutorialStep = 40;
        g.main->game->playerCoins = 1000000000;
        g.ready = g.main->world && g.main->hud;
        return g;
    }();
    return g;
}

// Fills every free cell: commodities that never leave, then power-ups on what is left.
void fillBoard(MiniGame* mg) {
    while (mg->freeCells > 0) {
        if (static_cast<int>(mg->commodities.size()) < kCommodities) {
            mg->popCommodity(0);
            Commodity* c = mg->commodities.back().get();
            if (mg->commodities.size() % 2 == 0) c->onTap(MULTIPLIER_NONE);  // bought: box and arrow
        } else {
            mg->availablePowerUps = {POWERUP_MULTIPLIER_15X, POWERUP_MULTIPLIER_2X};
            mg->popPowerUp(0);
        }
    }
}

MiniGame* openBoard(Game& g, bool full) {
    if (g.main->miniGame) g.main->closeMiniGame();
    PowerUps all;
    all.extraTime = all.multiplier15 = all.multiplier2 = all.multiplier25 = true;
    MiniGame::seedRandom(1);
    g.main->initMiniGame(all);
    MiniGame* mg = g.main->miniGame;
    for (int i = 0; i < 600 && mg->phase() != MiniGame::PHASE_RUNNING; ++i) g.dir->stepFrame(false);
    mg->timeLeft = 1000000;
    // Prices swing as usual; no commodity's time runs out within the run.
    for (auto& c : mg->playCommodities) c.priceIncRate = 1000000;
    if (!full) {
        // The board and the HUD alone: nothing pops.
        mg->playCommodities.clear();
        mg->availablePowerUps.clear();
        return mg;
    }
    fillBoard(mg);
    mg->showPowerUpAnim(POWERUP_MULTIPLIER_2X, 1000000);
    MiniGame::addProfit(45);  // the bar part way to its first milestone
    for (int i = 0; i < 30; ++i) g.dir->stepFrame(false);  // every piece grown to its size
    return mg;
}

void counters(benchmark::State& state, Game& g) {
    const RenderStats& s = g.dir->getRenderer()->stats();
    state.counters["quads"] = s.quads;
    state.counters["batches"] = s.batches;
}

void BM_TownFrame(benchmark::State& state) {
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the game did not load (build the assets first)");
        return;
    }
    if (g.main->miniGame) g.main->closeMiniGame();
    g.dir->stepFrame(true);
    for (auto _ : state) g.dir->stepFrame(true);
    counters(state, g);
    state.SetLabel(std::to_string(g.main->game->buildings.size()) + " buildings, " +
                   std::to_string(g.main->game->roads.size()) + " roads, HUD");
}

void BM_MiniGameFrame(benchmark::State& state) {
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the game did not load (build the assets first)");
        return;
    }
    const bool full = state.range(0) != 0;
    MiniGame* mg = openBoard(g, full);
    g.dir->stepFrame(true);
    int bought = 0;
    for (const auto& c : mg->commodities) bought += c->bought;
    for (auto _ : state) {
        if (full && mg->freeCells > 0) {  // a power-up's short stay ended: put one back, untimed
            state.PauseTiming();
            fillBoard(mg);
            state.ResumeTiming();
        }
        g.dir->stepFrame(true);
    }
    counters(state, g);
    state.SetLabel(std::to_string(mg->commodities.size()) + " commodities (" + std::to_string(bought) + " bought), " +
                   std::to_string(mg->boardPowerUps.size()) + " power-ups, ring " + (mg->powerUpRing ? "on" : "off"));
}

BENCHMARK(BM_TownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MiniGameFrame)->ArgName("full")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double town = reporter.of("BM_TownFrame"), empty = reporter.of("BM_MiniGameFrame/full:0"),
                 play = reporter.of("BM_MiniGameFrame/full:1");
    if (town > 0 && play > 0 && empty > 0)
        std::printf("minigame frame %.0f us (its empty board %.0f us), town frame %.0f us: the full board costs %.2f "
                    "town frames\n",
                    play, empty, town, play / town);
    if (MainClass::hasInstance() && MainClass::getInstance()->miniGame) MainClass::getInstance()->closeMiniGame();
    const std::string data = game().data;
    benchmark::Shutdown();
    bench::dropGameObjects();
    Director::destroyInstance();
    std::error_code ec;
    fs::remove_all(data, ec);
    return 0;
}
