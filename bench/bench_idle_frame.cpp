// What a frame in which nothing changed costs the window's loop: stepping it and comparing
// what it would draw with the frame on screen (Director::drawIfChanged, which then neither
// draws nor presents), against stepping and drawing it whole as every frame was before, and
// against stepping it alone. The
// starting town with its HUD, the clouds hidden (they are what moves in an idle town), on the
// headless software renderer.
//
// The built art and the shipped database are used (SMOKESTACK_ASSET_DIR or the build's
// Resources); the save is made in a temporary folder and removed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "effects/Clouds.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "state/GameClass.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Town {
    Director* dir = nullptr;
    MainClass* main = nullptr;
    std::string data;
    size_t nodes = 0;
    bool ready = false;
};

size_t countNodes(const Node* n) {
    size_t c = 1;
    for (const auto& k : n->getChildren()) c += countNodes(k.get());
    return c;
}

Town& town() {
    static Town t = [] {
        Town t;
        bench::startHeadless(1700000000, false);
        t.dir = Director::getInstance();
        const std::string assets = bench::assetDir();
        std::vector<std::string> paths;
        if (!assets.empty()) {
            paths.push_back(assets + "/");
            paths.push_back(assets + "/art_assets/1280x720_v3/Resources/");
        }
        FileUtils::getInstance()->setSearchPaths(paths);
        t.data = (fs::temp_directory_path() / ("smokestack-idle-" + std::to_string(::getpid()))).string() + "/";
        fs::create_directories(t.data);
        FileUtils::getInstance()->setWritablePath(t.data);
        t.main = MainClass::getInstance();
        t.dir->runWithScene(t.main);
        GameComposition parts;
        parts.notices = true;
        t.main->composeGame(parts);
        t.main->game->parseGameData();
        t.main->game->tutorialStep = 40;
        t.ready = t.main->world && t.main->hud && t.main->clouds;
        if (t.ready) {
            t.main->clouds->setVisible(false);
            for (int i = 0; i < 60; ++i) t.dir->stepFrame(false);  // the load's one-off changes are over
            t.nodes = countNodes(t.main);
        }
        return t;
    }();
    return t;
}

void BM_IdleFrame(benchmark::State& state) {
    Town& t = town();
    if (!t.ready) {
        state.SkipWithError("the town did not load (build the assets first)");
        return;
    }
    // 1: compared, drawn when changed; 0: drawn whole; 2: stepped only.
    const int64_t mode = state.range(0);
    t.dir->stepFrame(false);
    t.dir->drawIfChanged();
    const unsigned long before = t.dir->getPresentCount();
    for (auto _ : state) {
        t.dir->stepFrame(false);
        if (mode == 1)
            t.dir->drawIfChanged();
        else if (mode == 0)
            t.dir->drawScene();
    }
    state.counters["drawn"] =
        benchmark::Counter(double(t.dir->getPresentCount() - before), benchmark::Counter::kAvgIterations);
    state.SetLabel(std::to_string(t.main->game->buildings.size()) + " buildings, " + std::to_string(t.nodes) +
                   " nodes");
}

BENCHMARK(BM_IdleFrame)->ArgName("compared")->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double compared = reporter.of("BM_IdleFrame/compared:1"), drawn = reporter.of("BM_IdleFrame/compared:0"),
                 stepped = reporter.of("BM_IdleFrame/compared:2");
    if (compared > 0 && drawn > 0 && stepped > 0)
        std::printf("an unchanged frame: %.0f us stepped and compared, %.0f us stepped and drawn, %.0f us stepped "
                    "alone\n",
                    compared, drawn, stepped);
    const std::string data = town().data;
    benchmark::Shutdown();
    bench::dropGameObjects();
    Director::destroyInstance();
    std::error_code ec;
    fs::remove_all(data, ec);
    return 0;
}
