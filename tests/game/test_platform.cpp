// The bridge to the Java side: FacebookInterface's calls, the exported callbacks and their
// hand-off to the game thread, and the desktop's stand-in Java side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/RecordingJavaSide.h"
#include "DesktopJavaSide.h"
#include "GameFixture.h"
#include "app/MainClass.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "platform/NativeCallbacks.h"
#include "state/GameClass.h"

namespace {

using Call = RecordingJavaSide::Call;

// ---------------------------------------------------------------------------------------
// FacebookInterface against the recording fake

TEST(FacebookInterfaceCalls, EveryOperationReachesItsMethodWithItsArguments) {
    // The fake notes each call by method name and arguments, all as text, which is why the numbers
    // 90 and 52 are expected as strings.
    RecordingJavaSide java;
    struct Case {
        std::function<void()> op;
        Call expected;
    };
    // The two login rows differ in the int and the two deleteRequest rows in the flag, and neither
    // difference may show in the expected call.
    const Case cases[] = {
        {[] { FacebookInterface::postNotification("Batch ready", "Collect it", 90); },
         {"showNotification", {"Batch ready", "Collect it", "90"}}},
        {[] { FacebookInterface::sendAnalyticsEvent("ui_action", "Play Pressed", "Play button pressed on menu"); },
         {"sendAnalyticsEvent", {"ui_action", "Play Pressed", "Play button pressed on menu"}}},
        {[] { FacebookInterface::sendScreenviewEvent("Quest "); }, {"sendScreenviewEvent", {"Quest "}}},
        {[] { FacebookInterface::openURL("https://example.org/a?b=c"); }, {"openURL", {"https://example.org/a?b=c"}}},
        {[] { FacebookInterface::rateNow(); }, {"rateApp", {}}},
        {[] { FacebookInterface::tweetNow(); }, {"tweetThis", {}}},
        {[] { FacebookInterface::showShareIntent(); }, {"showShare", {}}},
        // The int of login and the flag of deleteRequest never reach Java.
        {[] { FacebookInterface::login(1, "2"); }, {"LoginFB", {"2"}}},
        {[] { FacebookInterface::login(7, "3"); }, {"LoginFB", {"3"}}},
        {[] { FacebookInterface::sendFBRequest("Free Gift", "5", "conmat", "2"); },
         {"sendRequest", {"Free Gift", "5", "conmat", "2"}}},
        {[] { FacebookInterface::deleteRequest("req-17", true); }, {"deleteRequest", {"req-17"}}},
        {[] { FacebookInterface::deleteRequest("req-18", false); }, {"deleteRequest", {"req-18"}}},
        {[] { FacebookInterface::watchVideo(); }, {"watchVideo", {}}},
        {[] { FacebookInterface::checkTapPoints(); }, {"checkTapPoints", {}}},
        {[] { FacebookInterface::requestPurchase(52); }, {"onBuyBankMoneyClicked", {"52"}}},
    };
    for (const auto& c : cases) {
        // The fake lives through the whole loop, so old calls are dropped before each operation.
        // Comparing with a list of exactly one call catches a second, unwanted call as well as a
        // missing one.
        java.clearCalls();
        c.op();
        EXPECT_EQ(java.calls(), std::vector<Call>{c.expected}) << c.expected.method;
    }
}

TEST(FacebookInterfaceCalls, TimeStampsComeBackAsTheJavaSideAnswers) {
    RecordingJavaSide java;
    // The answers are fixed texts that the C++ side must hand on unchanged. The numbers agree with
    // each other, 1712345678 - 1712342073 = 3605, but nothing here computes them.
    java.timeStamp = "1712345678";
    java.elapsed = "3605";
    EXPECT_EQ(FacebookInterface::getTime(), "1712345678");
    EXPECT_EQ(FacebookInterface::getTimeElapsed("1712342073"), "3605");
    EXPECT_EQ(java.calls(), (std::vector<Call>{{"getCurrentTime", {}}, {"timeElapsedSince", {"1712342073"}}}));
}

TEST(FacebookInterfaceCalls, MissingMethodsAreSkippedAndTimesComeBackEmpty) {
    // The names listed are the methods the fake leaves out. The two time calls must then give an
    // empty string and login must do nothing, while rateApp, not in the list, still gets through.
    RecordingJavaSide java({"getCurrentTime", "timeElapsedSince", "LoginFB"});
    EXPECT_EQ(FacebookInterface::getTime(), "");
    EXPECT_EQ(FacebookInterface::getTimeElapsed("100"), "");
    FacebookInterface::login(1, "1");
    FacebookInterface::rateNow();  // still there
    EXPECT_EQ(java.calls(), (std::vector<Call>{{"rateApp", {}}}));
}

TEST(FacebookInterfaceCalls, AMethodWithAnotherSignatureIsNotTheOneCalled) {
    eng::JavaBridge::getInstance()->clear();
    int calls = 0;
    // One handler serves all three registrations and answers "999", so a wrong match would show
    // both in the count and in the text that getTime returns.
    auto count = [&calls](const std::vector<std::string>&) {
        ++calls;
        return std::string("999");
    };
    // Each registration is off in one respect: LoginFB takes an int in place of a string,
    // getCurrentTime returns a long, and rateApp belongs to another class. A method is found only
    // if class, name and signature all agree.
    eng::JavaBridge::getInstance()->registerStaticMethod("com/velorix/minigame/MiniGame", "LoginFB", "(I)V", count);
    eng::JavaBridge::getInstance()->registerStaticMethod("com/velorix/minigame/MiniGame", "getCurrentTime", "()J",
                                                         count);
    eng::JavaBridge::getInstance()->registerStaticMethod("com/velorix/minigame/OtherActivity", "rateApp", "()V",
                                                         count);
    FacebookInterface::login(1, "1");
    FacebookInterface::rateNow();
    EXPECT_EQ(FacebookInterface::getTime(), "");
    EXPECT_EQ(calls, 0);
    // The bridge is shared by the whole process and its handlers hold a reference to the local
    // counter, so they must go before this test returns.
    eng::JavaBridge::getInstance()->clear();
}

TEST(FacebookInterfaceCalls, WithNoJavaSideEveryOperationIsHarmless) {
    eng::JavaBridge::getInstance()->clear();
    EXPECT_EQ(FacebookInterface::getTime(), "");
    EXPECT_EQ(FacebookInterface::getTimeElapsed("5"), "");
    FacebookInterface::postNotification("a", "b", 1);
    FacebookInterface::sendAnalyticsEvent("a", "b", "c");
    FacebookInterface::sendScreenviewEvent("a");
    FacebookInterface::openURL("https://example.org");
    FacebookInterface::rateNow();
    FacebookInterface::tweetNow();
    FacebookInterface::showShareIntent();
    FacebookInterface::login(1, "3");
    FacebookInterface::sendFBRequest("m", "1", "conmat", "1");
    FacebookInterface::deleteRequest("r", false);
    FacebookInterface::watchVideo();
    FacebookInterface::checkTapPoints();
    FacebookInterface::requestPurchase(10);
    // Asking for a purchase credits nothing by itself; the amounts change when a confirmation
    // comes in. Both are static, so this also relies on other tests having put them back to 0.
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    EXPECT_EQ(FacebookInterface::coinMoney, 0);
}

TEST(LoadingTime, SecondsFallIntoTheirBucket) {
    // The edges are the point: 5 and 10 still belong to the lower bucket, while 6 and 11 open the
    // next one.
    const std::pair<int, std::string> cases[] = {{0, "0-5 sec load"},  {5, "0-5 sec load"},
                                                 {6, "6-10 sec load"}, {10, "6-10 sec load"},
                                                 {11, ">10 sec load"}, {300, ">10 sec load"}};
    for (const auto& [seconds, bucket] : cases) EXPECT_EQ(MainClass::loadingBucket(seconds), bucket) << seconds;
}

// ---------------------------------------------------------------------------------------
// The exported callbacks and the game thread

// A running scene with a bare game object, and the log captured with the thread of each line.
class BridgeFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The pending amounts are static and outlive a test, so they are cleared here and again in
        // TearDown; otherwise one test's purchase would be credited in the next.
        FacebookInterface::bankMoney = 0;
        FacebookInterface::coinMoney = 0;
        // Must be taken before the sink is set, since tests compare the thread of captured lines
        // with it.
        gameThread = std::this_thread::get_id();
        // Log lines may come from the Java side's thread as well as from this one, so the list is
        // filled under the lock, and the thread is noted at the moment of logging.
        eng::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back({line, std::this_thread::get_id()});
        });
        // The scene runs without a game until a test calls makeGame, which lets tests deliver
        // purchases and prices before there is one.
        scene = MainClass::getInstance();
        eng::Director::getInstance()->runWithScene(scene);
    }

    void TearDown() override {
        DesktopJavaSide::uninstall();  // joins its thread before the director goes
        FacebookInterface::bankMoney = 0;
        FacebookInterface::coinMoney = 0;
        GameFixture::TearDown();
    }

    // Gives the running scene a game with known money. Call it late to test what arrives before
    // the game exists.
    GameClass* makeGame(int bankMoney = 0, int coins = 0) {
        scene->game = new GameClass();
        scene->game->playerBankMoney = bankMoney;
        scene->game->playerCoins = coins;
        return scene->game;
    }

    // Counts lines equal to the whole text, unlike linesContaining, which accepts a part.
    int logCount(const std::string& text) {
        std::lock_guard<std::mutex> lock(logMutex);
        int n = 0;
        for (auto& l : logLines)
            if (l.text == text) ++n;
        return n;
    }
    // A save is recognised by this exact log line, so changing its wording would break the counts.
    // The count runs from SetUp on; tests with several steps must compare differences.
    int saves() { return logCount("savegame called"); }

    struct LogLine {
        std::string text;
        std::thread::id thread;
    };
    // Returns copies, so the caller can go through them without holding the lock while other
    // threads keep logging.
    std::vector<LogLine> linesContaining(const std::string& part) {
        std::lock_guard<std::mutex> lock(logMutex);
        std::vector<LogLine> out;
        for (auto& l : logLines)
            if (l.text.find(part) != std::string::npos) out.push_back(l);
        return out;
    }

    MainClass* scene = nullptr;
    std::thread::id gameThread;
    // Guards logLines, which is written by whichever thread logs.
    std::mutex logMutex;
    std::vector<LogLine> logLines;
};

using StoreHandOff = BridgeFixture;

TEST_F(StoreHandOff, TwoPacksBeforeTheNextFrameAreEachCreditedOnce) {
    GameClass* game = makeGame(5, 100);
    // Both calls come before a frame has run, so nothing may be credited yet. Code 12 is worth 150
    // BM cash and code 52 is worth 5000 coins.
    Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 12);
    Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 52);
    EXPECT_EQ(game->playerBankMoney, 5);
    EXPECT_EQ(game->playerCoins, 100);

    // A few frames are needed because the credit takes more than one step: the posted callback
    // runs first and adds to the pending amount, then a scheduled method moves that into the game.
    // The sums are 5 + 150 = 155 and 100 + 5000 = 5100.
    stepFrames(3);
    EXPECT_EQ(game->playerBankMoney, 155);
    EXPECT_EQ(game->playerCoins, 5100);
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    EXPECT_EQ(FacebookInterface::coinMoney, 0);
    EXPECT_EQ(saves(), 2);

    // The crediting methods must unschedule themselves once done; 120 more frames would show a
    // pack credited twice.
    stepFrames(120);
    EXPECT_EQ(game->playerBankMoney, 155);
    EXPECT_EQ(game->playerCoins, 5100);
    EXPECT_FALSE(scene->isScheduled("addToPlayerBankMoney"));
    EXPECT_FALSE(scene->isScheduled("addToPlayerCoinMoney"));
}

TEST_F(StoreHandOff, EachCodeCreditsItsPackAndEveryPurchaseSaves) {
    struct Case {
        int code, bankMoney, coins;
    };
    // Codes 10 to 13 and 100 give BM cash, 50 to 53 give coins. The last four rows are unknown
    // codes, among them a negated one and one just past the range; they credit nothing but still
    // save once.
    const Case cases[] = {{10, 30, 0},   {11, 90, 0},    {12, 150, 0}, {13, 250, 0}, {100, 2, 0},
                          {50, 0, 1000}, {51, 0, 3000},  {52, 0, 5000}, {53, 0, 10000},
                          {99, 0, 0},    {0, 0, 0},      {-12, 0, 0},  {14, 0, 0}};
    GameClass* game = makeGame(1000, 1000);
    int savesBefore = 0;
    for (const auto& c : cases) {
        // One game runs through all the rows and its money keeps growing, so each row is judged by
        // the difference it makes.
        int bm = game->playerBankMoney, coins = game->playerCoins;
        savesBefore = saves();
        Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, c.code);
        stepFrames(3);
        EXPECT_EQ(game->playerBankMoney - bm, c.bankMoney) << "code " << c.code;
        EXPECT_EQ(game->playerCoins - coins, c.coins) << "code " << c.code;
        EXPECT_EQ(saves() - savesBefore, 1) << "code " << c.code;
    }
}

TEST_F(StoreHandOff, GiveCashCreditsWithoutSavingAndConfirmationsAddUp) {
    GameClass* game = makeGame(10, 0);
    Java_com_velorix_minigame_MiniGame_giveCash(nullptr, nullptr, 20);
    stepFrames(3);
    EXPECT_EQ(game->playerBankMoney, 30);
    EXPECT_EQ(saves(), 0);

    // Two confirmations before one frame add up: 30 + 20 + 2 = 52. The single save comes from
    // boughtProduct, as giveCash does not save.
    Java_com_velorix_minigame_MiniGame_giveCash(nullptr, nullptr, 20);
    Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 100);
    stepFrames(3);
    EXPECT_EQ(game->playerBankMoney, 52);
    EXPECT_EQ(saves(), 1);
}

TEST_F(StoreHandOff, CallsFromAnotherThreadChangeNothingUntilTheGameThreadRunsAFrame) {
    GameClass* game = makeGame(0, 0);
    std::thread java([] {
        Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 13);
        Java_com_velorix_minigame_MiniGame_giveCash(nullptr, nullptr, 20);
        Java_com_velorix_minigame_MiniGame_sendAllProductValues(nullptr, nullptr, "a", "b", "c", "d", "e", "f", "g",
                                                                "h");
    });
    // Joined before the checks, so all three calls have returned and unchanged values cannot be
    // put down to a thread that had not started yet. It also keeps the reads below free of races.
    java.join();
    // Not even the pending amounts are touched off the game thread.
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    EXPECT_EQ(game->playerBankMoney, 0);
    EXPECT_EQ(game->storePriceTexts, std::vector<std::string>(8));
    EXPECT_EQ(saves(), 0);

    // One frame is enough for the price texts, which the posted callback hands over. The amounts
    // need the scheduled step after it and are checked two frames later: 250 + 20 = 270.
    stepFrames(1);
    EXPECT_EQ(game->storePriceTexts, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    stepFrames(2);
    EXPECT_EQ(game->playerBankMoney, 270);
    EXPECT_EQ(saves(), 1);
}

TEST_F(StoreHandOff, PriceTextsThatArriveBeforeTheGameExistsReachItOnceMade) {
    Java_com_velorix_minigame_MiniGame_sendAllProductValues(nullptr, nullptr, "1", "2", "3", "4", "5", "6", "7", "8");
    // Half a second passes without a game, so the texts must be kept and not dropped at the first
    // frame that finds none.
    stepFrames(30);
    GameClass* game = makeGame();
    stepFrames(30);
    EXPECT_EQ(game->storePriceTexts, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));

    // Later texts replace them for good.
    Java_com_velorix_minigame_MiniGame_sendAllProductValues(nullptr, nullptr, "x", "x", "x", "x", "x", "x", "x", "x");
    // Running on for 30 frames shows that the texts kept from before are not written over the new
    // ones.
    stepFrames(30);
    EXPECT_EQ(game->storePriceTexts, std::vector<std::string>(8, "x"));
}

TEST_F(StoreHandOff, ShowRequestsSchedulesTheRefreshOnTheGameThread) {
    makeGame();
    std::thread java([] { Java_com_velorix_minigame_ShareActivity_showRequests(nullptr, nullptr); });
    java.join();
    // The call from the other thread has only been posted; scheduling itself has to wait for the
    // game thread's next frame.
    EXPECT_FALSE(scene->isScheduled("showRequests"));
    stepFrames(1);
    EXPECT_TRUE(scene->isScheduled("showRequests"));
    // At 60 frames a second, 40 frames are about 0.67 s, enough for the one-shot to fire and leave
    // the schedule.
    stepFrames(40);  // one-shot of 0.5 s
    EXPECT_FALSE(scene->isScheduled("showRequests"));
}

// ---------------------------------------------------------------------------------------
// The desktop's Java side

// Reads one JSON object of plain values; strings decoded, numbers and booleans as written.
// nullopt when the line is not well-formed.
std::optional<std::map<std::string, std::string>> parseFlatJson(const std::string& s) {
    // The read position is shared by the helpers below, which capture it by reference and move it
    // past what they accept.
    size_t i = 0;
    auto ws = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    };
    // Reads a quoted string at the current position and appends the decoded text to out. On false
    // the position and out may be half advanced, so callers give up at once.
    auto str = [&](std::string& out) -> bool {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size()) {
            // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
            // characters in the check below.
            unsigned char c = s[i++];
            if (c == '"') return true;
            if (c < 0x20) return false;  // control characters must be escaped
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    // Makes sure all four hex digits are there before they are read.
                    if (i + 4 > s.size()) return false;
                    unsigned v = std::stoul(s.substr(i, 4), nullptr, 16);
                    i += 4;
                    if (v >= 0x80) return false;  // the tests only send ASCII this way
                    out += char(v);
                    break;
                }
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    };
    std::map<std::string, std::string> out;
    ws();
    if (i >= s.size() || s[i++] != '{') return std::nullopt;
    ws();
    // An empty object is accepted only when its brace is the last character of the line.
    if (i < s.size() && s[i] == '}') return ++i == s.size() ? std::optional(out) : std::nullopt;
    while (true) {
        ws();
        std::string key, value;
        if (!str(key)) return std::nullopt;
        ws();
        if (i >= s.size() || s[i++] != ':') return std::nullopt;
        ws();
        if (i < s.size() && s[i] == '"') {
            if (!str(value)) return std::nullopt;
        } else {
            // A bare value runs up to the next comma or brace, blanks included, so a space before
            // the comma fails the check below. So do null, arrays and nested objects.
            size_t start = i;
            while (i < s.size() && s[i] != ',' && s[i] != '}') ++i;
            value = s.substr(start, i - start);
            bool number = !value.empty() && value.find_first_not_of("-0123456789.") == std::string::npos;
            if (!number && value != "true" && value != "false") return std::nullopt;
        }
        // A repeated key is refused, as the map could keep only one of the values and would hide
        // the other.
        if (out.count(key)) return std::nullopt;
        out[key] = value;
        ws();
        if (i >= s.size()) return std::nullopt;
        char c = s[i++];
        if (c == '}') break;
        // After a comma the loop starts over and wants a quoted key, so a trailing comma before
        // the closing brace fails there.
        if (c != ',') return std::nullopt;
    }
    // Nothing may follow the closing brace, not even a blank or a carriage return.
    return i == s.size() ? std::optional(out) : std::nullopt;
}

std::vector<std::string> readLines(const std::string& path) {
    // Binary mode keeps carriage returns in the lines, where parseFlatJson then refuses them. A
    // file that does not exist gives an empty list, so the size checks in the tests catch it.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class DesktopSide : public BridgeFixture {
protected:
    // Installs the desktop's Java side with its surroundings under the test's control: files go to
    // the writable directory and addresses go to a list in place of a browser. The lambdas hold
    // this fixture, so the uninstall in TearDown must come before it is destroyed.
    void install(int delayMs = 0, bool openUrls = false) {
        DesktopJavaSide::Options o;
        o.dataDir = writableDir;
        // Reads the field at each call, so a test moves time on by changing now, without
        // installing again.
        o.clock = [this] { return now; };
        o.confirmDelayMs = delayMs;
        o.openUrls = openUrls;
        o.openBrowser = [this](const std::string& url) { opened.push_back(url); };
        DesktopJavaSide::install(o);
    }
    std::vector<std::map<std::string, std::string>> records(const std::string& file) {
        std::vector<std::map<std::string, std::string>> out;
        for (auto& line : readLines(writableDir + file)) {
            auto rec = parseFlatJson(line);
            // A malformed line fails the test but is then skipped, so the list can be shorter than
            // the file. Tests assert the size before they index into it.
            EXPECT_TRUE(rec.has_value()) << file << ": " << line;
            if (rec) out.push_back(*rec);
        }
        return out;
    }

    // The fraction is deliberate: stamps must cut it off and give 1700000000, not round up to
    // 1700000001.
    double now = 1700000000.75;
    std::vector<std::string> opened;
};

TEST_F(DesktopSide, TimeStampsAreEpochSecondsAndElapsedIsNeverNegative) {
    install();
    EXPECT_EQ(FacebookInterface::getTime(), "1700000000");
    // A stamp must consist of digits alone and fit the number type; all else gives 0, even "
    // 1699999990", which would be 10 seconds if the blank were skipped. Stamps in the future give
    // 0 as well.
    const std::pair<std::string, std::string> cases[] = {
        {"1700000000", "0"},
        {"1699999400", "600"},
        {"0", "1700000000"},
        {"1700000001", "0"},  // the clock was set back since
        {"9999999999", "0"},
        {"", "0"},
        {"abc", "0"},
        {"12abc", "0"},
        {"-5", "0"},
        {"1.5", "0"},
        {" 1699999990", "0"},
        {"99999999999999999999999", "0"},  // out of range
    };
    for (const auto& [stamp, elapsed] : cases) EXPECT_EQ(FacebookInterface::getTimeElapsed(stamp), elapsed) << stamp;

    std::string start = FacebookInterface::getTime();
    // The stamp has lost its .75 but the clock has not, so 0.75 + 90.6 = 91.35 gives 91, one more
    // than the 90 whole seconds that were added.
    now += 90.6;
    EXPECT_EQ(FacebookInterface::getTimeElapsed(start), "91");  // 1700000091.35 - 1700000000, whole seconds
}

TEST_F(DesktopSide, HeadlessStampsFollowTheGameClock) {
    // Filled in by hand because install ties the clock to now, while this test needs the
    // director's own time.
    DesktopJavaSide::Options o;
    o.dataDir = writableDir;
    o.confirmDelayMs = 0;
    const double start = 1800000000;
    o.clock = [start] { return start + eng::Director::getInstance()->getTotalTime(); };
    DesktopJavaSide::install(o);
    std::string stamp = FacebookInterface::getTime();
    // An hour of game time at 60 frames a second. No real time is waited for, so the stamps must
    // follow the frames and not the system clock.
    stepFrames(3600 * 60);
    EXPECT_EQ(FacebookInterface::getTimeElapsed(stamp), "3600");
}

TEST_F(DesktopSide, EventsBecomeWellFormedJsonLinesWithTheirTexts) {
    install();
    // Holds a quote, a backslash, a newline, a tab, a carriage return and a bare control
    // character, all of which JSON needs escaped. The blank after \x01 ends the hex escape;
    // without it the e of "end" would be read as another digit.
    const std::string nasty = "say \"hi\"\\ now\nnext line\ttab\r\x01 end";
    FacebookInterface::postNotification(nasty, "Production done", 120);
    FacebookInterface::sendAnalyticsEvent("ui_action", nasty, "label, with comma");
    // Moved between the events and the screen views, so that only the views may carry the later
    // time.
    now += 5;
    FacebookInterface::sendScreenviewEvent(nasty);
    FacebookInterface::sendScreenviewEvent("Gameplay");

    auto notes = records("notifications.jsonl");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]["title"], nasty);
    EXPECT_EQ(notes[0]["text"], "Production done");
    // parseFlatJson leaves numbers as they are written, so the delay and the times are compared as
    // text.
    EXPECT_EQ(notes[0]["delay"], "120");
    EXPECT_EQ(notes[0]["time"], "1700000000");

    auto events = records("analytics.jsonl");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["category"], "ui_action");
    EXPECT_EQ(events[0]["action"], nasty);
    EXPECT_EQ(events[0]["label"], "label, with comma");
    EXPECT_EQ(events[0]["time"], "1700000000");

    auto views = records("screenviews.jsonl");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]["screen"], nasty);
    EXPECT_EQ(views[1]["screen"], "Gameplay");
    EXPECT_EQ(views[1]["time"], "1700000005");
}

TEST_F(DesktopSide, LinesAreAppendedAcrossRuns) {
    install();
    FacebookInterface::sendScreenviewEvent("IAP page");
    // Ends the first run. The second install finds the same file and must add to it, so both lines
    // have to be there in order.
    DesktopJavaSide::uninstall();
    install();
    FacebookInterface::sendScreenviewEvent("Minigame");
    auto views = records("screenviews.jsonl");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]["screen"], "IAP page");
    EXPECT_EQ(views[1]["screen"], "Minigame");
}

TEST_F(DesktopSide, AddressesAreOpenedOnlyWhenAllowedAndOnlyOnTheWeb) {
    // The second value says whether the address may be opened once opening is allowed. The scheme
    // is matched in either case, must come first without a leading blank, and needs something
    // after its slashes.
    const std::pair<std::string, bool> cases[] = {
        {"https://www.facebook.com/smokestackgame", true},
        {"http://example.org/?q=a&b=c", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"https://", false},
        {"", false},
        {"ftp://example.org", false},
        {" https://example.org", false},
    };
    install(0, false);
    for (const auto& c : cases) FacebookInterface::openURL(c.first);
    EXPECT_TRUE(opened.empty());

    // Whether addresses may be opened is an option given at install, so the switch takes a new
    // install.
    DesktopJavaSide::uninstall();
    install(0, true);
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        FacebookInterface::openURL(c.first);
        if (c.second) expected.push_back(c.first);
    }
    EXPECT_EQ(opened, expected);

    // Every address is logged, opened or not.
    auto log = records("social.jsonl");
    // Two passes over the table wrote to one file: the first size(cases) lines come from the pass
    // with opening switched off, and line i + size(cases) is the same address with it on.
    ASSERT_EQ(log.size(), 2 * std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(log[i]["call"], "openURL");
        EXPECT_EQ(log[i]["url"], cases[i].first);
        EXPECT_EQ(log[i]["opened"], "false");
        EXPECT_EQ(log[i + std::size(cases)]["opened"], cases[i].second ? "true" : "false") << cases[i].first;
    }
}

TEST_F(DesktopSide, TheBrowserGetsTheAddressAsOneArgumentWithNoShell) {
    // A stand-in xdg-open first on the PATH writes what it was given.
    std::string bin = writableDir + "bin/";
    std::filesystem::create_directories(bin);
    std::string out = writableDir + "argv.txt";
    std::string marker = writableDir + "shell-ran";
    {
        // The inner block closes the file, so the script is fully written before it is made
        // executable and run.
        std::ofstream script(bin + "xdg-open");
        // Writes the number of arguments and the first one to a temporary file and then renames
        // it, so once the output file exists its content is complete and the waiting loop below
        // cannot read half of it.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out << ".tmp' '" << out
               << "'\n";
    }
    chmod((bin + "xdg-open").c_str(), 0755);
    // PATH may be unset, and building a string from a null pointer is undefined, hence the check.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    // No openBrowser is set here, unlike in install, so the built-in way of starting a browser is
    // what runs.
    DesktopJavaSide::Options o;
    o.dataDir = writableDir;
    o.openUrls = true;
    o.confirmDelayMs = 0;
    DesktopJavaSide::install(o);
    // Has a blank, which would split it into two arguments, and three forms a shell would act on:
    // a substitution, backticks and a semicolon. Any of them would create the marker file.
    const std::string url = "https://example.org/a b?x=$(touch " + marker + ")&y=`touch " + marker + "`;touch " +
                            marker;
    FacebookInterface::openURL(url);
    // Put back at once for the sake of other tests. The command must therefore have been started
    // with the changed PATH by the time openURL returns.
    setenv("PATH", oldPath.c_str(), 1);

    // The browser runs as its own process, so the test polls for its output: up to 500 times 10
    // ms, about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The first line is the argument count, so "1" shows that the address was not split, and the
    // second that it arrived unchanged.
    EXPECT_EQ(readLines(out), (std::vector<std::string>{"1", url}));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(DesktopSide, APurchaseIsConfirmedFromAnotherThreadAndCreditedOnTheNextFrame) {
    GameClass* game = makeGame(0, 0);
    install(0);
    stepFrames(1);  // the store's price texts
    FacebookInterface::requestPurchase(12);
    // Read straight after the request and without a frame: with a delay of 0 the confirmation must
    // already be in the log when requestPurchase returns, although another thread wrote it.
    auto confirmed = linesContaining("purchase 12 confirmed");
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_NE(confirmed[0].thread, gameThread);
    EXPECT_EQ(game->playerBankMoney, 0);  // posted, not yet run

    stepFrames(3);
    EXPECT_EQ(game->playerBankMoney, 150);
    EXPECT_EQ(saves(), 1);

    auto log = records("social.jsonl");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["call"], "onBuyBankMoneyClicked");
    EXPECT_EQ(log[0]["code"], "12");
}

TEST_F(DesktopSide, ADelayedConfirmationArrivesLater) {
    GameClass* game = makeGame(0, 0);
    install(30);
    FacebookInterface::requestPurchase(52);
    FacebookInterface::watchVideo();
    // Blocks until both confirmations have come in, so the test does not have to guess how long
    // the 30 ms take. They are still only posted at that point and need the frames that follow.
    DesktopJavaSide::waitForPending();
    stepFrames(3);
    EXPECT_EQ(game->playerCoins, 5000);
    EXPECT_EQ(game->playerBankMoney, 2);  // the video's reward
    EXPECT_EQ(saves(), 1);                // the purchase saves, the reward does not
    auto video = linesContaining("video: reward confirmed");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_NE(video[0].thread, gameThread);
}

TEST_F(DesktopSide, NothingArrivesAfterUninstall) {
    GameClass* game = makeGame(0, 0);
    // A minute's delay keeps both confirmations outstanding when uninstall is called, which must
    // drop them without letting them through.
    install(60000);
    FacebookInterface::requestPurchase(13);
    FacebookInterface::watchVideo();
    DesktopJavaSide::uninstall();
    // Would run anything that had been posted to the game thread before the uninstall.
    stepFrames(5);
    EXPECT_EQ(game->playerBankMoney, 0);
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    EXPECT_TRUE(linesContaining("confirmed").empty());
    EXPECT_EQ(FacebookInterface::getTime(), "");  // the methods are gone too
}

TEST_F(DesktopSide, TheStoreSendsItsPricesOnceAtStart) {
    GameClass* game = makeGame();
    install(0);
    stepFrames(1);
    ASSERT_EQ(game->storePriceTexts.size(), 8u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // price begins with the dollar sign.
    for (const auto& price : game->storePriceTexts) EXPECT_EQ(price.rfind("$", 0), 0u) << price;
    // Blanked on purpose: if the prices were sent a second time during the next 60 frames, they
    // would fill these again.
    game->storePriceTexts = std::vector<std::string>(8);
    stepFrames(60);
    EXPECT_EQ(game->storePriceTexts, std::vector<std::string>(8));
}

TEST_F(DesktopSide, AnOfflineFriendAnswersAnAskWithAGift) {
    makeGame();
    install(0);
    stepFrames(1);
    EXPECT_FALSE(DesktopJavaSide::isLoggedIn());

    // The last argument tells an ask, "2", from a gift, "1". The answer to an ask comes back as a
    // gift of the same item and count.
    FacebookInterface::sendFBRequest("Free Gift", "5", "conmat", "2");
    FacebookInterface::sendFBRequest("Free Gift", "1", "tea_leaves", "1");  // a gift: no answer
    auto inbox = DesktopJavaSide::receivedRequests();
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].itemId, "conmat");
    EXPECT_EQ(inbox[0].count, "5");
    EXPECT_EQ(inbox[0].kind, "1");
    EXPECT_FALSE(inbox[0].requestId.empty());
    // No character outside lower-case letters and digits may be in the sender's id.
    EXPECT_EQ(inbox[0].senderId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    // Not logged in: nothing is handed to the game yet.
    stepFrames(1);
    EXPECT_FALSE(scene->isScheduled("showRequests"));

    // Logging in hands over what waits, then asks for the refresh.
    FacebookInterface::login(1, "1");
    EXPECT_TRUE(DesktopJavaSide::isLoggedIn());
    stepFrames(1);
    EXPECT_TRUE(scene->isScheduled("showRequests"));
    // Lets the one-shot of 0.5 s run out; otherwise the next isScheduled check could pass on the
    // refresh left over from the login.
    stepFrames(40);

    // Logged in, the next answer comes straight away, from another friend.
    FacebookInterface::sendFBRequest("Gimme stuff!!", "1", "sugar", "2");
    inbox = DesktopJavaSide::receivedRequests();
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_NE(inbox[1].senderId, inbox[0].senderId);
    EXPECT_NE(inbox[1].requestId, inbox[0].requestId);
    EXPECT_EQ(inbox[1].itemId, "sugar");
    stepFrames(1);
    EXPECT_TRUE(scene->isScheduled("showRequests"));

    // Removes the first request by its id, and the second must stay.
    FacebookInterface::deleteRequest(inbox[0].requestId, true);
    inbox = DesktopJavaSide::receivedRequests();
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0].itemId, "sugar");

    auto log = records("social.jsonl");
    // Three requests, the login and the deletion, in the order they were made. The gift that got
    // no answer is logged too, which puts the login at index 2 and the deletion at index 4.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0]["call"], "sendRequest");
    EXPECT_EQ(log[0]["message"], "Free Gift");
    EXPECT_EQ(log[0]["kind"], "2");
    EXPECT_EQ(log[2]["call"], "LoginFB");
    EXPECT_EQ(log[2]["screen"], "1");
    EXPECT_EQ(log[4]["call"], "deleteRequest");
    EXPECT_EQ(log[4]["found"], "true");
}

TEST_F(DesktopSide, SharingAndRatingAreLogged) {
    install(0);
    FacebookInterface::rateNow();
    FacebookInterface::tweetNow();
    FacebookInterface::showShareIntent();
    FacebookInterface::checkTapPoints();
    auto log = records("social.jsonl");
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0]["call"], "rateApp");
    EXPECT_EQ(log[1]["call"], "tweetThis");
    EXPECT_EQ(log[2]["call"], "showShare");
    EXPECT_EQ(log[3]["call"], "checkTapPoints");
    // Checking the points is logged but adds no BM cash to the pending amount.
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
}

}  // namespace

// A pack bought before Play has made the game waited for the next purchase, or was lost at exit.
TEST_F(StoreHandOff, APackBoughtBeforeTheGameExistsIsCreditedOnceItIsMade) {
    // With no game to credit, both amounts wait together in the pending sum, 150 + 20 = 170,
    // through 60 frames.
    Java_com_velorix_minigame_MiniGame_boughtProduct(nullptr, nullptr, 12);
    Java_com_velorix_minigame_MiniGame_giveCash(nullptr, nullptr, 20);
    stepFrames(60);
    EXPECT_EQ(FacebookInterface::bankMoney, 170) << "kept until there is a game to credit";
    GameClass* game = makeGame(5, 0);
    // The waiting sum is moved over in one go, 5 + 170 = 175, and the pending amount drops to 0 so
    // that it cannot be credited again.
    stepFrames(3);
    EXPECT_EQ(game->playerBankMoney, 175);
    EXPECT_EQ(FacebookInterface::bankMoney, 0);
    stepFrames(60);
    EXPECT_EQ(game->playerBankMoney, 175) << "credited once";
    EXPECT_FALSE(scene->isScheduled("addToPlayerBankMoney"));
}
