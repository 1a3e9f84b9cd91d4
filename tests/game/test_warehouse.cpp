// The warehouse: a box per product in stock, four to a page, paging refused at the ends, and
// a sale that pays the whole stock, deletes its row and rebuilds the boxes from the first page.
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "ui/WarehousePopup.h"

using namespace eng;

namespace {
struct Stock {
    const char* id;
    int count, price;
};
// Six products in stock, in the order they first arrived.
const Stock kStock[] = {{"apple_juice_product", 5, 10}, {"fruit_jam_product", 12, 30}, {"potato_chips_product", 2, 17},
                        {"pretzels_product", 7, 95},    {"cotton_shirts_product", 1, 32}, {"green_tea_product", 9, 36}};
}  // namespace

class WarehouseTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        sqlExec(workingCopy(), "INSERT INTO PlayerHUD (Level, Coins, XP, BMCash, Conmat, TotalWorkers, "
                               "AssignedWorkers, Music) VALUES (1, 1000, 0, 20, 30, 0, 0, 1)");
        std::string sql;
        for (const Stock& s : kStock) {
            const std::string id = s.id, price = std::to_string(s.price);
            sql += "INSERT INTO Product VALUES ('" + id + "', '" + id + " name', '" + id + ".png', 'fruit_rnd', 1, 1, 1, "
                   "1, 1, 1, '" + id + "_cert', 1, 1, " + price + ", 1, 1, 1, 1, 1, 1, 1);";
        }
        sqlExec(workingCopy(), sql);
    }
    // Puts the first `n` products of kStock in the save and loads it, as a start of the game does.
    void stock(int n) {
        std::string sql;
        for (int i = 0; i < n; ++i)
            sql += "INSERT INTO Warehouse VALUES ('" + std::string(kStock[i].id) + "', 'x', " +
                   std::to_string(kStock[i].count) + ", 'x.png', 'fruit_rnd', " + std::to_string(kStock[i].price) +
                   ", 1);";
        if (!sql.empty()) sqlExec(workingCopy(), sql);
        game->parseGameData();
        game->gameText["warehouse_title"] = "Warehouse";
        game->gameText["warehouse_nothing_to_sell"] = "Nothing to sell";
    }
    WarehousePopup* open() {
        press("warehouseButton");  // the HUD's button opens it
        return popup();
    }
    WarehousePopup* popup() const { return dynamic_cast<WarehousePopup*>(game->popupFor(WAREHOUSE_POPUP)); }
    ControlButton* sellButton(WarehousePopup* w, int k) const {
        return dynamic_cast<ControlButton*>(
            w->getBoxes()[static_cast<size_t>(k)]->getChildByName("sellButton" + std::to_string(k)));
    }
    std::vector<std::string> stockIds() const {
        std::vector<std::string> out;
        for (const auto& p : game->warehouse) out.push_back(p.productId);
        return out;
    }
    std::vector<std::string> rowIds() const { return sqlRows(workingCopy(), "SELECT ProductId FROM Warehouse ORDER BY rowid"); }
    std::vector<Vec2> boxPositions(WarehousePopup* w) const {
        std::vector<Vec2> out;
        for (Node* b : w->getBoxes()) out.push_back(b->getPosition());
        return out;
    }
    // The popup's arrow or close button, as its scene file names and wires it.
    void pressTag(WarehousePopup* w, int tag) {
        const char* name = tag == WarehousePopup::TAG_PREVIOUS ? "previousButton"
                           : tag == WarehousePopup::TAG_NEXT   ? "nextButton"
                                                               : "closeButton";
        auto* b = dynamic_cast<ControlButton*>(w->findByName(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->getTag(), tag) << name;
        b->activate();
    }
};

TEST_F(WarehouseTest, SixProductsMakeTwoPagesOfFourAndTwoAndTheArrowsStopAtTheEnds) {
    stock(6);
    WarehousePopup* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getStrip()->ownerKind, WAREHOUSE_POPUP);
    EXPECT_EQ(w->pageCount, 2);
    EXPECT_FALSE(w->infoText->isVisible());
    ASSERT_NE(w->previousButton, nullptr);
    ASSERT_NE(w->nextButton, nullptr);
    EXPECT_TRUE(w->previousButton->isVisible() && w->nextButton->isVisible()) << "two pages: arrows";
    const std::vector<Vec2> start = boxPositions(w);
    EXPECT_EQ(start, (std::vector<Vec2>{{250, 310}, {650, 310}, {250, 80}, {650, 80}, {1070, 310}, {1470, 310}}));
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(w->getBoxes()[k]->getTag(), static_cast<int>(k % 4)) << k;
        ASSERT_NE(sellButton(w, static_cast<int>(k)), nullptr) << k;
    }

    pressTag(w, WarehousePopup::TAG_PREVIOUS);  // nothing before the first page
    EXPECT_EQ(w->swipeState(), 0);
    pressTag(w, WarehousePopup::TAG_NEXT);
    EXPECT_EQ(w->swipeState(), 1);
    stepSeconds(0.25);
    EXPECT_EQ(w->pageIndex(), 1);
    EXPECT_EQ(w->swipeState(), 0);
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(w->getBoxes()[k]->getPosition(), start[k] - Vec2(820, 0)) << k;

    pressTag(w, WarehousePopup::TAG_NEXT);  // the second page is the last
    EXPECT_EQ(w->swipeState(), 0);
    stepSeconds(0.25);
    EXPECT_EQ(w->pageIndex(), 1);

    // A flick to the right over the strip is the previous page.
    game->tutorialStep = 40;
    auto* d = director->getTouchDispatcher();
    d->touchesBegan({{1, Vec2(400, 360)}});
    for (int i = 1; i <= 12; ++i) {
        stepFrames(1);
        d->touchesMoved({{1, Vec2(400 + 400.f * i / 12, 360)}});
    }
    d->touchesEnded({{1, Vec2(800, 360)}});
    stepSeconds(0.25);
    EXPECT_EQ(w->pageIndex(), 0);
    EXPECT_EQ(boxPositions(w), start);

    pressTag(w, WarehousePopup::TAG_CLOSE);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(WarehouseTest, SellingPaysTheWholeStockDeletesItsRowAndRebuildsFromTheFirstPage) {
    stock(6);
    WarehousePopup* w = open();
    pressTag(w, WarehousePopup::TAG_NEXT);
    stepSeconds(0.25);
    ASSERT_EQ(w->pageIndex(), 1);
    const int coins = game->getPlayerCoins();

    sellButton(w, 1)->activate();  // 12 Fruit Jam at 30
    EXPECT_EQ(game->getPlayerCoins(), coins + 360);
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT Coins FROM PlayerHUD"), std::to_string(coins + 360));
    EXPECT_EQ(stockIds(), (std::vector<std::string>{"apple_juice_product", "potato_chips_product", "pretzels_product",
                                                    "cotton_shirts_product", "green_tea_product"}));
    EXPECT_EQ(rowIds(), stockIds());
    EXPECT_EQ(w->pageIndex(), 0);
    ASSERT_EQ(w->getBoxes().size(), 5u);
    EXPECT_EQ(boxPositions(w), (std::vector<Vec2>{{250, 310}, {650, 310}, {250, 80}, {650, 80}, {1070, 310}}));
    // Box k sells entry k again: the second box is now the chips.
    sellButton(w, 1)->activate();
    EXPECT_EQ(game->getPlayerCoins(), coins + 360 + 34);
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"apple_juice_product", "pretzels_product", "cotton_shirts_product",
                                                  "green_tea_product"}));
    // Four left fill one page: there is no empty page to move to.
    pressTag(w, WarehousePopup::TAG_NEXT);
    stepSeconds(0.25);
    EXPECT_EQ(w->pageIndex(), 0);
}

TEST_F(WarehouseTest, APictureIsOnItsBoxBeforeItsPageSlidesIn) {
    // Twelve products, three pages: the third page's pictures wait until the strip stands next to it.
    std::string sql;
    for (int k = 0; k < 12; ++k) {
        const std::string id = "crate" + std::to_string(k);
        sql += "INSERT INTO Product VALUES ('" + id + "', 'Crate', '" + id + ".png', 'fruit_rnd', 1, 1, 1, 1, 1, 1, '" +
               id + "_cert', 1, 1, 5, 1, 1, 1, 1, 1, 1, 1);"
               "INSERT INTO Warehouse VALUES ('" + id + "', 'x', 1, 'x.png', 'fruit_rnd', 5, 1);";
        fixtures::writePng(extraAssets + Utility::researchCenterPath + "fruit/" + id + ".png", 20, 20, kWhite);
    }
    sqlExec(workingCopy(), sql);
    stock(0);
    WarehousePopup* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->getBoxes().size(), 12u);
    auto pictures = [w](size_t k) {
        int n = 0;
        for (Node* c : w->getBoxes()[k]->getChildren()) n += c->getName() == WarehousePopup::kPictureName;
        return n;
    };
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(pictures(k), k < 8 ? 1 : 0) << k;

    pressTag(w, WarehousePopup::TAG_NEXT);
    stepSeconds(0.25);
    ASSERT_EQ(w->pageIndex(), 1);
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(pictures(k), 1) << k;
    // Back and forth, still one picture a box.
    pressTag(w, WarehousePopup::TAG_PREVIOUS);
    stepSeconds(0.25);
    pressTag(w, WarehousePopup::TAG_NEXT);
    stepSeconds(0.25);
    pressTag(w, WarehousePopup::TAG_NEXT);
    stepSeconds(0.25);
    ASSERT_EQ(w->pageIndex(), 2);
    for (size_t k = 0; k < 12; ++k) EXPECT_EQ(pictures(k), 1) << k;
}

TEST_F(WarehouseTest, TheLastSaleEmptiesTheStripAndTheWarehouseSaysSoAtOnceWithoutArrows) {
    stock(1);
    WarehousePopup* w = open();
    EXPECT_FALSE(w->infoText->isVisible());
    sellButton(w, 0)->activate();
    EXPECT_EQ(game->getPlayerCoins(), 1000 + 50);
    EXPECT_TRUE(w->getBoxes().empty());
    EXPECT_TRUE(game->warehouse.empty());
    EXPECT_TRUE(rowIds().empty());
    EXPECT_TRUE(w->infoText->isVisible()) << "the empty warehouse says so without being opened again";
    EXPECT_FALSE(w->previousButton->isVisible() || w->nextButton->isVisible()) << "no page to go to: no arrows";
    EXPECT_EQ(w->infoText->getString(), "Nothing to sell");
    pressTag(w, WarehousePopup::TAG_NEXT);
    EXPECT_EQ(w->swipeState(), 0);

    pressTag(w, WarehousePopup::TAG_CLOSE);
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->infoText->isVisible());
    EXPECT_EQ(w->infoText->getString(), "Nothing to sell");
    EXPECT_EQ(w->titalText->getString(), "Warehouse");
    EXPECT_EQ(w->pageCount, 0);
}

TEST_F(WarehouseTest, SoldStockStaysSoldAfterARestart) {
    stock(3);
    WarehousePopup* w = open();
    sellButton(w, 0)->activate();
    const int coins = game->getPlayerCoins();

    shutDownGame();
    game = startGame();
    m = main();
    EXPECT_EQ(stockIds(), (std::vector<std::string>{"fruit_jam_product", "potato_chips_product"}));
    EXPECT_EQ(game->warehouse[0].count, 12);
    EXPECT_EQ(game->getPlayerCoins(), coins);
}

TEST_F(WarehouseTest, ASaleOfNothingInStockChangesNothing) {
    stock(2);
    const std::string before = saveSnapshot(workingCopy());
    EXPECT_EQ(game->sellWarehouseProduct("no_such_product"), 0);
    EXPECT_EQ(game->getPlayerCoins(), 1000);
    EXPECT_EQ(game->warehouse.size(), 2u);
    EXPECT_EQ(saveSnapshot(workingCopy()), before);
}

// Killed between its statements, a sale paid the coins and kept the stock, or the reverse.
TEST_F(WarehouseTest, ASaleKilledAtAnyStatementLeavesTheSaveAsItWas) {
    stock(2);
    WarehousePopup* w = open();
    const int statements = expectAllOrNothing([this, w] { sellButton(w, 1)->activate(); });
    EXPECT_GE(statements, 3);  // the coins, the row, the commit
}

// A saved count that is no number of units made a box of 0 (or of a wrapped count) to sell.
TEST_F(WarehouseTest, SavedRowsWithoutUnitsToSellAreLeftOut) {
    sqlExec(workingCopy(), "INSERT INTO Warehouse VALUES ('apple_juice_product', 'x', 'lots', 'x.png', 'fruit_rnd', 10, 1),"
                           "('fruit_jam_product', 'x', NULL, 'x.png', 'fruit_rnd', 30, 1),"
                           "('potato_chips_product', 'x', 0, 'x.png', 'fruit_rnd', 17, 1),"
                           "('pretzels_product', 'x', -5, 'x.png', 'fruit_rnd', 95, 1),"
                           "('cotton_shirts_product', 'x', 9223372036854775807, 'x.png', 'fruit_rnd', 32, 1),"
                           "('green_tea_product', 'x', 3, 'x.png', 'fruit_rnd', 36, 1)");
    clearLog();
    stock(0);
    EXPECT_EQ(stockIds(), (std::vector<std::string>{"green_tea_product"}));
    int refusals = 0;
    for (const auto& line : logSnapshot()) refusals += line.find("Warehouse record") != std::string::npos;
    EXPECT_EQ(refusals, 5);
}

// A batch made by no workers collected into a stock entry of 0 units, with its row.
TEST_F(WarehouseTest, AddingNoUnitsLeavesTheStockAsItWas) {
    stock(1);
    const std::string before = saveSnapshot(workingCopy());
    for (int count : {0, -5}) {
        game->addToWarehouse("fruit_jam_product", count, true);
        game->addToWarehouse("apple_juice_product", count, true);
    }
    EXPECT_EQ(stockIds(), (std::vector<std::string>{"apple_juice_product"}));
    EXPECT_EQ(game->warehouse[0].count, 5);
    EXPECT_EQ(saveSnapshot(workingCopy()), before);
}
