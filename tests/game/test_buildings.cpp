// The building state machine, state names, footprints, collision and the tile bookkeeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "BuildingTestSupport.h"
#include "buildings/Building.h"
#include "buildings/Factory.h"
#include "buildings/RecreationStructure.h"
#include "buildings/Residence.h"
#include "state/OccupiedTiles.h"

namespace {

using eng::Vec2;

// Tests buildings from three sides: which state changes are taken, which names and pictures a type
// gets, and which tiles a building holds. The state tests use ProbeBuilding, which notes the entry
// and exit actions that setState sets off; most tile tests place real residences through the
// fixture. Those share the game's occupiedTiles and tileOwners, which a building fills when it is
// placed and clears when it is lifted. A tile id is x * 100 + y, so tile (41, 40) is 4140.
const BuildingStates kAll[] = {NO_STATE,          FLOATING,           UNDER_CONSTRUCTION,  CONSTRUCTED,
                               BROKEN,            MOVABLE,            TRAINING_PROGRESS,   PRODUCTION_PROGRESS,
                               PRODUCTION_COMPLETED, RESEARCH_PROGRESS, RESEARCH_COMPLETED, UPGRADING,
                               MAINTENANCE_PROGRESS};

// Records the entry and exit actions instead of building the activity displays.
class ProbeBuilding : public Building {
public:
    static eng::Ptr<ProbeBuilding> create() {
        eng::Ptr<ProbeBuilding> b(new ProbeBuilding());
        b->init();
        return b;
    }
    // The call is noted first and then passed on to Building, so the real effects of a state, such
    // as taking tiles, still happen.
    void enterState(BuildingStates s) override {
        entered.push_back(s);
        Building::enterState(s);
    }
    void exitState(BuildingStates s) override {
        exited.push_back(s);
        Building::exitState(s);
    }
    // Counts the construction sites instead of building their display, so that a site made twice
    // can be noticed.
    void addConstructionClip() override { ++sites; }
    void showMaintenanceClip() override {}
    // Replaces the base action at the end of construction with a count; it is not passed on.
    void exitUnderConstruction() override { ++rewards; }
    std::vector<BuildingStates> entered, exited;
    int sites = 0, rewards = 0;
};

// The table as the game's rules state it: target -> the states it may be entered from.
const std::map<BuildingStates, std::set<BuildingStates>>& expectedTable() {
    // Built once, on first use. FLOATING has an empty row so that at() finds it, while NO_STATE
    // has none and would make at() throw; the caller skips it.
    static const std::map<BuildingStates, std::set<BuildingStates>> t = {
        {FLOATING, {}},
        {UNDER_CONSTRUCTION, {FLOATING}},
        {CONSTRUCTED,
         {UNDER_CONSTRUCTION, BROKEN, MOVABLE, UPGRADING, PRODUCTION_PROGRESS, PRODUCTION_COMPLETED, RESEARCH_PROGRESS,
          RESEARCH_COMPLETED, TRAINING_PROGRESS, MAINTENANCE_PROGRESS}},
        {BROKEN, {CONSTRUCTED, PRODUCTION_COMPLETED}},
        {MOVABLE, {CONSTRUCTED, BROKEN}},
        {PRODUCTION_PROGRESS, {CONSTRUCTED}},
        {PRODUCTION_COMPLETED, {PRODUCTION_PROGRESS, CONSTRUCTED}},
        {RESEARCH_PROGRESS, {CONSTRUCTED}},
        {RESEARCH_COMPLETED, {RESEARCH_PROGRESS, CONSTRUCTED}},
        {TRAINING_PROGRESS, {CONSTRUCTED}},
        {UPGRADING, {CONSTRUCTED}},
        {MAINTENANCE_PROGRESS, {BROKEN}},
    };
    return t;
}

using BuildingStateTest = BuildingFixture;

TEST_F(BuildingStateTest, EveryPairOfStatesFollowsTheTransitionTable) {
    int allowed = 0, refused = 0;
    for (BuildingStates from : kAll) {
        // NO_STATE takes any target and so does not follow the table; it has its own test below.
        if (from == NO_STATE) continue;
        for (BuildingStates to : kAll) {
            // Asking for the present state again is neither allowed nor refused, it just does
            // nothing. This too is tested apart.
            if (to == NO_STATE || to == from) continue;
            // A new building for each pair, so nothing from an earlier pair can influence the
            // result.
            auto b = ProbeBuilding::create();
            b->setBuildingType("probe_res", 1, 1, 10);
            b->setAnchorTile(Vec2(40, 40));
            b->setState(from);  // from NO_STATE anything is taken
            ASSERT_EQ(b->state, from);
            // Reaching the starting state was itself noted as an entry, and must not count for the
            // change under test.
            b->entered.clear();
            b->exited.clear();
            b->setState(to);
            const bool expected = expectedTable().at(to).count(from) > 0;
            if (expected) {
                ++allowed;
                EXPECT_EQ(b->state, to) << from << " -> " << to;
                // Comparing whole lists also proves that each action ran exactly once, and for the
                // right state.
                EXPECT_EQ(b->exited, std::vector<BuildingStates>{from}) << from << " -> " << to;
                EXPECT_EQ(b->entered, std::vector<BuildingStates>{to}) << from << " -> " << to;
            } else {
                ++refused;
                EXPECT_EQ(b->state, from) << from << " -> " << to << " must be refused";
                EXPECT_TRUE(b->exited.empty() && b->entered.empty()) << from << " -> " << to;
            }
            // The question and the deed must agree: isAllowed gives the same answer that setState
            // has just acted on.
            EXPECT_EQ(b->isAllowed(from, to), expected) << from << " -> " << to;
        }
    }
    // Both outcomes were really exercised.
    EXPECT_GT(allowed, 15);
    // Twelve states with eleven targets each make 132 pairs. The table allows 24 of them, which
    // leaves 108 refused.
    EXPECT_GT(refused, 100);
}

TEST_F(BuildingStateTest, NoStateTakesAnyTargetWithoutAnExitAction) {
    for (BuildingStates target : kAll) {
        if (target == NO_STATE) continue;
        auto b = ProbeBuilding::create();
        b->setBuildingType("probe_res", 1, 1, 10);
        b->setAnchorTile(Vec2(40, 40));
        ASSERT_EQ(b->state, NO_STATE);
        b->setState(target);
        EXPECT_EQ(b->state, target);
        // There is no state to leave, so only the entry action may run.
        EXPECT_TRUE(b->exited.empty());
        EXPECT_EQ(b->entered, std::vector<BuildingStates>{target});
    }
}

TEST_F(BuildingStateTest, TheSameStateAgainRunsNothingAndFloatingIsNeverReentered) {
    auto b = ProbeBuilding::create();
    b->setBuildingType("probe_res", 1, 1, 10);
    b->setAnchorTile(Vec2(40, 40));
    b->setState(FLOATING);
    b->setState(FLOATING);
    EXPECT_EQ(b->entered.size(), 1u);
    b->setState(UNDER_CONSTRUCTION);
    EXPECT_EQ(b->sites, 1);
    b->setState(UNDER_CONSTRUCTION);
    EXPECT_EQ(b->sites, 1) << "a second site for the same construction";
    // FLOATING is entered from no other state, so a building that has been set down cannot float
    // again.
    b->setState(FLOATING);
    EXPECT_EQ(b->state, UNDER_CONSTRUCTION);
    b->setState(CONSTRUCTED);
    b->setState(FLOATING);
    EXPECT_EQ(b->state, CONSTRUCTED);
    // Construction ended once. The refused changes before and after it must not have run its exit
    // action.
    EXPECT_EQ(b->rewards, 1);
}

TEST_F(BuildingStateTest, RestoredConstructionSiteComesInThroughFloating) {
    // Straight from the save the construction state is refused once another state was taken...
    auto direct = ProbeBuilding::create();
    direct->setBuildingType("probe_res", 1, 1, 10);
    direct->setState(CONSTRUCTED);
    // UNDER_CONSTRUCTION is entered from FLOATING alone, and this building is already CONSTRUCTED.
    direct->setState(UNDER_CONSTRUCTION);
    EXPECT_EQ(direct->state, CONSTRUCTED);
    // ...so a restore goes through FLOATING, which builds the site and takes the tiles.
    auto b = ProbeBuilding::create();
    b->setBuildingType("probe_res", 2, 2, 10);
    b->setAnchorTile(Vec2(40, 40));
    b->setState(FLOATING);
    b->setState(UNDER_CONSTRUCTION);
    EXPECT_EQ(b->state, UNDER_CONSTRUCTION);
    EXPECT_EQ(b->sites, 1);
    // Two by two makes four tiles. They are taken on entering construction, since a floating
    // building owns none.
    EXPECT_EQ(b->finalOccupiedTiles.size(), 4u);
}

TEST(BuildingStateText, StoredNamesConvertBothWays) {
    // NO_STATE is left out because it converts one way only: it has a text, but that text is not
    // accepted back.
    const std::pair<BuildingStates, const char*> names[] = {
        {FLOATING, "FLOATING"},
        {UNDER_CONSTRUCTION, "UNDER_CONSTRUCTION"},
        {CONSTRUCTED, "CONSTRUCTED"},
        {BROKEN, "BROKEN"},
        {MOVABLE, "MOVABLE"},
        {TRAINING_PROGRESS, "TRAINING_PROGRESS"},
        {PRODUCTION_PROGRESS, "PRODUCTION_PROGRESS"},
        {PRODUCTION_COMPLETED, "PRODUCTION_COMPLETED"},
        {RESEARCH_PROGRESS, "RESEARCH_PROGRESS"},
        {RESEARCH_COMPLETED, "RESEARCH_COMPLETED"},
        {UPGRADING, "UPGRADING"},
        {MAINTENANCE_PROGRESS, "MAINTENANCE_PROGRESS"},
    };
    for (const auto& [state, text] : names) {
        EXPECT_EQ(Utility::convertBuildingStateToString(state), text);
        EXPECT_EQ(Utility::convertStringToBuildingState(text), state) << text;
    }
    EXPECT_EQ(Utility::convertBuildingStateToString(NO_STATE), "NO_STATE");
}

TEST(BuildingStateText, UnknownValuesAndTextsThrowTheMessage) {
    // Runs the call and expects the exact message. An exception of another type is not caught here
    // and fails the test by itself.
    auto expectMessage = [](auto&& call, const char* what) {
        try {
            call();
            ADD_FAILURE() << what << " did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No match to enum string in Utility !!") << what;
        }
    };
    expectMessage([] { Utility::convertStringToBuildingState("NO_STATE"); }, "NO_STATE text");
    expectMessage([] { Utility::convertStringToBuildingState("constructed"); }, "lower case");
    expectMessage([] { Utility::convertStringToBuildingState(""); }, "empty text");
    // The casts make values outside the named states. 0 is not NO_STATE, which does convert, so
    // both numbers must throw.
    expectMessage([] { Utility::convertBuildingStateToString(static_cast<BuildingStates>(0)); }, "value 0");
    expectMessage([] { Utility::convertBuildingStateToString(static_cast<BuildingStates>(14)); }, "value 14");
}

// ---------------------------------------------------------------- type, art, footprint

TEST(BuildingArt, KindFolderPictureAndPatchNames) {
    // The folder is the ending after the underscore. A type with no known ending gives an empty
    // text here; it is setBuildingType that turns this into an exception.
    EXPECT_EQ(Building::assetFolderForType("fruit_factory"), "factory");
    EXPECT_EQ(Building::assetFolderForType("fruit_rnd"), "rnd");
    EXPECT_EQ(Building::assetFolderForType("fruit_training"), "training");
    EXPECT_EQ(Building::assetFolderForType("small_res"), "res");
    EXPECT_EQ(Building::assetFolderForType("fountain_rc"), "rc");
    EXPECT_EQ(Building::assetFolderForType("fountain"), "");

    // A level of -1 leaves the number out of the name.
    EXPECT_EQ(Building::pictureNameFor("small_res", -1), "small_res.png");
    EXPECT_EQ(Building::pictureNameFor("tea_factory", 3), "tea_factory_3.png");

    // The patch is chosen by area alone, so a 1 by 2 and a 2 by 1 building share the picture for
    // 2.
    const std::pair<int, const char*> patches[] = {{1, "1x1"}, {2, "1x2"}, {3, "3x1"}, {4, "2x2"}, {8, "2x4"}, {16, "4x4"}};
    for (const auto& [area, shape] : patches) {
        EXPECT_EQ(Building::patchPictureFor(area, true), std::string("tile_") + shape + "_green.png");
        EXPECT_EQ(Building::patchPictureFor(area, false), std::string("tile_") + shape + "_red.png");
    }
    // An area without a picture of its own gives an empty name and no exception.
    for (int area : {0, 5, 6, 9, 12})
        EXPECT_EQ(Building::patchPictureFor(area, true), "") << area;
}

TEST_F(BuildingStateTest, TypeWithoutAKindThrowsAndTheFlipSwapsThePicture) {
    auto b = ProbeBuilding::create();
    try {
        b->setBuildingType("fountain", 1, 1, 0);
        ADD_FAILURE() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "NO folder path found !!");
    }
    auto f = Factory::create();
    // The level goes in before the type, because the picture name carries it: level 2 gives
    // tea_factory_2.png.
    f->level = 2;
    f->setBuildingType("tea_factory", 4, 4, 30, 100);
    EXPECT_EQ(f->assetFolder, "factory");
    EXPECT_EQ(f->pictureName, "tea_factory_2.png");
    // The suffix goes in before the extension, and a second flip has to give the first name back
    // exactly.
    f->flipMe();
    EXPECT_TRUE(f->isFlipped);
    EXPECT_EQ(f->pictureName, "tea_factory_2_flip.png");
    f->flipMe();
    EXPECT_FALSE(f->isFlipped);
    EXPECT_EQ(f->pictureName, "tea_factory_2.png");
}

struct FootprintCase {
    // Rows count back along x and columns along y: from (30, 40) a 2 by 1 takes 3040 and 2940, a 1
    // by 2 takes 3040 and 3039.
    int rows, cols;
    std::vector<int> tiles;  // i-major: (ax - i, ay - j)
};

TEST(BuildingFootprint, EverySizeCoversTheTilesBehindTheAnchor) {
    const Vec2 anchor(30, 40);
    const FootprintCase cases[] = {
        {1, 1, {3040}},
        {1, 2, {3040, 3039}},
        {2, 1, {3040, 2940}},
        {3, 1, {3040, 2940, 2840}},
        {2, 2, {3040, 3039, 2940, 2939}},
        {2, 4, {3040, 3039, 3038, 3037, 2940, 2939, 2938, 2937}},
        {4, 4, {3040, 3039, 3038, 3037, 2940, 2939, 2938, 2937, 2840, 2839, 2838, 2837, 2740, 2739, 2738, 2737}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Building::footprintTiles(anchor, c.rows, c.cols), c.tiles) << c.rows << "x" << c.cols;
}

// ---------------------------------------------------------------- collision and bookkeeping

using BuildingTilesTest = BuildingFixture;

TEST_F(BuildingTilesTest, BlockedByTakenTilesAndByTheEdgeOfThePlayableSquare) {
    struct Case {
        Vec2 anchor;
        int rows, cols;
        bool blocked;
        const char* why;
    };
    game->occupiedTiles = {5050};
    // Tiles 24 to 80 are playable on both axes, ends included. The footprint reaches back from the
    // anchor, so size matters only at the low edge: a 2 by 1 fits at x 25, where it covers 25 and
    // 24, but not at x 24. At the high edge the anchor alone decides.
    const Case cases[] = {
        {Vec2(40, 40), 2, 2, false, "free inside"},
        {Vec2(51, 51), 2, 2, true, "covers the taken 50,50"},
        {Vec2(52, 52), 2, 2, false, "next to the taken tile"},
        {Vec2(24, 24), 1, 1, false, "lowest playable corner"},
        {Vec2(80, 80), 1, 1, false, "highest playable corner"},
        {Vec2(25, 40), 2, 1, false, "footprint reaches x 24"},
        {Vec2(24, 40), 2, 1, true, "footprint reaches x 23"},
        {Vec2(40, 81), 1, 1, true, "y 81"},
        {Vec2(81, 40), 1, 1, true, "x 81"},
        {Vec2(40, 25), 1, 2, false, "footprint reaches y 24"},
        {Vec2(40, 24), 1, 2, true, "footprint reaches y 23"},
    };
    for (const auto& c : cases) {
        auto b = ProbeBuilding::create();
        b->setBuildingType("probe_res", c.rows, c.cols, 10);
        b->setAnchorTile(c.anchor);
        EXPECT_EQ(b->checkCollision(), c.blocked) << c.why;
    }
}

TEST_F(BuildingTilesTest, DraggedBuildingShowsRedOrGreenAndABlockedOneGoesOnTop) {
    game->occupiedTiles = {4040};
    auto r = Residence::create();
    r->capacity = 10;
    // Two by two from (41, 41) reaches back to (40, 40), the taken tile, so the building is
    // blocked from the start.
    Residence* b = place(r, "small_res", 2, 2, 10, 100, Vec2(41, 41), 101);
    b->setState(FLOATING);
    EXPECT_TRUE(b->redPatch->isVisible());
    EXPECT_FALSE(b->greenPatch->isVisible());
    EXPECT_EQ(b->redPatch->getOpacity(), 150);
    // So high that a blocked building is drawn over its neighbours.
    EXPECT_EQ(b->getLocalZOrder(), 100000);
    // Now it covers 44 and 45 on both axes, clear of the taken tile, so the colours must swap.
    b->setAnchorTile(Vec2(45, 45));
    EXPECT_FALSE(b->checkCollision());
    EXPECT_TRUE(b->greenPatch->isVisible());
    EXPECT_FALSE(b->redPatch->isVisible());
    // Placed: no patch any more.
    EXPECT_TRUE(b->placeBuilding());
    EXPECT_FALSE(b->greenPatch->isVisible());
    EXPECT_FALSE(b->redPatch->isVisible());
}

TEST_F(BuildingTilesTest, PlacingRegistersTheFootprintOnceAndTheOwnerAtTheAnchor) {
    // A tile that belongs to something else. It must stay in front, with the new ones added behind
    // it.
    game->occupiedTiles = {6060};
    auto r = Residence::create();
    Residence* b = place(r, "small_res", 2, 2, 10, 100, Vec2(41, 41), 105);
    b->setState(FLOATING);
    EXPECT_TRUE(b->finalOccupiedTiles.empty()) << "a floating building owns no tiles";
    ASSERT_TRUE(b->placeBuilding());
    std::vector<int> expected = {6060, 4141, 4140, 4041, 4040};
    EXPECT_EQ(game->occupiedTiles, expected);
    // The owner is the type and the id joined by a dash, and it is kept at the anchor only: four
    // tiles taken, one owner entry.
    EXPECT_EQ(game->tileOwners.at(4141), "small_res-105");
    EXPECT_EQ(game->tileOwners.size(), 1u);
    b->setFinalOccupiedTiles();
    EXPECT_EQ(game->occupiedTiles, expected) << "registering twice adds nothing";
}

// The zone's list answers "taken?" from its counts: they must follow every change of the list,
// a tile held twice stays taken until both are gone, and ids off the map are still found.
TEST(OccupiedTilesTest, TakenFollowsEveryChangeOfTheList) {
    // One tile is listed twice, and the last two ids lie outside the map, one below zero and one
    // above its range.
    OccupiedTiles tiles = {4040, 4041, 4040, -7, 123456};
    EXPECT_TRUE(tiles.contains(4040));
    EXPECT_TRUE(tiles.contains(-7)) << "an id off the map";
    EXPECT_TRUE(tiles.contains(123456));
    EXPECT_FALSE(tiles.contains(4042));
    EXPECT_FALSE(tiles.contains(-8));
    // std::find stops at the first 4040, so the later one stays and the tile remains taken.
    tiles.erase(std::find(tiles.begin(), tiles.end(), 4040));
    EXPECT_TRUE(tiles.contains(4040)) << "held twice, freed once";
    EXPECT_EQ(tiles, (std::vector<int>{4041, 4040, -7, 123456})) << "the order stays";
    tiles.erase(std::find(tiles.begin(), tiles.end(), 4040));
    tiles.erase(std::find(tiles.begin(), tiles.end(), -7));
    // With std::vector, erasing end() is undefined. Here it has to be harmless, so the result of a
    // search can be passed on without a check.
    tiles.erase(tiles.end());  // nothing found: nothing changes
    EXPECT_FALSE(tiles.contains(4040));
    EXPECT_FALSE(tiles.contains(-7));
    EXPECT_TRUE(tiles.contains(123456));
    EXPECT_EQ(tiles.size(), 2u);
    tiles = std::vector<int>{9999, 0};
    EXPECT_FALSE(tiles.contains(4041)) << "assigning replaces the counts too";
    EXPECT_FALSE(tiles.contains(123456));
    EXPECT_TRUE(tiles.contains(9999));
    // 0 is an id like any other and must be found while it is listed, and no longer once the list
    // is cleared.
    EXPECT_TRUE(tiles.contains(0));
    tiles.clear();
    EXPECT_TRUE(tiles.empty());
    EXPECT_FALSE(tiles.contains(0));
    // The counts have to work again after a clear, not just be empty.
    tiles.push_back(5555);
    EXPECT_TRUE(tiles.contains(5555));
    EXPECT_TRUE(Building::tileTaken(tiles, 5555));
    EXPECT_TRUE(Building::anyTileTaken(tiles, {1, 5555}));
    // 5554 is right beside the taken tile and -1 is off the map; neither may count as taken.
    EXPECT_FALSE(Building::anyTileTaken(tiles, {1, 5554, -1}));
}

TEST_F(BuildingTilesTest, MovingFreesTheOldTilesAndTakesTheNewOnes) {
    auto r = Residence::create();
    Residence* b = place(r, "small_res", 1, 2, 10, 100, Vec2(41, 41), 101);
    b->setState(CONSTRUCTED);
    EXPECT_EQ(game->occupiedTiles, (std::vector<int>{4141, 4140}));
    // Without move mode a built house does not answer the finger, as the next test shows.
    game->moveMode = true;
    ASSERT_TRUE(b->touchBegan());
    EXPECT_EQ(b->state, MOVABLE);
    // The tiles are freed when the building is lifted, not when it is set down, so it cannot be
    // blocked by its own old place.
    EXPECT_TRUE(game->occupiedTiles.empty());
    EXPECT_TRUE(game->tileOwners.empty());
    // A blocked release does not end the move.
    game->occupiedTiles = {5050};
    // One by two from (50, 51) covers 5051 and 5050, and the second is taken.
    b->setAnchorTile(Vec2(50, 51));
    EXPECT_FALSE(b->placeBuilding());
    EXPECT_EQ(b->state, MOVABLE);
    b->setAnchorTile(Vec2(60, 61));
    EXPECT_TRUE(b->placeBuilding());
    EXPECT_EQ(b->state, CONSTRUCTED);
    // The new tiles go behind 5050, anchor first, and the refused attempt has left none of its
    // own.
    EXPECT_EQ(game->occupiedTiles, (std::vector<int>{5050, 6061, 6060}));
    EXPECT_EQ(game->tileOwners.at(6061), "small_res-101");
    EXPECT_EQ(game->tileOwners.count(4141), 0u);
}

TEST_F(BuildingTilesTest, OnlyAFloatingOrLiftedBuildingTakesTheFinger) {
    auto r = Residence::create();
    Residence* b = place(r, "small_res", 1, 1, 10, 100, Vec2(41, 41), 101);
    b->setState(CONSTRUCTED);
    EXPECT_FALSE(b->touchBegan()) << "outside move mode a built house stays";
    EXPECT_EQ(b->state, CONSTRUCTED);
    auto f = Factory::create();
    Factory* broken = place(f, "tea_factory", 1, 1, 10, 100, Vec2(45, 45), 102);
    // BROKEN can only be reached through CONSTRUCTED, or from PRODUCTION_COMPLETED, so the factory
    // is built first.
    broken->setState(CONSTRUCTED);
    broken->setState(BROKEN);
    game->moveMode = true;
    // The transition table does let BROKEN go to MOVABLE, so it is touchBegan that refuses here,
    // even in move mode.
    EXPECT_FALSE(broken->touchBegan()) << "a broken building cannot be picked up";
    EXPECT_EQ(broken->state, BROKEN);
}

TEST_F(BuildingTilesTest, ThePictureStandsOnTheBuildingsPosition) {
    auto r = Residence::create();
    Residence* b = place(r, "cottage_res", 2, 2, 10, 100, Vec2(41, 41), 101);
    b->setPosition(Vec2(300, 200));
    eng::Sprite* pic = b->getBuildingImage();
    // Without a loaded picture the box would have no size and the comparison below would mean
    // little, so the test stops here.
    ASSERT_GT(pic->getContentSize().width, 0) << "the cottage picture is part of the art";
    const eng::Rect box = pic->getBoundingBox();
    // The box is measured inside the building and the position inside the map. Both are turned
    // into world points before they can be compared.
    const Vec2 bottomCentre = b->convertToWorldSpace(Vec2(box.getMidX(), box.getMinY()));
    const Vec2 position = map->convertToWorldSpace(b->getPosition());
    EXPECT_NEAR(bottomCentre.x, position.x, 0.01);
    EXPECT_NEAR(bottomCentre.y, position.y, 0.01);
}

TEST_F(BuildingTilesTest, DepthOffsetIsHalfThePictureAboveTheBase) {
    auto r = Residence::create();
    Residence* b = place(r, "small_res", 1, 1, 10, 100, Vec2(41, 41), 101);
    b->setPosition(Vec2(300, 200));
    const float h = b->getBuildingImage()->getContentSize().height;
    // Only y and the picture's height count: with y 200, a picture 120 high would give 260.
    EXPECT_FLOAT_EQ(b->getZOffset(), 200 + h / 2);
}

}  // namespace
