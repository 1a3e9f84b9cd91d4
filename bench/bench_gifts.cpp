// The gifts popup's two costs that grow with what friends send: reading the desktop's requests
// file (up to its 1 MB limit) and building the connected list with its rows (up to the 200
// requests a file may hold), on a composed, loaded game. No picture is fetched (no address).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "RequestFile.h"
#include "app/MainClass.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "state/GameClass.h"
#include "ui/MessagePopup.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kNow = 1700000000;
// An empty g_setupError means the game is loaded; g_root stays empty until the temporary folder
// exists.
std::string g_root, g_setupError;

// A file of `bytes` of well-formed requests, gifts and asks in turn.
std::string requestFile(size_t bytes) {
    std::string text;
    // Rows are added whole until the size is reached, so the text can run past it by less than a
    // row. For 4096 bytes, ten rows of 65 bytes and 52 of 67 give 62 rows and 4134 bytes.
    for (int i = 0; text.size() < bytes; ++i)
        text += "r" + std::to_string(i) + "\t" + (i % 2 ? "2" : "1") + "\tcitric_acid\t5\tfriend" + std::to_string(i) +
                "\tHere is something for your research: \n";
    return text;
}

void BM_ReadRequestFile(benchmark::State& state) {
    const std::string text = requestFile(static_cast<size_t>(state.range(0)));
    size_t got = 0;
    for (auto _ : state) {
        auto requests = RequestFile::parse(text);
        got = requests.size();
        // Keeps the compiler from discarding a parse whose result is otherwise barely used.
        benchmark::DoNotOptimize(requests);
    }
    // Counts the real text length, not the requested one, because the last row may overshoot.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["requests"] = static_cast<double>(got);
}
BENCHMARK(BM_ReadRequestFile)->Arg(4 << 10)->Arg(1 << 20)->ArgNames({"bytes"})->Unit(benchmark::kMicrosecond);

// Only the getData calls are timed; opening the popup and queuing the requests happen before the
// loop. The game must already be loaded, which g_setupError tells.
void BM_BuildGiftList(benchmark::State& state) {
    if (!g_setupError.empty()) {
        state.SkipWithError(g_setupError.c_str());
        return;
    }
    GameClass* g = MainClass::getInstance()->game;
    g->showPopUp(MESSAGE_POPUP);
    auto* p = dynamic_cast<MessagePopup*>(g->popupFor(MESSAGE_POPUP));
    if (!p) {
        state.SkipWithError("the gifts popup did not open");
        return;
    }
    // Set by hand, so the connected list is built without a login.
    p->connected = true;
    // Even numbers queue citric_acid with a last argument of 1, odd ones conmat with 2, so both
    // sorts are in the list.
    for (int i = 0; i < state.range(0); ++i)
        g->addReceivedRequest("r" + std::to_string(i), i % 2 ? "conmat" : "citric_acid", 5, "friend" + std::to_string(i),
                              "Here you go: ", 1 + i % 2);
    for (auto _ : state) p->getData();
    state.counters["rows"] = static_cast<double>(p->rows ? p->rows->getChildren().size() : 0);
    // The library may call this function several times for one argument, so each call closes the
    // popup it opened and steps a frame before the next.
    p->close();
    eng::Director::getInstance()->stepFrame(false);
}
BENCHMARK(BM_BuildGiftList)->Arg(10)->Arg(200)->ArgNames({"requests"})->Unit(benchmark::kMicrosecond);

bool makeGame() {
    char pattern[] = "/tmp/smokestack-bench-gifts-XXXXXX";
    if (!mkdtemp(pattern)) {
        g_setupError = "no temp folder";
        return false;
    }
    // mkdtemp has replaced the X's in pattern itself. The writable path is set before the load, so
    // the save lands in this folder.
    g_root = std::string(pattern) + "/";
    eng::FileUtils::getInstance()->setWritablePath(g_root);
    bench::makeGameObjects(false);
    MainClass::getInstance()->game->parseGameData();
    MessagePopup::pictureAddress.clear();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::startHeadless(kNow, true);
    const std::string assets = bench::assetDir();
    // Missing assets don't end the run: parsing needs no game and is still measured, while the
    // list benchmark skips with this message.
    if (assets.empty() || !fs::exists(assets + "/XML/GameData.db3"))
        g_setupError = "no built GameData.db3 (set SMOKESTACK_ASSET_DIR to the build's Resources)";
    else {
        eng::FileUtils::getInstance()->setSearchPaths({assets, assets + "/art_assets/1280x720_v3/Resources"});
        makeGame();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game objects go first, since dropping them still uses the director destroyed below.
    bench::dropGameObjects();
    if (!g_setupError.empty()) std::fprintf(stderr, "bench_gifts: %s\n", g_setupError.c_str());
    eng::Director::destroyInstance();
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing.
    if (!g_root.empty()) fs::remove_all(g_root, ec);
    return 0;
}
