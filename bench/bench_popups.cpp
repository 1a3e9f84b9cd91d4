// Opening each of the economy's popups on a composed, loaded game, the way the player opens
// it: the factory's action ring by a tap on the factory, its info, assign-workers, upgrade,
// production and train-workers popups and the warehouse through the dispatcher
// (GameClass::showPopUp, which reads each scene file), the research screen by a tap on the
// centre, and its items menu by an attribute row's upgrade button. Closing is not timed.
// firstTime:1 opens it with none of its pictures decoded yet (the picture cache emptied before
// each opening), as the first time after a start; firstTime:0 as every time after.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Texture.h"
#include "state/GameClass.h"
#include "ui/ResearchPopup.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1700000000;
constexpr double kTargetMs = 10;
// Both stand beside the main road (column 50): the factory on its left, the centre on its right.
constexpr int kFactoryUid = 101, kCentreUid = 102;
const char* const kFactory = "fruit_factory";
const char* const kCentre = "fruit_rnd";

std::string g_root, g_setupError;

bool exec(sqlite3* db, const std::string& sql) { return bench::exec(db, sql, g_setupError); }

// A first start, then a factory and a research centre on the main road, every fruit product
// researched (so the research screen shows its attribute rows) and items in stock.
bool makeSave() {
    char pattern[] = "/tmp/smokestack-bench-popups-XXXXXX";
    if (!mkdtemp(pattern)) {
        g_setupError = "no temp folder";
        return false;
    }
    g_root = std::string(pattern) + "/";
    eng::FileUtils::getInstance()->setWritablePath(g_root);
    bench::makeGameObjects();
    MainClass::getInstance()->game->parseGameData();  // copies and transfers the defaults
    bench::dropGameObjects();

    sqlite3* db = nullptr;
    if (sqlite3_open((g_root + "GameData.db3").c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Buildings; DELETE FROM Trees WHERE World = 0; "
                                            "DELETE FROM Roads WHERE World = 0;");
    for (int y = 30; ok && y <= 45; ++y)
        ok = exec(db, "INSERT INTO Roads (TileId, Type, UID, IsDestructible, IsARoad, ConnectionValue, World) VALUES (" +
                          std::to_string(50 * 100 + y) + ", '1010.png', " + std::to_string(y) + ", 0, 1, 0, 0)");
    ok = ok && exec(db, "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, "
                        "AssignedWorkers, TrainedWorkers, World) VALUES (" +
                            std::to_string(kFactoryUid) + ", '" + kFactory + "', 4940, 2, 'CONSTRUCTED', 0, '0', 10, "
                            "10, 0), (" + std::to_string(kCentreUid) + ", '" + kCentre +
                            "', 5440, -1, 'CONSTRUCTED', 0, '0', -1, -1, 0)");
    for (const std::string& cert : bench::column(db, std::string("SELECT rCert FROM Product WHERE researchCenter = '") +
                                                         kCentre + "'"))
        ok = ok && exec(db, "INSERT OR REPLACE INTO Certificates (CertId, ResearchDone) VALUES ('" + cert + "', 1)");
    ok = ok && exec(db, "UPDATE Inventory SET ItemCount = 20");
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = 2 WHERE World = 0");
    ok = ok && exec(db, "UPDATE PlayerHUD SET Level = 20");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

GameClass* game() { return MainClass::getInstance()->game; }

template <class B>
B* building(int uid) {
    for (Building* b : game()->buildings)
        if (b->uid == uid)
            if (auto* kind = dynamic_cast<B*>(b)) return kind;
    return nullptr;
}

ResearchPopup* researchScreen() { return dynamic_cast<ResearchPopup*>(game()->popupFor(RESEARCH_POPUP)); }

eng::Node* findNamed(eng::Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->getName() == name) return n;
    for (eng::Node* c : n->getChildren())
        if (eng::Node* hit = findNamed(c, name)) return hit;
    return nullptr;
}

void stepFrame() { eng::Director::getInstance()->stepFrame(false); }

// One popup: how the player opens it, whether it is on screen, how it goes away; `before`
// and `after` are not timed (the research screen under its items menu).
struct Popup {
    std::function<void()> before, open;
    std::function<bool()> shown;
    std::function<void()> close, after;
};

void closeKind(PopUpTypes t) {
    game()->currentPopup = t;
    game()->hidePopUp();
}

Popup dispatched(PopUpTypes t, bool ofFactory) {
    return {nullptr,
            [t, ofFactory] {
                if (ofFactory) game()->showPopUp(t, kFactory, kFactoryUid);
                else game()->showPopUp(t);
            },
            [t] { return game()->popupFor(t) != nullptr; }, [t] { closeKind(t); }, nullptr};
}

void openResearchScreen() {
    if (ResearchCenter* c = building<ResearchCenter>(kCentreUid)) c->singleTapHadler();
}

const Popup kRing{nullptr,
                  [] {
                      if (Factory* f = building<Factory>(kFactoryUid)) f->singleTapHadler();
                  },
                  [] { return game()->openActionRing != nullptr; },
                  [] {
                      if (eng::Node* ring = game()->openActionRing) {
                          game()->openActionRing = nullptr;
                          ring->removeFromParent();
                      }
                  },
                  nullptr};
const Popup kResearchScreen{nullptr, openResearchScreen, [] { return researchScreen() != nullptr; },
                            [] { closeKind(RESEARCH_POPUP); }, nullptr};
const Popup kItemsMenu{openResearchScreen,
                       [] {
                           auto* button = dynamic_cast<eng::ControlButton*>(findNamed(researchScreen(), "attrUpgrade0_0"));
                           if (ResearchPopup* p = researchScreen()) p->showItemsNeededForResearch(button);
                       },
                       [] { return findNamed(researchScreen(), "slideInMenu") != nullptr; }, nullptr,
                       [] { closeKind(RESEARCH_POPUP); }};

void BM_OpenPopup(benchmark::State& state, const Popup* popup) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    bench::dropGameObjects();
    eng::FileUtils::getInstance()->setWritablePath(g_root);
    bench::makeGameObjects();
    game()->parseGameData();
    game()->tutorialStep = 40;  // past the tutorial, which would steer the taps
    // Every product in the warehouse: its fullest page.
    for (size_t i = 0; i < game()->products.size(); ++i)
        game()->addToWarehouse(game()->products[i].productId, 5 + static_cast<int>(i), false);
    stepFrame();
    for (auto _ : state) {
        state.PauseTiming();
        if (popup->before) popup->before();
        if (state.range(0)) eng::TextureCache::getInstance()->removeAll();
        state.ResumeTiming();
        popup->open();
        state.PauseTiming();
        if (!popup->shown()) {
            state.SkipWithError("it did not open");
            break;
        }
        if (popup->close) popup->close();
        if (popup->after) popup->after();
        stepFrame();  // lets what closed go
        state.ResumeTiming();
    }
    bench::dropGameObjects();
}

const Popup kInfo = dispatched(INFO_POPUP, true), kAssign = dispatched(ASSIGN_WORKERS_POPUP, true),
            kUpgrade = dispatched(UPGRADE_POPUP, true), kProduction = dispatched(PRODUCTION_POPUP, true),
            kTrain = dispatched(TRAIN_WORKERS_POPUP, true), kWarehouse = dispatched(WAREHOUSE_POPUP, false);

BENCHMARK_CAPTURE(BM_OpenPopup, ring, &kRing)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, info, &kInfo)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, assignWorkers, &kAssign)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, upgrade, &kUpgrade)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, production, &kProduction)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, trainWorkers, &kTrain)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, researchScreen, &kResearchScreen)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, itemsMenu, &kItemsMenu)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenPopup, warehouse, &kWarehouse)->Arg(1)->Arg(0)->ArgNames({"firstTime"})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench::startHeadless(kNow, true);
    const std::string assets = bench::assetDir();
    if (assets.empty() || !fs::exists(assets + "/XML/GameData.db3"))
        g_setupError = "no built GameData.db3 (set SMOKESTACK_ASSET_DIR to the build's Resources)";
    else {
        eng::FileUtils::getInstance()->setSearchPaths({assets, assets + "/art_assets/1280x720_v3/Resources"});
        makeSave();
    }

    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bench::dropGameObjects();

    for (const char* first : {"1", "0"}) {
        double slowest = -1;
        std::string which;
        for (const char* name : {"ring", "info", "assignWorkers", "upgrade", "production", "trainWorkers",
                                 "researchScreen", "itemsMenu", "warehouse"}) {
            const double us = reporter.of(std::string("BM_OpenPopup/") + name + "/firstTime:" + first);
            if (us > slowest) {
                slowest = us;
                which = name;
            }
        }
        if (slowest >= 0)
            std::printf("slowest popup to open %s: %s, %.2f ms (target %.0f ms)\n",
                        *first == '1' ? "the first time" : "again", which.c_str(), slowest / 1000, kTargetMs);
    }
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_popups: %s\n", g_setupError.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
    return 0;
}
