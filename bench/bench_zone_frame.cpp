// One frame of a full zone on the headless software renderer: the map, its frame, 2,000
// road pieces, several hundred buildings (some of them construction sites) and the clouds,
// updated and drawn through the game's World, against the same visible pictures drawn
// with plain SDL_RenderCopyEx calls. BM_ZoneFrameVsPlainSdl runs both in turn and reports
// the two times and their ratio, at the zoom given as the argument (percent).
//
// The built art is used where it exists (SMOKESTACK_ASSET_DIR or the build's Resources);
// any picture, sheet or map it lacks is generated here at the size the game expects.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Renderer.h"
#include "eng/Sprite.h"
#include "SdlDevice.h"
#include "eng/TMXTiledMap.h"
#include "state/GameClass.h"
#include "world/Road.h"
#include "world/World.h"
#include "../tests/support/AssetFixtures.h"

#ifndef SMOKESTACK_ASSET_DIR_DEFAULT
#define SMOKESTACK_ASSET_DIR_DEFAULT ""
#endif

using namespace eng;
namespace fs = std::filesystem;

namespace {

constexpr int kRoads = 2000;

struct PlainSprite {
    SDL_Texture* tex;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_RendererFlip flip;
    Uint8 alpha, r, g, b;
};

struct Zone {
    Director* dir = nullptr;
    MainClass* main = nullptr;
    World* world = nullptr;
    std::string standIns;  // folder of generated art
    int generated = 0;
    int buildings = 0, roads = 0, sites = 0;
    std::vector<PlainSprite> plain;
    std::vector<PlainSprite> clipped;  // the same, each cut to the part on screen first
};

// ---------------------------------------------------------------- stand-in art

bool exists(const std::string& rel) { return FileUtils::getInstance()->isFileExist(rel); }

// A diamond of tile size, shaded a little so neighbouring tiles differ.
fixtures::Argb diamond(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    float d = std::abs(x + 0.5f - w / 2.0f) / (w / 2.0f) + std::abs(y + 0.5f - h / 2.0f) / (h / 2.0f);
    if (d > 1) return 0;
    Uint8 k = Uint8(200 + 55 * (1 - d));
    return fixtures::argb(Uint8(r * k / 255), Uint8(g * k / 255), Uint8(b * k / 255));
}

// A box with a roof: an opaque picture that stands on its bottom edge.
void building(Zone& z, const std::string& rel, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    if (exists(rel)) return;
    fixtures::writePng(z.standIns + rel, w, h, [&](int x, int y) {
        bool roof = y < h / 3 && std::abs(x - w / 2) > (y * w / 2) / (h / 3);
        return roof ? fixtures::Argb(0) : fixtures::argb(r, Uint8(g - y % 32), b);
    });
    ++z.generated;
}

void standInArt(Zone& z) {
    const std::string game = Utility::gameAssetsPath;
    if (!exists(game + "map/tile_map.tmx")) {
        fixtures::writePng(z.standIns + game + "map/ground.png", 512, 64, [](int x, int y) {
            const Uint8 shades[4][3] = {{96, 168, 64}, {88, 160, 60}, {104, 176, 70}, {92, 150, 58}};
            const Uint8* c = shades[x / 128];
            return diamond(x % 128, y, 128, 64, c[0], c[1], c[2]);
        });
        std::ostringstream ground, grid;
        for (int i = 0; i < 100 * 100; ++i) {
            ground << (i ? "," : "") << 1 + (i * 7 + i / 100) % 4;
            grid << (i ? "," : "") << 0;
        }
        fixtures::writeBytes(
            z.standIns + game + "map/tile_map.tmx",
            "<?xml version=\"1.0\"?>\n<map orientation=\"isometric\" width=\"100\" height=\"100\" tilewidth=\"128\" "
            "tileheight=\"64\">\n <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"128\" tileheight=\"64\" "
            "tilecount=\"4\" columns=\"4\"><image source=\"ground.png\" width=\"512\" height=\"64\"/></tileset>\n"
            " <layer name=\"Ground\" width=\"100\" height=\"100\"><data encoding=\"csv\">" +
                ground.str() + "</data></layer>\n <layer name=\"Grid\" width=\"100\" height=\"100\" visible=\"0\">"
                "<data encoding=\"csv\">" + grid.str() + "</data></layer>\n</map>\n");
        z.generated += 2;
    }
    if (!exists(game + "road_sprites.plist")) {
        std::vector<fixtures::SheetFrame> frames;
        for (int i = 1; i < 16; ++i) {
            std::string name;
            for (int bit = 3; bit >= 0; --bit) name += (i >> bit) & 1 ? '1' : '0';
            frames.push_back(fixtures::frameAt(name + ".png", 128 * (i - 1), 0, 128, 64));
        }
        fixtures::writePng(z.standIns + game + "road_sprites.png", 128 * 15, 64,
                           [](int x, int y) { return diamond(x % 128, y, 128, 64, 90, 90, 96); });
        fixtures::writePlist(z.standIns + game + "road_sprites.plist", "road_sprites.png", frames);
        z.generated += 2;
    }
    // The frame: each quarter of the map, drawn at twice its size, clear in the middle.
    for (int q = 1; q <= 4; ++q)
        for (const char* kind : {"tile_map_80_0", "tile_effect_0"}) {
            const std::string name = kind + std::to_string(q) + ".png";
            if (exists(game + "map/" + name) || exists(game + name)) continue;
            const bool effect = kind[5] == 'e';
            fixtures::writePng(z.standIns + game + "map/" + name, 3200, 1600, [&](int x, int y) {
                // Distance from the corner that meets the map's middle, in quarter widths.
                float u = (q == 1 || q == 3 ? 3200 - x : x) / 3200.0f, v = (q <= 2 ? 1600 - y : y) / 1600.0f;
                bool border = u + v > 0.86f;
                if (!border) return fixtures::Argb(0);
                return effect ? fixtures::argb(255, 255, 255, 30) : fixtures::argb(40, Uint8(110 + (x ^ y) % 40), 50);
            });
            ++z.generated;
        }
    building(z, Utility::resBuildingPath + "cottage_res.png", 200, 190, 210, 120, 90);
    building(z, Utility::factoryBuildingPath + "tea_factory_1.png", 250, 250, 90, 130, 200);
    building(z, Utility::rndBuildingPath + "tea_rnd.png", 240, 220, 220, 220, 240);
    building(z, Utility::trainingBuildingPath + "tea_training.png", 230, 200, 240, 200, 90);
    building(z, Utility::rcBuildingPath + "oak_tree_rc.png", 64, 128, 40, 150, 50);
    if (!exists(Utility::commonAssetsPath + "cloud.png")) {
        fixtures::writePng(z.standIns + Utility::commonAssetsPath + "cloud.png", 400, 200, [](int x, int y) {
            float d = std::pow((x - 200) / 200.0f, 2) + std::pow((y - 100) / 100.0f, 2);
            return fixtures::argb(255, 255, 255, d < 1 ? Uint8(220 * (1 - d)) : 0);
        });
        ++z.generated;
    }
}

// ---------------------------------------------------------------- the zone

template <class Record>
Record* record(std::vector<Record*>& list, const std::string& type, int side) {
    auto* r = new Record();
    r->type = r->displayName = type;
    r->rowOccupancy = r->colOccupancy = side;
    r->constructionTime = 100000;
    r->cost = 100;
    list.push_back(r);
    return r;
}

void restore(World* w, int uid, const std::string& type, int tileId, const char* state) {
    std::string values[] = {std::to_string(uid), type, std::to_string(tileId), "1", state, "0", "0", "0"};
    const char* names[] = {"UID", "Type", "TileId", "Level", "State", "ProgressTime", "SaveTime", "World"};
    char* argv[8];
    char* cols[8];
    for (int i = 0; i < 8; ++i) {
        argv[i] = values[i].data();
        cols[i] = const_cast<char*>(names[i]);
    }
    w->renderBuildings(8, argv, cols);
}

void buildZone(Zone& z) {
    GameClass* g = z.main->game;
    record(g->shopResidences, "cottage_res", 2);
    record(g->shopFactories, "tea_factory", 2);
    record(g->shopResearchCenters, "tea_rnd", 2);
    record(g->shopTrainingCenters, "tea_training", 2);
    record(g->shopRecreationStructures, "oak_tree_rc", 1);
    World* w = z.world;
    g->gameLoading = true;  // nothing to save

    // Streets on every third row and column of the playable square, blocks of 2 x 2 between.
    std::vector<Vec2> plazas;
    for (int x = 24; x <= 80; ++x)
        for (int y = 24; y <= 80; ++y)
            if (x % 3 == 0 || y % 3 == 0) w->placeRoadAt(Vec2(float(x), float(y)));
    int block = 0, uid = 101;
    const char* types[] = {"cottage_res", "tea_factory", "tea_rnd", "tea_training", "cottage_res"};
    for (int bx = 25; bx <= 79; bx += 3)
        for (int by = 25; by <= 79; by += 3, ++block) {
            if (block % 7 == 3 && int(g->roads.size()) < kRoads) {
                for (int k = 0; k < 4 && int(g->roads.size()) < kRoads; ++k)
                    w->placeRoadAt(Vec2(float(bx + k / 2), float(by + k % 2)));
                continue;
            }
            if (block % 6 == 5) {
                for (int k = 0; k < 4; ++k)
                    restore(w, uid++, "oak_tree_rc", w->getTileID(Vec2(float(bx + k / 2), float(by + k % 2))), "CONSTRUCTED");
                continue;
            }
            const bool site = block % 29 == 0;
            restore(w, uid++, types[block % 5], w->getTileID(Vec2(float(bx + 1), float(by + 1))),
                    site ? "UNDER_CONSTRUCTION" : "CONSTRUCTED");
            z.sites += site;
        }
    // Whatever is still missing of the 2,000 pieces goes outside the playable square.
    for (int x = 10; int(g->roads.size()) < kRoads; ++x)
        for (int y = 30; y <= 70 && int(g->roads.size()) < kRoads; ++y) w->placeRoadAt(Vec2(float(x), float(y)));
    g->gameLoading = false;
    z.buildings = int(g->buildings.size());
    z.roads = int(g->roads.size());
}

Zone& zone() {
    static Zone z = [] {
        Zone z;
        z.dir = Director::getInstance();
        // SMOKESTACK_ZONE_WINDOW=1: the window backend (a display is needed), as the game has it.
        if (std::getenv("SMOKESTACK_ZONE_WINDOW")) {
            z.dir->setBackend(createWindowBackend(WindowOptions{}));
        } else {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
            z.dir->setBackend(createHeadlessBackend(1280, 720));
        }
        z.dir->setDesignResolutionSize(1280, 720);
        z.dir->setAnimationInterval(1.0 / 60);
        std::vector<std::string> paths;
        std::string assets = std::getenv("SMOKESTACK_ASSET_DIR") ? std::getenv("SMOKESTACK_ASSET_DIR")
                                                                  : SMOKESTACK_ASSET_DIR_DEFAULT;
        if (!assets.empty()) {
            paths.push_back(assets + "/");
            paths.push_back(assets + "/art_assets/1280x720_v3/Resources/");
        }
        z.standIns = (fs::temp_directory_path() / ("smokestack-zone-" + std::to_string(::getpid()))).string() + "/";
        paths.push_back(z.standIns);
        FileUtils::getInstance()->setSearchPaths(paths);
        FileUtils::getInstance()->setWritablePath(z.standIns + "data/");
        standInArt(z);

        z.main = MainClass::getInstance();
        z.dir->runWithScene(z.main);
        GameComposition parts;  // the map and the clouds, no HUD
        parts.hud = false;
        z.main->composeGame(parts);
        z.world = z.main->world;
        buildZone(z);
        return z;
    }();
    return z;
}

// ---------------------------------------------------------------- the plain SDL frame

uint8_t mul8(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * unsigned(b) + 127) / 255); }

// The pictures one frame shows, as SDL copies in output pixels, in the order they are drawn.
void collect(Zone& z, Node* n, const AffineTransform& parent, uint8_t opacity) {
    if (!n->isVisible()) return;
    const AffineTransform t = parent.concat(n->getNodeToParentTransform());
    const uint8_t op = mul8(opacity, n->getOpacity());
    Renderer* r = z.dir->getRenderer();
    const float outW = float(r->outputWidth()), outH = float(r->outputHeight());
    auto add = [&](Texture2D* tex, const Rect& src, const Rect& content, bool flipX, bool flipY, Color3B c) {
        if (!tex || !sdlTexture(tex) || op == 0) return;
        Vec2 a = r->designToPixels(t.apply(content.origin));
        Vec2 b = r->designToPixels(t.apply(Vec2(content.getMaxX(), content.getMaxY())));
        SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        if (dst.x + dst.w <= 0 || dst.x >= outW || dst.y + dst.h <= 0 || dst.y >= outH) return;
        int flip = (flipX != (t.a < 0) ? SDL_FLIP_HORIZONTAL : 0) | (flipY != (t.d < 0) ? SDL_FLIP_VERTICAL : 0);
        z.plain.push_back({sdlTexture(tex),
                           SDL_Rect{int(src.origin.x), int(src.origin.y), int(src.size.width), int(src.size.height)},
                           dst, SDL_RendererFlip(flip), op, c.r, c.g, c.b});
    };
    auto self = [&] {
        if (auto* s = dynamic_cast<Sprite*>(n)) {
            SpriteFrame* f = s->getSpriteFrame();
            if (!f) return;
            const Rect& rect = f->getRect();
            const Size orig = f->getOriginalSize();
            float dx = (orig.width - rect.size.width) / 2 + f->getOffset().x;
            float dy = (orig.height - rect.size.height) / 2 + f->getOffset().y;
            add(f->getTexture(), rect, Rect(dx, dy, rect.size.width, rect.size.height), s->isFlippedX(), s->isFlippedY(),
                s->getColor());
        } else if (auto* layer = dynamic_cast<TMXLayer*>(n)) {
            const AffineTransform back = t.inverse();
            Vec2 c[4] = {back.apply(Vec2(0, 0)), back.apply(Vec2(1280, 0)), back.apply(Vec2(1280, 720)),
                         back.apply(Vec2(0, 720))};
            float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
            for (Vec2 p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            layer->forEachTileIn(Rect(x0, y0, x1 - x0, y1 - y0), [&](const TMXTileQuad& q) {
                add(q.texture, q.src, q.dst, q.flipX, q.flipY, layer->getColor());
            });
        }
    };
    const auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collect(z, kids[i].get(), t, op);
    self();
    for (; i < kids.size(); ++i) collect(z, kids[i].get(), t, op);
}

PlainSprite clipToOutput(const PlainSprite& p, float outW, float outH);

// `frame`: whether the eight pictures framing the map are shown.
void view(Zone& z, float scale, bool frame) {
    for (Sprite* s : z.world->decorations) s->setVisible(frame);
    z.world->setScale(scale);
    z.world->setPanToTile(Vec2(52, 52));
    z.plain.clear();
    collect(z, z.main, AffineTransform::identity(), 255);
    z.clipped.clear();
    for (const PlainSprite& p : z.plain)
        z.clipped.push_back(clipToOutput(p, float(z.dir->getRenderer()->outputWidth()),
                                         float(z.dir->getRenderer()->outputHeight())));
}

// The part of a copy that lands on the output, with the matching part of its texels.
PlainSprite clipToOutput(const PlainSprite& p, float outW, float outH) {
    PlainSprite c = p;
    const float x0 = std::max(0.0f, p.dst.x), y0 = std::max(0.0f, p.dst.y);
    const float x1 = std::min(outW, p.dst.x + p.dst.w), y1 = std::min(outH, p.dst.y + p.dst.h);
    const float kx = p.src.w / p.dst.w, ky = p.src.h / p.dst.h;
    // Texel offsets from the picture's left and top, mirrored when the copy is flipped.
    float left = (x0 - p.dst.x) * kx, right = (p.dst.x + p.dst.w - x1) * kx;
    float top = (y0 - p.dst.y) * ky, bottom = (p.dst.y + p.dst.h - y1) * ky;
    if (p.flip & SDL_FLIP_HORIZONTAL) std::swap(left, right);
    if (p.flip & SDL_FLIP_VERTICAL) std::swap(top, bottom);
    const int sx = p.src.x + int(std::floor(left)), sy = p.src.y + int(std::floor(top));
    const int ex = p.src.x + p.src.w - int(std::floor(right)), ey = p.src.y + p.src.h - int(std::floor(bottom));
    c.src = SDL_Rect{sx, sy, std::max(1, ex - sx), std::max(1, ey - sy)};
    // Whole texels: widen the copy to where they land.
    const float fl = (left - std::floor(left)) / kx, fr = (right - std::floor(right)) / kx;
    const float ft = (top - std::floor(top)) / ky, fb = (bottom - std::floor(bottom)) / ky;
    const bool fx = p.flip & SDL_FLIP_HORIZONTAL, fy = p.flip & SDL_FLIP_VERTICAL;
    c.dst.x = x0 - (fx ? fr : fl);
    c.dst.y = y0 - (fy ? fb : ft);
    c.dst.w = (x1 - x0) + fl + fr;
    c.dst.h = (y1 - y0) + ft + fb;
    return c;
}

void plainFrame(Zone& z, const std::vector<PlainSprite>& copies) {
    SDL_Renderer* r = sdlRenderer(z.dir->getBackend());
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const PlainSprite& p : copies) {
        SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(p.tex, p.alpha);
        SDL_SetTextureColorMod(p.tex, p.r, p.g, p.b);
        SDL_RenderCopyExF(r, p.tex, &p.src, &p.dst, 0, nullptr, p.flip);
    }
    SDL_RenderFlush(r);
}

void plainFrame(Zone& z) { plainFrame(z, z.plain); }

void engineFrame(Zone& z) { z.dir->stepFrame(true); }

void label(benchmark::State& state, const Zone& z) {
    state.SetLabel(std::to_string(z.buildings) + " buildings (" + std::to_string(z.sites) + " sites), " +
                   std::to_string(z.roads) + " roads, " + std::to_string(z.generated) + " stand-in pictures");
}

void BM_ZoneFrame(benchmark::State& state) {
    Zone& z = zone();
    view(z, float(state.range(0)) / 100, state.range(1) != 0);
    for (auto _ : state) engineFrame(z);
    const RenderStats& s = z.dir->getRenderer()->stats();
    state.counters["quads"] = s.quads;
    state.counters["batches"] = s.batches;
    state.counters["culled"] = s.culled;
    label(state, z);
}

// The camera moves a pixel every frame, as in a pan: each frame is drawn whole. `kept:0` with
// the kept picture off, as the renderer drew before it.
void BM_ZonePanFrame(benchmark::State& state) {
    Zone& z = zone();
    view(z, float(state.range(0)) / 100, state.range(1) != 0);
    Renderer* r = z.dir->getRenderer();
    r->setFrameKeeping(state.range(2) != 0);
    float step = 1;
    for (auto _ : state) {
        z.world->setPosition(z.world->getPosition() + Vec2(step, 0));
        step = -step;
        engineFrame(z);
    }
    r->setFrameKeeping(true);
    state.counters["quads"] = r->stats().quads;
    label(state, z);
}

void BM_ZonePlainSdl(benchmark::State& state) {
    Zone& z = zone();
    view(z, float(state.range(0)) / 100, state.range(1) != 0);
    for (auto _ : state) plainFrame(z);
    state.counters["copies"] = double(z.plain.size());
    label(state, z);
}

// The plain copies cut to the screen before SDL sees them: SDL's software renderer scales a
// whole copy into a scratch surface first, so a big picture mostly off screen costs its
// full size otherwise.
void BM_ZonePlainSdlClipped(benchmark::State& state) {
    Zone& z = zone();
    view(z, float(state.range(0)) / 100, state.range(1) != 0);
    for (auto _ : state) plainFrame(z, z.clipped);
    state.counters["copies"] = double(z.clipped.size());
    label(state, z);
}

// Both in one loop, alternating which goes first, so that they share the machine's state.
void BM_ZoneFrameVsPlainSdl(benchmark::State& state) {
    Zone& z = zone();
    view(z, float(state.range(0)) / 100, state.range(1) != 0);
    // The frames of a town at rest: the two after a change of view (drawn whole, then into
    // the kept picture) are those of a pan, timed by BM_ZonePanFrame.
    for (int k = 0; k < 3; ++k) engineFrame(z);
    using clock = std::chrono::steady_clock;
    double engine = 0, plain = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool doEngine = (k == 0) == engineFirst;
            const auto t0 = clock::now();
            if (doEngine)
                engineFrame(z);
            else
                plainFrame(z);
            (doEngine ? engine : plain) += std::chrono::duration<double>(clock::now() - t0).count();
        }
        engineFirst = !engineFirst;
    }
    const double n = double(state.iterations());
    state.counters["engine_ms"] = engine / n * 1e3;
    state.counters["sdl_ms"] = plain / n * 1e3;
    state.counters["ratio"] = plain > 0 ? engine / plain : 0;
    state.counters["copies"] = double(z.plain.size());
    state.counters["quads"] = z.dir->getRenderer()->stats().quads;
    label(state, z);
}

}  // namespace

BENCHMARK(BM_ZoneFrame)->ArgsProduct({{70, 100, 150}, {0, 1}})->ArgNames({"zoom%", "frame"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonePanFrame)->ArgsProduct({{70, 100, 150}, {0, 1}, {0, 1}})->ArgNames({"zoom%", "frame", "kept"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonePlainSdl)->ArgsProduct({{70, 100, 150}, {0, 1}})->ArgNames({"zoom%", "frame"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZonePlainSdlClipped)->ArgsProduct({{70, 100, 150}, {0, 1}})->ArgNames({"zoom%", "frame"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoneFrameVsPlainSdl)->ArgsProduct({{70, 100, 150}, {0, 1}})->ArgNames({"zoom%", "frame"})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // SMOKESTACK_ZONE_SHOTS=DIR: pictures of both frames, to see that they show the same.
    if (const char* shots = std::getenv("SMOKESTACK_ZONE_SHOTS")) {
        Zone& z = zone();
        fs::create_directories(shots);
        for (int frame = 0; frame <= 1; ++frame) {
            view(z, 1.0f, frame != 0);
            engineFrame(z);
            z.dir->getBackend()->saveScreenshot(std::string(shots) + "/engine_" + std::to_string(frame) + ".png");
            plainFrame(z);
            z.dir->getBackend()->saveScreenshot(std::string(shots) + "/plain_" + std::to_string(frame) + ".png");
            plainFrame(z, z.clipped);
            z.dir->getBackend()->saveScreenshot(std::string(shots) + "/clipped_" + std::to_string(frame) + ".png");
        }
    }
    // SMOKESTACK_ZONE_CHECK=1: every frame drawn from the kept picture against the same frame
    // drawn whole, at several zooms and pans, with and without the frame; prints what differs.
    if (std::getenv("SMOKESTACK_ZONE_CHECK")) {
        Zone& z = zone();
        Renderer* r = z.dir->getRenderer();
        Backend* b = z.dir->getBackend();
        const int w = int(b->pixelSize().width), h = int(b->pixelSize().height);
        long bad = 0, frames = 0;
        for (float zoom : {0.7f, 0.83f, 1.0f, 1.27f, 1.5f})
            for (int frame = 0; frame <= 1; ++frame) {
                view(z, zoom, frame != 0);
                for (int k = 0; k < 40; ++k) {
                    if (k == 20) z.world->setPosition(z.world->getPosition() + Vec2(37, -11));  // a pan
                    if (k == 30) z.world->setPosition(z.world->getPosition() + Vec2(0.5f, 0.25f));
                    r->setFrameKeeping(true);
                    engineFrame(z);
                    std::vector<uint32_t> kept, whole;
                    b->readPixels(0, 0, w, h, kept);
                    if (std::getenv("SMOKESTACK_ZONE_CHECK")[0] == '2' && k == 2)
                        b->saveScreenshot("/tmp/pf-kept-" + std::to_string(int(zoom * 100)) + ".png");
                    r->setFrameKeeping(false);
                    z.dir->drawScene();
                    if (std::getenv("SMOKESTACK_ZONE_CHECK")[0] == '2' && k == 2)
                        b->saveScreenshot("/tmp/pf-whole-" + std::to_string(int(zoom * 100)) + ".png");
                    b->readPixels(0, 0, w, h, whole);
                    r->setFrameKeeping(true);
                    long diff = 0;
                    for (size_t i = 0; i < kept.size(); ++i)
                        if (kept[i] != whole[i] && ++diff <= 4 && std::getenv("SMOKESTACK_ZONE_CHECK")[0] == '2')
                            std::printf("  (%zu,%zu) %08x not %08x\n", i % size_t(w), i / size_t(w), kept[i], whole[i]);
                    ++frames;
                    if (diff) {
                        ++bad;
                        std::printf("zoom %.2f frame %d step %d: %ld pixels differ\n", zoom, frame, k, diff);
                    }
                }
            }
        std::printf("%ld of %ld frames differ\n", bad, frames);
        std::fflush(stdout);
        std::_Exit(bad ? 1 : 0);  // the art's textures outlive the device otherwise
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Zone& z = zone();
    z.plain.clear();
    z.dir->runWithScene(nullptr);
    MainClass::destroyInstance();
    Director::destroyInstance();
    std::error_code ec;
    fs::remove_all(z.standIns, ec);
    return 0;
}
