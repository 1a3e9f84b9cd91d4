// The map layer: the tile formulas both ways, the camera's bounds and zoom, unique ids,
// placing and restoring buildings with their footprints and depth, touches on the map,
// the scripted tile steps and the dump's map keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "app/StateDump.h"
#include "buildings/Factory.h"
#include "buildings/RecreationStructure.h"
#include "buildings/ResearchCenter.h"
#include "buildings/Residence.h"
#include "buildings/TrainingCenter.h"
#include "effects/Clouds.h"
#include "world/WorldScriptCommands.h"

using namespace eng;

namespace {

// Writes a point as text for the failure messages, so a failing row of a loop or table can be told
// from the others.
std::string str(Vec2 v) { return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")"; }

// Adds building pictures and short helpers to the shared world fixture. Tests buy through the
// helpers or write rows into the save and load them with loadTable, then read the state from
// world, game and the log.
class WorldTest : public WorldFixture {
protected:
    // The base fixture is set up first, then the pictures are written. The tea factory gets
    // pictures for levels 1 and 3 because the restoring test loads one at level 3, and the tree
    // gets a flipped one for the flip mode tests.
    void SetUp() override {
        WorldFixture::SetUp();
        writePng("images/game_assets/res/cottage_res.png", 128, 128, fixtures::argb(200, 80, 60));
        writePng("images/game_assets/factory/tea_factory_1.png", 256, 256, fixtures::argb(60, 120, 200));
        writePng("images/game_assets/factory/tea_factory_3.png", 256, 300, fixtures::argb(60, 120, 200));
        writePng("images/game_assets/rc/oak_tree_rc.png", 64, 128, fixtures::argb(30, 140, 40));
        writePng("images/game_assets/rc/oak_tree_rc_flip.png", 64, 128, fixtures::argb(30, 140, 40));
    }
    // Gives the top corner of the tile's diamond, not its middle. The middle is 32 lower, and the
    // bottom corner, where a building stands, is 64 lower.
    Vec2 L(Vec2 t) { return world->locationFromTilePos(t); }
    // Counts log lines that contain the text. A line holding it twice counts once, and lines from
    // before the last clearLog() are out of the count.
    int logCount(const std::string& part) {
        int n = 0;
        for (const auto& l : logSnapshot())
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    // Buys the first residence in the shop, adding the default one if the shop has none, so a test
    // that registered its own record first gets that one. Uid 0 asks the world for the next id.
    // The house is returned still floating; a test that needs its tiles taken must call
    // placeBuilding() itself.
    Residence* buyHouse(Vec2 tile) {
        if (game->shopResidences.empty()) house();
        world->renderResidence(0, world->getTileID(tile), game->shopResidences.front());
        return dynamic_cast<Residence*>(last());
    }
    // Unlike buyHouse, this also places what it buys. The shop record has a construction time of
    // 0, so the tree stands CONSTRUCTED at once and can be tapped without stepping the clock.
    RecreationStructure* plantTree(Vec2 tile) {
        if (game->shopRecreationStructures.empty())
            addShopRecord(game->shopRecreationStructures, "oak_tree_rc", 1, 1, 0, 10);
        world->renderRecreationCenterAtTile(0, world->getTileID(tile), game->shopRecreationStructures.front());
        auto* t = dynamic_cast<RecreationStructure*>(last());
        t->placeBuilding();
        return t;
    }
    // Reads one table of the save with gameLoading raised, as when a save is loaded. The flag is
    // lowered again so that what the test does next counts as normal play.
    void loadTable(const std::string& table) {
        game->gameLoading = true;
        main->sqlHelper->openTableWithName(table);
        game->gameLoading = false;
    }
};

// ---------------------------------------------------------------- formulas

TEST_F(WorldTest, TileToLocationAndBackForEveryTile) {
    // The top corner of the diamond: x = 64 (100 + tx - ty), y = 32 (200 - tx - ty).
    const struct {
        // Worked for tile (80, 24): x = 64 x (100 + 80 - 24) = 9984 and y = 32 x (200 - 80 - 24) =
        // 3072. The rows take the middle, corners of the playable square and corners of the map.
        Vec2 tile, location;
    } known[] = {{{0, 0}, {6400, 6400}},   {{50, 50}, {6400, 3200}}, {{24, 24}, {6400, 4864}}, {{80, 24}, {9984, 3072}},
                 {{24, 80}, {2816, 3072}}, {{80, 80}, {6400, 1280}}, {{99, 0}, {12736, 3232}}, {{0, 99}, {64, 3232}}};
    for (const auto& k : known) EXPECT_EQ(L(k.tile), k.location) << str(k.tile);

    // Every point of a tile's diamond, its corners included from the inside, is that tile.
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) {
            // The diamond hangs down from its top corner: 128 wide, 64 high, its middle at (0,
            // -32).
            const Vec2 t{float(x), float(y)}, top = L(t);
            // The points stop one or two units short of the corners, since a point on the edge may
            // belong to a neighbour. At (30, -20) the diamond is 40 wide to each side, so that
            // point is inside as well.
            for (Vec2 inside : {Vec2(0, -32), Vec2(0, -1), Vec2(-62, -32), Vec2(62, -32), Vec2(0, -63), Vec2(30, -20)})
                ASSERT_EQ(world->actualTilePosFromLocation(top + inside), t) << str(t) << " + " << str(inside);
        }
    // Just above the top corner lies the tile up the screen.
    EXPECT_EQ(world->actualTilePosFromLocation(L(Vec2(40, 30)) + Vec2(0, 2)), Vec2(39, 29));
    // Inside the playable square the clamping variant gives the same tile as the plain one.
    EXPECT_EQ(world->tilePosFromLocation(L(Vec2(40, 30)) + Vec2(0, -32)), Vec2(40, 30));
}

// The playable square runs from 24 to 80 in both coordinates, ends included. tilePosFromLocation
// pulls a coordinate outside it to the nearer end and leaves the other alone, so (10, 50) becomes
// (24, 50) and not some nearest point on a diagonal.
TEST_F(WorldTest, LocationsOffThePlayableSquareClampEachCoordinateOnItsOwn) {
    const struct {
        Vec2 actual, clamped;
        // The number of coordinates that had to be pulled in, each of which writes one
        // "blocking.." line to the log: one for (10, 50), two for (5, 5), none for (24, 80).
        int clamps;
    } cases[] = {
        {{10, 50}, {24, 50}, 1}, {{50, 90}, {50, 80}, 1}, {{5, 5}, {24, 24}, 2},   {{95, 10}, {80, 24}, 2},
        {{81, 81}, {80, 80}, 2}, {{23, 80}, {24, 80}, 1}, {{24, 81}, {24, 80}, 1}, {{24, 80}, {24, 80}, 0},
        {{60, 40}, {60, 40}, 0},
    };
    for (const auto& c : cases) {
        // The middle of the tile, 32 below its top corner, is as far as possible from the edges,
        // so rounding cannot turn the case into a neighbour.
        const Vec2 centre = L(c.actual) + Vec2(0, -32);
        // Cleared for every row, so that the count below covers this one conversion.
        clearLog();
        EXPECT_EQ(world->tilePosFromLocation(centre), c.clamped) << str(c.actual);
        EXPECT_EQ(logCount("blocking.."), c.clamps) << str(c.actual);
        // The plain conversion reports the tile as it is, outside the square too.
        EXPECT_EQ(world->actualTilePosFromLocation(centre), c.actual) << str(c.actual);
    }
    // Far off the map altogether.
    EXPECT_EQ(world->tilePosFromLocation(Vec2(-50000, 90000)), Vec2(24, 24));
    // Here tx - ty is about 1306 and tx + ty about 1762, so tx is near 1534 and ty near 228. Both
    // lie above 80 and both are pulled to it.
    EXPECT_EQ(world->tilePosFromLocation(Vec2(90000, -50000)), Vec2(80, 80));
}

// An id is 100 x the first coordinate + the second, so the 10000 ids from 0 to 9999 match the
// tiles one to one. Saved rows name their place by this id, which means a change of the formula
// would move the buildings of existing saves.
TEST_F(WorldTest, TileIdsRoundTripOverTheWholeMap) {
    for (int id = 0; id < 100 * 100; ++id) {
        const Vec2 t = world->getRowColm(id);
        ASSERT_EQ(world->getTileID(t), id);
        ASSERT_EQ(world->getRowColm(world->getTileID(t)), t);
    }
    EXPECT_EQ(world->getTileID(Vec2(50, 24)), 5024);
    EXPECT_EQ(world->getRowColm(5024), Vec2(50, 24));
    // The first coordinate is in the upper digits; swapping the two would give (80, 40).
    EXPECT_EQ(world->getRowColm(4080), Vec2(40, 80));
}

// ---------------------------------------------------------------- the map node

TEST_F(WorldTest, TheZoneMapIsCentredWithItsGridHiddenAndItsFrameAtTheMiddleTile) {
    // Checked before the first rebuild, so this is the map the fixture itself loaded.
    EXPECT_TRUE(logged("mapPath to load is images/game_assets/map/tile_map.tmx"));
    // Only this fixture's files: the built art has frame pictures of its own.
    eng::FileUtils::getInstance()->setSearchPaths({extraAssets});
    // The search paths take effect on a new world, so it is built again before anything is read
    // from it.
    rebuildWorld();
    ASSERT_NE(world->tileMap, nullptr);
    EXPECT_EQ(world->getMapSize(), Size(12800, 6400));
    EXPECT_EQ(world->mapWidth, 100);
    // One tile height downwards: buildings are set on the bottom corner of their anchor tile.
    EXPECT_EQ(world->buildingYOffset, -64);
    ASSERT_NE(world->groundLayer, nullptr);
    EXPECT_EQ(world->groundLayer->getLayerName(), "Ground");
    // The middle of the map, (6400, 3200), comes to the middle of the 1280 x 720 screen, (640,
    // 360).
    EXPECT_EQ(world->getPosition(), Vec2(640 - 6400, 360 - 3200));
    TMXLayer* grid = world->tileMap->getLayer("Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isVisible());
    world->showGrid(true);
    EXPECT_TRUE(grid->isVisible());
    world->showGrid(false);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_TRUE(world->decorations.empty()) << "no frame pictures in this fixture";

    // With the eight pictures, the four quarters meet at the location of tile (50, 50).
    for (int i = 1; i <= 4; ++i) {
        writePng("images/game_assets/map/tile_map_80_0" + std::to_string(i) + ".png", 100, 50, fixtures::argb(0, 90, 0));
        writePng("images/game_assets/tile_effect_0" + std::to_string(i) + ".png", 100, 50, fixtures::argb(0, 0, 0, 40));
    }
    // The pictures are looked up while the world is built, so the ones just written need a new
    // one.
    rebuildWorld();
    ASSERT_EQ(world->decorations.size(), 8u);
    // Tile (50, 50) has its top corner at (6400, 3200), the exact middle of the map.
    const Vec2 meet = L(Vec2(50, 50));
    // Each quarter has to reach the meeting point with its inner corner: the upper left one with
    // its right and bottom edges, the lower right one with its left and top edges. A gap or
    // overlap between quarters shows as a difference here. Entries 0, 2, 4 and 6 of the list are
    // the four quarters.
    const Rect upperLeft = world->decorations[0]->getBoundingBox(), upperRight = world->decorations[2]->getBoundingBox();
    const Rect lowerLeft = world->decorations[4]->getBoundingBox(), lowerRight = world->decorations[6]->getBoundingBox();
    EXPECT_EQ(Vec2(upperLeft.getMaxX(), upperLeft.getMinY()), meet);
    EXPECT_EQ(Vec2(upperRight.getMinX(), upperRight.getMinY()), meet);
    EXPECT_EQ(Vec2(lowerLeft.getMaxX(), lowerLeft.getMaxY()), meet);
    EXPECT_EQ(Vec2(lowerRight.getMinX(), lowerRight.getMaxY()), meet);
    EXPECT_EQ(upperLeft.size, Size(200, 100)) << "drawn at twice their size";
    // Over every building and road.
    for (Sprite* s : world->decorations) EXPECT_EQ(s->getLocalZOrder(), 4000000);
}

TEST_F(WorldTest, EachZoneLoadsItsOwnMapAndAMissingMapKeepsTheFormulas) {
    // Only this fixture's files: the built art has a west map of its own.
    eng::FileUtils::getInstance()->setSearchPaths({extraAssets});
    writeMap("west_zone", 100, 100, "autumn");
    // The zone has to be set before the rebuild, because the world picks its map path from it
    // while loading.
    game->currentWorld = WEST_ZONE;
    rebuildWorld();
    EXPECT_TRUE(logged("mapPath to load is images/game_assets/west_zone/tile_map.tmx"));
    ASSERT_FALSE(world->tileMap->getTilesets().empty());
    // The tileset name was written into this one map, so it proves which file was read and not
    // just which path was logged.
    EXPECT_EQ(world->tileMap->getTilesets()[0].name, "autumn");

    // With its file gone the zone has no ground layer, yet the conversions must go on working:
    // they rest on the fixed tile sizes and not on the loaded map.
    std::filesystem::remove(extraAssets + "images/game_assets/west_zone/tile_map.tmx");
    rebuildWorld();
    EXPECT_EQ(world->groundLayer, nullptr);
    EXPECT_EQ(L(Vec2(50, 50)), Vec2(6400, 3200));
    EXPECT_EQ(world->tilePosFromLocation(Vec2(6400, 3168)), Vec2(50, 50));
}

// ---------------------------------------------------------------- the camera

TEST_F(WorldTest, PanningBoundsApplyTheirFourTestsInOrder) {
    // The clouds are a layer beside the map, not a child of it, so whatever moves the map has to
    // move them by the same amount.
    auto clouds = Clouds::create();
    main->addChild(clouds, 8);
    main->clouds = clouds;
    const struct {
        // The bounds grow with the zoom. Per axis the position may be at most -1700 x scale and
        // -900 x scale, and at least the margin minus what the map extends past the screen. At
        // scale 1 that overhang is 12800 - 1280 = 11520 across and 6400 - 720 = 5680 up; at 1.5 it
        // is 19200 - 1280 = 17920 and 9600 - 720 = 8880.
        const char* name;
        float scale;
        Vec2 start, end;
    } cases[] = {
        {"top left of the map", 1, {0, 0}, {-1700, -900}},
        {"bottom right of the map", 1, {-20000, -20000}, {1700 - 11520, 900 - 5680}},
        {"only y too high", 1, {-5000, 100}, {-5000, -900}},
        {"inside", 1, {-5000, -3000}, {-5000, -3000}},
        {"zoomed in", 1.5f, {0, 0}, {-2550, -1350}},
        {"zoomed in, far", 1.5f, {-99999, -99999}, {2550 - 17920, 1350 - 8880}},
        {"zoomed out", 0.7f, {-99999, 0}, {1190 - 7680, -630}},
    };
    for (const auto& c : cases) {
        world->setScale(c.scale);
        world->setPosition(c.start);
        // An offset of its own shows whether the clouds are shifted along with the map or simply
        // put at its position.
        clouds->setPosition(c.start + Vec2(10, 20));
        world->setPanningBound();
        EXPECT_NEAR(world->getPositionX(), c.end.x, 0.01) << c.name;
        EXPECT_NEAR(world->getPositionY(), c.end.y, 0.01) << c.name;
        EXPECT_EQ(clouds->getPosition(), world->getPosition() + Vec2(10, 20)) << c.name << ": the clouds go along";
    }

    // A map smaller than both margins: the later (lower-bound) tests win.
    writeMap("map", 30, 30);
    // 30 x 30 tiles of 128 x 64 give a map of 3840 x 1920.
    rebuildWorld();
    EXPECT_EQ(world->getMapSize(), Size(3840, 1920));
    world->setScale(1);
    world->setPosition(Vec2(0, 0));
    world->setPanningBound();
    // From 0 the upper test first sets x to -1700. The lower bound is 1700 - 2560 = -860, which is
    // larger, so the later test lifts x to -860. In the same way y goes to -900 and then to -300.
    // With the tests in another order the camera would end elsewhere.
    EXPECT_EQ(world->getPosition(), Vec2(1700 - (3840 - 1280), 900 - (1920 - 720)));
}

TEST_F(WorldTest, PanToCentresTheCameraOnAPoint) {
    // At other zooms the point has to be scaled before it is subtracted from the middle of the
    // screen; at 1 alone a missing scale would go unseen.
    for (float s : {1.0f, 1.3f, 0.8f}) {
        world->setScale(s);
        world->setPanTo(L(Vec2(50, 50)));
        const Vec2 seen = world->convertToWorldSpace(L(Vec2(50, 50)));
        EXPECT_NEAR(seen.x, 640, 0.01) << s;
        EXPECT_NEAR(seen.y, 360, 0.01) << s;
        // This overload takes a tile id, the one further down a tile.
        world->setPanToTile(world->getTileID(Vec2(30, 70)));
        const Vec2 other = world->convertToWorldSpace(L(Vec2(30, 70)));
        EXPECT_NEAR(other.x, 640, 0.01) << s;
        EXPECT_NEAR(other.y, 360, 0.01) << s;
    }
    // Near the edge the bounds hold it back.
    world->setScale(1);
    world->setPanToTile(Vec2(0, 0));
    // Centring on (6400, 6400) would need the position (-5760, -6040). The first is within bounds
    // and stays; the second is below 900 - 5680 = -4780 and is held there. Each axis is bounded by
    // itself.
    EXPECT_EQ(world->getPosition(), Vec2(-5760, 900 - 5680));
}

// The scale is kept between 0.7 and 1.5. From 1 a ratio of 2 would give 2 and ends at 1.5, a ratio
// of 0.3 ends at 0.7, and a map already at a limit stays there. The point under the fingers must
// hold still in the capped cases as well, so the shift has to come from the scale reached and not
// from the ratio asked for.
TEST_F(WorldTest, ZoomStopsAtItsLimitsAndKeepsThePointUnderTheFingers) {
    const struct {
        float from, ratio, to;
    } cases[] = {{1, 2, 1.5f},   {1, 0.3f, 0.7f},  {1, 1.2f, 1.2f}, {1.5f, 1.1f, 1.5f},
                 {0.7f, 0.9f, 0.7f}, {1.2f, 1, 1.2f}, {1.4f, 0.5f, 0.7f}};
    for (const auto& c : cases) {
        world->setScale(c.from);
        // Starting over the middle of the map keeps the camera away from its bounds, which would
        // otherwise push the point from under the fingers.
        world->setPanTo(L(Vec2(50, 50)));
        const Vec2 finger(700, 420);
        // The map point under the fingers, remembered in the map's own coordinates, which do not
        // change with zoom or position.
        const Vec2 under = world->convertToNodeSpace(finger);
        world->zoomAbout(finger, c.ratio);
        EXPECT_FLOAT_EQ(world->getScale(), c.to) << c.from << " x " << c.ratio;
        const Vec2 after = world->convertToWorldSpace(under);
        EXPECT_NEAR(after.x, finger.x, 0.05) << c.from << " x " << c.ratio;
        EXPECT_NEAR(after.y, finger.y, 0.05) << c.from << " x " << c.ratio;
    }
    // A zoom that changes nothing still brings the camera back inside its bounds.
    world->setScale(1.5f);
    world->setPosition(Vec2(500, 500));
    world->zoomAbout(Vec2(640, 360), 1.2f);
    // 1.5 x 1.2 is capped to 1.5, so the scale is unchanged, but the position is pulled back to
    // -1700 x 1.5 and -900 x 1.5.
    EXPECT_EQ(world->getPosition(), Vec2(-2550, -1350));
}

// A pinch works with the ratio between two distances of the fingers. The first move gives the
// distance to compare with, the next one the ratio; the wheel sends its ratio straight to the same
// zoom.
TEST_F(WorldTest, APinchZoomsFromItsSecondMoveAndTheWheelZoomsLikeIt) {
    world->setPanTo(L(Vec2(50, 50)));
    fingerDown(1, Vec2(540, 360));
    fingerDown(2, Vec2(740, 360));
    // The fingers go from 200 to 280 apart. The 280 becomes the distance the next move is measured
    // against.
    touch()->touchesMoved({{1, Vec2(500, 360)}, {2, Vec2(780, 360)}});
    EXPECT_FLOAT_EQ(world->getScale(), 1) << "the first move only starts the pinch";
    touch()->touchesMoved({{1, Vec2(430, 360)}, {2, Vec2(850, 360)}});
    EXPECT_FLOAT_EQ(world->getScale(), 1.5f) << "420 / 280 apart";
    touch()->touchesEnded({{1, Vec2(430, 360)}, {2, Vec2(850, 360)}});
    // Both fingers must be forgotten on release; one left behind would make the next single touch
    // look like a second finger.
    EXPECT_TRUE(world->touches.empty());

    // The hook has to be set before it can be called.
    ASSERT_TRUE(director->onZoom);
    director->onZoom(Vec2(640, 360), 1.0f / 1.1f);
    EXPECT_NEAR(world->getScale(), 1.5f / 1.1f, 1e-5);
    // Twenty more steps down would bring the scale to about 0.2, so it must have stopped at 0.7.
    for (int i = 0; i < 20; ++i) director->onZoom(Vec2(640, 360), 1.0f / 1.1f);
    EXPECT_FLOAT_EQ(world->getScale(), 0.7f);
    // Not while the map's touches are off (minigame, tutorial pages).
    world->disableTouch();
    // A step up, since the scale is at its lower limit and a step down would change nothing
    // anyway.
    director->onZoom(Vec2(640, 360), 1.1f);
    EXPECT_FLOAT_EQ(world->getScale(), 0.7f);
}

// ---------------------------------------------------------------- placing

TEST_F(WorldTest, UniqueIdsStartAt101PerZoneAndTheCounterIsSaved) {
    // The record is registered first so that each buyHouse() below uses the same one.
    house();
    EXPECT_EQ(buyHouse(Vec2(40, 40))->uid, 101);
    // The rows read count, then zone. An id is 100 plus the raised counter, so the first purchase
    // leaves a count of 1 in zone 0 and makes 101, while zone 1 still stands at 0.
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Count, World FROM UniqueCounters ORDER BY World"),
              (std::vector<std::string>{"1|0", "0|1"}));
    EXPECT_EQ(buyHouse(Vec2(44, 44))->uid, 102);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Count FROM UniqueCounters WHERE World = 0"), "2");
    // A counter loaded from the save goes on from there; the other zone keeps its own.
    world->buildingCounter = 5;
    // 5 is raised to 6 before it is used, which gives 106, and the new count goes to the save at
    // once.
    EXPECT_EQ(buyHouse(Vec2(48, 48))->uid, 106);
    EXPECT_EQ(sqlRows(workingCopy(), "SELECT Count, World FROM UniqueCounters ORDER BY World"),
              (std::vector<std::string>{"6|0", "0|1"}));
    // A given uid is kept and costs no number.
    world->renderResidence(777, world->getTileID(Vec2(52, 52)), game->shopResidences.front());
    // Restored buildings come in this way, with the id they were saved under.
    EXPECT_EQ(last()->uid, 777);
    EXPECT_EQ(world->buildingCounter, 6);
}

// Follows one purchase from its shop record to its place: the building hovers without claiming
// tiles, and only placeBuilding() takes the footprint. A second one then shows what blocks a place
// and how that changes the drawing order.
TEST_F(WorldTest, APurchaseFloatsOverItsTileAndPlacingTakesItsFootprint) {
    auto* rec = house("cottage_res", 2, 2, 60);
    rec->displayName = "Cottage";
    rec->maintenanceCost = 11;
    rec->resalePercent = 40;
    // Uid 0 asks for a new id; tile id 4040 is (40, 40).
    world->renderResidence(0, 4040, rec);
    Residence* h = dynamic_cast<Residence*>(last());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->state, FLOATING);
    EXPECT_EQ(h->getParent(), world);
    EXPECT_EQ(h->anchorTile, Vec2(40, 40));
    EXPECT_EQ(h->getPosition(), L(Vec2(40, 40)) - Vec2(0, 64)) << "on the base corner of its tile";
    EXPECT_EQ(h->displayName, "Cottage");
    EXPECT_EQ(h->capacity, 10);
    EXPECT_EQ(h->maintenanceCost, 11);
    EXPECT_EQ(h->resalePercent, 40);
    // A bought residence carries -1 as its level, where a factory starts at 1.
    EXPECT_EQ(h->level, -1);
    EXPECT_TRUE(game->occupiedTiles.empty()) << "floating takes no tiles yet";

    ASSERT_TRUE(h->placeBuilding());
    std::vector<int> tiles = game->occupiedTiles;
    // Sorted because the order in which the tiles are taken is no part of the rule.
    std::sort(tiles.begin(), tiles.end());
    // The anchor is the corner with the highest coordinates: a 2 x 2 footprint at (40, 40) covers
    // 39 to 40 both ways. Collision and the map's edge are judged by this, so an anchor on 24
    // already reaches out to 23.
    EXPECT_EQ(tiles, (std::vector<int>{3939, 3940, 4039, 4040}));
    // The owner is named by type and uid, which keeps two houses of the same type apart.
    EXPECT_EQ(game->tileOwners[4040], "cottage_res-101");
    EXPECT_EQ(game->tileOwners.size(), 1u) << "only the anchor tile names its owner";

    // Another one over the first is blocked and drawn above everything; moved off, it is free.
    world->renderResidence(0, 4141, rec);
    Building* second = last();
    // Anchored at (41, 41) it covers 40 to 41 and so shares tile (40, 40) with the first house.
    EXPECT_TRUE(second->checkCollision());
    EXPECT_EQ(second->getLocalZOrder(), 100000);
    world->placeChildAtTile(second, "building", Vec2(45, 45));
    EXPECT_FALSE(second->checkCollision());
    // A free building gets its depth from its place again: the smaller its z offset, the later it
    // is drawn. The high value used while blocked must not stick.
    EXPECT_EQ(second->getLocalZOrder(), static_cast<int>(std::floor(6400 - second->getZOffset())));
    // Half over the edge of the playable square.
    world->placeChildAtTile(second, "building", Vec2(24, 60));
    EXPECT_TRUE(second->checkCollision());
    // Placing checks for itself and refuses, so a caller has to look at the result before it takes
    // the building as standing.
    EXPECT_FALSE(second->placeBuilding());
}

// Each kind has its own shop list and its own render call, but all of them share one id counter
// and one list of buildings. The kind decides which fields have a meaning and what they start
// with.
TEST_F(WorldTest, EveryKindComesFromItsShopRecord) {
    auto* f = factoryRecord("tea_factory", 120);
    world->renderFactoryAtTile(0, 4444, f);
    auto* factory = dynamic_cast<Factory*>(last());
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->level, 1);
    // The picture name is made from the type and the level, so the upgrade to another level needs
    // a picture of that level.
    EXPECT_EQ(factory->pictureName, "tea_factory_1.png");
    EXPECT_EQ(factory->workerCapacity, 10);
    EXPECT_EQ(factory->workersIncrement, 5);
    EXPECT_EQ(factory->upgradePercent, 50);
    EXPECT_EQ(factory->upgradeTime, 300);
    EXPECT_EQ(factory->assignedWorkers, 0);
    EXPECT_EQ(factory->getRowOccupied(), 4);
    EXPECT_EQ(factory->constructionTime, 120);

    auto* r = addShopRecord(game->shopResearchCenters, "tea_rnd", 2, 2, 30, 100);
    world->renderRNDAtTile(0, 3030, r);
    EXPECT_NE(dynamic_cast<ResearchCenter*>(last()), nullptr);
    // A research centre holds no workers, marked by -1. A training centre starts at 0, a real
    // count.
    EXPECT_EQ(last()->assignedWorkers, -1);
    auto* t = addShopRecord(game->shopTrainingCenters, "tea_training", 2, 2, 30, 100);
    world->renderTrainingCenterAtTile(0, 3535, t);
    auto* centre = dynamic_cast<TrainingCenter*>(last());
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(centre->assignedWorkers, 0);
    EXPECT_EQ(centre->parentFactory, nullptr);
    auto* oak = addShopRecord(game->shopRecreationStructures, "oak_tree_rc", 1, 1, 0, 10);
    world->renderRecreationCenterAtTile(0, 6060, oak);
    EXPECT_NE(dynamic_cast<RecreationStructure*>(last()), nullptr);
    // The same mark on a tree, for workers that were trained.
    EXPECT_EQ(last()->trainedWorkers, -1);
    EXPECT_EQ(game->buildings.size(), 4u);
    std::vector<int> uids;
    for (Building* b : game->buildings) uids.push_back(b->uid);
    // In order of purchase and without gaps, though each building is of another kind.
    EXPECT_EQ(uids, (std::vector<int>{101, 102, 103, 104}));
    for (Building* b : game->buildings) EXPECT_EQ(b->state, FLOATING) << b->buildingType;
}

TEST_F(WorldTest, BuildingsLowerOnTheScreenAreDrawnInFront) {
    // Tile sums decide the height on the screen: 40 + 40 against 42 + 40 puts the second base 64
    // lower, so it has to cover the first building where the two pictures overlap.
    Residence* a = buyHouse(Vec2(40, 40));
    ASSERT_TRUE(a->placeBuilding());
    // Its footprint (41..42, 39..40) touches the first one's; its base is lower on the screen.
    Residence* b = buyHouse(Vec2(42, 40));
    ASSERT_TRUE(b->placeBuilding());
    EXPECT_LT(b->getPositionY(), a->getPositionY());
    EXPECT_GT(b->getLocalZOrder(), a->getLocalZOrder());
    const auto& kids = world->getChildren();
    // Finds a node's place in the world's list of children. Children are drawn in that order, so
    // an earlier place means further back.
    auto at = [&](Node* n) { return std::find_if(kids.begin(), kids.end(), [&](const Ptr<Node>& k) { return k.get() == n; }); };
    EXPECT_LT(at(a), at(b)) << "drawn later, so in front";
    EXPECT_LT(at(world->tileMap), at(a)) << "the ground and its roads first";
}

// ---------------------------------------------------------------- restoring

TEST_F(WorldTest, SavedBuildingsComeBackOnlyInTheirZoneAndInTheirState) {
    // The shop records come first: a saved row holds the type, and size, times and capacity are
    // taken from the record of that type.
    house("cottage_res", 2, 2, 60);
    factoryRecord("tea_factory", 120);
    // The time stamps are seconds written as text, counted back from the fixture's own clock.
    const std::string stamp = std::to_string(now - 100);
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'cottage_res', 4040, 1, 'CONSTRUCTED', 0, '0', 0),"
               "(102, 'cottage_res', 5555, 1, 'CONSTRUCTED', 0, '0', 1),"   // the other zone
               "(103, 'tea_factory', 6060, 3, 'BROKEN', 0, '0', 0),"
               "(104, 'mystery_thing', 3030, 1, 'CONSTRUCTED', 0, '0', 0),"  // no kind
               "(105, 'cottage_res', 3535, 1, 'WOBBLY', 0, '0', 0),"         // no such state
               "(106, 'cottage_res', 7070, 1, 'UNDER_CONSTRUCTION', 5, '" + stamp + "', 0)");
    loadTable("Buildings");
    // Three of the six rows come back. The other zone's row, the unknown type and the unknown
    // state are passed over one by one, without stopping the rows that follow.
    ASSERT_EQ(game->buildings.size(), 3u);
    Building* a = game->buildings[0];
    EXPECT_EQ(a->uid, 101);
    EXPECT_EQ(a->state, CONSTRUCTED);
    EXPECT_EQ(a->anchorTile, Vec2(40, 40));
    EXPECT_EQ(a->getParent(), world);
    EXPECT_EQ(game->tileOwners[4040], "cottage_res-101");

    auto* f = dynamic_cast<Factory*>(game->buildings[1]);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->state, BROKEN);
    EXPECT_EQ(f->level, 3);
    EXPECT_EQ(f->pictureName, "tea_factory_3.png");
    // At level 3: 10 + 2 x 5.
    EXPECT_EQ(f->workerCapacity, 20) << "10 at level 1, 5 more at each level";
    EXPECT_NE(f->repairIcon, nullptr);
    EXPECT_TRUE(std::find(game->occupiedTiles.begin(), game->occupiedTiles.end(), 6060) != game->occupiedTiles.end())
        << "through CONSTRUCTED: its footprint is taken";

    // Saved while under construction 100 s ago (5 s done then): the seconds since the stamp count.
    Building* site = game->buildings[2];
    EXPECT_EQ(site->uid, 106);
    EXPECT_EQ(site->state, UNDER_CONSTRUCTION);
    // The 5 saved seconds are not added to the 100. This is already past the 60 s the house takes,
    // yet the state stays as saved: completing is left to the clock's tick.
    EXPECT_EQ(site->progressSeconds, 100);
    EXPECT_EQ(site->startTimeStamp, stamp);
    EXPECT_TRUE(logged("No match to enum string in Utility !!")) << "the damaged row is reported and skipped";
}

// Loading restores the state as it was saved, with the site still standing, and the overdue
// building is finished by the normal one-second tick. That way completion and its reward pass
// through one path, whether the game was open or closed.
TEST_F(WorldTest, AConstructionWhoseTimeRanOutWhileClosedCompletesOnTheFirstTick) {
    house("cottage_res", 2, 2, 60);
    // Taken before loading, so a reward given too early, during the load, would show as well.
    const int xpBefore = game->getPlayerXP();
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'cottage_res', 4040, 1, 'UNDER_CONSTRUCTION', 10, '" + std::to_string(now - 3600) + "', 0)");
    loadTable("Buildings");
    ASSERT_EQ(game->buildings.size(), 1u);
    Building* b = game->buildings[0];
    EXPECT_EQ(b->state, UNDER_CONSTRUCTION);
    EXPECT_NE(b->constructionSite, nullptr);
    // Just over one second lets a single tick happen.
    stepSeconds(1.02);
    EXPECT_EQ(b->state, CONSTRUCTED);
    EXPECT_EQ(game->getPlayerXP(), xpBefore + 25) << "the construction reward, once";
    // Further ticks on a finished building must not pay again.
    stepSeconds(2);
    EXPECT_EQ(game->getPlayerXP(), xpBefore + 25);
}

TEST_F(WorldTest, TheConstructionSiteShrinksToItsFootprintAndItsWidgetsStandOverIt) {
    // A construction sheet of our own: a 400 x 300 site picture and the truck's six frames.
    writePng("images/animations/construction_animation.png", 460, 300, fixtures::argb(150, 150, 150));
    // The site picture fills the left 400 of the 460 wide sheet, and the six truck frames are
    // stacked in the last 60, each 40 high.
    std::vector<fixtures::SheetFrame> frames{fixtures::frameAt("constructionBuilding.png", 0, 0, 400, 300)};
    for (int k = 1; k <= 6; ++k)
        frames.push_back(fixtures::frameAt("CementMixingTruck_000" + std::to_string(k) + ".png", 400, 40 * (k - 1), 60, 40));
    fixtures::writePlist(extraAssets + "images/animations/construction_animation.plist", "construction_animation.png",
                         frames);

    // Tiles are 128 wide here, so a footprint of r x c tiles is (r + c) x 64 wide.
    const struct {
        int rows, cols;
        // By the rule above, 1 x 1 gives 2 x 64 = 128 and 2 x 4 gives 6 x 64 = 384. For 4 x 4 it
        // would be 512, more than the picture's 400, so it stays at 400.
        float width;  // of the site picture on the map
    } cases[] = {
        {1, 1, 128},
        {2, 2, 256},
        {2, 4, 384},
        {4, 4, 400},  // the picture's own width: never enlarged
    };
    Vec2 tile(35, 35);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        // Each size is registered under a type of its own, so the records of the earlier rows are
        // not changed by the later ones.
        auto* rec = house("site" + std::to_string(c.rows) + std::to_string(c.cols) + "_res", c.rows, c.cols, 60);
        world->renderResidence(0, world->getTileID(tile), rec);
        Building* b = last();
        ASSERT_TRUE(b->placeBuilding());
        ASSERT_EQ(b->state, UNDER_CONSTRUCTION);
        ASSERT_NE(b->constructionBatch, nullptr);
        ASSERT_FALSE(b->constructionBatch->getChildren().empty());
        // The first child of the batch is the site picture; the truck is looked for among the
        // others below.
        const Node* picture = b->constructionBatch->getChildren().front().get();
        const Vec2 base = b->getPosition();
        // Takes a point of a node to map coordinates by way of the screen, which adds up every
        // scale between the node and the map and leaves the camera's position out of the result.
        auto onMap = [&](const Node* n, Vec2 p) { return world->convertToNodeSpace(n->convertToWorldSpace(p)); };

        // The two bottom corners of the 400 wide picture, before any scaling.
        const Vec2 left = onMap(picture, Vec2(0, 0)), right = onMap(picture, Vec2(400, 0));
        EXPECT_NEAR(right.x - left.x, c.width, 0.01f);
        EXPECT_NEAR((left.x + right.x) / 2, base.x, 0.01f) << "centred on the footprint's bottom corner";
        EXPECT_NEAR(left.y, base.y, 0.01f);
        EXPECT_NEAR(onMap(picture, Vec2(0, 300)).y - base.y, 300 * c.width / 400, 0.01f) << "height in proportion";

        // The clips shrink with the picture, about the same point.
        const float s = c.width / 400;
        const Node* truck = nullptr;
        for (const auto& child : b->constructionBatch->getChildren())
            if (child.get() != picture) truck = child.get();
        ASSERT_NE(truck, nullptr);
        // A node's position is given in its parent's coordinates, so the conversion starts at the
        // parent and not at the truck.
        const Vec2 at = world->convertToNodeSpace(truck->getParent()->convertToWorldSpace(truck->getPosition()));
        EXPECT_NEAR(at.x, base.x + 30 * s, 0.01f);
        // At full size the truck stands 30 to the right of the base and 120 above it. For the 1 x
        // 1 site s is 0.32, which makes it 9.6 and 38.4.
        EXPECT_NEAR(at.y, base.y + (150 - 30) * s, 0.01f);

        // Countdown and speed-up at full size, over the art however far it shrank: the bar
        // clear of the art's top, its label on it and drawn over it, the button above both.
        ASSERT_NE(b->speedUpButton, nullptr);
        ASSERT_NE(b->constructionLabel, nullptr);
        ASSERT_NE(b->loadingBarFill, nullptr);
        // The top edge of the shrunken picture: 96 above the base for 1 x 1, 300 for 4 x 4.
        const float artTop = base.y + 300 * s;
        const Rect bar = b->loadingBarFill->getWorldBoundingBox();
        const Rect button = b->speedUpButton->getWorldBoundingBox();
        // Brings a height on the screen to the map's coordinates, to compare it with the art.
        auto mapY = [&](float screenY) { return world->convertToNodeSpace(Vec2(0, screenY)).y; };
        EXPECT_GT(mapY(bar.getMinY()), artTop) << "the bar stands clear of the site";
        EXPECT_LT(mapY(bar.getMinY()), artTop + 12) << "and close over it";
        EXPECT_GE(mapY(button.getMinY()), mapY(bar.getMaxY())) << "the button does not cover the bar";
        // The anchor point is the spot of the label that its position refers to; it has to fall on
        // the middle of the bar.
        const Vec2 label = onMap(b->constructionLabel, b->constructionLabel->getAnchorPointInPoints());
        const Vec2 barMiddle = world->convertToNodeSpace(Vec2(bar.getMidX(), bar.getMidY()));
        EXPECT_NEAR(label.x, barMiddle.x, 0.01f);
        EXPECT_NEAR(label.y, barMiddle.y, 0.01f);
        // Depths can be compared only between children of one parent, which the next check makes
        // sure of.
        EXPECT_GT(b->constructionLabel->getLocalZOrder(), b->loadingBarFill->getLocalZOrder());
        EXPECT_EQ(b->constructionLabel->getParent(), b->loadingBarFill->getParent());
        // One unit across the button, measured on the map. It stays 1 for each size of site, so
        // the button is not shrunk along with the art.
        const Vec2 one = onMap(b->speedUpButton, Vec2(1, 0)) - onMap(b->speedUpButton, Vec2(0, 0));
        EXPECT_NEAR(one.x, 1.0f, 1e-4f);
        // Ten tiles on, so that the footprints, four tiles at most, stay clear of each other.
        tile = tile + Vec2(10, 0);
    }
}

// The saved row has no length for the repair, just its state and the time it was stamped. The
// length has to be fetched from the shop record on loading, or the tick would have nothing to
// compare the progress with.
TEST_F(WorldTest, ARestoredRepairKeepsItsLengthFromTheShop) {
    factoryRecord("tea_factory", 120);  // repairs take 6 s
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'tea_factory', 5050, 1, 'MAINTENANCE_PROGRESS', 0, '" + std::to_string(now - 2) + "', 0)");
    loadTable("Buildings");
    ASSERT_EQ(game->buildings.size(), 1u);
    Building* f = game->buildings[0];
    EXPECT_EQ(f->state, MAINTENANCE_PROGRESS);
    EXPECT_EQ(f->maintenanceTime, 6);
    EXPECT_EQ(f->progressSeconds, 2);
    // One tick brings the progress to 3 of 6 seconds.
    stepSeconds(1.5);
    EXPECT_EQ(f->state, MAINTENANCE_PROGRESS) << "4 s were left";
    // The ticks now add up to five, past the 4 seconds that were left.
    stepSeconds(4);
    EXPECT_EQ(f->state, CONSTRUCTED);
}

TEST_F(WorldTest, ARepairIconBornUnderTheHudsTopBarComesDownItsRoof) {
    // The icon needs a picture of some size, or its top edge would say nothing about the bar.
    writePng("images/common_assets/icon_04.png", 80, 80, fixtures::argb(200, 40, 40));
    factoryRecord("tea_factory", 120);
    const struct {
        // At zoom 1, with the camera on (50, 50), the factory on (47, 47) has its base 488 up the
        // screen, so 250 more would be 738, above the screen's 720. The one on (53, 53) has its
        // base at 104 and leaves plenty of room.
        int tile;
        bool lowered;  // its place 250 above the building is under the top bar
    } cases[] = {{4747, true}, {5353, false}};
    for (float zoom : {1.0f, 0.7f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.tile) + " at zoom " + std::to_string(zoom));
            // Walks over a copy, so the loop does not depend on the list staying as it is while
            // buildings leave the scene.
            for (Building* b : std::vector<Building*>(game->buildings)) b->removeFromParent();
            game->buildings.clear();
            // Tiles, owners and rows go as well. Anything left over would make the next row, with
            // the same id, look like a building that already stands.
            game->occupiedTiles.clear();
            game->tileOwners.clear();
            sqliteExec("DELETE FROM Buildings");
            // Zoom and camera are set before loading, because the icon gets its height when the
            // building is restored.
            world->setScale(zoom);
            world->setPanToTile(Vec2(50, 50));
            const Vec2 camera = world->getPosition();
            sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
                       "(101, 'tea_factory', " + std::to_string(c.tile) + ", 1, 'BROKEN', 0, '0', 0)");
            loadTable("Buildings");
            ASSERT_EQ(game->buildings.size(), 1u);
            Building* f = game->buildings[0];
            ASSERT_EQ(f->state, BROKEN);
            ASSERT_NE(f->repairIcon, nullptr);
            EXPECT_EQ(world->getPosition(), camera) << "the player's view stays";
            const Rect icon = f->repairIcon->getWorldBoundingBox();
            EXPECT_GT(icon.size.height, 0);
            EXPECT_LE(icon.getMaxY(), 720 - World::kHudTopBand + 0.01f) << "clear of the top bar";
            // Measured on the map, so the usual 250 is the same at both zooms.
            const float above = f->repairIcon->getPositionY() - f->getPositionY();
            if (c.lowered) {
                EXPECT_LT(above, 250);
                EXPECT_GT(above, 0) << "still over its building";
            } else {
                EXPECT_NEAR(above, 250, 0.01f) << "where it stands when it can be seen";
            }
        }
    }
    world->setScale(1);
}

// The hint belongs to a finished centre and to a real tap. The test goes through dropping a
// floating one, tapping a finished one, tapping with no matching factory and tapping in edit mode,
// and clears the notice in between so that an old text cannot pass for a new one.
TEST_F(WorldTest, ATrainingCentreHintsOnlyWhenTappedAndPointsAtTheFactoryOfItsLine) {
    writePng("images/common_assets/point_arrow.png", 60, 80, fixtures::argb(250, 160, 30));
    game->gameText["tap_on_factory"] = "Use a factory's train button";
    auto* rec = addShopRecord(game->shopTrainingCenters, "tea_training", 2, 2, 30, 100);
    factoryRecord("tea_factory", 120);
    factoryRecord("coffee_factory", 120);
    world->setPanToTile(Vec2(40, 40));
    // The factory of the other line is bought and placed first, so taking the first factory in the
    // list would give the wrong one.
    world->renderFactoryAtTile(0, world->getTileID(Vec2(36, 44)), game->shopFactories[1]);  // another line
    last()->placeBuilding();
    world->renderFactoryAtTile(0, world->getTileID(Vec2(44, 36)), game->shopFactories[0]);
    Building* tea = last();
    tea->placeBuilding();
    // The label may not exist before the first notice, hence the check.
    auto clear = [this] {
        if (main->feedback->label) main->feedback->label->setString("");
    };

    // Bought and dragged about: dropping it is no tap on it.
    game->enableConstructionMode();
    world->renderTrainingCenterAtTile(0, world->getTileID(Vec2(40, 40)), rec);
    auto* centre = dynamic_cast<TrainingCenter*>(last());
    ASSERT_NE(centre, nullptr);
    ASSERT_EQ(centre->state, FLOATING);
    clear();
    // One tile of movement, as when a building is shifted a little and let go.
    const Vec2 from = screenOf(Vec2(40, 40)), to = screenOf(Vec2(41, 41));
    fingerDown(0, from);
    fingerMove(0, to);
    fingerUp(0, to);
    EXPECT_EQ(noticeText(), "");
    EXPECT_EQ(centre->hintArrow, nullptr);

    // Built, a tap tells where training starts and shows which factory.
    ASSERT_TRUE(centre->placeBuilding());
    game->disableConstructionMode();
    // Sets the state directly instead of waiting for the construction to run out.
    centre->setState(CONSTRUCTED);
    // The line is the shared first part of the type: "tea" in tea_training and tea_factory.
    EXPECT_EQ(centre->factoryOfLine(), tea);
    centre->singleTapHadler();
    EXPECT_EQ(noticeText(), "Use a factory's train button");
    ASSERT_NE(centre->hintArrow, nullptr);
    // The arrow's picture is 60 wide, so (30, 0) is the middle of its lower edge, the end that
    // points down.
    const Vec2 tip = world->convertToNodeSpace(centre->hintArrow->convertToWorldSpace(Vec2(30, 0)));
    EXPECT_NEAR(tip.x, tea->getPositionX(), 0.5f) << "over the tea factory, not the coffee one";
    EXPECT_GT(tip.y, tea->getPositionY());
    // Looks 0.2 s before the arrow's time is up and, after the next step, 0.2 s past it.
    stepSeconds(TrainingCenter::kHintArrowSeconds - 0.2);
    EXPECT_NE(centre->hintArrow, nullptr) << "there while the hint is read";
    stepSeconds(0.4);
    EXPECT_EQ(centre->hintArrow, nullptr);
    // The node has left the map too; the pointer was not just cleared.
    EXPECT_EQ(world->getChildByName("trainingHintArrow"), nullptr);

    // Without a factory of its line: the words alone. In edit mode: nothing.
    tea->removeFromParent();
    // A building has to leave both the scene and the game's list, since factories are looked up in
    // the list. Once it is off the scene, only the pointer's value is compared.
    game->buildings.erase(std::find(game->buildings.begin(), game->buildings.end(), tea));
    clear();
    centre->singleTapHadler();
    EXPECT_EQ(noticeText(), "Use a factory's train button");
    EXPECT_EQ(centre->hintArrow, nullptr);
    clear();
    game->enableEditMode();
    centre->singleTapHadler();
    EXPECT_EQ(noticeText(), "");
}

// A game closed in the middle of a placement must go on there. Loading the FLOATING row switches
// construction mode on, so the player can still place the house, and it claims no tiles until
// then.
TEST_F(WorldTest, AnUnplacedBuildingComesBackFloatingInPlacementMode) {
    house("cottage_res", 2, 2, 60);
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'cottage_res', 4242, 1, 'FLOATING', 0, '0', 0)");
    loadTable("Buildings");
    ASSERT_EQ(game->buildings.size(), 1u);
    EXPECT_EQ(game->buildings[0]->state, FLOATING);
    EXPECT_TRUE(game->isConstructionModeEnabled());
    EXPECT_EQ(main->hud->mode, 3);
    EXPECT_TRUE(game->occupiedTiles.empty());
}

// Trees have a table of their own, and the flag on the building records that it came from there.
TEST_F(WorldTest, TreesComeFromTheirOwnTableWithoutCatchingUp) {
    addShopRecord(game->shopRecreationStructures, "oak_tree_rc", 1, 1, 0, 10);
    sqliteExec("INSERT INTO Trees (UID, Type, TileId, State, ProgressTime, SaveTime, Level, World) VALUES "
               "(7, 'oak_tree_rc', 3030, 'CONSTRUCTED', 4, '" + std::to_string(now - 500) + "', 0, 0),"
               "(8, 'oak_tree_rc', 3131, 'CONSTRUCTED', 0, '0', 0, 1)");
    loadTable("Trees");
    ASSERT_EQ(game->buildings.size(), 1u);
    auto* t = dynamic_cast<RecreationStructure*>(game->buildings[0]);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->fromTreesTable);
    EXPECT_EQ(t->uid, 7);
    // Saved 500 s ago with 4 s of progress, and still 4: the time since the stamp is not added,
    // unlike for a construction site. The row of zone 1 is left out as with buildings.
    EXPECT_EQ(t->progressSeconds, 4);
    EXPECT_EQ(t->state, CONSTRUCTED);
    EXPECT_EQ(t->anchorTile, Vec2(30, 30));
}

// ---------------------------------------------------------------- touches

TEST_F(WorldTest, ATapGoesToTheBuildingOnlyWhenReleasedOverItsPicture) {
    // A tree in the map's left corner, with the camera against its left bound.
    RecreationStructure* tree = plantTree(Vec2(24, 80));
    ASSERT_EQ(tree->state, CONSTRUCTED);
    // In flip mode a tap turns the tree around, which makes every tap that arrives visible in
    // isFlipped.
    game->enableFlipMode();
    world->setPosition(Vec2(-1700, -2700));
    // -1700 is the limit on the left at zoom 1, so the position has to come through unchanged.
    world->setPanningBound();
    ASSERT_EQ(world->getPosition(), Vec2(-1700, -2700));
    const Vec2 p = screenOf(Vec2(24, 80));
    tapAt(p);
    EXPECT_TRUE(tree->isFlipped) << "a tap flips in flip mode";

    // Dragged to the right the map is held by its bound: the finger leaves the picture.
    fingerDown(0, p);
    // The map cannot move further to the right, so the finger travels 150 while the 64 wide tree
    // stays where it is.
    fingerMove(0, p + Vec2(75, 0));
    fingerMove(0, p + Vec2(150, 0));
    fingerUp(0, p + Vec2(150, 0));
    EXPECT_EQ(world->getPosition(), Vec2(-1700, -2700));
    EXPECT_TRUE(tree->isFlipped) << "released off the picture: no tap";

    // Dragged to the left the map follows: released over the same picture, still a tap.
    fingerDown(0, p);
    fingerMove(0, p - Vec2(100, 0));
    fingerUp(0, p - Vec2(100, 0));
    // The map moved by the same 100 as the finger, so the tree is still under it at the release.
    // The tap turns the tree back.
    EXPECT_EQ(world->getPosition(), Vec2(-1800, -2700));
    EXPECT_FALSE(tree->isFlipped);
}

// While something is being placed, touches skip the finished buildings. The tree is tapped with
// the mode on and again with it off, and the house shows how a pick is held while the finger is
// down.
TEST_F(WorldTest, InConstructionModeOnlyTheFloatingBuildingCanBePicked) {
    RecreationStructure* tree = plantTree(Vec2(44, 44));
    // Left unplaced on purpose: it is the floating one.
    Residence* h = buyHouse(Vec2(48, 44));
    game->enableFlipMode();
    game->enableConstructionMode();
    world->setPanToTile(Vec2(46, 44));
    tapTile(Vec2(44, 44));
    EXPECT_FALSE(tree->isFlipped);
    fingerDown(0, screenOf(Vec2(48, 44)));
    // The pick starts with the finger going down and ends with its release. Both marks must be
    // cleared then, or the next drag would move the house instead of the map.
    EXPECT_EQ(world->selectedBuilding.get(), h);
    EXPECT_TRUE(world->buildingTouched);
    fingerUp(0, screenOf(Vec2(48, 44)));
    EXPECT_EQ(world->selectedBuilding.get(), nullptr);
    EXPECT_FALSE(world->buildingTouched);
    game->disableConstructionMode();
    tapTile(Vec2(44, 44));
    EXPECT_TRUE(tree->isFlipped);
}

// A finger's way on the screen covers more of the map when zoomed out and less when zoomed in, so
// the drag is run at three zooms and must end on the same tile in each.
TEST_F(WorldTest, AFloatingBuildingFollowsTheFingerAndSnapsToTheTileUnderIt) {
    game->enableConstructionMode();
    for (float zoom : {1.0f, 1.5f, 0.7f}) {
        // The house of the last round goes first, so that the new one is the only building to
        // pick. It never took tiles, so there are none to free.
        for (Building* b : std::vector<Building*>(game->buildings)) b->removeFromParent();
        game->buildings.clear();
        world->setScale(zoom);
        world->setPanToTile(Vec2(42, 41));
        Residence* h = buyHouse(Vec2(40, 40));
        const Vec2 camera = world->getPosition();
        const Vec2 from = screenOf(Vec2(40, 40)), to = screenOf(Vec2(45, 42));
        fingerDown(0, from);
        // Ten even steps, the last one exactly on the target.
        for (int i = 1; i <= 10; ++i) fingerMove(0, from + (to - from) * (i / 10.0f));
        EXPECT_EQ(world->getPosition(), camera) << zoom << ": the map stays put under a dragged building";
        fingerUp(0, to);
        EXPECT_EQ(h->anchorTile, Vec2(45, 42)) << zoom;
        EXPECT_EQ(h->getPosition(), L(Vec2(45, 42)) - Vec2(0, 64)) << zoom;
        EXPECT_EQ(h->state, FLOATING);
    }
}

// The finger on the house already has a job, so the second one must not turn the touch into a
// pinch.
TEST_F(WorldTest, ASecondFingerWhileDraggingABuildingDoesNotZoom) {
    game->enableConstructionMode();
    world->setPanToTile(Vec2(42, 41));
    buyHouse(Vec2(40, 40));
    fingerDown(0, screenOf(Vec2(40, 40)));
    fingerDown(1, Vec2(900, 300));
    touch()->touchesMoved({{0, Vec2(500, 300)}, {1, Vec2(1000, 300)}});
    // The distance grows from 500 to 700, which as a pinch would zoom to 1.4.
    touch()->touchesMoved({{0, Vec2(400, 300)}, {1, Vec2(1100, 300)}});
    EXPECT_FLOAT_EQ(world->getScale(), 1);
    touch()->touchesEnded({{0, Vec2(400, 300)}, {1, Vec2(1100, 300)}});
    EXPECT_TRUE(world->touches.empty());
}

// Off the playable area the notice depends on the mode: nothing in normal play, one text for
// building, another for editing. The tap is still passed on with its tile clamped, so a road drawn
// there lands on the edge.
TEST_F(WorldTest, ATapOffThePlayableAreaSaysSoAndStillReachesRoadDrawing) {
    world->setPanToTile(Vec2(10, 50));
    tapTile(Vec2(10, 50));
    EXPECT_EQ(noticeText(), "") << "nothing is being built";
    game->enableConstructionMode();
    tapTile(Vec2(10, 50));
    EXPECT_EQ(noticeText(), "Cannot build here");
    game->disableConstructionMode();
    game->enableEditMode();
    // Two tiles away from the tap before.
    tapTile(Vec2(10, 52));
    EXPECT_EQ(noticeText(), "Cannot edit here");
    game->enableRoadConstructMode();
    tapTile(Vec2(10, 50));
    ASSERT_EQ(game->roads.size(), 1u);
    // Just the first coordinate was outside 24 to 80, so 50 is kept.
    EXPECT_EQ(game->roads[0]->anchorTile, Vec2(24, 50)) << "the clamped tile";
    // A tap inside the border band (20..84) says nothing.
    game->disableRoadConstructMode();
    if (main->feedback->label) main->feedback->label->setString("");
    world->setPanToTile(Vec2(30, 50));
    // 21 is outside the playable square but within the band around it, where a slightly missed tap
    // is let pass in silence even though edit mode is still on.
    tapTile(Vec2(21, 50));
    EXPECT_EQ(noticeText(), "");
}

// The notice is meant for taps and for buildings being dragged. Moving the view across the same
// place must stay silent, so the way a finger travels decides between the two.
TEST_F(WorldTest, PanningToTheEdgeJustStopsButABuildingDraggedThereIsRefused) {
    auto clear = [this] {
        if (main->feedback->label) main->feedback->label->setString("");
    };
    // Drags in ten even steps, as a finger would, with the last step exactly at the end point.
    auto pan = [this](Vec2 from, Vec2 to) {
        fingerDown(0, from);
        for (int i = 1; i <= 10; ++i) fingerMove(0, from + (to - from) * (i / 10.0f));
        fingerUp(0, to);
    };
    // The finger starts and ends over the sea beyond the town, in every mode.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        // Both modes are switched off first, so each round has just the one it sets.
        game->disableConstructionMode();
        game->disableEditMode();
        if (mode == 1) game->enableConstructionMode();
        if (mode == 2) game->enableEditMode();
        clear();
        world->setPanToTile(Vec2(10, 50));
        // A way of (60, 30) is long enough to count as a pan.
        pan(screenOf(Vec2(10, 50)), screenOf(Vec2(10, 50)) + Vec2(60, 30));
        EXPECT_EQ(noticeText(), "") << "a plain pan says nothing";
        // A finger that slipped a few points is still a tap.
        const Vec2 p = screenOf(Vec2(10, 50));
        fingerDown(0, p);
        fingerMove(0, p + Vec2(5, 3));
        // (5, 3) is short enough to count as a tap, so the notice of the mode appears, and none in
        // normal play.
        fingerUp(0, p + Vec2(5, 3));
        EXPECT_EQ(noticeText(), mode == 0 ? "" : mode == 1 ? "Cannot build here" : "Cannot edit here");
    }

    // A building being placed, dragged off the town, stops at its edge and says why.
    game->disableEditMode();
    game->enableConstructionMode();
    clear();
    world->setPanToTile(Vec2(28, 50));
    Residence* h = buyHouse(Vec2(28, 50));
    ASSERT_EQ(h->state, FLOATING);
    // Fourteen tiles towards the sea, ten of them past the edge at 24.
    pan(screenOf(Vec2(28, 50)), screenOf(Vec2(14, 50)));
    EXPECT_EQ(noticeText(), "Cannot build here");
    EXPECT_EQ(h->state, FLOATING);
    EXPECT_GE(h->anchorTile.x, 24) << "held at the edge of the town";
}

// Putting a finger down is enough to hide the advisor and remove the open ring; the pan that
// follows moves the map and the clouds by the finger's way.
TEST_F(WorldTest, OneFingerPansTheMapAndTheCloudsAndATouchClosesTheAdvisorAndTheRing) {
    auto clouds = Clouds::create();
    main->addChild(clouds, 8);
    main->clouds = clouds;
    world->setPanToTile(Vec2(50, 50));
    clouds->setPosition(world->getPosition() + Vec2(30, -40));
    auto advisor = Layer::create();
    main->hud->addChild(advisor);
    // Hands the layer to the HUD under its member name, the way a loaded scene assigns its parts.
    main->hud->onAssignMember(main->hud, "ysoldeLayer", advisor);
    auto ring = Node::create();
    world->addChild(ring);
    // The game remembers the open ring by this pointer, so it has to be cleared when the ring
    // leaves the map.
    game->openActionRing = ring;

    const Vec2 start = world->getPosition();
    fingerDown(0, Vec2(600, 400));
    EXPECT_FALSE(advisor->isVisible());
    EXPECT_EQ(game->openActionRing, nullptr);
    EXPECT_EQ(ring->getParent(), nullptr);
    fingerMove(0, Vec2(650, 380));
    fingerMove(0, Vec2(700, 350));
    fingerUp(0, Vec2(700, 350));
    // From (600, 400) to (700, 350), over two moves: the steps add up without loss. The camera is
    // far from its bounds here.
    EXPECT_EQ(world->getPosition(), start + Vec2(100, -50));
    EXPECT_EQ(clouds->getPosition(), world->getPosition() + Vec2(30, -40));
}

// ---------------------------------------------------------------- scripts and the dump

TEST_F(WorldTest, TileStepsTouchTheScreenPointOverTheTile) {
    // A zoom other than 1 shows whether the offset inside the tile is scaled.
    world->setScale(1.3f);
    world->setPanToTile(Vec2(45, 42));
    std::vector<Vec2> points;
    float seconds = 0;
    std::string error;
    ASSERT_TRUE(WorldScriptCommands::tapTile({"45", "42"}, points, seconds, error)) << error;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 640, 0.01);
    // The tile's top corner is at the middle of the screen, and 32 map units are 41.6 screen units
    // at 1.3.
    EXPECT_NEAR(points[0].y, 360 - 32 * 1.3, 0.01) << "half a tile below the top corner";
    // The way back: the point to be touched must lead to the tile that was asked for.
    EXPECT_EQ(world->tilePosFromLocation(world->convertToNodeSpace(points[0])), Vec2(45, 42));

    // Two tiles and then the length of the drag in seconds. The points come back as start and end.
    ASSERT_TRUE(WorldScriptCommands::dragTile({"40", "40", "44", "41", "0.5"}, points, seconds, error)) << error;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(seconds, 0.5f);
    EXPECT_EQ(world->tilePosFromLocation(world->convertToNodeSpace(points[0])), Vec2(40, 40));
    EXPECT_EQ(world->tilePosFromLocation(world->convertToNodeSpace(points[1])), Vec2(44, 41));

    // A fraction, a word, the first number past the map's 0 to 99, and a negative one.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"4.5", "3"}, {"x", "3"}, {"100", "3"}, {"-1", "3"}}) {
        // Emptied each time, so the text that is checked comes from this call.
        error.clear();
        EXPECT_FALSE(WorldScriptCommands::tapTile(bad, points, seconds, error)) << bad[0];
        // The message has to quote the wrong word, so the writer of a script can find it.
        EXPECT_NE(error.find(bad[0]), std::string::npos) << error;
    }
    EXPECT_FALSE(WorldScriptCommands::dragTile({"40", "40", "44", "41", "soon"}, points, seconds, error));
    EXPECT_NE(error.find("soon"), std::string::npos);

    std::vector<std::string> names;
    // Hands in a collector in place of the script runner, to see each step's name, its number of
    // arguments, its help and its function.
    WorldScriptCommands::registerAll([&](const std::string& name, int argc, const std::string& help,
                                         WorldScriptCommands::PointFn fn) {
        names.push_back(name + "/" + std::to_string(argc));
        // Position 0 means that the help text begins with the name of the step.
        EXPECT_EQ(help.rfind(name, 0), 0u) << help;
        EXPECT_TRUE(fn);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"tap-tile/2", "drag-tile/5"}));

    rebuildWorld();
    eng::Ptr<World> keep(main->world);  // off the scene but still referenced by MainClass
    main->world->removeFromParent();
    // A world that is still referenced but off the scene counts as no map, because a touch could
    // not reach it.
    EXPECT_FALSE(WorldScriptCommands::tapTile({"45", "42"}, points, seconds, error));
    EXPECT_NE(error.find("no map"), std::string::npos);
    // Cleared so that nothing after this point finds the removed world through main; keep still
    // holds it until the test ends.
    main->world = nullptr;
}

// Compares whole pieces of the JSON text, so the order of the keys counts as well as their values.
// Scripts that read the dump depend on both names and values.
TEST_F(WorldTest, TheDumpListsTheZonesBuildingsAndRoads) {
    Residence* h = buyHouse(Vec2(40, 40));
    h->placeBuilding();
    // Two neighbouring tiles, clear of the house on 39 to 40. Each road's picture changes to join
    // the other, which is why the two types differ.
    world->placeRoadAt(Vec2(44, 40));
    world->placeRoadAt(Vec2(44, 41));
    const std::string json = StateDump::toJson();
    EXPECT_NE(json.find("\"buildings\":[{\"uid\":101,\"type\":\"cottage_res\",\"kind\":\"res\",\"state\":"
                        "\"UNDER_CONSTRUCTION\",\"tile\":[40,40],\"level\":-1,\"progress\":0,"
                        "\"activity\":{\"what\":\"construction\",\"remaining\":60}}]"),
              std::string::npos)
        << json.substr(0, 2000);
    EXPECT_NE(json.find("\"roads\":[{\"tile\":[44,40],\"type\":\"0010.png\"},{\"tile\":[44,41],\"type\":\"1000.png\"}]"),
              std::string::npos)
        << json.substr(0, 2000);
}

// Scripts tell what each building is doing, and for how long still, from the dump alone.
TEST_F(WorldTest, TheDumpSaysWhatEachBuildingIsDoingAndForHowLong) {
    // One row describes a building without playing up to its state: make creates it, set fills in
    // the fields its activity is worked out from.
    struct Case {
        std::function<Ptr<Building>()> make;
        const char* type;
        BuildingStates state;
        std::function<void(Building*)> set;
        const char* expected;  // what follows "progress": in its object
    };
    // The research centre gets a plain pointer to this, so it is created out here and outlives
    // every building of the loop.
    auto stat = std::make_unique<GameClass::ProductAttributeStat>();
    stat->inProgress = true;
    stat->remaining = 40;
    const Case cases[] = {
        {[] { return Ptr<Building>(Factory::create()); }, "tea_factory", PRODUCTION_PROGRESS,
         [](Building* b) {
             auto* f = static_cast<Factory*>(b);
             f->remainingSeconds = 75;
             f->assignedWorkers = 8;
             f->trainedWorkers = 3;
         },
         R"("progress":0,"activity":{"what":"production","remaining":75},"assignedWorkers":8,"trainedWorkers":3})"},
        {[] { return Ptr<Building>(Factory::create()); }, "tea_factory", UPGRADING,
         [](Building* b) {
             // 300 - 100 leaves 200.
             static_cast<Factory*>(b)->upgradeTime = 300;
             b->progressSeconds = 100;
         },
         R"("progress":100,"activity":{"what":"upgrade","remaining":200},"assignedWorkers":0,"trainedWorkers":0})"},
        {[] { return Ptr<Building>(Factory::create()); }, "tea_factory", PRODUCTION_COMPLETED, [](Building*) {},
         R"("progress":0,"activity":null,"assignedWorkers":0,"trainedWorkers":0})"},
        {[] { return Ptr<Building>(ResearchCenter::create()); }, "tea_rnd", RESEARCH_PROGRESS,
         [](Building* b) { static_cast<ResearchCenter*>(b)->remainingSeconds = 30; },
         R"("progress":0,"activity":{"what":"research","remaining":30}})"},
        {[] { return Ptr<Building>(ResearchCenter::create()); }, "tea_rnd", CONSTRUCTED,
         [&](Building* b) { static_cast<ResearchCenter*>(b)->attributeResearches.push_back(stat.get()); },
         R"("progress":0,"activity":{"what":"attributeResearch","remaining":40}})"},
        {[] { return Ptr<Building>(TrainingCenter::create()); }, "tea_training", TRAINING_PROGRESS,
         [](Building* b) { static_cast<TrainingCenter*>(b)->trainingRemaining = 12; },
         R"("progress":0,"activity":{"what":"training","remaining":12}})"},
        {[] { return Ptr<Building>(Residence::create()); }, "cottage_res", MAINTENANCE_PROGRESS,
         [](Building* b) {
             // 50 - 80 would be negative and is given as 0.
             b->maintenanceTime = 50;
             b->progressSeconds = 80;  // overdue: nothing left, never less
         },
         R"("progress":80,"activity":{"what":"repair","remaining":0}})"},
        {[] { return Ptr<Building>(Residence::create()); }, "cottage_res", CONSTRUCTED, [](Building*) {},
         R"("progress":0,"activity":null})"},
    };
    for (const Case& c : cases) {
        Ptr<Building> b = c.make();
        b->setBuildingType(c.type, 2, 2, 60);
        // Written to the field directly, which starts no timers, icons or saving, so the dump sees
        // exactly what the row set.
        b->state = c.state;
        c.set(b.get());
        // The list holds a plain pointer, and b keeps the building alive while the dump is made.
        game->buildings = {b.get()};
        const std::string json = StateDump::toJson();
        // Emptied before b goes out of scope at the end of the round, since the list would
        // otherwise point at a building that is gone.
        game->buildings.clear();
        // On failure the message shows the dump from its buildings on, 400 characters of it.
        EXPECT_NE(json.find(c.expected), std::string::npos) << c.type << " " << b->stateText() << "\n"
                                                            << json.substr(json.find("\"buildings\""), 400);
    }
}

// Stock is a list in the order of arrival, so tea stays before apple juice; items and material are
// objects keyed by name.
TEST_F(WorldTest, TheDumpListsTheStockResearchItemsAndMaterial) {
    game->addToWarehouse("green_tea_product", 4, false);
    game->addToWarehouse("apple_juice_product", 2, false);
    game->inventory["gear"] = 3;
    game->productionMaterial["tea_factory"] = 6;
    const std::string json = StateDump::toJson();
    EXPECT_NE(json.find(R"("stock":[{"productId":"green_tea_product","count":4},{"productId":"apple_juice_product","count":2}])"),
              std::string::npos)
        << json.substr(0, 1500);
    EXPECT_NE(json.find(R"("inventory":{"gear":3})"), std::string::npos);
    EXPECT_NE(json.find(R"("productionMaterial":{"tea_factory":6})"), std::string::npos);
}

}  // namespace

// Saved counts no player can have came back as they were: negative workers, finished goods of
// -5 units that collected into a negative stock, a batch training -10 workers, and a factory at
// the top level upgrading to a level that does not exist.
TEST_F(WorldTest, SavedFactoryAndTrainingCountsOutOfRangeAreSetRight) {
    factoryRecord();
    // Training takes 600 s, which the long step at the end has to exceed.
    addShopRecord(game->shopTrainingCenters, "tea_training", 4, 4, 60, 100)->timeToTrain = 600;
    // One row for each kind of damage, and row 105 as a sound one of the same kind as 102, to show
    // that the correction does not touch good values.
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, AssignedWorkers, "
               "TrainedWorkers, ProductId, ProductCount, TraineeCount, ParentUID, ParentType, World) VALUES "
               "(101, 'tea_factory', 4040, 1, 'CONSTRUCTED', 0, '0', -20, 999, NULL, 0, 0, 0, NULL, 0),"
               "(102, 'tea_factory', 4545, 1, 'PRODUCTION_COMPLETED', 0, '0', 4, 0, 'tea_product', -5, 0, 0, NULL, 0),"
               "(103, 'tea_factory', 5050, 5, 'UPGRADING', 10, '0', 0, 0, NULL, 0, 0, 0, NULL, 0),"
               "(104, 'tea_training', 5555, 0, 'TRAINING_PROGRESS', 10, '0', 0, 0, NULL, 0, -10, 101, 'tea_factory', 0),"
               "(105, 'tea_factory', 6060, 1, 'PRODUCTION_COMPLETED', 0, '0', 4, 0, 'tea_product', 3, 0, 0, NULL, 0)");
    loadTable("Buildings");
    // Looks a building up by its id, so the checks do not depend on the order of loading. It gives
    // nullptr for an id that is not there.
    auto at = [&](int uid) -> Building* {
        for (Building* b : game->buildings)
            if (b->uid == uid) return b;
        return nullptr;
    };
    // All five stay: a wrong count is corrected and costs the player no building.
    ASSERT_EQ(game->buildings.size(), 5u);
    auto* f101 = dynamic_cast<Factory*>(at(101));
    EXPECT_EQ(f101->assignedWorkers, 0);
    // The -20 next to it became 0, while this one is kept: each field is judged by itself.
    EXPECT_EQ(f101->trainedWorkers, 999);
    auto* f102 = dynamic_cast<Factory*>(at(102));
    // With no goods left to collect, the completed state has no meaning, so the factory falls back
    // to CONSTRUCTED.
    EXPECT_EQ(f102->state, CONSTRUCTED);
    EXPECT_TRUE(f102->finishedGoods.empty());
    // Level 5 is the top, so the upgrade is dropped and the level stays.
    EXPECT_EQ(at(103)->state, CONSTRUCTED);
    EXPECT_EQ(at(103)->level, 5);
    auto* t = dynamic_cast<TrainingCenter*>(at(104));
    EXPECT_EQ(t->state, CONSTRUCTED);
    EXPECT_TRUE(t->trainingBatches.empty());
    // The sound row next to them is restored as saved.
    auto* f105 = dynamic_cast<Factory*>(at(105));
    EXPECT_EQ(f105->state, PRODUCTION_COMPLETED);
    EXPECT_EQ(f105->finishedGoods, (std::vector<std::pair<std::string, int>>{{"tea_product", 3}}));
    // 700 s is longer than the 590 s left of the training, so a batch that was still running
    // somewhere would have finished and shown itself below.
    stepSeconds(700);
    EXPECT_EQ(at(103)->level, 5) << "no upgrade finished past the top level";
    EXPECT_EQ(f101->trainedWorkers, 999) << "no batch of -10 was credited";
}

// Rows that name no place on the map, a taken place or an id already standing were restored
// anyway: buildings off the map, on top of each other, or two with one id.
TEST_F(WorldTest, SavedRowsThatCannotStandWhereTheySayAreSkipped) {
    house("cottage_res", 2, 2, 60);
    addShopRecord(game->shopRecreationStructures, "oak_tree_rc", 1, 1, 0, 10);
    sqliteExec("INSERT INTO Roads (TileId, Type, UID, IsDestructible, IsARoad, ConnectionValue, World) VALUES "
               "(5040, '1010.png', 0, 0, 1, 0, 0);"
               "INSERT INTO Trees (UID, Type, TileId, State, ProgressTime, SaveTime, Level, World) VALUES "
               "(108, 'oak_tree_rc', 3535, 'CONSTRUCTED', 0, '0', 0, 0)");
    // Trees and roads are loaded before the buildings, so their ids and tiles are already taken
    // when the rows below are judged.
    loadTable("Trees");
    loadTable("Roads");
    sqliteExec("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, World) VALUES "
               "(101, 'cottage_res', 4040, 1, 'CONSTRUCTED', 0, '0', 0),"
               "('lots', 'cottage_res', 3030, 1, 'CONSTRUCTED', 0, '0', 0),"  // an id that is no number
               "(-1, 'cottage_res', 3033, 1, 'CONSTRUCTED', 0, '0', 0),"
               "(102, 'cottage_res', 10005, 1, 'CONSTRUCTED', 0, '0', 0),"    // beyond the map
               "(103, 'cottage_res', 2424, 1, 'CONSTRUCTED', 0, '0', 0),"     // footprint over the edge
               "(104, 'cottage_res', 4141, 1, 'CONSTRUCTED', 0, '0', 0),"     // over 101
               "(105, 'cottage_res', 5041, 1, 'CONSTRUCTED', 0, '0', 0),"     // over the road
               "(108, 'cottage_res', 6060, 1, 'CONSTRUCTED', 0, '0', 0),"     // the tree's id
               "(106, 'cottage_res', 4141, 1, 'FLOATING', 0, '0', 0),"        // not placed yet: may hover
               "(107, 'cottage_res', 7070, 1, 'CONSTRUCTED', 0, '0', 0)");
    // Emptied after the other tables are in, so the count below belongs to the building rows.
    clearLog();
    loadTable("Buildings");
    std::vector<int> uids;
    for (Building* b : game->buildings) uids.push_back(b->uid);
    // The tree comes first because its table was loaded first. Row 106 may share tiles with 101
    // since it is floating and claims none.
    EXPECT_EQ(uids, (std::vector<int>{108, 101, 106, 107}));
    int skipped = 0;
    for (const auto& line : logSnapshot()) skipped += line.find("not restored") != std::string::npos;
    // The id that is no number, the negative one, 102 to 105, and the second 108: each skipped row
    // leaves one line.
    EXPECT_EQ(skipped, 7);

    // A counter that fell behind may not hand out 108 again.
    sqliteExec("UPDATE UniqueCounters SET Count = 3 WHERE World = 0");
    loadTable("UniqueCounters");
    // The highest id standing is 108, which is 100 + 8. Going on from the saved 3 would reach 108
    // again after five purchases, so the counter is lifted to 8 and the next building gets 109.
    EXPECT_EQ(world->buildingCounter, 8);
    // The corrected count is written back as well, so the save agrees with the running game.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Count FROM UniqueCounters WHERE World = 0"), "8");
}
