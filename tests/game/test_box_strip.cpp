// The paging strip: the entering box is built for the right list index and slot, the one that
// left goes after the slide, moves are refused at both ends and while one runs, and the
// whole-page form moves every box by a page.
#include <string>
#include <vector>

#include "GameFixture.h"
#include "eng/Layer.h"
#include "ui/BoxStrip.h"

using namespace eng;

// Runs a strip in a bare scene and reads back the tags and x positions of its boxes as frames are
// stepped. twoBoxes installs a maker that notes each request and tags the new box with its list
// index, so a test sees both what was asked for and which boxes are left. A move is only started
// by next or previous; the page index and the boxes are checked once the slide has had time to
// end. The last test uses the other form, with ready-made boxes that stay on the strip.
class BoxStripTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene = make<Scene>();
        director->runWithScene(scene);
        strip = BoxStrip::create();
        scene->addChild(strip);
    }
    // The references are dropped before the base fixture is torn down, so this class holds no node
    // past that point.
    void TearDown() override {
        strip = nullptr;
        scene = nullptr;
        GameFixture::TearDown();
    }
    // A two-box strip over a list of `count`, whose maker records what it was asked for.
    void twoBoxes(int count) {
        // The first box stands at x 430 and the next 420 further, at 850. The boxes waiting
        // outside follow the same step.
        strip->setTwoBoxLayout(430, 420, 300);
        strip->setBoxMaker([this](int index, int slot) {
            made.push_back({index, slot});
            auto n = make<Node>();
            n->setTag(index);
            return n;
        });
        strip->showItems(count);
    }
    std::vector<int> shownIndices() const {
        std::vector<int> out;
        for (Node* n : strip->boxes()) out.push_back(n->getTag());
        return out;
    }
    std::vector<float> xs() const {
        std::vector<float> out;
        for (Node* n : strip->boxes()) out.push_back(n->getPosition().x);
        return out;
    }
    struct Made {
        int index, slot;
        bool operator==(const Made&) const = default;
    };
    Ptr<Scene> scene;
    Ptr<BoxStrip> strip;
    std::vector<Made> made;
};

TEST_F(BoxStripTest, TwoBoxesPageForwardAndBackBuildingTheEnteringBoxAndDroppingTheLeavingOne) {
    // Paging goes by one item, not by two: four items give the pages 0-1, 1-2 and 2-3.
    twoBoxes(4);
    EXPECT_EQ(made, (std::vector<Made>{{0, 0}, {1, 1}}));
    EXPECT_EQ(xs(), (std::vector<float>{430, 850}));
    EXPECT_FALSE(strip->previous()) << "page 0 has nothing before it";

    made.clear();
    ASSERT_TRUE(strip->next());
    // The entering box is asked for when the move starts, in slot 2, just right of the two shown:
    // 430 + 2 * 420 = 1270.
    EXPECT_EQ(made, (std::vector<Made>{{2, 2}}));
    EXPECT_EQ(strip->moveState(), BoxStrip::MOVING_NEXT);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(xs()[2], 1270);
    EXPECT_FALSE(strip->next()) << "refused while moving";
    EXPECT_FALSE(strip->previous()) << "refused while moving";
    // A plain pointer, used only while the slide runs. After it the strip lets the box go and the
    // pointer may dangle.
    Node* leaving = strip->boxes()[0];
    EXPECT_EQ(leaving->getParent(), strip.get());

    stepFrames(6);  // halfway: still three boxes, sliding
    EXPECT_EQ(strip->boxes().size(), 3u);
    EXPECT_LT(xs()[2], 1270);
    EXPECT_GT(xs()[2], 850);
    stepSeconds(0.2);
    EXPECT_EQ(strip->moveState(), BoxStrip::AT_REST);
    EXPECT_EQ(strip->pageIndex(), 1);
    EXPECT_EQ(shownIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(xs(), (std::vector<float>{430, 850}));
    EXPECT_EQ(strip->getChildrenCount(), 2u) << "the box that left is off the strip";

    ASSERT_TRUE(strip->next());  // to the last page: items 2 and 3
    stepSeconds(0.25);
    EXPECT_EQ(shownIndices(), (std::vector<int>{2, 3}));
    made.clear();
    EXPECT_FALSE(strip->next()) << "the last page";
    // A refused move must not ask the maker for a box either.
    EXPECT_TRUE(made.empty());

    ASSERT_TRUE(strip->previous());
    // Going back, the new box enters on the left in slot -1, at 430 - 420 = 10, and takes the
    // front place in the list.
    EXPECT_EQ(made, (std::vector<Made>{{1, -1}}));
    EXPECT_EQ(xs()[0], 10);
    stepSeconds(0.25);
    EXPECT_EQ(strip->pageIndex(), 1);
    EXPECT_EQ(shownIndices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(xs(), (std::vector<float>{430, 850}));
    EXPECT_EQ(strip->getChildrenCount(), 2u);
}

TEST_F(BoxStripTest, ShortListsDoNotPageAndTheMovedHookRunsOncePerMove) {
    // The same strip is filled again for each count, so showItems has to replace the old boxes.
    // With two items or fewer everything is already in view.
    for (int count : {0, 1, 2}) {
        made.clear();
        twoBoxes(count);
        EXPECT_EQ(strip->boxes().size(), static_cast<size_t>(count));
        EXPECT_FALSE(strip->next()) << count;
        EXPECT_FALSE(strip->previous()) << count;
    }
    int moves = 0;
    strip->setOnMoved([&] { ++moves; });
    twoBoxes(3);
    ASSERT_TRUE(strip->next());
    // Far longer than one slide, so a hook that ran again on later frames would be counted.
    stepSeconds(0.5);
    EXPECT_EQ(moves, 1);
}

TEST_F(BoxStripTest, ClearingInTheMiddleOfAMoveLeavesAStripAtRestThatPagesAgain) {
    twoBoxes(4);
    ASSERT_TRUE(strip->next());
    stepFrames(3);
    // Three boxes are halfway through their slide at this point. The wait below shows that nothing
    // left of that move shifts the new ones.
    strip->showItems(4);
    EXPECT_EQ(strip->moveState(), BoxStrip::AT_REST);
    EXPECT_EQ(strip->pageIndex(), 0);
    stepSeconds(0.3);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1}));
    EXPECT_EQ(xs(), (std::vector<float>{430, 850}));
    EXPECT_EQ(strip->getChildrenCount(), 2u);
    EXPECT_TRUE(strip->next());
}

TEST_F(BoxStripTest, WholePagesMoveEveryBoxByAPageWidthAndStopAtTheEnds) {
    strip->setPages(2, 820);
    for (int k = 0; k < 6; ++k) {
        auto n = make<Node>();
        // Four places to a page, two by two, and the pages 820 apart: k = 3 stands at (650, 80), k
        // = 5 on the second page at (1470, 310).
        n->setPosition(250 + 400 * (k % 4 % 2) + 820 * (k / 4), k % 4 < 2 ? 310 : 80);
        strip->addBox(n);
    }
    std::vector<Vec2> start;
    for (Node* n : strip->boxes()) start.push_back(n->getPosition());

    EXPECT_FALSE(strip->previous());
    ASSERT_TRUE(strip->next());
    EXPECT_FALSE(strip->next()) << "refused while moving";
    stepSeconds(0.25);
    EXPECT_EQ(strip->pageIndex(), 1);
    ASSERT_EQ(strip->boxes().size(), 6u) << "no box leaves a whole-page strip";
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_EQ(strip->boxes()[i]->getPosition(), start[i] - Vec2(820, 0)) << i;
    EXPECT_FALSE(strip->next()) << "the second of two pages";

    ASSERT_TRUE(strip->previous());
    stepSeconds(0.25);
    EXPECT_EQ(strip->pageIndex(), 0);
    // Going there and back must end on the exact starting points, with no drift left by the
    // slides.
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(strip->boxes()[i]->getPosition(), start[i]) << i;
}
