/*
 * Fills and runs the window shown when the player reaches a level. onLoaded prepares the bound
 * widgets once; setLevelNumber then does the main work: it stores the level, gathers its unlocks
 * through unlocksOf, picks the text, saves the level to the database and has showUnlocks rebuild
 * the row. The unlocks list is shared state between those steps, so it must be filled before the
 * row is drawn. Button presses are told apart by tag, and closing leads to the badge celebration
 * and, at the zone level, a tutorial.
 */
#include "ui/LevelUpPopup.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Sprite.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "ui/Hud.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

constexpr float kSlot = 150.f;      // one unlock's width in the row
constexpr float kPictureBox = 112.f;  // the picture is fitted inside a square this big

// "nut_factory" → "Nut Factory", for a building the current zone's shop does not list.
std::string nameFromType(const std::string& type) {
    std::string out;
    bool upper = true;
    for (char c : type) {
        if (c == '_') {
            out += ' ';
            upper = true;
            continue;
        }
        // The cast to unsigned char matters because toupper is undefined for negative char values.
        out += upper ? static_cast<char>(toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// A template because the shop lists hold different record types. Null records and empty display
// names are passed over, so the fallback is used unless a usable name exists.
template <class Record>
std::string shopName(const std::vector<Record*>& list, const std::string& type, const std::string& fallback) {
    for (const Record* r : list)
        if (r && r->type == type && !r->displayName.empty()) return r->displayName;
    return fallback;
}

}  // namespace

Ptr<LevelUpPopup> LevelUpPopup::create() { return make<LevelUpPopup>(); }

LevelUpPopup::LevelUpPopup() : ModalPopup(LEVELUP_POPUP, "levelUpPopup") {}

// Binding can leave a pointer null, hence the null checks before each widget is used elsewhere.
std::vector<ModalPopup::Member> LevelUpPopup::members() {
    return {member("levelNo", levelNo), member("levelText", levelText), member("titalText", titalText),
            member("close_button", close_button), member("unlockLayer", unlockLayer),
            member("levelUpLoginButton", loginButton), member("levelUpTweetButton", tweetButton)};
}

void LevelUpPopup::onLoaded() {
    if (levelNo) levelNo->setString("0");
    if (close_button) close_button->setTouchPriority(touchpriority::kInsidePopup);
    // The social buttons only where the platform's services are on.
    const bool social = analytics();
    for (ControlButton* b : {loginButton, tweetButton})
        if (b) {
            b->setTouchPriority(touchpriority::kInsidePopup);
            b->setVisible(social);
            b->setEnabled(social);
        }
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["levelup_title"]);
    // Takes the taps that land in the middle of the window, so nothing under it reacts.
    Utility* u = Utility::getInstance();
    auto blocker = u->makeEmptyControlButton();
    blocker->setPosition(u->windowWidth / 2, u->windowHeight / 2);
    blocker->setName("levelUpBlocker");
    addChild(blocker, -1);
}

// Builds the list in display order: factory, houses, recreation, then the new zone. A level
// without an entry can still yield the zone, and an empty result makes setLevelNumber choose the
// "nothing" text.
std::vector<LevelUpPopup::Unlock> LevelUpPopup::unlocksOf(const GameClass& g, int level) {
    std::vector<Unlock> out;
    const GameClass::LevelDataStruct* entry = nullptr;
    for (const GameClass::LevelDataStruct& l : g.levels)
        if (l.level == level) entry = &l;
    if (entry) {
        if (!entry->unlockedFactory.empty()) {
            const std::string& t = entry->unlockedFactory;
            out.push_back({shopName(g.shopFactories, t, nameFromType(t)), Utility::factoryBuildingPath + t + "_1.png"});
        }
        for (const std::string& t : entry->unlockedHouses)
            out.push_back({shopName(g.shopResidences, t, nameFromType(t)), Utility::resBuildingPath + t + ".png"});
        for (const std::string& t : entry->unlockedRecreation) {
            // The "_rc" ending is cut only from the fallback name: "big_park_rc" reads "Big Park",
            // while the shop lookup and picture path keep the full type.
            std::string name = nameFromType(t.size() > 3 && t.compare(t.size() - 3, 3, "_rc") == 0 ? t.substr(0, t.size() - 3) : t);
            out.push_back({shopName(g.shopRecreationStructures, t, name), Utility::shopRcPath + t + ".png"});
        }
    }
    if (level == g.zoneUnlockLevel) {
        std::string name = g.gameText.count("levelup_west_zone") ? g.gameText.at("levelup_west_zone") : std::string();
        out.push_back({name.empty() ? "West Zone" : name, Utility::hudPath + "westzone_normal.png"});
    }
    return out;
}

void LevelUpPopup::setLevelNumber(int l) {
    level = l;
    if (levelNo) levelNo->setString(Utility::convertIntToStr(level));
    if (GameClass* g = game()) {
        unlocks = unlocksOf(*g, level);
        if (levelText) {
            levelText->setString(g->gameText[unlocks.empty() ? "levelup_nothing" : "levelup_unlocked"]);
            // With no row of unlocks under it the text stands in the row's place.
            if (textY < 0) textY = levelText->getPositionY();
            // A negative textY means the height is not yet recorded. It is taken before the first
            // move, so a later level with unlocks can put the text back.
            levelText->setPositionY(unlocks.empty() && unlockLayer ? unlockLayer->getPositionY() + 20 : textY);
        }
        if (SQLHelper* db = objects::sql())
            db->runQuery("updateLevel", "UPDATE PlayerHUD SET 'Level'=" + std::to_string(level));
    }
    showUnlocks();
}

void LevelUpPopup::showUnlocks() {
    if (!unlockLayer) return;
    // Clearing first keeps a repeated setLevelNumber from stacking a second row on the old one.
    unlockLayer->removeAllChildren();
    // Centres the row on x = 0: three unlocks stand at -150, 0 and 150, a single one at 0. With
    // none, the size minus one wraps round, but the loop never runs and the value goes unused.
    const float first = -kSlot * static_cast<float>(unlocks.size() - 1) / 2.f;
    for (size_t i = 0; i < unlocks.size(); ++i) {
        const float x = first + kSlot * static_cast<float>(i);
        Ptr<Sprite> pic = Sprite::create(unlocks[i].picture);
        // A recreation picture absent from the shop folder is looked up under the same file name
        // in the building folder. If that fails too, only the name is shown.
        if (!pic && unlocks[i].picture.find(Utility::shopRcPath) == 0)
            pic = Sprite::create(Utility::rcBuildingPath + unlocks[i].picture.substr(Utility::shopRcPath.size()));
        if (pic) {
            const Size s = pic->getContentSize();
            // Shrinks but never enlarges: a 224 by 100 picture gets 0.5, a 50 by 50 one stays at
            // 1. The 1.f inside max prevents division by zero.
            const float fit = std::min(1.f, kPictureBox / std::max({s.width, s.height, 1.f}));
            pic->setScale(fit);
            pic->setPosition(x, 20);
            pic->setName("unlockPicture" + std::to_string(i));
            unlockLayer->addChild(pic);
        }
        auto name = Label::createWithTTF(unlocks[i].name, "Arial Bold", 18, Size(kSlot - 8, 0), TextHAlign::Center);
        name->setColor(Color3B(90, 50, 20));
        name->setPosition(x, -58);
        name->setName("unlockName" + std::to_string(i));
        unlockLayer->addChild(name);
    }
}

// Skipped when the player's level no longer equals the one this popup announced.
void LevelUpPopup::onClosed() {
    // The badge pulsed under the popup; the player sees it once the popup is gone.
    if (GameClass* g = game(); g && g->getPlayerLevel() == level)
        if (Hud* h = objects::hud()) h->celebrateLevel();
}

bool LevelUpPopup::analytics() { return MainClass::hasInstance() && MainClass::getInstance()->analyticsEnabled; }

void LevelUpPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (sender->getTag() == kLoginTag) {
        // Checked again at the press, since onLoaded set the button's visibility only once.
        if (analytics()) FacebookInterface::login(0, "2");
        return;
    }
    if (sender->getTag() == kTweetTag) {
        if (analytics()) FacebookInterface::tweetNow();
        return;
    }
    if (sender->getTag() != kCloseTag) return;
    GameClass* g = game();
    // Uses the player's current level, not the popup's, and is settled before close() runs; the
    // tutorial starts only after that call.
    const bool newZone = g && g->getPlayerLevel() == g->zoneUnlockLevel;
    close();
    if (newZone && MainClass::hasInstance()) MainClass::getInstance()->triggerNewZonetutorial();
}
