// The gifts popup: gifts accepted into the stock and written at once, asks answered with one
// unit, the two "All" buttons, sender pictures fetched once and only for ids that can name a
// file, requests naming unknown items or odd counts refused; and the desktop's requests file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "DesktopJavaSide.h"
#include "HudTestSupport.h"
#include "RequestFile.h"
#include "eng/Http.h"
#include "eng/Scheduler.h"
#include "ui/MessagePopup.h"

using namespace eng;

namespace {

using Call = RecordingJavaSide::Call;

// Answers every GET from a table of bodies (none: not found) on the next frame, as the real
// client would, and remembers what was asked.
class FakeHttp : public HttpClient {
public:
    // The response is built in full and copied into the queued lambda, so a body put into the
    // table after the request has no effect on it. Tests therefore fill bodies before a popup
    // asks, then step a frame before they look for the result.
    void get(const std::string& url, const std::string& tag, HttpCallback done) override {
        gets.push_back(url);
        HttpResponse r;
        r.url = url;
        r.tag = tag;
        // Uses find, since operator[] would insert an empty body for an unknown URL and the next
        // request for it would count as a success.
        auto it = bodies.find(url);
        if (it != bodies.end()) {
            r.succeeded = true;
            r.body = it->second;
        } else {
            r.notFound = true;
            r.error = "no such picture";
        }
        Director::getInstance()->getScheduler()->performInGameThread([done, r] { done(r); });
    }
    // Holds one entry per call, repeats included and in order, so its size is the number of
    // downloads started.
    std::vector<std::string> gets;
    std::map<std::string, std::string> bodies;
};

// Research items, one with a single quote in its id, two of them already in stock.
const std::string kCatalogue =
    "INSERT INTO Items VALUES ('citric_acid', 'Citric Acid', 'fruit_factory'), ('gold_leaf', 'Gold Leaf', "
    "'jewellery_factory'), ('o''brien_dye', 'O''Brien Dye', 'textile_factory');"
    "INSERT INTO Inventory VALUES ('gold_leaf', 'Gold Leaf', 2), ('o''brien_dye', 'O''Brien Dye', 1);"
    "INSERT INTO LevelUpData VALUES (1, 0), (2, 100000);"
    "INSERT INTO PlayerHUD VALUES (1, 1000, 0, 5, 10, 0, 0, 1);";

// Fixture for the popup tests. The figures they expect start from the catalogue above: gold_leaf
// 2, o'brien_dye 1, no citric_acid, and 10 conmat in PlayerHUD. Accepting 5 conmat must thus give
// 15, while a refused gift must leave 10.
class GiftsTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // GTEST_SKIP returns from this SetUp alone. A derived SetUp has to test IsSkipped()
        // itself, and TearDown still runs, with no fake client installed by then.
        if (!haveBuiltDatabase()) GTEST_SKIP() << "needs the built scene files and art";
        reloadFrom(kCatalogue);
        game->tutorialStep = 40;
        http = std::make_shared<FakeHttp>();
        HttpClient::setInstance(http);
        MessagePopup::pictureAddress = "https://pictures.invalid/{id}.png";
        // Comes last so that calls recorded during the reload don't show up in the exact call
        // lists the tests compare.
        java->clearCalls();
    }
    // The client instance and pictureAddress are static and outlive the test, so both are reset
    // here; otherwise the next test in the process would inherit them.
    void TearDown() override {
        HttpClient::setInstance(nullptr);
        MessagePopup::pictureAddress.clear();
        HudFixture::TearDown();
    }

    MessagePopup* open() {
        game->showPopUp(MESSAGE_POPUP);
        return popup();
    }
    // Looks the popup up afresh on each call and gives null when none is open, which is how the
    // tests see that it has closed.
    MessagePopup* popup() const { return dynamic_cast<MessagePopup*>(game->popupFor(MESSAGE_POPUP)); }
    // Connected, with the requests delivered and the list rebuilt, as after a log-in.
    MessagePopup* connectedWith(const std::vector<MessagePopup::GameRequest>& requests) {
        // Takes the popup that is already open, if there is one, so a test can call this again in
        // a loop and deliver a new list to it.
        MessagePopup* p = popup() ? popup() : open();
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        p->checkIfConnected();
        // Goes through the game's own entry point, so its checks on item, count and kind apply
        // here too. The popup has to be open by now, because a request that arrives without one is
        // dropped.
        for (const auto& r : requests) game->addReceivedRequest(r.requestId, r.itemId, r.count, r.senderId, r.message, r.kind);
        game->refreshMessagePopup();
        // Drops what logging in recorded, so a test's call list begins with its own first press.
        // This needs the recording Java side: java must not be null.
        java->clearCalls();
        return p;
    }
    // Kind 1 is a gift: answering it credits the count to the player and deletes the request.
    static MessagePopup::GameRequest gift(const std::string& id, const std::string& item, int count,
                                          const std::string& sender = "ada01") {
        return {id, item, count, sender, "Here you go: ", 1};
    }
    // Kind 2 is an ask: answering it deletes the request and sends one unit back, whatever count
    // was asked for.
    static MessagePopup::GameRequest ask(const std::string& id, const std::string& item, int count,
                                         const std::string& sender = "ben02") {
        return {id, item, count, sender, "Could you spare some ", 2};
    }
    // Reads the database working copy and not the game's memory, so a match proves the change was
    // written at once. Rows come back as "id|count", and the sort by id keeps the comparison
    // independent of insertion order.
    std::vector<std::string> inventoryRows() {
        return sqlRows(workingCopy(), "SELECT ItemId, ItemCount FROM Inventory ORDER BY ItemId");
    }
    std::string conmatRow() { return sqlOne(workingCopy(), "SELECT Conmat FROM PlayerHUD"); }
    // The row i's answer pressed as a finger would.
    void answerRow(MessagePopup* p, int i) {
        Node* row = p->rows ? p->rows->getChildByName("messageRow" + std::to_string(i)) : nullptr;
        // A failed ASSERT leaves this helper but not the calling test, which carries on to its
        // next line.
        ASSERT_NE(row, nullptr);
        for (Node* c : row->getChildren())
            if (auto* b = dynamic_cast<ControlButton*>(c)) {
                // Activates the button directly, without a touch. The return must follow at once:
                // answering rebuilds the rows, so the loop may not go on over the old row's
                // children. Later rows also move up, so an index is good for one answer.
                b->activate();
                return;
            }
        FAIL() << "row " << i << " has no button";
    }
    // Lists paths, directories included. Comparing two such sets shows files created or removed,
    // but not a file whose contents changed.
    std::set<std::string> filesIn(const std::string& dir) {
        std::set<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir)) out.insert(e.path().string());
        return out;
    }

    std::shared_ptr<FakeHttp> http;
};

// citric_acid has no Inventory row at the start, so the credit must create one with 5; an update
// of an existing row would change nothing. Memory and database are both checked, and the single
// recorded call shows that accepting a gift sends nothing back.
TEST_F(GiftsTest, AGiftOfAnItemThePlayerLacksSetsItsCountAndWritesThatOneRow) {
    MessagePopup* p = connectedWith({gift("g1", "citric_acid", 5)});
    ASSERT_EQ(p->requests.size(), 1u);
    answerRow(p, 0);
    EXPECT_EQ(game->inventory["citric_acid"], 5);
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"citric_acid|5", "gold_leaf|2", "o'brien_dye|1"}));
    EXPECT_EQ(java->calls(), (std::vector<Call>{{"deleteRequest", {"g1"}}}));
    EXPECT_TRUE(p->requests.empty());
    EXPECT_EQ(p->rows->getChildren().size(), 0u);
}

// conmat is not among the catalogue's Items. It lives in a PlayerHUD column, so 10 + 5 = 15
// appears there and Inventory must not gain a row.
TEST_F(GiftsTest, AGiftOfConstructionMaterialAddsToTheCounterAndItsRow) {
    MessagePopup* p = connectedWith({gift("g1", "conmat", 5)});
    answerRow(p, 0);
    EXPECT_EQ(game->getPlayerConmat(), 15);
    EXPECT_EQ(conmatRow(), "15");
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"gold_leaf|2", "o'brien_dye|1"}));
}

// The catalogue doubles the quote as SQL requires, so the stored id has one quote. The count goes
// from 1 to 1 + 3 = 4, while gold_leaf staying at 2 shows that the update matched a single row.
TEST_F(GiftsTest, AnItemIdWithAQuoteIsCreditedAndChangesOnlyItsOwnRow) {
    MessagePopup* p = connectedWith({gift("g1", "o'brien_dye", 3)});
    answerRow(p, 0);
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"gold_leaf|2", "o'brien_dye|4"}));
}

TEST_F(GiftsTest, AnAskForFiveIsAnsweredWithAGiftOfOneTakingNothing) {
    MessagePopup* p = connectedWith({gift("g1", "conmat", 2), ask("a1", "gold_leaf", 5)});
    answerRow(p, 1);
    // The list is compared in order: the request is deleted first, then the gift is sent.
    EXPECT_EQ(java->calls(), (std::vector<Call>{{"deleteRequest", {"a1"}}, {"sendRequest", {"Free Gift", "1", "gold_leaf", "1"}}}));
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"gold_leaf|2", "o'brien_dye|1"}));
    // The gift is not taken from the player's own stock: gold_leaf stays at 2 in memory as well as
    // in the database.
    EXPECT_EQ(game->inventory["gold_leaf"], 2);
    ASSERT_EQ(p->requests.size(), 1u);
    EXPECT_EQ(p->requests[0].requestId, "g1");
    EXPECT_NE(p->rows->getChildByName("messageRow0")->getChildByName("messageAccept0"), nullptr);
}

// The same three requests are delivered once per button. Had the first been credited, conmat would
// read 15 instead of 10. The empty call list shows that the requests are dropped from the popup
// without a deleteRequest.
TEST_F(GiftsTest, TheAllButtonsEmptyTheListCreditingAndDeletingNothing) {
    for (const char* name : {"messageAcceptAll", "messageDeleteAll"}) {
        MessagePopup* p = connectedWith({gift("g1", "conmat", 5), gift("g2", "citric_acid", 5), gift("g3", "gold_leaf", 5)});
        ASSERT_EQ(p->rows->getChildren().size(), 3u);
        auto* b = dynamic_cast<ControlButton*>(p->content->getChildByName(name));
        ASSERT_NE(b, nullptr) << name;
        b->activate();
        EXPECT_TRUE(p->requests.empty()) << name;
        EXPECT_EQ(p->rows->getChildren().size(), 0u) << name;
        EXPECT_EQ(game->getPlayerConmat(), 10) << name;
        EXPECT_EQ(conmatRow(), "10") << name;
        EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"gold_leaf|2", "o'brien_dye|1"})) << name;
        EXPECT_TRUE(java->calls().empty()) << name;
    }
}

TEST_F(GiftsTest, TheListScrollsAndAButtonNotWhollyInItTakesNoTap) {
    std::vector<MessagePopup::GameRequest> six;
    for (int i = 0; i < 6; ++i) six.push_back(gift("g" + std::to_string(i), "conmat", 1));
    MessagePopup* p = connectedWith(six);
    auto row = [&](int i) { return p->rows->getChildByName("messageRow" + std::to_string(i)); };
    auto button = [&](int i) {
        return dynamic_cast<ControlButton*>(row(i)->getChildByName("messageAccept" + std::to_string(i)));
    };
    EXPECT_TRUE(row(3)->isVisible());
    EXPECT_FALSE(row(4)->isVisible());
    EXPECT_TRUE(button(0)->isEnabled());

    // A finger dragged up on the list by 50 points: the rows follow it.
    auto* d = director->getTouchDispatcher();
    // The drag is spread over frames: down, move, up, with a step after each. Up on the screen is
    // a growing y, so 300 to 350 moves the rows up by 50 and brings row 4 into the list.
    d->touchesBegan({{1, Vec2(640, 300)}});
    stepFrames(1);
    d->touchesMoved({{1, Vec2(640, 350)}});
    stepFrames(1);
    d->touchesEnded({{1, Vec2(640, 350)}});
    stepFrames(1);
    EXPECT_TRUE(row(4)->isVisible());
    EXPECT_TRUE(row(0)->isVisible());
    EXPECT_FALSE(button(0)->isEnabled());  // half of it is above the list now
    EXPECT_TRUE(button(1)->isEnabled());
    // Measured after the scroll, so the tap lands where the button now is. With conmat still 10
    // and six requests left, the tap reached neither this button nor another one.
    const Vec2 at = centreOf(button(0));
    tapAt(at);
    EXPECT_EQ(game->getPlayerConmat(), 10);
    EXPECT_EQ(p->requests.size(), 6u);
}

TEST_F(GiftsTest, RequestsOfUnknownItemsOrOddCountsAreRefusedWithALogLine) {
    struct Case {
        const char* item;
        int count;
        int kind;
    };
    const Case cases[] = {
        {"no_such_item", 5, 1}, {"citric_acid", 0, 1},  {"citric_acid", -3, 1},  {"conmat", 101, 1},
        {"gold_leaf", 1000000, 2}, {"", 1, 1},          {"citric_acid", 1, 3},  {"citric_acid' OR '1'='1", 1, 1},
    };
    MessagePopup* p = connectedWith({});
    for (const Case& c : cases) {
        // Cleared for each case, or a "gifts:" line from an earlier case would satisfy the check
        // below.
        clearLog();
        game->addReceivedRequest("r", c.item, c.count, "ada01", "m", c.kind);
        EXPECT_TRUE(p->requests.empty()) << c.item << " " << c.count;
        EXPECT_TRUE(logged("gifts:")) << c.item << " " << c.count;
        // acceptGift takes no kind. The case with kind 3 has a known item and a count of 1, so
        // calling it there would credit the item and spoil the stock check after the loop.
        if (c.kind != 3) {
            // The credit step refuses bad items and counts by itself and does not rely on the
            // check made on arrival.
            EXPECT_FALSE(game->acceptGift(c.item, c.count)) << c.item;
        }
    }
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"gold_leaf|2", "o'brien_dye|1"}));
    EXPECT_EQ(conmatRow(), "10");
    // The edges still pass.
    EXPECT_TRUE(game->isAcceptableGift("citric_acid", 1));
    // The limit itself passes while 101 conmat is refused above, so raising kMaxGiftCount to 101
    // or more breaks this test.
    EXPECT_TRUE(game->isAcceptableGift("conmat", GameClass::kMaxGiftCount));
}

TEST_F(GiftsTest, RequestsArrivingWhileThePopupIsClosedAreNotKept) {
    // Item, count and kind are all acceptable here, so it is the missing popup that loses the
    // request. The list belongs to the popup, and opening one later starts empty.
    game->addReceivedRequest("g1", "conmat", 5, "ada01", "m", 1);
    MessagePopup* p = connectedWith({});
    EXPECT_TRUE(p->requests.empty());
}

TEST_F(GiftsTest, ASenderPictureFetchedOnceIsShownWithoutAnotherDownload) {
    // Written outside writableDir and under another name, so the source image cannot be taken for
    // a saved sender picture.
    const std::string png = writableDir + "../source.png";
    fixtures::writePng(png, 20, 20, fixtures::argb(30, 90, 200));
    http->bodies["https://pictures.invalid/ada01.png"] = readFile(png);

    MessagePopup* p = connectedWith({gift("g1", "conmat", 5), gift("g2", "citric_acid", 1)});  // one sender twice
    // Two rows share a sender, yet one GET goes out. Its single answer has to reach both rows,
    // which is why row 1 is checked after the frame.
    EXPECT_EQ(http->gets, std::vector<std::string>{"https://pictures.invalid/ada01.png"});
    EXPECT_EQ(p->rows->getChildByName("messageRow0")->getChildByName("messageSenderPicture0"), nullptr);
    stepFrames(1);  // the answer
    EXPECT_TRUE(std::filesystem::exists(writableDir + "ada01_img.png"));
    EXPECT_NE(p->content->getChildByName("messageSender"), nullptr);
    EXPECT_NE(p->rows->getChildByName("messageRow1")->getChildByName("messageSenderPicture1"), nullptr);

    p->close();
    stepFrames(1);
    // The body stays in the fake's table, so a second download would succeed and be listed. An
    // empty list therefore proves that the picture came from the saved file, and it is in the row
    // with no frame stepped.
    http->gets.clear();
    p = connectedWith({gift("g3", "conmat", 5)});
    EXPECT_TRUE(http->gets.empty());
    EXPECT_NE(p->rows->getChildByName("messageRow0")->getChildByName("messageSenderPicture0"), nullptr);
}

TEST_F(GiftsTest, APictureArrivingDuringATapOnARowDoesNotLoseTheTap) {
    const std::string png = writableDir + "../source.png";
    fixtures::writePng(png, 20, 20, fixtures::argb(30, 90, 200));
    http->bodies["https://pictures.invalid/ada01.png"] = readFile(png);
    MessagePopup* p = connectedWith({gift("g1", "citric_acid", 5)});
    Node* accept = p->rows->getChildByName("messageRow0")->getChildByName("messageAccept0");
    ASSERT_NE(accept, nullptr);
    // The position is taken before the tap. When the picture arrives, the row under the finger
    // must keep its button or its pressed state, or the release would credit nothing and
    // citric_acid would be missing below.
    tapAt(centreOf(accept));  // the picture's answer comes in the frame between down and up
    EXPECT_TRUE(std::filesystem::exists(writableDir + "ada01_img.png"));
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"citric_acid|5", "gold_leaf|2", "o'brien_dye|1"}));
    EXPECT_TRUE(p->requests.empty());
}

// Two kinds of failure: ben02 gets a successful answer whose body is no image, cleo03 gets not
// found. Only the first raises a notice.
TEST_F(GiftsTest, AFailedDownloadKeepsTheDefaultPictureAndIsNotRetriedWhileOpen) {
    http->bodies["https://pictures.invalid/ben02.png"] = "<html>not a picture</html>";
    MessagePopup* p = connectedWith({gift("g1", "conmat", 5, "ben02"), gift("g2", "conmat", 1, "cleo03")});
    stepFrames(1);
    EXPECT_EQ(noticeText(), "Image: error in downloaded");  // a broken picture; the missing one says nothing
    // A broken body must not be saved, since a file by this name is what a later opening shows
    // instead of downloading.
    EXPECT_FALSE(std::filesystem::exists(writableDir + "ben02_img.png"));
    answerRow(p, 1);  // rebuilds the rows
    // One GET for each of the two senders. The rebuild after the answer starts no third, although
    // ben02's row still has no picture.
    EXPECT_EQ(http->gets.size(), 2u);
    EXPECT_NE(p->rows->getChildByName("messageRow0")->getChildByName("messageDefaultPicture0"), nullptr);
    EXPECT_EQ(p->rows->getChildByName("messageRow0")->getChildByName("messageSenderPicture0"), nullptr);
}

TEST_F(GiftsTest, SenderIdsThatAreNotLettersAndDigitsNameNoFile) {
    const std::vector<std::string> ids = {"../ada01", "ada.01", "a/b", "", "..", "ada01 ", "ad%2e01", "ädä"};
    // A file by the name such an id would give must not be read either.
    fixtures::writePng(writableDir + "ada.01_img.png", 4, 4, fixtures::argb(1, 2, 3));
    // This is where "../ada01" would lead once "_img.png" is appended to it under writableDir.
    // Both decoys must exist before the snapshot below, or they would count as new files.
    fixtures::writePng(writableDir + "../ada01_img.png", 4, 4, fixtures::argb(1, 2, 3));
    const auto before = filesIn(tempRoot);
    std::vector<MessagePopup::GameRequest> requests;
    for (size_t i = 0; i < ids.size(); ++i) requests.push_back(gift("g" + std::to_string(i), "conmat", 1, ids[i]));
    MessagePopup* p = connectedWith(requests);
    stepFrames(2);
    EXPECT_TRUE(http->gets.empty());
    // An unusable sender id costs the request its picture, not its place in the list. Rows
    // scrolled out of view are hidden but still exist, so all of them can be counted.
    ASSERT_EQ(p->rows->getChildren().size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        Node* row = p->rows->getChildByName("messageRow" + std::to_string(i));
        EXPECT_NE(row->getChildByName("messageDefaultPicture" + std::to_string(i)), nullptr) << ids[i];
        EXPECT_EQ(row->getChildByName("messageSenderPicture" + std::to_string(i)), nullptr) << ids[i];
        EXPECT_EQ(MessagePopup::senderPicturePath(ids[i]), "") << ids[i];
    }
    EXPECT_EQ(p->content->getChildByName("messageSender"), nullptr);
    EXPECT_EQ(filesIn(tempRoot), before);
}

// The id replaces {id} where the address has it and is otherwise appended. The id is checked here
// as well, so one with slashes gives no URL even with a good address.
TEST_F(GiftsTest, ThePictureAddressTakesTheIdWhereItSaysOrAtItsEnd) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://p.invalid/{id}/picture?type=square", "https://p.invalid/ada01/picture?type=square"},
        {"/home/me/pictures/", "/home/me/pictures/ada01"},
        {"", ""},
    };
    for (const auto& [address, url] : cases) {
        MessagePopup::pictureAddress = address;
        EXPECT_EQ(MessagePopup::pictureUrlFor("ada01"), url) << address;
    }
    MessagePopup::pictureAddress = "https://p.invalid/{id}";
    EXPECT_EQ(MessagePopup::pictureUrlFor("a/../b"), "");
}

TEST_F(GiftsTest, NotConnectedTheListWaitsForTheConnectButton) {
    MessagePopup* p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->connected);
    // No rows node exists before the log-in, so code reaching into the list has to check for null,
    // as answerRow does.
    EXPECT_EQ(p->rows, nullptr);
    EXPECT_NE(p->content->getChildByName("messageConnect"), nullptr);
    ASSERT_NE(p->giftmessageText, nullptr);
    EXPECT_EQ(p->giftmessageText->getString(), "Surprise your friends by gifting them some Construction Material");
    EXPECT_FALSE(p->sentButton->isVisible());
    dynamic_cast<ControlButton*>(p->content->getChildByName("messageConnect"))->activate();
    EXPECT_TRUE(p->connected);
    // Calls were last cleared in SetUp, so this also shows that merely opening the popup makes no
    // Java call.
    EXPECT_EQ(java->calls(), (std::vector<Call>{{"LoginFB", {"1"}}}));
    // Closing by its tag leaves nothing open.
    auto close = make<ControlButton>();
    // The button is never added to the popup: onButtonPressed goes by the tag alone.
    close->setTag(MessagePopup::kCloseTag);
    p->onButtonPressed(close.get());
    EXPECT_EQ(popup(), nullptr);
}

// ---------------------------------------------------------------------------------------
// The desktop's requests file

TEST(RequestFileTest, GoodLinesAreReadAndEveryDamagedOneIsSkippedWithItsReason) {
    // A line has six fields parted by tabs: id, kind, item, count, sender, message. The message
    // comes last and keeps further tabs, as in "A tab\tinside", while a carriage return before the
    // newline is dropped.
    const std::string text =
        "# comment\n"
        "\n"
        "g1\t1\tconmat\t5\tada01\tHere you go: \n"
        "a1\t2\tgold_leaf\t1\tben02\tA tab\tinside\r\n"
        "short\t1\tconmat\n"                              // 5: fields missing
        "bad id!\t1\tconmat\t5\tada01\tm\n"               // 6
        "g2\t3\tconmat\t5\tada01\tm\n"                    // 7: kind
        "g3\t1\tconmat\t-5\tada01\tm\n"                   // 8: count
        "g4\t1\tconmat\t99999999999\tada01\tm\n"          // 9: count too long
        "g5\t1\tconmat\t5\tada01\t\xff\xfe\n"             // 10: not UTF-8
        "g6\t1\tconmat\t5\tada01\tbell\x07\n"             // 11: control character
        "g1\t1\tconmat\t5\tada01\tagain\n"                // 12: id seen before
        "g7\t1\t\t5\tada01\tm\n"                          // 13: no item
        "g8\t1\tconmat\t5\tada01\t" + std::string(3000, 'x') + "\n"  // 14: too long
        "g9\t1\tconmat\t5\tada01\t\xc3\x9c" "ber\n"          // 15: fine
        "g10\t1\tconmat\t5\tada01\thalf writ";            // 16: no newline yet
    std::vector<RequestFile::Skipped> skipped;
    auto got = RequestFile::parse(text, &skipped);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].requestId, "g1");
    EXPECT_EQ(got[0].kind, "1");
    EXPECT_EQ(got[0].itemId, "conmat");
    EXPECT_EQ(got[0].count, "5");
    EXPECT_EQ(got[0].senderId, "ada01");
    EXPECT_EQ(got[0].message, "Here you go: ");
    EXPECT_EQ(got[1].message, "A tab\tinside");
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the \x9c escape.
    EXPECT_EQ(got[2].message, "\xc3\x9c" "ber");
    std::vector<int> lines;
    for (auto& s : skipped) {
        lines.push_back(s.line);
        EXPECT_FALSE(s.reason.empty());
    }
    // Line numbers start at 1 and count comments and blank lines, though those two are not
    // reported. Of 16 lines, 2 are passed over silently, 3 are read and 11 are listed.
    EXPECT_EQ(lines, (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16}));
}

TEST(RequestFileTest, AHugeFileIsReadOnlyToItsLimits) {
    std::string text;
    // Lines are about 121 bytes each and well formed, and the text ends just past kMaxBytes. The
    // result still holds exactly kMaxRequests, so the limit on requests is reached before the one
    // on bytes.
    for (size_t i = 0; text.size() <= RequestFile::kMaxBytes; ++i)
        text += "r" + std::to_string(i) + "\t1\tconmat\t1\tada01\t" + std::string(100, 'm') + "\n";
    std::vector<RequestFile::Skipped> skipped;
    auto got = RequestFile::parse(text, &skipped);
    EXPECT_EQ(got.size(), RequestFile::kMaxRequests);
    ASSERT_FALSE(skipped.empty());
    EXPECT_EQ(skipped.back().reason, "past the end of what is read");
}

// The removal works on the text itself, not on parsed requests written out again, which would lose
// comments, broken lines and an unfinished tail. An id that is not there leaves the text
// unchanged.
TEST(RequestFileTest, RemovingARequestKeepsEveryOtherLineAsItWas) {
    const std::string text = "# mine\ng1\t1\tconmat\t5\tada01\tm\nbroken line\ng2\t2\tconmat\t1\tben02\tn\ntail";
    EXPECT_EQ(RequestFile::without(text, "g1"), "# mine\nbroken line\ng2\t2\tconmat\t1\tben02\tn\ntail");
    EXPECT_EQ(RequestFile::without(text, "g2"), "# mine\ng1\t1\tconmat\t5\tada01\tm\nbroken line\ntail");
    EXPECT_EQ(RequestFile::without(text, "zz"), text);
}

class DesktopRequests : public GiftsTest {
protected:
    void SetUp() override {
        GiftsTest::SetUp();
        if (IsSkipped()) return;
        java.reset();  // the desktop side answers instead
        DesktopJavaSide::Options o;
        o.dataDir = writableDir;
        o.confirmDelayMs = 0;
        // A fixed clock keeps what the desktop side writes independent of when the test runs.
        o.clock = [] { return 1700000000.0; };
        DesktopJavaSide::install(o);
        stepFrames(1);
    }
    void TearDown() override {
        // Also runs after a skipped SetUp, when nothing was installed. It goes before the base
        // TearDown, in the reverse order of setting up.
        DesktopJavaSide::uninstall();
        GiftsTest::TearDown();
    }
};

TEST_F(DesktopRequests, TheFilesRequestsArriveAtLogInAndAnAnsweredOneLeavesTheFile) {
    // Four lines meet two filters. The parser skips "oops", and the game refuses the well-formed
    // unknown_thing, which leaves two requests. Each refusal has its own log line.
    writeFile(writableDir + "requests.txt",
              "g1\t1\tcitric_acid\t5\tada01\tHere you go: \n"
              "oops\n"
              "a1\t2\tgold_leaf\t3\tben02\tCould you spare some \n"
              "u1\t1\tunknown_thing\t5\tada01\tm\n");
    MessagePopup* p = open();
    p->checkIfConnected();
    stepFrames(40);  // the delivery, then the refresh after half a second
    ASSERT_EQ(p->requests.size(), 2u);
    EXPECT_TRUE(logged("requests.txt line 2 skipped"));
    EXPECT_TRUE(logged("unknown_thing"));
    EXPECT_EQ(p->rows->getChildren().size(), 2u);

    answerRow(p, 0);
    EXPECT_EQ(inventoryRows(), (std::vector<std::string>{"citric_acid|5", "gold_leaf|2", "o'brien_dye|1"}));
    // Accepting g1 removes its line and no other. The damaged line and the refused request stay in
    // the file as they were.
    EXPECT_EQ(readFile(writableDir + "requests.txt"),
              "oops\na1\t2\tgold_leaf\t3\tben02\tCould you spare some \nu1\t1\tunknown_thing\t5\tada01\tm\n");
    const std::string social = readFile(writableDir + "social.jsonl");
    // A plain text search, so it depends on the order of the keys and on there being no spaces
    // between them.
    EXPECT_NE(social.find("\"call\":\"deleteRequest\",\"requestId\":\"g1\",\"found\":true"), std::string::npos) << social;

    // A restart with a new log-in does not bring the accepted gift back.
    p->close();
    stepFrames(1);
    p = open();
    p->checkIfConnected();
    stepFrames(40);
    // The file is read again on this log-in. g1 is gone from it and unknown_thing is refused once
    // more, so a1 alone remains.
    ASSERT_EQ(p->requests.size(), 1u);
    EXPECT_EQ(p->requests[0].requestId, "a1");
}

}  // namespace
