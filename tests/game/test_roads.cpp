// Road pieces: their pictures by neighbours, laying straight runs by two taps in road mode,
// removal, demolish taps, the saved rows, and whether a factory reaches the main road.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/ResearchCenter.h"

using namespace eng;

namespace {

// Drops the fractions, so Vec2(40, 41) prints as "(40, 41)" in a failure message. Meant for whole
// tile coordinates, not for positions on the map.
std::string str(Vec2 v) { return "(" + std::to_string(int(v.x)) + ", " + std::to_string(int(v.y)) + ")"; }

class RoadTest : public WorldFixture {
protected:
    // Walks a copy because demolishMe takes the piece out of game->roads, which would upset a loop
    // over the list itself. Main road pieces go too, although they are not destructible, and the
    // connectivity cases rely on that. A failed ASSERT leaves just this helper; the calling test
    // carries on.
    void clearRoads() {
        for (Road* r : std::vector<Road*>(game->roads)) r->demolishMe();
        ASSERT_TRUE(game->roads.empty());
    }
    // Frame the piece shows, by name ("" when none of the sheet's).
    std::string frameOf(Road* r) {
        // Sixteen neighbour combinations share fifteen pictures: there is no 0000.png, and a piece
        // standing alone borrows 1111.png. A frame name thus can't tell a lone piece from a
        // crossing; getRoadType can, with "0000" against "1111.png".
        static const char* names[] = {"0001.png", "0010.png", "0011.png", "0100.png", "0101.png",
                                      "0110.png", "0111.png", "1000.png", "1001.png", "1010.png",
                                      "1011.png", "1100.png", "1101.png", "1110.png", "1111.png"};
        // Frames are compared by pointer, which relies on the cache handing out one and the same
        // object for a name.
        for (const char* n : names)
            if (r->sprite->getSpriteFrame() == SpriteFrameCache::getInstance()->getSpriteFrameByName(n)) return n;
        return "";
    }
    // Gives null for a tile without a road, which is how the tests prove that a piece is gone.
    Road* at(Vec2 t) { return world->roadAt(t); }
    // Sorted by x and then y, so the result doesn't depend on the order of laying. Two pieces on
    // one tile would show as a repeated entry, so comparing the whole vector also rules out
    // doubles.
    std::vector<Vec2> tiles() {
        std::vector<Vec2> out;
        for (Road* r : game->roads) out.push_back(r->anchorTile);
        std::sort(out.begin(), out.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return out;
    }
    // Lays column 50 from row `from` to row `to`, both included, with the neighbour flags worked
    // out here in the order top, right, bottom, left. mainRoad(30, 33) gives 0010 at row 30, 1010
    // at rows 31 and 32, and 1000 at row 33. The false and true after the tile id make the pieces
    // not destructible and have isARoad report true.
    void mainRoad(int from, int to) {
        for (int y = from; y <= to; ++y) world->placeRoadTile(0, y > from, false, y < to, false, world->getTileID(Vec2(50, float(y))), false, true, 0);
    }
    // Takes a factory through the whole path: rendered at its anchor, put down, then finished. The
    // order counts, because placeBuilding claims the footprint before construction can be
    // completed. A shop record is made just the first time and reused afterwards.
    Factory* factoryAt(Vec2 anchor) {
        if (game->shopFactories.empty()) factoryRecord();
        world->renderFactoryAtTile(0, world->getTileID(anchor), game->shopFactories.front());
        auto* f = dynamic_cast<Factory*>(last());
        EXPECT_TRUE(f->placeBuilding());
        f->constructionComplete();
        return f;
    }
    // Goes through placeRoadAt, which hooks a piece to the roads already beside it and updates
    // those in turn. placeRoadTile in mainRoad takes its flags from the caller instead.
    void lay(std::initializer_list<Vec2> pieces) {
        for (Vec2 p : pieces) world->placeRoadAt(p);
    }
};

// ---------------------------------------------------------------- pictures

TEST_F(RoadTest, EachNeighbourCombinationShowsItsPicture) {
    const Vec2 c(40, 40);
    // One index ties three things together: the digit in `neighbours`, the tile here and the entry
    // in `facing`. Reordering one of them means reordering the others.
    const Vec2 side[4] = {{40, 39}, {41, 40}, {40, 41}, {39, 40}};  // top, right, bottom, left
    const struct {
        const char* neighbours;  // top right bottom left
        const char* type;
        const char* frame;
    } cases[] = {
        {"0000", "0000", "1111.png"},     {"1000", "1000.png", "1000.png"}, {"0100", "0100.png", "0100.png"},
        {"0010", "0010.png", "0010.png"}, {"0001", "0001.png", "0001.png"}, {"1100", "1100.png", "1100.png"},
        {"1010", "1010.png", "1010.png"}, {"1001", "1001.png", "1001.png"}, {"0110", "0110.png", "0110.png"},
        {"0101", "0101.png", "0101.png"}, {"0011", "0011.png", "0011.png"}, {"1110", "1110.png", "1110.png"},
        {"1101", "1101.png", "1101.png"}, {"1011", "1011.png", "1011.png"}, {"0111", "0111.png", "0111.png"},
        {"1111", "1111.png", "1111.png"},
    };
    // What each neighbour shows afterwards: it now has a road on the side facing the centre.
    const char* facing[4] = {"0010.png", "0001.png", "1000.png", "0100.png"};
    // The four side tiles touch each other only at corners, so before the centre is laid they are
    // all lone pieces. The digit a tile shows afterwards comes from the centre: the top tile (40,
    // 39) has the centre below it and turns to 0010.png.
    for (const auto& k : cases) {
        clearRoads();
        for (int i = 0; i < 4; ++i)
            if (k.neighbours[i] == '1') world->placeRoadAt(side[i]);
        // The centre goes last, so it has to read its flags from pieces already standing and also
        // make itself known to them.
        world->placeRoadAt(c);
        Road* r = at(c);
        ASSERT_NE(r, nullptr) << k.neighbours;
        EXPECT_EQ(r->getRoadType(), k.type) << k.neighbours;
        EXPECT_EQ(frameOf(r), k.frame) << k.neighbours;
        for (int i = 0; i < 4; ++i) {
            if (k.neighbours[i] != '1') continue;
            EXPECT_EQ(at(side[i])->getRoadType(), facing[i]) << k.neighbours << " side " << i;
            EXPECT_EQ(frameOf(at(side[i])), facing[i]) << k.neighbours << " side " << i;
        }
    }
}

TEST_F(RoadTest, APieceSitsOnTheMapUnderTheBuildingsAndNamesItsTile) {
    world->placeRoadAt(Vec2(44, 40));
    Road* r = at(Vec2(44, 40));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getParent(), world->tileMap);
    // locationFromTilePos gives the top corner of the tile's diamond. The diamond is 128 by 64, so
    // its centre lies half a height, 32, lower.
    const Vec2 top = world->locationFromTilePos(Vec2(44, 40));
    EXPECT_EQ(r->getPosition(), top - Vec2(0, 32)) << "on the tile's centre";
    // Height on the map decides the drawing order: a piece further up has a larger offset, hence a
    // smaller z order, and is drawn before those in front of it.
    EXPECT_EQ(r->getLocalZOrder(), static_cast<int>(6400 - r->getZOffset()));
    EXPECT_EQ(r->getZOffset(), static_cast<int>(top.y - 32 + 32));
    // The picture covers the tile's diamond.
    const Rect box = r->sprite->getBoundingBox();
    EXPECT_EQ(box, Rect(-64, -32, 128, 64));
    // Tile ids are x * 100 + y, so (44, 40) is 4440; the TileId column in the saved rows is built
    // the same way. The owner's name leads from the tile to the piece by its road number.
    EXPECT_EQ(game->tileOwners[4440], "road-" + std::to_string(r->roadNumber));
    EXPECT_TRUE(std::count(game->occupiedTiles.begin(), game->occupiedTiles.end(), 4440) == 1);
    EXPECT_TRUE(world->checkCollisionForRoadAt(Vec2(44, 40)));
    EXPECT_FALSE(world->checkCollisionForRoadAt(Vec2(44, 41)));
    EXPECT_TRUE(r->isDestructible());
    // False for a piece laid by placeRoadAt; main road pieces are the ones that answer true.
    EXPECT_FALSE(r->isARoad());
    // Numbers run on per map.
    world->placeRoadAt(Vec2(44, 41));
    EXPECT_EQ(at(Vec2(44, 41))->roadNumber, r->roadNumber + 1);
}

// ---------------------------------------------------------------- laying by taps

TEST_F(RoadTest, TwoTapsInALineLayAStraightRunKeepingPiecesAlreadyThere) {
    game->enableRoadConstructMode();
    // A piece of the main road's kind in the way: it is laid again, still not destructible.
    world->placeRoadTile(0, false, false, false, false, world->getTileID(Vec2(40, 45)), false, true, 0);
    // tapTile sends the tap through the screen, so its tiles are brought into view first.
    // getRoadTouch, used further down, takes the tile itself.
    world->setPanToTile(Vec2(40, 45));
    tapTile(Vec2(40, 42));
    ASSERT_EQ(game->roads.size(), 2u) << "the first tap lays one piece";
    EXPECT_TRUE(world->roadFirstTapSet);
    tapTile(Vec2(40, 48));
    // With both marks cleared the next tap starts a new run instead of extending this one.
    EXPECT_FALSE(world->roadFirstTapSet);
    EXPECT_FALSE(world->roadSecondTapSet);
    std::vector<Vec2> want;
    for (int y = 42; y <= 48; ++y) want.push_back(Vec2(40, float(y)));
    // Seven tiles, rows 42 to 48, once each: the piece at (40, 45) is not doubled by being laid
    // again.
    EXPECT_EQ(tiles(), want);
    // The ends join on one side and the pieces between on two. Row 45 was first laid with no
    // neighbour flags at all, so finding 1010.png there shows that the run set them afresh.
    EXPECT_EQ(at(Vec2(40, 42))->getRoadType(), "0010.png");
    for (int y = 43; y <= 47; ++y) EXPECT_EQ(at(Vec2(40, float(y)))->getRoadType(), "1010.png") << y;
    EXPECT_EQ(at(Vec2(40, 48))->getRoadType(), "1000.png");
    EXPECT_FALSE(at(Vec2(40, 45))->isDestructible());
    EXPECT_TRUE(at(Vec2(40, 44))->isDestructible());

    // Along a row, the second tap before the first.
    world->getRoadTouch(Vec2(60, 30));
    // The run goes from x 60 back to x 56, so it must work from either end; five pieces result.
    world->getRoadTouch(Vec2(56, 30));
    for (int x = 56; x <= 60; ++x) EXPECT_NE(at(Vec2(float(x), 30)), nullptr) << x;
    EXPECT_EQ(at(Vec2(58, 30))->getRoadType(), "0101.png");
}

TEST_F(RoadTest, TapsOutOfLineWaitForAnAlignedSecondTap) {
    game->enableRoadConstructMode();
    world->getRoadTouch(Vec2(40, 40));
    // (43, 42) differs from the first tap in both x and y, so no straight run joins them. The tap
    // is dropped and the first one stays the start.
    world->getRoadTouch(Vec2(43, 42));
    EXPECT_EQ(tiles(), (std::vector<Vec2>{{40, 40}})) << "nothing beyond the first piece";
    EXPECT_TRUE(world->roadFirstTapSet);
    // Shares x 40 with the first tap, so rows 40 to 43 are laid. Had the refused tap become the
    // new start, (43, 42) and (40, 43) would be out of line again.
    world->getRoadTouch(Vec2(40, 43));
    EXPECT_EQ(tiles(), (std::vector<Vec2>{{40, 40}, {40, 41}, {40, 42}, {40, 43}}));
}

TEST_F(RoadTest, ARunBlockedByABuildingLeavesNoRoadAtAll) {
    house();
    // The anchor is the footprint's corner with the largest x and y, so the house reaches from it
    // towards smaller coordinates.
    world->renderResidence(0, world->getTileID(Vec2(40, 45)), game->shopResidences.front());
    ASSERT_TRUE(last()->placeBuilding());  // takes (39..40, 44..45)
    game->enableRoadConstructMode();
    world->getRoadTouch(Vec2(40, 42));
    EXPECT_EQ(game->roads.size(), 1u);
    // Rows 42 to 48 of column 40 would cross the house at rows 44 and 45. The run is refused as a
    // whole: rows 43 and 46 to 48 are free but get nothing, and the first tap's piece is taken
    // back with its tile.
    world->getRoadTouch(Vec2(40, 48));
    EXPECT_TRUE(game->roads.empty()) << "even the first piece goes";
    EXPECT_FALSE(world->roadFirstTapSet);
    EXPECT_FALSE(game->tileOwners.count(4042));

    // Taps on taken tiles do nothing: the building's, or a road's.
    world->getRoadTouch(Vec2(39, 44));
    EXPECT_TRUE(game->roads.empty());
    // A refused tap must not count as a start, or the next one would be read as the end of a run.
    EXPECT_FALSE(world->roadFirstTapSet);
    world->placeRoadAt(Vec2(60, 60));
    world->getRoadTouch(Vec2(60, 60));
    EXPECT_EQ(game->roads.size(), 1u);
    EXPECT_FALSE(world->roadFirstTapSet);
    // Outside road mode taps lay nothing.
    game->disableRoadConstructMode();
    world->getRoadTouch(Vec2(62, 62));
    EXPECT_EQ(game->roads.size(), 1u);
}

// A tap that lays nothing says why, as every other refusal does.
TEST_F(RoadTest, EveryRoadTapThatLaysNothingSaysWhy) {
    for (auto [key, text] : {std::pair{"road_on_building", "On a building"}, std::pair{"road_already_here", "Road here"},
                             std::pair{"road_blocked", "Blocked"}, std::pair{"road_not_straight", "Not straight"}})
        game->gameText[key] = text;
    house();
    world->renderResidence(0, world->getTileID(Vec2(40, 45)), game->shopResidences.front());
    ASSERT_TRUE(last()->placeBuilding());  // takes (39..40, 44..45)
    world->placeRoadAt(Vec2(60, 60));
    struct Case {
        const char* what;
        std::vector<Vec2> taps;
        const char* says;
        size_t roads;  // pieces on the map afterwards, the one at (60, 60) included
    };
    const std::vector<Case> cases = {
        {"a tap on the house's anchor", {{40, 45}}, "On a building", 1},
        {"a tap on the house's footprint", {{39, 44}}, "On a building", 1},
        {"a tap on a road", {{60, 60}}, "Road here", 1},
        {"a run through the house", {{40, 42}, {40, 48}}, "Blocked", 1},
        {"a second tap out of line", {{30, 30}, {33, 32}}, "Not straight", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->enableRoadConstructMode();
        // Empties the notice first; the first two cases expect the same text, so a second tap that
        // said nothing could otherwise pass on the words left by the first.
        main->feedback->showFeedback("");
        for (Vec2 t : c.taps) world->getRoadTouch(t);
        EXPECT_EQ(noticeText(), c.says);
        // Counted while road mode is still on, because leaving it takes a lone first piece away.
        // The out-of-line case has two here: (60, 60) and its own start at (30, 30).
        EXPECT_EQ(game->roads.size(), c.roads);
        game->disableRoadConstructMode();
        // Road mode left after an out-of-line tap: its lone piece goes, as after a single tap.
        EXPECT_EQ(game->roads.size(), 1u);
    }
}

TEST_F(RoadTest, LeavingRoadModeKeepsALonePieceOnlyWhenItJoinsARoad) {
    world->placeRoadAt(Vec2(50, 40));
    game->enableRoadConstructMode();
    // One tap leaves a run without its end. (51, 40) touches (50, 40), so it is kept, and the
    // older piece gains its right-hand digit. At (60, 60) further down there is nothing to join,
    // so that piece goes and its tile is freed.
    world->getRoadTouch(Vec2(51, 40));
    game->disableRoadConstructMode();
    EXPECT_NE(at(Vec2(51, 40)), nullptr);
    EXPECT_EQ(at(Vec2(50, 40))->getRoadType(), "0100.png");

    game->enableRoadConstructMode();
    world->getRoadTouch(Vec2(60, 60));
    EXPECT_NE(at(Vec2(60, 60)), nullptr);
    game->disableRoadConstructMode();
    EXPECT_EQ(at(Vec2(60, 60)), nullptr);
    EXPECT_FALSE(game->tileOwners.count(6060));
    EXPECT_FALSE(world->roadFirstTapSet);
    EXPECT_FALSE(world->roadSecondTapSet);
}

// ---------------------------------------------------------------- removal

TEST_F(RoadTest, RemovingAPieceUnhooksItsNeighboursAndFreesItsTile) {
    // A T-shape: (40, 41) has roads above, to the right and below, hence 1110.png. The three
    // others touch nothing but that piece, so once it is gone they must fall back to 0000 and the
    // lone picture.
    lay({{40, 40}, {40, 41}, {40, 42}, {41, 41}});
    EXPECT_EQ(at(Vec2(40, 41))->getRoadType(), "1110.png");
    world->removeRoadTile(Vec2(40, 41));
    EXPECT_EQ(at(Vec2(40, 41)), nullptr);
    for (Vec2 t : {Vec2(40, 40), Vec2(40, 42), Vec2(41, 41)}) {
        EXPECT_EQ(at(t)->getRoadType(), "0000") << str(t);
        EXPECT_EQ(frameOf(at(t)), "1111.png") << str(t);
    }
    EXPECT_EQ(game->roads.size(), 3u);
    EXPECT_FALSE(game->tileOwners.count(4041));
    EXPECT_EQ(std::count(game->occupiedTiles.begin(), game->occupiedTiles.end(), 4041), 0);
    // One entry per remaining piece, so the list has to shrink together with the roads.
    EXPECT_EQ(game->occupiedTiles.size(), 3u);
    // Nothing there: nothing happens.
    world->removeRoadTile(Vec2(70, 70));
    EXPECT_EQ(game->roads.size(), 3u);
}

TEST_F(RoadTest, InDemolishModeATapTakesADestructiblePieceAndNothingElse) {
    lay({{40, 40}, {40, 41}});
    world->placeRoadTile(0, false, false, false, false, world->getTileID(Vec2(44, 44)), false, true, 0);
    world->setPanToTile(Vec2(42, 42));
    // Road mode too: a tap the piece takes never reaches the map (it would lay a new piece).
    game->enableRoadConstructMode();
    game->enableDemolishMode();
    tapTile(Vec2(40, 41));
    EXPECT_EQ(at(Vec2(40, 41)), nullptr);
    EXPECT_EQ(at(Vec2(40, 40))->getRoadType(), "0000");
    EXPECT_FALSE(world->roadFirstTapSet) << "swallowed by the piece";
    tapTile(Vec2(44, 44));
    EXPECT_NE(at(Vec2(44, 44)), nullptr) << "not destructible";
    // The return value tells whether the touch found something to demolish: true for a
    // destructible piece, false for a main road piece and for an empty tile.
    EXPECT_TRUE(world->handleRoadTouch(Vec2(40, 40)));
    EXPECT_FALSE(world->handleRoadTouch(Vec2(44, 44)));
    EXPECT_FALSE(world->handleRoadTouch(Vec2(70, 70)));

    game->disableRoadConstructMode();
    game->disableDemolishMode();
    world->placeRoadAt(Vec2(46, 46));
    tapTile(Vec2(46, 46));
    EXPECT_NE(at(Vec2(46, 46)), nullptr) << "only in demolish mode";
}

// ---------------------------------------------------------------- saved rows

TEST_F(RoadTest, SavedRowsComeBackWithTheFlagsOfTheirTypeInTheirZoneOnly) {
    // Type holds the four flags as digits in the order top, right, bottom, left. Four of the five
    // rows belong to zone 0, the one being loaded; the first two are main road pieces, with
    // IsDestructible 0 and IsARoad 1.
    sqliteExec("INSERT INTO Roads (TileId, Type, UID, IsDestructible, IsARoad, ConnectionValue, World) VALUES "
               "(5024, '0010.png', 0, 0, 1, 0, 0),"
               "(5025, '1010.png', 1, 0, 1, 0, 0),"
               "(4040, '0000', 9, 1, 0, 7, 0),"
               "(4141, '0200.png', 3, 1, 0, 0, 0),"
               "(3030, '1111.png', 4, 1, 0, 0, 1)");
    game->gameLoading = true;
    main->sqlHelper->openTableWithName("Roads");
    game->gameLoading = false;
    ASSERT_EQ(game->roads.size(), 4u);
    Road* first = at(Vec2(50, 24));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isRoadAtBtm());
    EXPECT_FALSE(first->isRoadAtTop());
    EXPECT_FALSE(first->isDestructible());
    EXPECT_TRUE(first->isARoad());
    EXPECT_EQ(at(Vec2(50, 25))->getRoadType(), "1010.png");
    Road* lone = at(Vec2(40, 40));
    EXPECT_EQ(lone->getRoadType(), "0000");
    EXPECT_EQ(lone->connectionValue, 7);
    // This is the third row laid and numbers start at 0, so it gets 2 although its UID says 9.
    // tileOwners must use the same number.
    EXPECT_EQ(lone->roadNumber, 2) << "numbered as laid, not by the stored UID";
    EXPECT_EQ(game->tileOwners[4040], "road-2");
    EXPECT_TRUE(at(Vec2(41, 41))->isRoadAtRight()) << "any digit but 0 is a road";
    EXPECT_EQ(at(Vec2(30, 30)), nullptr) << "the other zone's row";
}

TEST_F(RoadTest, EndingEditModeSavesTheZonesRoadsAndTheyComeBackAlike) {
    sqliteExec("INSERT INTO Roads (TileId, Type, UID, IsDestructible, IsARoad, ConnectionValue, World) VALUES "
               "(3030, '1111.png', 4, 1, 0, 0, 1)");
    mainRoad(30, 33);
    // (51, 31) lies right of the main road, so (50, 31) turns from 1010.png to 1110.png, while the
    // new piece has roads at its left and right, 0101.png. Four main road pieces and these three
    // make the seven rows counted below.
    lay({{51, 31}, {52, 31}, {52, 32}});
    game->enableEditMode();
    game->disableEditMode();
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads WHERE World = 0"), "7");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type, IsDestructible FROM Roads WHERE World = 0 AND TileId = 5131"),
              "0101.png|1");
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Type, IsDestructible, IsARoad FROM Roads WHERE World = 0 AND TileId = 5031"),
              "1110.png|0|1");
    // The save replaces the rows of zone 0 and must leave the one of zone 1 alone.
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads WHERE World = 1"), "1");

    struct Piece {
        Vec2 tile;
        std::string type;
        bool destructible;
    };
    // Rows may come back in another order than the pieces were laid, so both sides are sorted by
    // tile before they are matched by index.
    auto snapshot = [&] {
        std::vector<Piece> out;
        for (Road* r : game->roads) out.push_back({r->anchorTile, r->getRoadType(), r->isDestructible()});
        std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) {
            return a.tile.x != b.tile.x ? a.tile.x < b.tile.x : a.tile.y < b.tile.y;
        });
        return out;
    };
    const std::vector<Piece> before = snapshot();
    rebuildWorld();
    game->gameLoading = true;
    main->sqlHelper->openTableWithName("Roads");
    game->gameLoading = false;
    const std::vector<Piece> after = snapshot();
    // An ASSERT, since the loop reads after[i] for every index of `before`.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].tile, before[i].tile) << i;
        EXPECT_EQ(after[i].type, before[i].type) << str(before[i].tile);
        EXPECT_EQ(after[i].destructible, before[i].destructible) << str(before[i].tile);
    }
}

// ---------------------------------------------------------------- connectivity

TEST_F(RoadTest, AFactoryWorksOnlyWhenARoadBesideItLeadsToTheMainRoad) {
    // The factory's footprint is x 42..45, y 42..45; the main road runs down column 50.
    Factory* f = factoryAt(Vec2(45, 45));
    ASSERT_EQ(f->state, CONSTRUCTED);
    // A piece must share an edge with the footprint, and a chain of pieces sharing edges must
    // reach column 50. (46, 44) lies right of x 45 and (49, 44) touches (50, 44), so that row
    // connects. The dead end stops at x 48 and leaves 49 empty; (46, 46) meets the footprint only
    // at its corner.
    const struct {
        const char* name;
        std::vector<Vec2> road;
        bool connected;
    } cases[] = {
        {"no road", {}, false},
        {"straight to the main road", {{46, 44}, {47, 44}, {48, 44}, {49, 44}}, true},
        {"from the bottom side, winding", {{44, 46}, {44, 47}, {45, 47}, {46, 47}, {47, 47}, {48, 47}, {49, 47}}, true},
        {"from the top side", {{43, 41}, {44, 41}, {45, 41}, {46, 41}, {47, 41}, {48, 41}, {49, 41}}, true},
        {"a dead end", {{46, 43}, {47, 43}, {48, 43}}, false},
        {"a loop that never reaches it", {{46, 42}, {47, 42}, {47, 43}, {46, 43}}, false},
        {"a loop with a tail to it", {{46, 42}, {47, 42}, {47, 43}, {46, 43}, {48, 43}, {49, 43}}, true},
        {"only at the corner", {{46, 46}, {47, 46}, {48, 46}, {49, 46}}, false},
        {"with a side branch", {{46, 44}, {47, 44}, {48, 44}, {49, 44}, {49, 45}}, true},
    };
    for (const auto& c : cases) {
        clearRoads();
        mainRoad(30, 60);
        for (Vec2 t : c.road) world->placeRoadAt(t);
        EXPECT_EQ(f->checkCollisionForConnectedRoad(), c.connected) << c.name;
        // The search leaves its marks; the next one starts clean.
        EXPECT_EQ(f->checkCollisionForConnectedRoad(), c.connected) << c.name << " (again)";
    }
    // Without the main road nothing is connected.
    clearRoads();
    // The same row that connects in the second case, now with no column 50 at its end.
    lay({{46, 44}, {47, 44}, {48, 44}, {49, 44}});
    EXPECT_FALSE(f->checkCollisionForConnectedRoad());
    // Research centres follow the same rule.
    auto* r = addShopRecord(game->shopResearchCenters, "tea_rnd", 4, 4, 30, 100);
    world->renderRNDAtTile(0, world->getTileID(Vec2(45, 60)), r);
    auto* centre = dynamic_cast<ResearchCenter*>(last());
    ASSERT_NE(centre, nullptr);
    ASSERT_TRUE(centre->placeBuilding());
    centre->constructionComplete();
    mainRoad(30, 70);
    // The row at y 44 still stands and now reaches the main road, but it passes the factory, not
    // the centre. The pieces at row 59 are the ones that begin beside the centre.
    EXPECT_FALSE(centre->checkCollisionForConnectedRoad());
    lay({{46, 59}, {47, 59}, {48, 59}, {49, 59}});
    EXPECT_TRUE(centre->checkCollisionForConnectedRoad());
}

}  // namespace

// The zone's rows were deleted and each piece inserted in a commit of its own: most kills
// landed in between and took roads, the main road among them, with them.
TEST_F(RoadTest, SavingTheRoadsKilledAtAnyStatementKeepsTheOldRoads) {
    // These four pieces are the old save, and the three laid later are what the interrupted save
    // would add. A kill must leave one set or the other whole, not a mixture.
    mainRoad(30, 33);
    game->enableEditMode();
    game->disableEditMode();
    lay({{51, 31}, {52, 31}, {52, 32}});
    game->enableEditMode();
    const int statements = expectAllOrNothing([this] { game->disableEditMode(); }, 3);
    EXPECT_GE(statements, 8);  // the delete, seven pieces and the commit
}

// Pieces laid in an edit mode that never ended are saved when the game is left.
TEST_F(RoadTest, RoadsOfAnUnfinishedEditModeAreSavedWhenTheGameIsLeft) {
    mainRoad(30, 33);
    game->enableEditMode();
    lay({{51, 31}, {52, 31}});
    // Laying writes nothing to the table; the rows appear with the next save, four of the main
    // road and two new ones.
    ASSERT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads WHERE World = 0"), "0");
    main->applicationDidEnterBackground();
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads WHERE World = 0"), "6");
    EXPECT_TRUE(game->isEditModeEnabled()) << "leaving saves; it does not end edit mode";
    // The second save must replace the rows of the first: seven in the end, not six and seven
    // together.
    lay({{52, 32}});
    main->applicationWillTerminate();
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT COUNT(*) FROM Roads WHERE World = 0"), "7");
}
