// The writes of one player action, from the action to its rows being durable: each action
// runs through the game's own operations inside an engine work scope, as a dispatched tap
// does, and the scope's end commits the transaction. Against it, the same statements (caught
// with their values as SQLite runs them) replayed in one plain SQLite transaction on a copy
// of the file as it stood before the action, on a connection already open.
//
// The actions, on a town with a fruit factory on the main road: place a house (its purchase
// in the shop, then the done button), start a production (a coin button of the production
// popup), collect the finished batch, sell it from the warehouse. Every iteration is timed on
// its own; p50 and p99 are of those times.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/MainClass.h"
#include "buildings/Factory.h"
#include "buildings/ProductionPopup.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/WorkScope.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "ui/ShopPopup.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1700000000;
constexpr int kFactoryUid = 101;
const char* const kFactory = "fruit_factory";
constexpr int kSamples = 200;

std::string g_root, g_dir, g_save, g_pristine, g_setupError;

bool exec(sqlite3* db, const std::string& sql) { return bench::exec(db, sql, g_setupError); }

// ---------------------------------------------------------------- catching the statements

// While set, every statement any connection starts is added here with its values in place.
std::vector<std::string>* g_caught = nullptr;

int traceStatement(unsigned, void*, void* stmt, void*) {
    if (!g_caught) return 0;
    char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (text) g_caught->emplace_back(text);
    sqlite3_free(text);
    return 0;
}

int traceEveryConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceStatement, nullptr);
    return SQLITE_OK;
}

// ---------------------------------------------------------------- the town

// A first start, then the fruit factory on the main road with ten workers, its products
// researched, material and money for every iteration.
bool makeSave() {
    char pattern[] = "/tmp/smokestack-bench-writes-XXXXXX";
    if (!mkdtemp(pattern)) {
        g_setupError = "no temp folder";
        return false;
    }
    g_root = pattern;
    g_dir = g_root + "/game/";
    fs::create_directories(g_dir);
    g_save = g_dir + "GameData.db3";
    g_pristine = g_root + "/pristine.db3";
    eng::FileUtils::getInstance()->setWritablePath(g_dir);
    bench::makeGameObjects();
    MainClass::getInstance()->game->parseGameData();  // copies and transfers the defaults
    bench::dropGameObjects();

    sqlite3* db = nullptr;
    if (sqlite3_open(g_save.c_str(), &db) != SQLITE_OK) return false;
    bool ok = exec(db, "BEGIN") && exec(db, "DELETE FROM Buildings; DELETE FROM Trees WHERE World = 0; "
                                            "DELETE FROM Roads WHERE World = 0; DELETE FROM Warehouse;");
    for (int y = 30; ok && y <= 45; ++y)
        ok = exec(db, "INSERT INTO Roads (TileId, Type, UID, IsDestructible, IsARoad, ConnectionValue, World) VALUES (" +
                          std::to_string(50 * 100 + y) + ", '1010.png', " + std::to_string(y) + ", 0, 1, 0, 0)");
    ok = ok && exec(db, "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, "
                        "AssignedWorkers, TrainedWorkers, World) VALUES (" +
                            std::to_string(kFactoryUid) + ", '" + kFactory + "', 4940, 2, 'CONSTRUCTED', 0, '0', 10, "
                            "10, 0)");
    for (const std::string& cert :
         bench::column(db, "SELECT rCert FROM Product WHERE researchCenter = 'fruit_rnd'"))
        ok = ok && exec(db, "INSERT OR REPLACE INTO Certificates (CertId, ResearchDone) VALUES ('" + cert + "', 1)");
    ok = ok && exec(db, "UPDATE ProductionMaterial SET ProductionMaterialCount = 100000");
    ok = ok && exec(db, "UPDATE UniqueCounters SET Count = 1 WHERE World = 0");
    ok = ok && exec(db, "UPDATE PlayerHUD SET Level = 20, Coins = 100000000, BMCash = 100000, Conmat = 100000");
    ok = ok && exec(db, "COMMIT");
    sqlite3_close(db);
    if (ok) fs::copy_file(g_save, g_pristine, fs::copy_options::overwrite_existing);
    return ok;
}

GameClass* game() { return MainClass::getInstance()->game; }

Factory* factory() {
    for (Building* b : game()->buildings)
        if (b->uid == kFactoryUid)
            if (auto* f = dynamic_cast<Factory*>(b)) return f;
    return nullptr;
}

// The town as it was made, loaded.
void reload() {
    bench::dropGameObjects();
    fs::copy_file(g_pristine, g_save, fs::copy_options::overwrite_existing);
    eng::FileUtils::getInstance()->setWritablePath(g_dir);
    bench::makeGameObjects();
    game()->parseGameData();
}

void stepFrame() { eng::Director::getInstance()->stepFrame(false); }

// ---------------------------------------------------------------- the actions

// One action: what brings the town to where it can be done (not timed), the taps it is
// made of (each one work scope, as the engine dispatches a tap), and whether it did its work.
struct Action {
    const char* name;
    std::function<bool()> prepare;
    std::vector<std::function<void()>> taps;
    std::function<bool()> done;
};

size_t g_buildingsBefore = 0;

const Action kPlace{"place",
                    [] {
                        reload();
                        g_buildingsBefore = game()->buildings.size();
                        game()->showPopUp(SHOP_POPUP);
                        return game()->popupFor(SHOP_POPUP) != nullptr;
                    },
                    {[] {
                         if (auto* s = dynamic_cast<ShopPopup*>(game()->popupFor(SHOP_POPUP)))
                             if (!s->getBoxes().empty()) s->getBoxes()[0].coinButton->activate();
                     },
                     [] {
                         if (eng::ControlButton* b = MainClass::getInstance()->hud->button("doneButton")) b->activate();
                     }},
                    [] {
                        return game()->buildings.size() == g_buildingsBefore + 1 &&
                               game()->buildings.back()->state == UNDER_CONSTRUCTION;
                    }};

// The production cycle: a factory that broke down on a collection is replaced by the town as
// it was made; a batch started is sped up and left to finish; what was collected is in stock.
bool readyToStart() {
    Factory* f = factory();
    if (!f || f->state != CONSTRUCTED) {
        reload();
        f = factory();
    }
    if (!f || f->state != CONSTRUCTED) return false;
    game()->showPopUp(PRODUCTION_POPUP, kFactory, kFactoryUid);
    return game()->popupFor(PRODUCTION_POPUP) != nullptr;
}

bool readyToCollect() {
    if (!readyToStart()) return false;
    if (auto* p = dynamic_cast<ProductionPopup*>(game()->popupFor(PRODUCTION_POPUP))) p->startProduction(0, false);
    Factory* f = factory();
    if (!f || f->state != PRODUCTION_PROGRESS) return false;
    game()->showPopUp(PRODUCTION_POPUP, kFactory, kFactoryUid);
    if (auto* p = dynamic_cast<ProductionPopup*>(game()->popupFor(PRODUCTION_POPUP))) p->speedupProduction();
    for (int i = 0; i < 180 && f->state != PRODUCTION_COMPLETED; ++i) stepFrame();
    return f->state == PRODUCTION_COMPLETED;
}

std::string g_stocked;

bool readyToSell() {
    if (!readyToCollect()) return false;
    factory()->collectProduction();
    if (game()->warehouse.empty()) return false;
    g_stocked = game()->warehouse.front().productId;
    return true;
}

const Action kStart{"start",
                    readyToStart,
                    {[] {
                        if (auto* p = dynamic_cast<ProductionPopup*>(game()->popupFor(PRODUCTION_POPUP)))
                            p->startProduction(0, false);
                    }},
                    [] { return factory() && factory()->state == PRODUCTION_PROGRESS; }};

const Action kCollect{"collect",
                      readyToCollect,
                      {[] { factory()->collectProduction(); }},
                      [] { return factory() && factory()->state != PRODUCTION_COMPLETED && !game()->warehouse.empty(); }};

const Action kSell{"sell",
                   readyToSell,
                   {[] { game()->sellWarehouseProduct(g_stocked); }},
                   [] { return game()->warehouse.empty(); }};

// Runs the action's taps, each in its own work scope; the time ends with the last commit.
double timeTaps(const Action& a) {
    const auto start = std::chrono::steady_clock::now();
    for (const auto& tap : a.taps) {
        eng::WorkScope unit;
        tap();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---------------------------------------------------------------- what each action wrote

struct Caught {
    std::vector<std::string> statements;  // without the game's own BEGIN and COMMIT
    std::string before;                   // the file as it stood before the action
    int transactions = 0;
};
std::map<std::string, Caught> g_writes;

bool isTransactionControl(const std::string& s) {
    return s.rfind("BEGIN", 0) == 0 || s.rfind("COMMIT", 0) == 0 || s.rfind("ROLLBACK", 0) == 0 ||
           s.rfind("END", 0) == 0;
}

bool catchWrites(const Action& a) {
    if (!a.prepare()) {
        g_setupError = std::string("the town is not ready to ") + a.name;
        return false;
    }
    Caught c;
    c.before = g_root + "/before-" + a.name + ".db3";
    fs::copy_file(g_save, c.before, fs::copy_options::overwrite_existing);
    std::vector<std::string> all;
    g_caught = &all;
    timeTaps(a);
    g_caught = nullptr;
    if (!a.done()) {
        g_setupError = std::string("the ") + a.name + " action did not do its work";
        return false;
    }
    for (const std::string& s : all) {
        if (s.rfind("COMMIT", 0) == 0) ++c.transactions;
        if (!isTransactionControl(s)) c.statements.push_back(s);
    }
    g_writes[a.name] = c;
    return true;
}

bool setUp() {
    const std::string assets = bench::assetDir();
    if (assets.empty() || !fs::exists(assets + "/XML/GameData.db3")) {
        g_setupError = "no built GameData.db3 (set SMOKESTACK_ASSET_DIR to the build's Resources)";
        return false;
    }
    eng::FileUtils::getInstance()->setSearchPaths({assets, assets + "/art_assets/1280x720_v3/Resources"});
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceEveryConnection));
    if (!makeSave()) return false;
    for (const Action* a : {&kPlace, &kStart, &kCollect, &kSell})
        if (!catchWrites(*a)) return false;
    bench::dropGameObjects();
    return true;
}

// ---------------------------------------------------------------- timing

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

std::map<std::string, std::pair<double, double>> g_percentiles;  // run -> (p50, p99) in µs

void report(benchmark::State& state, const std::string& run, const std::vector<double>& seconds) {
    const double p50 = percentile(seconds, 0.50) * 1e6, p99 = percentile(seconds, 0.99) * 1e6;
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    g_percentiles[run] = {p50, p99};
}

void BM_ActionWrites(benchmark::State& state, const Action* a) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    reload();
    std::vector<double> seconds;
    for (auto _ : state) {
        if (!a->prepare()) {
            state.SkipWithError("the town is not ready for the action");
            break;
        }
        const double t = timeTaps(*a);
        if (!a->done()) {
            state.SkipWithError("the action did not do its work");
            break;
        }
        state.SetIterationTime(t);
        seconds.push_back(t);
    }
    bench::dropGameObjects();
    const Caught& c = g_writes[a->name];
    state.counters["statements"] = static_cast<double>(c.statements.size());
    state.counters["commits"] = c.transactions;
    report(state, std::string("game/") + a->name, seconds);
}

// The same statements in one transaction of plain SQLite, on a copy of the file as it was
// before the action. opening:0 opens the connection outside the timing; opening:1 times its
// opening and closing too, as the game opens one for each transaction.
void BM_PlainTransaction(benchmark::State& state, const Action* a) {
    const bool timeOpening = state.range(0) != 0;
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    const Caught& c = g_writes[a->name];
    const std::string file = g_root + "/plain-" + a->name + ".db3";
    std::vector<double> seconds;
    for (auto _ : state) {
        fs::copy_file(c.before, file, fs::copy_options::overwrite_existing);
        const auto opening = std::chrono::steady_clock::now();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            state.SkipWithError("cannot open the copy");
            break;
        }
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        bool ok = bench::exec(db, "BEGIN", error);
        for (const std::string& s : c.statements) ok = ok && bench::exec(db, s, error);
        ok = ok && bench::exec(db, "COMMIT", error);
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sqlite3_close(db);
        if (timeOpening) t = std::chrono::duration<double>(std::chrono::steady_clock::now() - opening).count();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(t);
        seconds.push_back(t);
    }
    state.counters["statements"] = static_cast<double>(c.statements.size());
    report(state, std::string(timeOpening ? "opened/" : "plain/") + a->name, seconds);
}

#define WRITES(action)                                                                                         \
    BENCHMARK_CAPTURE(BM_ActionWrites, action, &k##action)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(BM_PlainTransaction, action, &k##action)->Arg(0)->Arg(1)->ArgNames({"opening"})->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMicrosecond)

WRITES(Place);
WRITES(Start);
WRITES(Collect);
WRITES(Sell);

}  // namespace

int main(int argc, char** argv) {
    bench::startHeadless(kNow, false);
    setUp();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::dropGameObjects();

    for (const char* name : {"place", "start", "collect", "sell"}) {
        auto game = g_percentiles.find(std::string("game/") + name);
        auto plain = g_percentiles.find(std::string("plain/") + name);
        auto opened = g_percentiles.find(std::string("opened/") + name);
        if (game == g_percentiles.end() || plain == g_percentiles.end()) continue;
        std::printf("%s: %zu statements; p50 %.0f us vs %.0f us plain (%.2f x), p99 %.0f us vs %.0f us plain (%.2f x)\n",
                    name, g_writes[name].statements.size(), game->second.first, plain->second.first,
                    game->second.first / plain->second.first, game->second.second, plain->second.second,
                    game->second.second / plain->second.second);
        if (opened != g_percentiles.end())
            std::printf("%s: plain with the connection opened and closed in the timing: p50 %.0f us (%.2f x), "
                        "p99 %.0f us\n",
                        name, opened->second.first, game->second.first / opened->second.first, opened->second.second);
    }
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_writes: %s\n", g_setupError.c_str());
    if (std::getenv("SMOKESTACK_BENCH_STATEMENTS"))
        for (auto& [name, c] : g_writes)
            for (const std::string& s : c.statements) std::printf("%s: %s\n", name.c_str(), s.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
    return 0;
}
