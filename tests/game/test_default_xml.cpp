// The default XML files in the data folder: written when missing or different, left alone
// (not even opened for writing) when they already hold the same bytes.
#include <sys/stat.h>

#include <map>
#include <utility>

#include "StateTestSupport.h"

namespace {

const char* kShop = R"(<shop><item id="1" price="10"/></shop>)";
const char* kTutorial = R"(<tutorial><step id="1" text="Tap the road"/></tutorial>)";

class DefaultXml : public StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        std::filesystem::create_directories(writableDir);
        writeDefaultXml("Shop.xml", kShop);
        writeDefaultXml("Tutorial.xml", kTutorial);
        writeDefaultXml("Player.xml", kPlayerXml);
    }

    void start() {
        CoreXMLParser::destroyInstance();
        CoreXMLParser::getInstance();
    }

    // Inode and modification time of every file in the data folder: a rename or a rewrite
    // changes one of them.
    std::map<std::string, std::pair<ino_t, long long>> stamps() const {
        std::map<std::string, std::pair<ino_t, long long>> out;
        for (const auto& entry : std::filesystem::directory_iterator(writableDir)) {
            struct stat st {};
            EXPECT_EQ(::stat(entry.path().c_str(), &st), 0);
            out[entry.path().filename().string()] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return out;
    }
};

TEST_F(DefaultXml, ASecondStartWritesNoneOfThem) {
    start();
    const std::string shop = readFile(writableDir + "Shop.xml");
    EXPECT_NE(shop.find("price=\"10\""), std::string::npos);
    EXPECT_NE(readFile(writableDir + "Tutorial.xml").find("Tap the road"), std::string::npos);
    EXPECT_NE(readFile(writableDir + "Player.xml").find("value=\"1200\""), std::string::npos);
    const auto first = stamps();

    start();
    EXPECT_EQ(stamps(), first);
    EXPECT_EQ(readFile(writableDir + "Shop.xml"), shop);
}

TEST_F(DefaultXml, ChangedOrMissingFilesAreWrittenWholeAndKeptOnesStay) {
    start();
    const std::string shop = readFile(writableDir + "Shop.xml");
    const std::string tutorial = readFile(writableDir + "Tutorial.xml");

    writePlayerXml("Shop.xml", "<shop><item id=\"1\" price=\"0\"/></shop>");  // edited by hand
    std::filesystem::remove(writableDir + "Tutorial.xml");
    const std::string playersOwn = "<player><hud><coins value=\"5\"/></hud></player>";
    writePlayerXml("Player.xml", playersOwn);
    auto before = stamps();

    start();
    EXPECT_EQ(readFile(writableDir + "Shop.xml"), shop);
    EXPECT_EQ(readFile(writableDir + "Tutorial.xml"), tutorial);
    EXPECT_EQ(readFile(writableDir + "Player.xml"), playersOwn);
    auto after = stamps();
    EXPECT_EQ(after["Player.xml"], before["Player.xml"]);
    EXPECT_NE(after["Shop.xml"], before["Shop.xml"]);
    for (const auto& [name, stamp] : after) EXPECT_EQ(name.find(".part"), std::string::npos) << name;

    // A new version of the game ships another default: the copy follows it.
    writeDefaultXml("Shop.xml", R"(<shop><item id="1" price="12"/></shop>)");
    start();
    EXPECT_NE(readFile(writableDir + "Shop.xml").find("price=\"12\""), std::string::npos);
    EXPECT_EQ(readFile(writableDir + "Tutorial.xml"), tutorial);
}

}  // namespace
