// One frame of 2,000 sprites (clear, draw, flush) on the headless software renderer:
// through the engine's scene graph and renderer, and the same sprites as plain
// SDL_RenderCopyEx calls. BM_EngineVsPlainSdl runs both in turn and reports their ratio.
//
// Pictures are generated here (four 256x256 sheets of 64x64 frames), so the benchmark
// does not need the asset build; with SMOKESTACK_ASSET_DIR set, up to four of the built
// sheets are used instead.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "SdlDevice.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kSprites = 2000;
// The backend and the design resolution both take this size, so one engine unit is one pixel and
// the plain SDL rectangles need no scaling to match.
constexpr float kW = 1280, kH = 720;

// The arguments of one SDL_RenderCopyExF call, worked out before any timing. The texture pointer
// is borrowed and is not destroyed through this struct.
struct PlainSprite {
    SDL_Texture* tex;
    SDL_Rect src;
    SDL_FRect dst;
    double angle;
    // Measured from the top left corner of dst, as SDL expects, and not from the window's.
    SDL_FPoint centre;
    SDL_RendererFlip flip;
};

struct Bench {
    Director* dir = nullptr;
    Ptr<Scene> scene;
    std::vector<Ptr<Texture2D>> textures;  // generated sheets
    std::vector<Ptr<SpriteFrame>> frames;
    std::vector<PlainSprite> plain;
    std::string source;
};

// A sheet of 16 frames: rounded blobs with soft alpha, each its own hue.
Ptr<Texture2D> makeSheet(int index) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            int fx = x % 64 - 32, fy = y % 64 - 32;
            // Frames are numbered row by row, 0 to 15: the pixel x = 70, y = 130 lies in cell 2 *
            // 4 + 1 = 9.
            int cell = (y / 64) * 4 + x / 64;
            float d = std::sqrt(float(fx * fx + fy * fy)) / 32.0f;
            // Opaque up to three quarters of the 32 pixel radius, then fading to nothing at the
            // rim: 28 pixels out, d is 0.875 and alpha is 255 * 0.5, stored as 127.
            Uint8 a = d >= 1 ? 0 : Uint8(255 * std::min(1.0f, (1 - d) * 4));
            Uint8 r = Uint8(60 * index + 12 * cell), g = Uint8(255 - 9 * cell), b = Uint8(40 + 50 * index);
            // The pitch counts bytes and may include padding, so the row step is the pitch over 4
            // bytes a pixel, not the width.
            px[y * (s->pitch / 4) + x] = (Uint32(a) << 24) | (Uint32(r) << 16) | (Uint32(g) << 8) | b;
        }
    Ptr<Texture2D> t = textureFromSurface(s, "bench_sheet_" + std::to_string(index));
    SDL_FreeSurface(s);
    return t;
}

// Frames of up to four built sheets, when the assets are there.
bool loadBuiltSheets(Bench& b) {
    const char* dir = std::getenv("SMOKESTACK_ASSET_DIR");
    if (!dir || !*dir) return false;
    std::error_code ec;
    // With an error code, a missing folder gives false instead of throwing, and the caller falls
    // back to generated sheets.
    if (!fs::is_directory(dir, ec)) return false;
    FileUtils::getInstance()->addSearchPath(dir);
    std::vector<std::string> plists;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".plist") plists.push_back(it->path().string());
    // Directory order is unspecified; sorting makes repeated runs over the same folder try the
    // sheets in the same order.
    std::sort(plists.begin(), plists.end());
    int sheets = 0;
    for (auto& p : plists) {
        if (sheets == 4) break;
        // A plist the cache does not accept is passed over and does not use up one of the four
        // places.
        if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(p)) continue;
        ++sheets;
    }
    if (sheets == 0) return false;
    // The cache keeps frames by name; collect the upright ones, sheet by sheet.
    std::string text;
    // This goes through the plists not loaded as well; names for which the cache has no frame drop
    // out at the null check below.
    for (auto& p : plists) {
        bool ok = false;
        text = FileUtils::getInstance()->getDataFromFile(p, &ok);
        if (!ok) continue;
        // The plist is searched as plain text, not parsed. The 5 is the length of the opening tag,
        // so the name runs from at + 5 up to the closing tag.
        for (size_t at = text.find("<key>"); at != std::string::npos; at = text.find("<key>", at + 5)) {
            size_t end = text.find("</key>", at);
            std::string name = text.substr(at + 5, end - at - 5);
            // The length test must come first: for a name under 4 characters, size() - 4 would
            // wrap round and substr would throw.
            if (name.size() < 5 || name.substr(name.size() - 4) != ".png") continue;
            SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
            // The plain SDL copy below takes the frame's rectangle as it stands, with no quarter
            // turn, so rotated frames cannot be used.
            if (f && !f->isRotated() && f->getRect().size.width >= 8) b.frames.emplace_back(f);
        }
    }
    b.source = "built sheets (" + std::to_string(sheets) + ")";
    // Too few frames counts as failure even though some are already in b.frames; the caller clears
    // them and replaces the source text.
    return b.frames.size() >= 8;
}

// Built on the first call and shared by all three benchmarks, which call it before their loops so
// that the setup is not timed.
Bench& bench() {
    static Bench b = [] {
        Bench b;
        b.dir = Director::getInstance();
        b.dir->setBackend(createHeadlessBackend(int(kW), int(kH)));
        b.dir->setDesignResolutionSize(kW, kH);
        b.scene = Scene::create();
        b.dir->runWithScene(b.scene);
        if (!loadBuiltSheets(b)) {
            b.frames.clear();
            for (int i = 0; i < 4; ++i) {
                b.textures.push_back(makeSheet(i));
                // Column c % 4 and row c / 4, matching the cell order in makeSheet: frame 6 starts
                // at (128, 64).
                for (int c = 0; c < 16; ++c)
                    b.frames.push_back(SpriteFrame::create(b.textures.back(), Rect(float(c % 4 * 64), float(c / 4 * 64), 64, 64)));
            }
            b.source = "generated sheets (4)";
        }

        // Sprites come in runs from one sheet, as a game scene does; some are turned,
        // scaled or mirrored.
        std::mt19937 rng(2024);
        // The generator has a fixed seed, so the scene repeats from run to run. Adding, removing
        // or reordering a draw changes the sprites that follow.
        std::uniform_real_distribution<float> ux(0, kW), uy(0, kH), u01(0, 1);
        std::uniform_int_distribution<size_t> pick(0, b.frames.size() - 1);
        std::uniform_int_distribution<int> runLen(1, 40);
        SpriteFrame* f = b.frames[pick(rng)];
        int left = runLen(rng);
        for (int i = 0; i < kSprites; ++i) {
            // A length of 3 gives the sprite that starts the run and three more after it. The new
            // pick may land on the same texture, which makes the run longer.
            if (left-- == 0) {
                f = b.frames[pick(rng)];
                left = runLen(rng);
            } else {
                // Another frame of the same texture.
                for (int tries = 0; tries < 8; ++tries) {
                    // After eight picks from other textures the loop gives up and the previous
                    // frame is used again, so the run never leaves its sheet.
                    SpriteFrame* g = b.frames[pick(rng)];
                    if (g->getTexture() == f->getTexture()) {
                        f = g;
                        break;
                    }
                }
            }
            auto sp = Sprite::createWithSpriteFrame(f);
            Vec2 pos(ux(rng), uy(rng));
            // About a quarter of the sprites are scaled, by 0.5 to 1.5; the second number is drawn
            // for those alone.
            float scale = u01(rng) < 0.25f ? 0.5f + u01(rng) : 1.0f;
            float rotation = u01(rng) < 0.15f ? u01(rng) * 360 : 0.0f;
            bool flip = u01(rng) < 0.1f;
            sp->setPosition(pos);
            sp->setScale(scale);
            sp->setRotation(rotation);
            sp->setFlippedX(flip);
            b.scene->addChild(sp);

            // The same picture with plain SDL: the quad Sprite::draw produces, in pixels.
            const Rect& r = f->getRect();
            Size orig = f->getOriginalSize();
            Vec2 off = f->getOffset();
            // Distance of the trimmed picture from the left and bottom edges of its original size.
            // With 60 of 100 pixels kept and an offset of 5, dx is 20 + 5 = 25.
            float dx = (orig.width - r.size.width) / 2 + off.x, dy = (orig.height - r.size.height) / 2 + off.y;
            // Mirroring swaps the left and right margins: in the same example dx becomes 100 - 25
            // - 60 = 15. SDL's flip mirrors only the pixels inside dst, so the rectangle has to
            // move here.
            if (flip) dx = orig.width - dx - r.size.width;
            PlainSprite p;
            p.tex = sdlTexture(f->getTexture());
            p.src = SDL_Rect{int(r.origin.x), int(r.origin.y), int(r.size.width), int(r.size.height)};
            float x0 = pos.x + (dx - orig.width / 2) * scale;
            // The engine's y runs up and SDL's down, so the top edge is found and taken from the
            // height. An untrimmed 64 pixel frame at y = 100 starts at 720 - 132 = 588.
            float y0 = kH - (pos.y + (dy + r.size.height - orig.height / 2) * scale);
            p.dst = SDL_FRect{x0, y0, r.size.width * scale, r.size.height * scale};
            p.angle = rotation;
            // Turning is about the sprite's position, which for a trimmed frame need not be the
            // middle of dst. In the example above it is 620 - 588 = 32 pixels down.
            p.centre = SDL_FPoint{pos.x - x0, (kH - pos.y) - y0};
            p.flip = flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
            b.plain.push_back(p);
        }
        return b;
    }();
    return b;
}

void engineFrame(Bench& b) { b.dir->drawScene(); }

void plainFrame(Bench& b) {
    SDL_Renderer* r = sdlRenderer(b.dir->getBackend());
    // The renderer is the one the engine draws with, so clip, colour and blend mode are set here
    // rather than taken as the engine left them.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const PlainSprite& p : b.plain) {
        SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
        SDL_RenderCopyExF(r, p.tex, &p.src, &p.dst, p.angle, &p.centre, p.flip);
    }
    // SDL may queue the copies; without the flush their cost could fall outside the timed frame.
    SDL_RenderFlush(r);
}

void BM_EngineSprites(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) engineFrame(b);
    // Read once after the loop and reported as they stand, not averaged over the iterations.
    const RenderStats& s = b.dir->getRenderer()->stats();
    state.counters["quads"] = s.quads;
    state.counters["batches"] = s.batches;
    state.counters["culled"] = s.culled;
    // Counts the sprites submitted, culled ones included, so the rate compares directly with the
    // plain SDL run.
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.SetLabel(b.source);
}

void BM_PlainSdlSprites(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) plainFrame(b);
    state.SetItemsProcessed(state.iterations() * kSprites);
    state.SetLabel(b.source);
}

// Both in one loop, alternating which goes first, so that they share the machine's state.
void BM_EngineVsPlainSdl(benchmark::State& state) {
    Bench& b = bench();
    using clock = std::chrono::steady_clock;
    double engine = 0, plain = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            // With engineFirst true, k = 0 runs the engine and k = 1 plain SDL; with it false the
            // two comparisons come out the other way round.
            bool doEngine = (k == 0) == engineFirst;
            auto t0 = clock::now();
            if (doEngine)
                engineFrame(b);
            else
                plainFrame(b);
            double dt = std::chrono::duration<double>(clock::now() - t0).count();
            (doEngine ? engine : plain) += dt;
        }
        engineFirst = !engineFirst;
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engine / n * 1e3;
    state.counters["sdl_ms"] = plain / n * 1e3;
    // Above 1 the engine is slower: 12 ms against 10 ms gives 1.2. The benchmark's own time covers
    // both frames together.
    state.counters["ratio"] = plain > 0 ? engine / plain : 0;
    state.SetLabel(b.source);
}

}  // namespace

BENCHMARK(BM_EngineSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSdlSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineVsPlainSdl)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static would otherwise release its textures and scene at exit, after the director is
    // gone, so it is emptied by hand first. If no benchmark ran, this call builds the scene.
    Bench& b = bench();
    b.plain.clear();
    b.frames.clear();
    b.textures.clear();
    b.scene.reset();
    // From here b.dir dangles, so bench() must not be used again.
    Director::destroyInstance();
    return 0;
}
