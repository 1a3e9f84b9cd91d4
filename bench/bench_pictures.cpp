// What a picture costs where: `TextureCache::addImage` reads only a PNG's header (and for a
// big one its note of visible cells, with the file's checksum), and the picture is decoded and
// put on the device when it is first drawn. BM_AddImage times the
// load as the game now does it; BM_FirstDraw the load plus that first decode and upload
// (what the load alone used to cost, and what the frame that first shows the picture now
// pays once). Each is a picture of the built art, by kind: one quarter's decoration, a
// factory, the HUD's top bar, the ground's tile sheet. Without the built art, stand-ins of
// the same sizes are written first.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Texture.h"
#include "../tests/support/AssetFixtures.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct Picture {
    const char* name;
    const char* path;  // under the art's Resources
    int w, h;          // the stand-in's size
};
const Picture kPictures[] = {
    {"decoration", "images/game_assets/map/tile_map_80_01.png", 1550, 750},
    {"factory", "images/game_assets/factory/fruit_factory_2.png", 384, 346},
    {"hud_bar", "images/hud/top_bar.png", 1280, 86},
    {"ground_tiles", "images/game_assets/map/ground_tiles.png", 768, 96},
};

// The pictures' folder: the built art, or stand-ins written once into a scratch folder.
const std::string& pictureRoot() {
    static const std::string root = [] {
        bench::startHeadless(1700000000, false);
        const std::string art = bench::assetDir() + "/art_assets/1280x720_v3/Resources/";
        bool all = !bench::assetDir().empty();
        for (const Picture& p : kPictures) all = all && fs::exists(art + p.path);
        if (all) return art;
        static struct Scratch {
            std::string path =
                (fs::temp_directory_path() / ("smokestack-pictures-" + std::to_string(::getpid()))).string() + "/";
            ~Scratch() {
                std::error_code ec;
                fs::remove_all(path, ec);
            }
        } scratchFolder;
        const std::string& scratch = scratchFolder.path;
        for (const Picture& p : kPictures)
            fixtures::writePng(scratch + p.path, p.w, p.h, [](int x, int y) {
                return fixtures::argb(uint8_t(x * 7), uint8_t(y * 3), uint8_t((x ^ y) & 255), uint8_t(128 + (x + y) % 128));
            });
        return scratch;
    }();
    return root;
}

void run(benchmark::State& state, bool draw) {
    const Picture& p = kPictures[state.range(0)];
    const std::string file = pictureRoot() + p.path;
    TextureCache* cache = TextureCache::getInstance();
    state.SetLabel(p.name);
    for (auto _ : state) {
        cache->removeAll();
        Texture2D* tex = cache->addImage(file);
        if (!tex) {
            state.SkipWithError(("cannot load " + file + ": " + cache->lastError()).c_str());
            return;
        }
        if (draw && !tex->native()) {
            state.SkipWithError(("cannot decode " + file).c_str());
            return;
        }
        benchmark::DoNotOptimize(tex);
    }
    cache->removeAll();
    Texture2D* tex = cache->addImage(file);
    if (tex) state.counters["megapixels"] = double(tex->getPixelsWide()) * tex->getPixelsHigh() / 1e6;
    cache->removeAll();
}

void BM_AddImage(benchmark::State& state) { run(state, false); }
void BM_FirstDraw(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_AddImage)->DenseRange(0, 3)->ArgName("picture")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstDraw)->DenseRange(0, 3)->ArgName("picture")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
