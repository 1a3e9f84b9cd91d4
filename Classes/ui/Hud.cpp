/*
 * Runs the overlay of the game screen: it shows the player's figures, switches the visible buttons
 * between four layouts and turns presses into game actions. onAssignMember() collects the layout's
 * nodes by name and tag, and onNodeLoaded() then sets the starting state; a setter whose node was
 * not collected leaves the screen as it is. A press goes from onButtonPressed() to pressedByTag()
 * and, if the tag is not taken there, to pressedByName(). changeHud() applies a layout, while the
 * edit buttons and donePressed() keep it in step with the modes held by GameClass.
 */
#include "ui/Hud.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "effects/Clouds.h"
#include "eng/Action.h"
#include "eng/Audio.h"
#include "eng/Log.h"
#include "minigame/MiniGame.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/BankPopup.h"
#include "ui/ShopPopup.h"
#include "world/World.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

using objects::game;
using objects::mainScene;

const char* kFacebookPage = "https://www.facebook.com/smokestackgame";
const char* kTwitterPage = "https://twitter.com/smokestackgame";
// The referrer tells the store that the visit came from the free-cash panel.
const char* kStorePageFromFreeCash =
    "https://play.google.com/store/apps/details?id=com.velorix.minigame&referrer=utm_source%3Dfreecash";

void analytics(const char* category, const char* action, const char* label) {
    // Nothing is sent without a main scene or while analytics are switched off, so callers need no
    // check of their own.
    MainClass* m = mainScene();
    if (m && m->analyticsEnabled) FacebookInterface::sendAnalyticsEvent(category, action, label);
}

// The six tooltip buttons, in activeTooltip order (1..6).
const char* const kTooltipButtons[6] = {"levelButton", "workersButton", "BMButton",
                                         "coinsButton", "timerButton", "constructionButton"};

}  // namespace

// In the same order as kTooltipButtons, since a button opens the tooltip at its own index; the two
// tables must change together. The strings, "workerlTooltip" included, are the keys by which the
// layout's nodes are found.
const char* const Hud::kTooltips[6] = {"levelTooltip", "workerlTooltip", "BMTooltip",
                                       "coinsTooltip", "timerTooltip", "constructionTooltip"};

Ptr<Hud> Hud::create() { return make<Hud>(); }

Hud::Hud() {
    setName("hud");
    setContentSize(Size(1280, 720));
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kHud);
    // The layer covers the whole 1280 by 720 area, so swallowing could keep touches from the map
    // behind it.
    setSwallowsTouches(false);
    // The tutorial pages switch this off while they show; presses are ignored meanwhile.
    setTouchEnabled(true);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::animationsPath + "coin_animation.plist");
}

// ---------------------------------------------------------------- members

const std::map<std::string, Hud::Kind>& Hud::memberKinds() {
    // Filled on the first call and reused after that. The table decides both which names the Hud
    // takes from the layout and which class each node must have; a name left out here is never
    // found by member().
    static const std::map<std::string, Kind> kinds = [] {
        std::map<std::string, Kind> k;
        for (const char* n : {"XPText", "levelText", "workerText", "CoinsText", "BMMoneyText", "constructionText",
                              "timer", "questNo", "massageNo", "facebookCoinValue", "twitterCoinValue",
                              "googleCoinValue", "videoCoinValue"})
            k[n] = Kind::Label;
        for (const char* n : {"levelLayer", "workerLayer", "BMLayer", "powerupLayer", "moneyBarLayer", "timerLayer",
                              "questNotification", "massageNotification", "ysoldeLayer"})
            k[n] = Kind::Layer;
        for (const char* n : kTooltips) k[n] = Kind::Layer;
        for (int i = 1; i <= 5; ++i) {
            k["milestoneText" + std::to_string(i)] = Kind::Label;
            k["milestoneLayer" + std::to_string(i)] = Kind::Layer;
        }
        // The backs run from 0 to 5, one more than the milestone texts and layers, which start at
        // 1. setMilestoneBack() accepts the same range.
        for (int i = 0; i <= 5; ++i) {
            k["milestoneBackEnabled" + std::to_string(i)] = Kind::Sprite;
            k["milestoneBackDisabled" + std::to_string(i)] = Kind::Sprite;
        }
        for (const char* n : {"levelBar", "levelStar", "levelGlow", "moneyBar", "coinIcon", "timerPowerUpEnabled", "timerPowerUpDisabled",
                              "multiplier15XEnabled", "multiplier15XDisabled", "multiplier2XEnabled",
                              "multiplier2XDisabled", "multiplier25XEnabled", "multiplier25XDisabled"})
            k[n] = Kind::Sprite;
        for (const char* n : {"shopButton", "materialButton", "questButton", "minigameButton", "editButton",
                              "doneButton", "moveButton", "flipButton", "demolishButton", "roadButton",
                              "messageButton", "soundButton", "soundButtonOff", "BMMoneyIAPButton",
                              "coinsIAPButton", "warehouseButton", "ysoldeButton", "facebookLikeButton",
                              "twitterFollowButton", "googleButton", "amazonButton", "eastzoneButton",
                              "westzoneButton", "eastzonebwButton", "westzonebwButton", "freecoinButton",
                              "videoButton"})
            k[n] = Kind::Button;
        for (const char* n : kTooltipButtons) k[n] = Kind::Button;
        return k;
    }();
    return kinds;
}

bool Hud::onAssignMember(Node*, const std::string& name, Node* node) {
    auto it = memberKinds().find(name);
    // False tells the caller that the name is not one of the Hud's.
    if (it == memberKinds().end()) return false;
    bool rightKind = false;
    const char* kindName = "";
    switch (it->second) {
        case Kind::Label: rightKind = dynamic_cast<Label*>(node) != nullptr; kindName = "text label"; break;
        case Kind::Layer: rightKind = dynamic_cast<Layer*>(node) != nullptr; kindName = "layer"; break;
        case Kind::Sprite: rightKind = dynamic_cast<Sprite*>(node) != nullptr; kindName = "sprite"; break;
        case Kind::Button: rightKind = dynamic_cast<ControlButton*>(node) != nullptr; kindName = "control button"; break;
    }
    // Registered before the kind is judged, so a node of the wrong class can still be found by its
    // tag, though not by member(). A button tagged -1 is left out: it gets no touch priority in
    // onNodeLoaded() and no name in onButtonPressed().
    if (node->getTag() != -1) {
        registryTags_.push_back(node->getTag());
        registryNodes_.push_back(node);
        registryNames_.push_back(name);
    }
    if (!rightKind) {
        logError("Assertion failed: Hud member %s is not a %s", name.c_str(), kindName);
        return true;  // taken, but it stays empty
    }
    // Only nodes of the right kind get here, and the static_casts below rest on that. If a kind
    // changes in memberKinds(), the matching field and cast must change with it.
    members_[name] = node;
    if (name == "XPText") XPText = static_cast<Label*>(node);
    else if (name == "levelText") levelText = static_cast<Label*>(node);
    else if (name == "workerText") workerText = static_cast<Label*>(node);
    else if (name == "CoinsText") CoinsText = static_cast<Label*>(node);
    else if (name == "BMMoneyText") BMMoneyText = static_cast<Label*>(node);
    else if (name == "constructionText") constructionText = static_cast<Label*>(node);
    else if (name == "timer") timer = static_cast<Label*>(node);
    else if (name == "questNo") questNo = static_cast<Label*>(node);
    else if (name == "levelBar") levelBar = static_cast<Sprite*>(node);
    else if (name == "coinIcon") coinIcon = static_cast<Sprite*>(node);
    else if (name == "questNotification") questNotification = static_cast<Layer*>(node);
    return true;
}

// Null for a name that was not in the layout or whose node had the wrong class. The setters rely
// on this to skip what a layout lacks.
Node* Hud::member(const std::string& name) const {
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : it->second;
}
// These typed lookups also give null when the member exists but is of another class, so one check
// covers both cases.
Label* Hud::label(const std::string& name) const { return dynamic_cast<Label*>(member(name)); }
Sprite* Hud::sprite(const std::string& name) const { return dynamic_cast<Sprite*>(member(name)); }
Layer* Hud::layer(const std::string& name) const { return dynamic_cast<Layer*>(member(name)); }
ControlButton* Hud::button(const std::string& name) const { return dynamic_cast<ControlButton*>(member(name)); }

std::string Hud::nameForTag(int tag) const {
    // The three registry vectors are filled together and share their indices. If two nodes carry
    // the same tag, the first one loaded wins, here and in nodeForTag().
    for (size_t i = 0; i < registryTags_.size(); ++i)
        if (registryTags_[i] == tag) return registryNames_[i];
    return "";
}

Node* Hud::nodeForTag(int tag) const {
    for (size_t i = 0; i < registryTags_.size(); ++i)
        if (registryTags_[i] == tag) return registryNodes_[i];
    return nullptr;
}

void Hud::setMemberVisible(const std::string& name, bool v) {
    if (Node* n = member(name)) n->setVisible(v);
}

void Hud::setMemberEnabled(const std::string& name, bool e) {
    // Goes through button(), so a name that belongs to a label, layer or sprite is ignored.
    if (ControlButton* b = button(name)) b->setEnabled(e);
}

std::function<void(ControlButton*)> Hud::onResolveControlSelector(const std::string& selector) {
    // Every button in the layout shares this one handler and is told apart later by its tag.
    if (selector == "onButtonPressed") return [this](ControlButton* b) { onButtonPressed(b); };
    return nullptr;
}

// ---------------------------------------------------------------- load

void Hud::buildMoneyBar() {
    Layer* barLayer = layer("moneyBarLayer");
    if (!barLayer) return;
    auto bar = Sprite::create(Utility::imagesPath + "minigame/money_bar/bar.png");
    if (!bar) {
        logWarning("Hud: the money bar picture is missing");
        return;
    }
    auto progress = ProgressTimer::create(bar);
    progress->setType(ProgressTimer::Type::Bar);
    // The midpoint on the left edge and a change rate of (1, 0) make the bar grow and shrink in
    // width only, from left to right.
    progress->setMidpoint(Vec2(0, 0.5f));
    progress->setBarChangeRate(Vec2(1, 0));
    progress->setPercentage(100);
    progress->setPosition(530, 50);
    progress->setName("moneyBarProgress");
    barLayer->addChild(progress);
    // Set last, so that after either early return above setMoneyBar() finds no bar and does
    // nothing.
    moneyBarProgress = progress;
}

void Hud::onNodeLoaded(Node*) {
    // A press must beat the map but lose to a modal popup (priority 1, swallowing).
    for (Node* n : registryNodes_)
        if (auto* b = dynamic_cast<ControlButton*>(n)) b->setTouchPriority(getTouchPriority());

    hideTooltips();
    setMemberVisible("moneyBar", false);
    setMemberVisible("milestoneBackDisabled0", false);
    setMemberVisible("milestoneBackEnabled0", false);
    buildMoneyBar();
    // Must come before the lines below: the normal layout shows messageButton and sets the zone
    // buttons, which are then hidden or chosen anew for the start.
    changeHud(MODE_NORMAL);
    // Starting figures for the offers; setFbCoinValue() and setTwitterCoinValue() can replace the
    // first two later.
    if (Label* l = label("facebookCoinValue")) l->setString("20");
    if (Label* l = label("twitterCoinValue")) l->setString("20");
    if (Label* l = label("googleCoinValue")) l->setString("20");
    if (Label* l = label("videoCoinValue")) l->setString("2");
    setMemberVisible("ysoldeLayer", false);
    for (const char* z : {"eastzoneButton", "westzoneButton", "eastzonebwButton", "westzonebwButton"})
        setMemberVisible(z, false);
    if (GameClass* g = game())
        if (g->getPlayerLevel() >= g->zoneUnlockLevel) setMemberVisible("westzoneButton", true);
    if (ControlButton* google = button("googleButton"))
        if (auto bg = Scale9Sprite::create(Utility::hudPath + "google_disable.png"))
            google->setBackgroundForState(bg, ControlState::Disabled);
    setMemberVisible("amazonButton", false);
    // One store button shows at a time; with amazonButton hidden just above, it is googleButton.
    if (Node* google = member("googleButton")) {
        Node* amazon = member("amazonButton");
        google->setVisible(!(amazon && amazon->isVisible()));
    }
    setMemberVisible("freecoinButton", false);
    setMemberVisible("massageNotification", false);
    setMemberVisible("messageButton", false);
    setMemberEnabled("flipButton", false);
}

// ---------------------------------------------------------------- setters

void Hud::setPlayerLevel(int level, bool announce) {
    // The names are crossed: the level goes into XPText, while setPlayerXP() writes the experience
    // into levelText.
    if (XPText) XPText->setString(Utility::convertIntToStr(level));
    // Without announce only the number changes, with no event, sound or celebration.
    if (!announce) return;
    analytics("game_event", "GameLevelUp", Utility::convertIntToStr(level).c_str());
    Utility::getInstance()->playSound(Utility::SOUND_LEVEL_UP);
    celebrateLevel();
}

// The level-up popup can be closed at once: the badge itself tells of the new level for a
// few seconds, the star and its number swelling (no further than the screen's top edge) and
// shrinking over a pulsing halo.
void Hud::celebrateLevel() {
    // A beat is one swell and one shrink of kLevelBeat each, hence the factor 2. The cast drops a
    // part beat, so the celebration never runs over its time by one.
    const int beats = static_cast<int>(kLevelCelebrationSeconds / (2 * kLevelBeat));
    for (Node* n : {static_cast<Node*>(sprite("levelStar")), static_cast<Node*>(XPText)}) {
        if (!n) continue;
        // A second level-up during the celebration starts it afresh. Without the stop and the
        // reset to 1, two pulses would work on the scale at once and the new one would begin from
        // a half-swollen size.
        n->stopActionByTag(kLevelCelebrationTag);
        n->setScale(1);
        Ptr<Action> pulse = Sequence::create(
            Repeat::create(Sequence::create(EaseSineOut::create(ScaleTo::create(kLevelBeat, 1.2f)),
                                            EaseSineIn::create(ScaleTo::create(kLevelBeat, 1.0f))),
                           static_cast<unsigned>(beats)),
            CallFunc::create([n] { n->setScale(1); }));
        pulse->setTag(kLevelCelebrationTag);
        n->runAction(pulse);
    }
    if (Sprite* glow = sprite("levelGlow")) {
        glow->stopActionByTag(kLevelCelebrationTag);
        glow->setVisible(true);
        glow->setOpacity(0);
        // Swings between full and 90 opacity for as many beats as the star, then fades out and
        // hides. The final hide also makes isCelebratingLevel() turn false.
        Ptr<Action> halo = Sequence::create(
            Repeat::create(Sequence::create(FadeTo::create(kLevelBeat, 255), FadeTo::create(kLevelBeat, 90)),
                           static_cast<unsigned>(beats)),
            FadeTo::create(kLevelBeat, 0), Hide::create());
        halo->setTag(kLevelCelebrationTag);
        glow->runAction(halo);
    }
}

bool Hud::isCelebratingLevel() const {
    const Sprite* glow = sprite("levelGlow");
    // Judges by the halo alone: in a layout without levelGlow this is false even while the star
    // still pulses.
    return glow && glow->isVisible() && glow->getActionByTag(kLevelCelebrationTag);
}

float Hud::levelBarFraction(int xp, int levelStartXp, int nextLevelXp) {
    // At the last level there is no next one: the bar stays full.
    if (nextLevelXp <= levelStartXp) return 1.0f;
    // For a level that runs from 100 to 300 XP, 150 gives 50 / 200 = 0.25. The check above rules
    // out a division by zero, and the clamp keeps XP outside the level from shrinking the bar
    // below empty or stretching it past full.
    const float f = static_cast<float>(xp - levelStartXp) / static_cast<float>(nextLevelXp - levelStartXp);
    return std::clamp(f, 0.0f, 1.0f);
}

void Hud::setPlayerCoins(int coins) {
    if (CoinsText) CoinsText->setString(Utility::convertIntToStr(coins));
    // Played on each call, also when the amount is the same as before; the BM cash and conmat
    // setters are silent.
    Utility::getInstance()->playSound(Utility::SOUND_COIN);
}

void Hud::setPlayerBMMoney(int cash) {
    if (BMMoneyText) BMMoneyText->setString(Utility::convertIntToStr(cash));
}

void Hud::setPlayerConmat(int conmat) {
    if (constructionText) constructionText->setString(Utility::convertIntToStr(conmat));
}

void Hud::setPlayerXP(int xp, int next, float fraction) {
    // 120 XP with the next level at 300 reads "120/300". When next lies below xp, as with 900 and
    // 500, only "900" is shown.
    if (levelText)
        levelText->setString(next < xp ? Utility::convertIntToStr(xp)
                                       : Utility::convertIntToStr(xp) + "/" + Utility::convertIntToStr(next));
    // The fraction is used as the scale without a check, so it must already lie between 0 and 1,
    // as levelBarFraction() returns it.
    if (levelBar) levelBar->setScaleX(fraction);
}

void Hud::setWorkersCount(int available, int total) {
    // Stores the counts as well as showing them. The table holds assigned workers, not free ones:
    // 3 available of 10 are saved as 10 and 7 and shown as "3/10". Without a database helper only
    // the label changes.
    if (MainClass* m = mainScene())
        if (m->sqlHelper)
            m->sqlHelper->runQuery("update workers count",
                                   "UPDATE PlayerHUD SET TotalWorkers = " + Utility::convertIntToStr(total) +
                                       ", AssignedWorkers = " + Utility::convertIntToStr(total - available));
    if (workerText) workerText->setString(Utility::convertIntToStr(available) + "/" + Utility::convertIntToStr(total));
}

void Hud::setGameTime(const std::string& text) {
    if (timer) timer->setString(text);
}

void Hud::setMoneyBar(int percent) {
    if (!moneyBarProgress) return;
    // Starts from the percentage shown at this moment, so the bar glides to the new value in 0.2 s
    // instead of jumping.
    moneyBarProgress->runAction(
        ProgressFromTo::create(0.2f, moneyBarProgress->getPercentage(), static_cast<float>(percent)));
}

void Hud::setMilestoneBack(int index, bool reached) {
    // Indices outside 0 to 5 have no pictures and are ignored. For the others one of the two
    // pictures shows and its twin is hidden.
    if (index < 0 || index > 5) return;
    const std::string i = std::to_string(index);
    setMemberVisible("milestoneBackEnabled" + i, reached);
    setMemberVisible("milestoneBackDisabled" + i, !reached);
}

namespace {
// The position in this table and the next is the kind number that setPowerUpAvailable() and
// powerUpIndicator() take, so both must keep the same order.
const char* const kPowerUpEnabled[4] = {"timerPowerUpEnabled", "multiplier15XEnabled", "multiplier2XEnabled",
                                        "multiplier25XEnabled"};
const char* const kPowerUpDisabled[4] = {"timerPowerUpDisabled", "multiplier15XDisabled", "multiplier2XDisabled",
                                         "multiplier25XDisabled"};
}  // namespace

void Hud::setPowerUpAvailable(int kind, bool available) {
    if (kind < 0 || kind > 3) return;
    setMemberVisible(kPowerUpEnabled[kind], available);
    setMemberVisible(kPowerUpDisabled[kind], !available);
}

Sprite* Hud::powerUpIndicator(int kind) const {
    if (kind < 0 || kind > 3) return nullptr;
    // Gives the enabled picture whether or not it is visible at the moment.
    return sprite(kPowerUpEnabled[kind]);
}

void Hud::setFbCoinValue(const std::string& text) {
    if (Label* l = label("facebookCoinValue")) l->setString(text);
}

void Hud::setTwitterCoinValue(const std::string& text) {
    if (Label* l = label("twitterCoinValue")) l->setString(text);
}

void Hud::setQuestNumber(int count) {
    if (questNotification) {
        if (count > 0) {
            GameClass* g = game();
            MainClass* m = mainScene();
            bool editing = g && g->isEditModeEnabled();
            bool playing = m && m->miniGame;
            // During editing or a minigame the badge is not brought up, but its number and bounce
            // are still prepared for later.
            if (!editing && !playing) questNotification->setVisible(true);
            // A repeated call must not stack a second bounce on the first. Stopping can leave the
            // badge up to 8 too high, so it is put back at its base before the new bounce starts.
            questNotification->stopAllActions();
            questNotification->setPosition(320, 100);
            // Up with an ease-in and exactly back down again.
            auto up = EaseIn(MoveBy::create(0.5f, Vec2(0, 8)), 2.5f);
            auto down = EaseOut(MoveBy::create(0.5f, Vec2(0, -8)), 2.5f);
            questNotification->runAction(RepeatForever::create(Sequence::create(up, down)));
            // Runs for every count above zero, so a return to the normal layout through
            // changeHud() sets it off again while completed quests are counted.
            Utility::getInstance()->showQuestCompletionAnim();
        } else {
            questNotification->setVisible(false);
            questNotification->stopAllActions();
        }
    }
    if (questNo) questNo->setString(Utility::convertIntToStr(count));
}

void Hud::showSoundBtn() {
    // Reads mode, so changeHud() has to store the new mode before it calls this.
    if (mode == MODE_PLACEMENT) return;
    setMemberVisible("soundButton", Utility::isMusicOn);
    setMemberVisible("soundButtonOff", !Utility::isMusicOn);
}

void Hud::hideSoundBtn() {
    setMemberVisible("soundButton", false);
    setMemberVisible("soundButtonOff", false);
}

void Hud::showGrid(bool show) {
    // Has no effect before the scene and its world exist.
    if (MainClass* m = mainScene())
        if (m->world) m->world->showGrid(show);
}

// ---------------------------------------------------------------- modes

void Hud::changeHud(int m) {
    if (m < MODE_NORMAL || m > MODE_PLACEMENT) return;
    // Stored before the switch because showSoundBtn() reads it: on the way from placement back to
    // normal, the old value would keep the sound button hidden.
    mode = m;
    MainClass* main = mainScene();
    GameClass* g = game();
    auto clouds = [main](bool v) {
        if (main && main->clouds) main->clouds->setVisible(v);
    };
    auto show = [this](std::initializer_list<const char*> names, bool v) {
        for (const char* n : names) setMemberVisible(n, v);
    };

    switch (m) {
        case MODE_NORMAL: {
            show({"workerLayer", "levelLayer", "shopButton", "questButton", "messageButton", "minigameButton",
                  "warehouseButton", "editButton", "BMMoneyIAPButton", "coinsIAPButton", "materialButton",
                  "questNotification"},
                 true);
            clouds(true);
            // The free-cash button is brought up while at least one of the three offers is still
            // open.
            if (g && (!g->facebookLiked || !g->twitterFollowing || !g->googleShared))
                setMemberVisible("ysoldeButton", true);
            show({"powerupLayer", "timerLayer", "moneyBarLayer", "roadButton", "doneButton", "flipButton",
                  "moveButton", "demolishButton"},
                 false);
            // One zone button at a time: they share a place.
            if (g && g->currentWorld == WEST_ZONE) {
                setMemberVisible("eastzoneButton", true);
                setMemberVisible("westzoneButton", false);
                setMemberVisible("westzonebwButton", false);
            } else {
                // The unlock level itself already opens the zone. Below it, or without a game, the
                // locked button takes the place of the open one.
                const bool open = g && g->getPlayerLevel() >= g->zoneUnlockLevel;
                setMemberVisible("eastzoneButton", false);
                setMemberVisible("westzoneButton", open);
                setMemberVisible("westzonebwButton", !open);
            }
            showSoundBtn();
            // questNotification was shown with the group above; a count of 0 hides it again here.
            setQuestNumber(main && main->questManager ? main->questManager->completedCount : 0);
            // Returns instead of breaking, since the shared ending after the switch would hide the
            // bank buttons, the material button and the quest badge again.
            return;
        }
        case MODE_MINIGAME: {
            clouds(false);
            show({"ysoldeLayer", "workerLayer", "ysoldeButton", "eastzoneButton", "westzoneButton",
                  "eastzonebwButton", "westzonebwButton", "levelLayer", "warehouseButton", "shopButton",
                  "questButton", "messageButton", "minigameButton", "roadButton", "editButton", "doneButton"},
                 false);
            hideSoundBtn();
            show({"powerupLayer", "timerLayer", "moneyBarLayer"}, true);
            // Each power-up starts with its disabled picture until setPowerUpAvailable() swaps the
            // pair.
            show({"timerPowerUpDisabled", "multiplier15XDisabled", "multiplier2XDisabled", "multiplier25XDisabled"},
                 true);
            const char* active[] = {"timerPowerUpEnabled", "multiplier15XEnabled", "multiplier2XEnabled",
                                    "multiplier25XEnabled"};
            for (int i = 0; i < 4; ++i)
                if (Node* n = member(active[i])) {
                    n->setVisible(false);
                    // The enabled pictures get z orders 2 to 5, in table order.
                    if (n->getParent()) n->getParent()->reorderChild(n, 2 + i);
                }
            break;
        }
        case MODE_EDIT: {
            clouds(false);
            show({"ysoldeLayer", "ysoldeButton", "shopButton", "questButton", "messageButton", "minigameButton",
                  "warehouseButton", "eastzoneButton", "westzoneButton", "westzonebwButton", "editButton",
                  "BMMoneyIAPButton", "coinsIAPButton", "questNotification", "materialButton"},
                 false);
            hideSoundBtn();
            show({"roadButton", "doneButton", "moveButton", "demolishButton"}, true);
            setMemberVisible("flipButton", false);
            // The flip button is hidden in this layout, so the demolish button moves into its
            // place.
            if (Node* demolish = member("demolishButton"))
                if (Node* flip = member("flipButton")) demolish->setPosition(flip->getPosition());
            // Skips the shared ending, as everything it hides has already been hidden above.
            return;
        }
        case MODE_PLACEMENT: {
            // The grid stays on until donePressed() has placed the building and turns it off.
            showGrid(true);
            clouds(false);
            show({"ysoldeLayer", "ysoldeButton", "shopButton", "questButton", "messageButton", "minigameButton",
                  "warehouseButton", "editButton", "eastzoneButton", "westzoneButton", "westzonebwButton"},
                 false);
            hideSoundBtn();
            setMemberVisible("doneButton", true);
            // Leaves through the shared ending below, which hides the bank buttons, the material
            // button and the quest badge for this layout.
            break;
        }
    }
    // The minigame and placement layouts end alike.
    show({"BMMoneyIAPButton", "coinsIAPButton", "materialButton", "questNotification"}, false);
    hideSoundBtn();
}

// ---------------------------------------------------------------- presses

bool Hud::tutorialPagesShowing() const { return !isTouchEnabled(); }

void Hud::hideTooltips() {
    // Hides all six without looking at activeTooltip, which keeps its last value.
    for (const char* t : kTooltips) setMemberVisible(t, false);
}

void Hud::showTooltip(int which) {
    activeTooltip = which;
    // which counts from 1 and is not checked here: a caller must pass 1 to 6, as pressedByName()
    // does with its index plus one.
    setMemberVisible(kTooltips[which - 1], true);
    // Two lines want more than a glance: a second was gone before it could be read.
    scheduleOnce(
        [this](float) {
            unschedule(kTooltipTimer);
            if (activeTooltip >= 1 && activeTooltip <= 6) setMemberVisible(kTooltips[activeTooltip - 1], false);
        },
        kTooltipSeconds, kTooltipTimer);
}

void Hud::onButtonPressed(ControlButton* sender) {
    if (!sender || tutorialPagesShowing()) return;
    // A press can lead to a popup, a map switch or a mode change, so the Hud holds itself until
    // the handlers below have returned.
    Ptr<Hud> keep(this);
    if (GameClass* g = game())
        if (g->openActionRing) {
            // An accepted press closes an open action ring, whichever button it was. The pointer
            // is cleared at once because removal may free the ring.
            g->openActionRing->removeFromParent();
            g->openActionRing = nullptr;
        }
    const std::string name = nameForTag(sender->getTag());
    // The timer hides whatever activeTooltip names when it fires, so one left over from an earlier
    // press would cut the next tooltip short.
    unschedule(kTooltipTimer);
    hideTooltips();
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON_GENERIC);

    bool handled = false;
    pressedByTag(sender->getTag(), handled);
    if (!handled) pressedByName(name);
}

void Hud::pressedByTag(int tag, bool& handled) {
    // Assumed from the start and taken back only in the default case. An early return, such as for
    // a missing panel, therefore still counts as handled and does not go on to pressedByName().
    handled = true;
    MainClass* m = mainScene();
    GameClass* g = game();
    switch (tag) {
        case TAG_YSOLDE: {
            Node* panel = member("ysoldeLayer");
            if (!panel) return;
            // The same button opens and closes the panel; the offers are brought up to date only
            // on opening.
            panel->setVisible(!panel->isVisible());
            if (panel->isVisible()) refreshFreeCashOffers();
            return;
        }
        case TAG_WEST_ZONE:
            // Without a scene or a game the map stays, but the two zone buttons still change
            // places.
            if (m && g) m->switchMap(WEST_ZONE);
            setMemberVisible("westzoneButton", false);
            setMemberVisible("eastzoneButton", true);
            return;
        case TAG_EAST_ZONE:
            if (m && g) m->switchMap(EAST_ZONE);
            // Going back east offers the west button only to a player of at least the unlock
            // level.
            if (g && g->getPlayerLevel() >= g->zoneUnlockLevel) setMemberVisible("westzoneButton", true);
            setMemberVisible("eastzoneButton", false);
            return;
        case TAG_FACEBOOK:
        case TAG_TWITTER:
        case TAG_GOOGLE:
        case TAG_AMAZON:
            freeCashOffer(tag);
            return;
        case TAG_VIDEO:
            FacebookInterface::watchVideo();
            analytics("ui_action", "FreeCash-GPlay", "Opening Tapjoy video Ad");
            return;
        case TAG_WEST_ZONE_LOCKED:
            if (g)
                g->showPopUp(FEEDBACK_MESSAGE, g->gameText["new_map_locked_1"] + " " +
                                                   Utility::convertIntToStr(g->zoneUnlockLevel) + " " +
                                                   g->gameText["new_map_locked_2"]);
            return;
        case TAG_MATERIAL:
            if (!g) return;
            // The popup has to be shown before popupFor() can find it. The cast gives null if
            // another popup or none answers, and the materials page is then left alone.
            g->showPopUp(SHOP_POPUP);
            if (auto* shop = dynamic_cast<ShopPopup*>(g->popupFor(SHOP_POPUP))) shop->showProductionMaterials();
            return;
        case TAG_FREE_GIFT:
            FacebookInterface::sendFBRequest("Free Gift", "5", "conmat", "2");
            return;
        case TAG_MESSAGE:
            if (g) g->showPopUp(MESSAGE_POPUP);
            return;
        default:
            handled = false;
    }
}

void Hud::refreshFreeCashOffers() {
    GameClass* g = game();
    if (!g) return;
    // Only ever greys buttons: an offer once taken is not opened again here. The googleShared flag
    // covers both store buttons, since they stand for the same offer.
    if (g->facebookLiked) setMemberEnabled("facebookLikeButton", false);
    if (g->googleShared) {
        setMemberEnabled("googleButton", false);
        setMemberEnabled("amazonButton", false);
    }
    if (g->twitterFollowing) setMemberEnabled("twitterFollowButton", false);
}

void Hud::freeCashOffer(int tag) {
    GameClass* g = game();
    if (!g) return;
    // Any tag other than Facebook's and Twitter's ends up as the store offer, so this starting
    // value needs no change in the default case.
    GameClass::FreeCashOffers offer = GameClass::OFFER_GOOGLE;
    const char *page = "", *flagId = "", *action = "", *label = "";
    switch (tag) {
        case TAG_FACEBOOK:
            offer = GameClass::OFFER_FACEBOOK, page = kFacebookPage, flagId = "facebookLiked";
            action = "FreeCash-Facebook", label = "Opening QVR Facebook page";
            break;
        case TAG_TWITTER:
            offer = GameClass::OFFER_TWITTER, page = kTwitterPage, flagId = "twitterFollowing";
            action = "FreeCash-Twitter", label = "Opening QVR Twitter page";
            break;
        default:  // the store page, from either of its two buttons
            page = kStorePageFromFreeCash, flagId = "googleShared", action = "FreeCash-GPlay";
            label = "Opening QVR Play Store page";
            break;
    }
    // Pays, greys the offer's buttons and writes its row, the first time only.
    g->takeFreeCashOffer(offer);
    // Opens on every press, also when the offer was taken before and pays nothing more.
    FacebookInterface::openURL(page);
    analytics("ui_action", action, label);
    if (MainClass* m = mainScene())
        if (m->sqlHelper)
            m->sqlHelper->runQuery("freeCashFacebook", "UPDATE FreeCash SET Value = 1 WHERE FreeCashId = ?",
                                   {flagId});
}

void Hud::pressedByName(const std::string& name) {
    GameClass* g = game();
    // The index of the button gives the tooltip, counted from 1. A name that matches neither this
    // table nor the chain below, such as the empty name of an untagged button, does nothing.
    for (int i = 0; i < 6; ++i)
        if (name == kTooltipButtons[i]) {
            showTooltip(i + 1);
            return;
        }
    if (name == "BMMoneyIAPButton" || name == "coinsIAPButton") {
        analytics("ui_action", "IAPClicked", "Opening bank popup");
        openBank();
    } else if (name == "shopButton") {
        showShopPopup();
        analytics("ui_action", "ShopBtnClicked", "Opening shop popup");
    } else if (name == "minigameButton") {
        analytics("ui_action", "minigameButton", "minigame button pressed");
        showMinigamePopup();
    } else if (name == "editButton") {
        showGrid(true);
        // Pressed again during editing, the button leaves the mode and the layout as they are.
        if (g && !g->isEditModeEnabled()) {
            g->enableEditMode();
            changeHud(MODE_EDIT);
        }
    } else if (name == "moveButton") {
        // Move, demolish and road exclude each other: choosing one greys the other two, and
        // donePressed() enables them again when the tool is put away.
        if (g && !g->isMovableModeEnabled()) {
            setMemberEnabled("demolishButton", false);
            setMemberEnabled("roadButton", false);
            g->enableMoveMode();
        }
    } else if (name == "demolishButton") {
        if (g && !g->isDemolishModeEnabled()) {
            setMemberEnabled("moveButton", false);
            setMemberEnabled("roadButton", false);
            g->enableDemolishMode();
        }
    } else if (name == "roadButton") {
        if (g && !g->isRoadConstructModeEnabled()) {
            setMemberEnabled("demolishButton", false);
            setMemberEnabled("moveButton", false);
            g->enableRoadConstructMode();
        }
    } else if (name == "doneButton") {
        donePressed();
    } else if (name == "questButton") {
        if (g) g->showPopUp(QUEST_POPUP);
    } else if (name == "warehouseButton") {
        if (g) g->showPopUp(WAREHOUSE_POPUP);
    } else if (name == "soundButton") {
        soundOff();
    } else if (name == "soundButtonOff") {
        soundOn();
    }
}

void Hud::openBank() {
    GameClass* g = game();
    if (!g) return;
    // Comes before the prices because the texts are written into the boxes of the open popup.
    g->showPopUp(BANK_POPUP);
    auto* bank = dynamic_cast<BankPopup*>(g->popupFor(BANK_POPUP));
    if (!bank) return;
    // The store's texts in code order: 10..13, then 50..53.
    const std::vector<std::string>& texts = g->storePriceTexts;
    // A price the store has not supplied becomes an empty text, for which the bank shows the
    // pack's default price.
    auto text = [&texts](size_t i) { return i < texts.size() ? texts[i] : std::string(); };
    for (int i = 0; i < 4; ++i) {
        // For i = 2 the BM-cash pack 12 takes texts[2] and the coin pack 52 takes texts[6].
        bank->setMoneyCost(BankPopup::kFirstMoneyCode + i, text(static_cast<size_t>(i)));
        bank->setCoinCost(BankPopup::kFirstCoinCode + i, text(static_cast<size_t>(4 + i)));
    }
}

void Hud::donePressed() {
    GameClass* g = game();
    if (!g) return;
    // The modes are tried in a fixed order: a building being placed, then moving, demolishing and
    // road building, and plain editing last. One press ends one of them, so leaving a tool and
    // then the edit layout takes two presses.
    if (g->isConstructionModeEnabled()) {
        Building* floating = nullptr;
        for (Building* b : g->buildings)
            if (b->state == FLOATING || b->state == MOVABLE) {
                floating = b;
                break;
            }
        // Construction mode without a floating or movable building falls through to the checks
        // below.
        if (floating) {
            // The list holds bare pointers, and the building is still needed for saving after
            // placeBuilding() and the end of construction mode.
            Ptr<Building> keep(floating);
            // A refused place changes nothing: the layout, the grid and construction mode stay, so
            // the player can try another spot.
            if (!floating->placeBuilding()) return;
            changeHud(MODE_NORMAL);
            showGrid(false);
            g->disableConstructionMode();
            floating->saveMeToDB();
            return;
        }
    }
    if (g->isMovableModeEnabled()) {
        // If move mode declines to end, the other two tools stay greyed.
        if (g->disableMoveMode()) {
            setMemberEnabled("demolishButton", true);
            setMemberEnabled("roadButton", true);
        }
        return;
    }
    if (g->isDemolishModeEnabled()) {
        setMemberEnabled("moveButton", true);
        setMemberEnabled("roadButton", true);
        g->disableDemolishMode();
    } else if (g->isRoadConstructModeEnabled()) {
        setMemberEnabled("demolishButton", true);
        setMemberEnabled("moveButton", true);
        g->disableRoadConstructMode();
    } else {
        // Reached when no tool is active. The normal layout and the hidden grid are restored even
        // if edit mode was already off.
        if (g->isEditModeEnabled()) g->disableEditMode();
        changeHud(MODE_NORMAL);
        showGrid(false);
    }
}

// The switch is kept at once rather than with the next change of coins.
void Hud::saveSoundSetting() {
    MainClass* m = mainScene();
    // Nothing is written while the game is still loading, when the stored values may not all have
    // been read yet.
    if (m && m->game && !m->game->gameLoading && m->sqlHelper) m->sqlHelper->savePlayerHud();
}

void Hud::soundOff() {
    Utility::saveGame();
    Audio::getInstance()->pauseBackgroundMusic();
    Audio::getInstance()->pauseAllEffects();
    // Changed before saveSoundSetting(), so that the save comes after the switch; the saveGame()
    // call above ran with the old value.
    Utility::isMusicOn = false;
    setMemberVisible("soundButton", false);
    setMemberVisible("soundButtonOff", true);
    saveSoundSetting();
}

void Hud::soundOn() {
    Audio* a = Audio::getInstance();
    a->resumeBackgroundMusic();
    a->resumeAllEffects();
    Utility::isMusicOn = true;
    saveSoundSetting();
    // Music that never started (the game was loaded with the sound off) starts now.
    if (!a->isBackgroundMusicPlaying()) {
        MainClass* m = mainScene();
        // Picks the minigame's music during a play and the ordinary background music otherwise.
        Utility::getInstance()->playSound(m && m->miniGame ? Utility::SOUND_MINIGAME_BG : Utility::SOUND_BACKGROUND);
    }
    setMemberVisible("soundButton", true);
    setMemberVisible("soundButtonOff", false);
}

void Hud::showShopPopup() {
    if (GameClass* g = game()) g->showPopUp(SHOP_POPUP);
}

void Hud::showMinigamePopup() {
    GameClass* g = game();
    if (!g) return;
    int factories = 0;
    for (Building* b : g->buildings)
        if (b->buildingType.find("_factory") != std::string::npos) ++factories;
    if (factories > 0) g->showPopUp(POWERUP_POPUP);
    else g->showPopUp(FEEDBACK_MESSAGE, "Build atleast one factory to play MiniGame !!");
}
