/*
 * Gathers the helpers that the rest of the game shares: asset path prefixes, sounds, short sprite
 * effects, text and list handling, lookups of buildings and quests, saving, button building and
 * the names of building states. Most of the effects run through startAnimation, which keeps one
 * running sprite per slot and cleans it up at the end. Lookups reach the game through the
 * MainClass singleton and return an empty result when there is no game or quest manager. The path
 * constants are built during static initialisation, while the window sizes are read when the
 * shared object is first created.
 */
#include "app/Utility.h"

#include <cstdarg>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <iterator>

#include "app/MainClass.h"
#include "buildings/Building.h"
#include "eng/Action.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "persistence/SQLHelper.h"
#include "state/GameClass.h"
#include "ui/Hud.h"

using namespace eng;

namespace {
// Puts a slash between pieces and, by default, one at the end, so a file name can be appended
// directly: "images" and "shop" give "images/shop/".
std::string join(std::initializer_list<const char*> pieces, bool trailingSlash = true) {
    std::string out;
    for (const char* p : pieces) {
        if (!out.empty()) out += "/";
        out += p;
    }
    if (trailingSlash) out += "/";
    return out;
}

// The format must hold exactly one conversion for an int. Results longer than 127 characters are
// cut off.
std::string frameName(const char* fmt, int i) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, i);
    return buf;
}

// Where a reward animation meets the HUD: on the screen, the node's own place moved by `offset`.
// The fixed spots (`fallback`) belonged to another top bar: ours puts the coins where that one had
// its BM cash, so a coin flew to the wrong counter. Without the node the fixed spot is kept.
Vec2 onHud(const Node* node, Vec2 offset, Vec2 fallback) {
    // Without a parent there is no space to convert from, so a detached node counts as absent. A
    // node's position is in its parent's space, which is why the parent does the conversion; the
    // offset is added afterwards, in world units.
    if (!node || !node->getParent()) return fallback;
    return node->getParent()->convertToWorldSpace(node->getPosition()) + offset;
}

// Asks hasInstance first, so that looking for the HUD doesn't itself create the MainClass object.
Hud* theHud() { return MainClass::hasInstance() ? MainClass::getInstance()->hud : nullptr; }
}  // namespace

Utility* Utility::instance = nullptr;
bool Utility::isMusicOn = true;

// The only path built without a closing slash, so whoever appends to it must add one. These
// constants are set in order within this file, but C++ doesn't fix their order against statics
// elsewhere, so the initialiser of another file's static must not read them.
const std::string Utility::artRootPath = join({"art_assets", "1280x720_v3", "Resources", "images"}, false);
const std::string Utility::imagesPath = join({"images"});
const std::string Utility::commonAssetsPath = join({"images", "common_assets"});
const std::string Utility::shopPath = join({"images", "shop"});
const std::string Utility::ccbiPath = join({"ccbi"});
const std::string Utility::xmlPath = join({"XML"});
const std::string Utility::powerUpPath = join({"images", "power_up"});
const std::string Utility::recruitWorkersPath = join({"images", "recruit_workers"});
const std::string Utility::titleIconsPath = join({"images", "title_icons"});
const std::string Utility::researchCenterPath = join({"images", "research_center"});
const std::string Utility::messagePopupPath = join({"images", "message_popup"});
const std::string Utility::recipeItemsPath = join({"images", "receipe_items"});
const std::string Utility::recipeUnlockPath = join({"images", "reciepe_unlock"});
const std::string Utility::gameAssetsPath = join({"images", "game_assets"});
const std::string Utility::resBuildingPath = join({"images", "game_assets", "res"});
const std::string Utility::factoryBuildingPath = join({"images", "game_assets", "factory"});
const std::string Utility::rndBuildingPath = join({"images", "game_assets", "rnd"});
const std::string Utility::trainingBuildingPath = join({"images", "game_assets", "training"});
const std::string Utility::rcBuildingPath = join({"images", "game_assets", "rc"});
const std::string Utility::shopRawMaterialPath = join({"images", "shop_raw_material"});
const std::string Utility::commoditiesPath = join({"images", "commodities"});
const std::string Utility::warehousePath = join({"images", "warehouse"});
const std::string Utility::tutorialPath = join({"images", "tutorial_new_2"});
const std::string Utility::hudPath = join({"images", "hud"});
const std::string Utility::musicPath = join({"music"});
const std::string Utility::shopRcPath = join({"images", "shop", "rc"});
const std::string Utility::minigameHudPath = join({"images", "minigame", "HUD"});
const std::string Utility::bankPath = join({"images", "bank"});
const std::string Utility::researchMaterialIconPath = join({"images", "research_center", "material_icon"});
const std::string Utility::animationsPath = join({"images", "animations"});
const std::string Utility::mainMenuPath = join({"images", "main_menu"});
const std::string Utility::fontsPath = join({"fonts"});

// Created on first use and not guarded by a lock. The object takes a reference to itself, so a
// balanced retain and release elsewhere can't destroy it.
Utility* Utility::getInstance() {
    if (!instance) {
        instance = new Utility();
        instance->retain();
    }
    return instance;
}

// The sizes are copied once, from whatever the Director reports at the first getInstance call. The
// view must be set up before that, and a later change of size isn't picked up here.
Utility::Utility() {
    Director* d = Director::getInstance();
    Size s = d->getVisibleSize();
    windowWidth = s.width;
    windowHeight = s.height;
    Size px = d->getWinSizeInPixels();
    windowWidthPx = px.width;
    windowHeightPx = px.height;
}

// The file names are indexed by the sound's number, so the two lists must keep the same order.
std::string Utility::soundFile(SoundType t) {
    static const char* files[] = {"background.ogg",      "button_sound.ogg",      "buttons_generic.ogg",
                                  "coin_movement.ogg",   "contruct_complete.ogg", "contruct_progress.ogg",
                                  "demolish.ogg",        "level_up.ogg",          "minigame_bg.ogg",
                                  "product_collect.ogg", "research_completed.ogg"};
    // Values outside the list give an empty string, which playSound takes to mean there is nothing
    // to play. A sound added after the last one needs this bound moved too.
    if (t < 0 || t > SOUND_RESEARCH_COMPLETE) return "";
    return musicPath + files[t];
}

// Only the looping construction sound returns an id, because it plays until someone passes that id
// to stopSound. Everything else returns 0.
unsigned Utility::playSound(SoundType t) {
    // Despite its name the flag silences effects as well as music. It is tested only when a sound
    // starts, so clearing it doesn't stop one already playing.
    if (!isMusicOn) return 0;
    Audio* a = Audio::getInstance();
    switch (t) {
        case SOUND_BACKGROUND:
        case SOUND_MINIGAME_BG:
            a->playBackgroundMusic(soundFile(t), true);
            return 0;
        case SOUND_CONSTRUCT_PROGRESS:
            return a->playEffect(soundFile(t), true);
        default:
            if (soundFile(t).empty()) return 0;
            a->playEffect(soundFile(t), false);
            return 0;
    }
}

void Utility::stopSound(unsigned id) { Audio::getInstance()->stopEffect(id); }

// Runs an action on a sprite, then removes the sprite. The slot holds the running sprite, so
// starting the same effect again replaces the old one instead of stacking a second on top.
void Utility::startAnimation(Ptr<Sprite>& slot, Ptr<Sprite> node, Node* parent, int z, Ptr<FiniteTimeAction> action,
                             std::function<void()> onDone) {
    // Stopping the actions also drops the old closing callback, so the onDone of an interrupted
    // animation never runs. The slot is cleared even if the new node or parent turns out to be
    // null.
    if (slot) {
        slot->stopAllActions();
        slot->removeFromParent();
        slot.reset();
    }
    if (!node || !parent) return;
    parent->addChild(node, z);
    slot = node;
    // The callback keeps the address of the slot, so the slot must outlive the animation. The
    // callers here pass fields of the shared Utility object, never locals.
    Ptr<Sprite>* slotPtr = &slot;
    Sprite* self = node.get();
    auto finish = CallFunc::create([slotPtr, self, onDone] {
        if (onDone) onDone();
        // Holds a reference through the next two steps. The slot and the parent may own the last
        // ones, and without this the sprite could be destroyed before removeFromParent has
        // finished.
        Ptr<Sprite> keep(self);
        // Clears the slot only if it still holds this sprite, so a newer animation in the same
        // slot isn't dropped.
        if (slotPtr->get() == self) slotPtr->reset();
        self->removeFromParent();
    });
    node->runAction(Sequence::create(action, finish));
}

// The coin starts at p at four times its size and shrinks to normal as it flies for 0.5 seconds.
// Then 11 frames of 0.05 seconds play at the counter, about 1.05 seconds in all.
void Utility::showCoinsGainAnimation(Vec2 p) {
    std::vector<std::string> names;
    // Frame names are padded to two digits, hence one loop for 1 to 9 with a written zero and
    // another for 10 and 11.
    for (int i = 1; i <= 9; ++i) names.push_back(frameName("coin_anim0%d.png", i));
    for (int i = 10; i <= 11; ++i) names.push_back(frameName("coin_anim%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName("coin_small.png");
    if (!sprite) return;
    sprite->setPosition(p);
    sprite->setScale(4);
    Hud* hud = theHud();
    // The result of onHud is in world coordinates and is used as a position under MainClass, so
    // this relies on the two spaces matching.
    const Vec2 to = onHud(hud ? hud->coinIcon : nullptr, Vec2(), Vec2(943, windowHeight - 26));
    auto fly = Spawn::create(MoveTo::create(0.5f, to), ScaleTo::create(0.5f, 1));
    auto frames = Animate::create(Animation::createWithFrameNames(names, 0.05f));
    startAnimation(coinGain_, sprite, MainClass::getInstance(), 101, Sequence::create(fly, frames));
}

void Utility::showCoinsDeductAnimation() {
    std::vector<std::string> names;
    for (int i = 1; i <= 3; ++i) names.push_back(frameName("coin_minus0%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName(names[0]);
    if (!sprite) return;
    Hud* hud = MainClass::getInstance()->hud;
    Node* coinIcon = hud ? hud->coinIcon : nullptr;
    // In the coin icon's place, which it stands in for while it plays.
    sprite->setPosition(onHud(coinIcon, Vec2(), Vec2(0.6f * windowWidth, windowHeight - 26)));
    // Hidden until the closing callback shows it again. If a second deduction starts before the
    // first ends, the first callback is lost with its actions, and the second one restores the
    // icon.
    if (coinIcon) coinIcon->setVisible(false);
    // The HUD may be replaced while the animation plays; look the icon up again at the end.
    startAnimation(coinDeduct_, sprite, MainClass::getInstance(), 300,
                   Animate::create(Animation::createWithFrameNames(names, 0.05f)), [] {
                       Hud* h = MainClass::getInstance()->hud;
                       if (h && h->coinIcon) h->coinIcon->setVisible(true);
                   });
}

// Plays 11 frames on one spot for about 0.55 seconds. The position is counted down from the top
// edge, so it follows the window height but not the HUD's layout.
void Utility::showXPGainAnimation() {
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back(frameName("xp_anim0%d.png", i));
    for (int i = 10; i <= 11; ++i) names.push_back(frameName("xp_anim%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName(names[0]);
    if (!sprite) return;
    sprite->setPosition(144, windowHeight - 32);
    startAnimation(xpGain_, sprite, MainClass::getInstance(), 3,
                   Animate::create(Animation::createWithFrameNames(names, 0.05f)));
}

// The sprite is a child of the HUD, unlike the coin effects, so its position must be in HUD space.
// With no HUD nothing is shown.
void Utility::showBankMoneyLossAnim() {
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back(frameName("rs_minus%d.png", i));
    Hud* hud = MainClass::getInstance()->hud;
    if (!hud) return;
    auto sprite = Sprite::createWithSpriteFrameName("rs_minus1.png");
    if (!sprite) return;
    // On the BM cash icon, which stands 72 points left of the figure.
    sprite->setPosition(hud->convertToNodeSpace(
        onHud(hud->label("BMMoneyText"), Vec2(-72, 0), hud->convertToWorldSpace(Vec2(638, windowHeight - 23)))));
    startAnimation(bmLoss_, sprite, hud, 10, Animate::create(Animation::createWithFrameNames(names, 1.0f / 30)));
}

// Plays 10 frames over the quest button in a third of a second. It is dropped, not postponed,
// while one of the tested building modes is on or a minigame is open.
void Utility::showQuestCompletionAnim() {
    MainClass* m = MainClass::getInstance();
    GameClass* g = m->game;
    if (!m->hud) return;
    if (g && (g->isEditModeEnabled() || g->isConstructionModeEnabled() || g->isDemolishModeEnabled() ||
              g->isRoadConstructModeEnabled()))
        return;
    if (m->miniGame) return;
    std::vector<std::string> names;
    for (int i = 1; i <= 9; ++i) names.push_back(frameName("quest_animation_0%d.png", i));
    names.push_back(frameName("quest_animation_%d.png", 10));
    auto sprite = Sprite::createWithSpriteFrameName("quest_animation_01.png");
    if (!sprite) return;
    // Over the quest button, wherever the HUD's layout puts it.
    Vec2 at(280, 50);
    if (Node* button = m->hud->member("questButton")) {
        // The bounding box is in the space of the button's parent, which need not be the HUD. Its
        // centre therefore goes through world space before it is used as a HUD position.
        const Rect box = button->getBoundingBox();
        at = Vec2(box.getMidX(), box.getMidY());
        if (Node* parent = button->getParent()) at = m->hud->convertToNodeSpace(parent->convertToWorldSpace(at));
    }
    sprite->setPosition(at);
    startAnimation(quest_, sprite, m->hud, 10, Animate::create(Animation::createWithFrameNames(names, 1.0f / 30)));
}

// Doesn't use startAnimation, because the caller chooses the parent. The returned sprite must be
// added to a node to be seen, and only the newest glint lives: a previous one is stopped and
// removed first.
Ptr<Sprite> Utility::showGlintAnim(Vec2 p) {
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i) names.push_back(frameName("glint_%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName(names[0]);
    if (!sprite) return nullptr;
    sprite->setPosition(p);
    Sprite* raw = sprite.get();
    if (glint_) {
        glint_->stopAllActions();
        glint_->removeFromParent();
    }
    glint_ = sprite;
    // The caller adds it; it removes itself when the sparkle ends.
    raw->runAction(Sequence::create(Animate::create(Animation::createWithFrameNames(names, 1.0f / 30)),
                                    CallFunc::create([this, raw] {
                                        // Keeps the sprite alive while the slot and then the
                                        // parent let go of it, as in startAnimation.
                                        Ptr<Sprite> keep(raw);
                                        if (glint_.get() == raw) glint_.reset();
                                        raw->removeFromParent();
                                    })));
    return sprite;
}

// The icon flies for 0.6 seconds and shrinks to a tenth of its size on the way. The fixed spot is
// the target when there is no HUD or no such button.
void Utility::showProductAnimation(Vec2 p) {
    auto sprite = Sprite::createWithSpriteFrameName("production_icon.png");
    if (!sprite) return;
    sprite->setPosition(p);
    // Into the warehouse's button, where the goods are kept.
    Hud* hud = theHud();
    const Vec2 to = onHud(hud ? hud->member("warehouseButton") : nullptr, Vec2(), Vec2(490, 30));
    startAnimation(product_, sprite, MainClass::getInstance(), 3,
                   Spawn::create(MoveTo::create(0.6f, to), ScaleTo::create(0.6f, 0.1f)));
}

// Loops for ever and is held in no slot, so the caller owns it: it must be added to a parent, and
// it ends when that parent lets go of it. Null means the first frame couldn't be loaded.
Ptr<Sprite> Utility::addFountainAnimClip() {
    std::vector<std::string> names;
    for (int i = 1; i <= 3; ++i) names.push_back(frameName("fountain_0%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName(names[0]);
    if (!sprite) return nullptr;
    sprite->runAction(RepeatForever::create(Animate::create(Animation::createWithFrameNames(names, 0.1f))));
    return sprite;
}

// Same ownership as the fountain, with six frames, so one round takes 0.6 seconds instead of 0.3.
Ptr<Sprite> Utility::addPoolAnimClip() {
    std::vector<std::string> names;
    for (int i = 1; i <= 6; ++i) names.push_back(frameName("pool_0%d.png", i));
    auto sprite = Sprite::createWithSpriteFrameName(names[0]);
    if (!sprite) return nullptr;
    sprite->runAction(RepeatForever::create(Animate::create(Animation::createWithFrameNames(names, 0.1f))));
    return sprite;
}

// Shows at most two units and drops the rest without rounding. The limits belong to the smaller
// unit: 60 gives "60s", 61 gives "1 m 1 s", 3600 gives "60 m 0 s", 3661 gives "1 h 1 m" and 90000
// gives "1 d 1 h".
std::string Utility::convertToTimeString(int s) {
    std::ostringstream o;
    if (s <= 60) {
        o << s << "s";
    } else if (s <= 3600) {
        int m = s / 60;
        o << m << " m " << (s - 60 * m) << " s";
    } else if (s <= 86400) {
        o << s / 3600 << " h " << (s % 3600) / 60 << " m";
    } else {
        o << s / 86400 << " d " << (s % 86400) / 3600 << " h";
    }
    return o.str();
}

// A clock of minutes and seconds with no hours, so the minutes can pass 59: 75 gives "01:15" and
// 3600 gives "60:00". Negative input is shown as "00:00".
std::string Utility::convertToTime(int s) {
    if (s < 0) s = 0;
    int m = s / 60, sec = s % 60;
    std::string out = (m < 10 ? "0" : "") + std::to_string(m) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
    return out;
}

std::string Utility::convertIntToStr(int v) { return std::to_string(v); }

int Utility::convertStringToInt(const std::string& text) {
    // A stream's `>> int`, without making a stream and its locale for each number; the text
    // stops at a zero byte as the stream's digits would.
    return SQLHelper::textToInt(text.c_str());
}

// Accepts digits only: an empty text, a sign, a blank or a decimal point gives false, so "-5" is
// not a number here. Length isn't checked, so true doesn't mean that the value fits an int.
bool Utility::isNumber(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Replaces each single quote with a hash and keeps the length. It can't be undone reliably, since
// a hash that was already in the text looks the same afterwards.
std::string Utility::escapeSplChars(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\'') c = '#';
    return out;
}

// Returns the position of the first match, or -1. A match at the very start gives 0, so callers
// must compare with 0 and not treat the result as a truth value.
int Utility::existsInString(const std::string& text, const std::string& part) {
    auto pos = text.find(part);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

std::string Utility::removeFromString(const std::string& text, const std::string& part) {
    return replaceFromString(text, part, "");
}

// Changes the first occurrence only: replacing "a" with "b" in "a_a" gives "b_a". An empty oldPart
// is found at position 0, so newPart is then put in front of the text.
std::string Utility::replaceFromString(const std::string& text, const std::string& oldPart,
                                       const std::string& newPart) {
    auto pos = text.find(oldPart);
    if (pos == std::string::npos) return text;  // callers pass parts that occur; be safe anyway
    std::string out = text;
    out.replace(pos, oldPart.size(), newPart);
    return out;
}

// Splits at the first comma, then splits the remainder at blanks. Later commas stay inside their
// words. A blank straight after the comma, or two in a row, yields an empty piece: "Hi, new boss"
// gives "Hi", "", "new", "boss".
std::vector<std::string> Utility::breakSentence(const std::string& text) {
    auto comma = text.find(',');
    if (comma == std::string::npos) return {text};
    std::vector<std::string> out{text.substr(0, comma)};
    std::string rest = text.substr(comma + 1);
    size_t start = 0, blank;
    while ((blank = rest.find(' ', start)) != std::string::npos) {
        out.push_back(rest.substr(start, blank - start));
        start = blank + 1;
    }
    // The last word has no blank after it, so the loop leaves it for this line.
    out.push_back(rest.substr(start));
    return out;
}

// Returns what follows the last underscore, so "a_b_7" gives "7". An id without an underscore
// comes back whole, and one that ends in an underscore gives an empty string.
std::string Utility::getTypeOfBuilding(const std::string& typeId) {
    auto pos = typeId.rfind('_');
    return pos == std::string::npos ? typeId : typeId.substr(pos + 1);
}

std::string Utility::getNameByType(const std::string& typeId) { return typeId; }

bool Utility::existsInVector(const std::vector<std::string>& list, const std::string& text) {
    for (auto& s : list)
        if (s == text) return true;
    return false;
}

bool Utility::isBeingReserached(const std::vector<std::string>& list, const std::string& text) {
    return !list.empty() && existsInVector(list, text);
}

// Removes the first match and leaves later duplicates in place. It must return right after the
// erase, because the iterator is no longer valid for the loop.
void Utility::removeFromVector(std::vector<std::string>& list, const std::string& text) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == text) {
            list.erase(it);
            return;
        }
}

// Returns the index of the first match or -1, so 0 is a hit, as in existsInString.
int Utility::getIntInVector(const std::vector<int>& list, int v) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == v) return static_cast<int>(i);
    return -1;
}

// With several buildings of the same type this returns the first in the game's list. The pointer
// is only borrowed; the caller doesn't own the building.
Building* Utility::getHandleToBuilding(const std::string& typeId) {
    GameClass* g = MainClass::getInstance()->game;
    if (!g) return nullptr;
    for (Building* b : g->buildings)
        if (b->buildingType == typeId) return b;
    return nullptr;
}

// The uid singles out one building among several of the same type. Both must match, so a right uid
// with the wrong type gives null.
Building* Utility::getHandleToBuilding(const std::string& typeId, int uid) {
    GameClass* g = MainClass::getInstance()->game;
    if (!g) return nullptr;
    for (Building* b : g->buildings)
        if (b->buildingType == typeId && b->uid == uid) return b;
    return nullptr;
}

// Goes from certificate to factory by way of the products, using the shared stem of the ids. For
// "x_cert" it finds the product "x_product", reads its research centre, say "y_rnd", and returns
// "y_factory".
std::string Utility::getFactoryIDFromCertID(const std::string& certId) {
    GameClass* g = MainClass::getInstance()->game;
    if (!g) return "";
    for (const auto& p : g->products) {
        if (existsInString(p.productId, "_product") < 0) continue;
        if (replaceFromString(p.productId, "_product", "_cert") != certId) continue;
        // The first product that matches decides the result: if its research centre lacks the
        // expected part, the search ends with an empty string and later products aren't tried.
        if (existsInString(p.researchCenter, "_rnd") < 0) return "";
        return replaceFromString(p.researchCenter, "_rnd", "_factory");
    }
    return "";
}

// Copies the whole quest over every other object in the list that has the same id. The objects
// stay where they are and only their contents change, so pointers to them remain valid.
void Utility::updateAllQuests(QuestManager::Quest* quest) {
    QuestManager* qm = MainClass::getInstance()->questManager;
    if (!qm || !quest) return;
    for (auto*& q : qm->allQuests)
        if (q != quest && q->questId == quest->questId) *q = *quest;
}

// Compares ids, not pointers, so a separate copy of a quest already on show counts as available.
bool Utility::questAlreadyAvailable(QuestManager::Quest* quest) {
    QuestManager* qm = MainClass::getInstance()->questManager;
    if (!qm || !quest) return false;
    for (auto* q : qm->shownQuests)
        if (q->questId == quest->questId) return true;
    return false;
}

Vec2 Utility::getScreenCenter() const { return Vec2(windowWidth / 2, windowHeight / 2); }

void Utility::saveGame() {
    log("savegame called");
    MainClass* m = MainClass::getInstance();
    // While a game is still loading its state is incomplete, and saving then would write that over
    // the stored one.
    if (!m->game || m->game->gameLoading || !m->sqlHelper) return;
    // Lives until the end of the function, so the game and the optional road save both fall within
    // its scope. It must be declared before the first write.
    SQLHelper::Transaction tx(m->sqlHelper);
    m->sqlHelper->saveGameToDB();
    // Roads are written when edit mode ends; a game left (quit, closed, sent to the background,
    // another zone) while it is still on must not lose the pieces laid so far.
    if (m->game->isEditModeEnabled()) m->sqlHelper->saveRoad();
}

// Formats into a fixed buffer, and text beyond 2047 characters is cut off. The result is then
// passed to log as an argument, so percent signs in it aren't read as a format again.
void Utility::debugLog(const char* tag, const char* fmt, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    log("[%s] %s", tag, buf);
}

namespace {
// Common base of most button makers below. An empty disabled path means that no background is set
// for that state.
Ptr<ControlButton> buttonFrom(const std::string& normal, const std::string& highlighted, const std::string& disabled,
                              const std::string& title, const std::string& font, float size, float bgScale) {
    auto bgN = Scale9Sprite::create(normal);
    auto label = Label::createWithTTF(title, font, size);
    auto button = ControlButton::create(bgN, label);
    button->setBackgroundForState(Scale9Sprite::create(highlighted), ControlState::Highlighted);
    if (!disabled.empty()) button->setBackgroundForState(Scale9Sprite::create(disabled), ControlState::Disabled);
    button->setTitleColorForState(Color3B::WHITE, ControlState::Normal);
    button->setTitleColorForState(Color3B::WHITE, ControlState::Highlighted);
    button->setAdjustBackgroundImage(false);
    if (bgScale != 1) {
        // A state may have no background, for example Disabled when no image was given, hence the
        // null check. Only the backgrounds are scaled; the title keeps its size.
        for (ControlState s : {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled})
            if (auto* bg = button->getBackgroundForState(s)) bg->setScale(bgScale);
    }
    return button;
}
}  // namespace

// The plain form, with a fixed font and size and no image for the disabled state. Once the button
// is in the visible scene, its tag and title are what StateDump::writeNodes lists for it.
Ptr<ControlButton> Utility::makeControlButton(const std::string& normal, const std::string& highlighted, Vec2 pos,
                                              const std::string& title, int tag) {
    auto b = buttonFrom(normal, highlighted, "", title, "Arial Bold.ttf", 28, 1);
    b->setPosition(pos);
    b->setTag(tag);
    return b;
}

Ptr<ControlButton> Utility::makeControlButton(const std::string& normal, const std::string& highlighted,
                                              const std::string& disabled, Vec2 pos, const std::string& title,
                                              int tag) {
    auto b = buttonFrom(normal, highlighted, disabled, title, "Arial Bold.ttf", 28, 1);
    b->setPosition(pos);
    b->setTag(tag);
    return b;
}

// Smaller through its background, drawn at 0.8, while the title is set at 30, slightly larger than
// the 28 of the plain form.
Ptr<ControlButton> Utility::makeControlButtonSmall(const std::string& normal, const std::string& highlighted, Vec2 pos,
                                                   const std::string& title, int tag) {
    auto b = buttonFrom(normal, highlighted, "", title, "Arial Bold", 30, 0.8f);
    b->setPosition(pos);
    b->setTag(tag);
    return b;
}

// The caller chooses the title size here; the backgrounds are drawn at 0.8, as in the small form.
Ptr<ControlButton> Utility::makeControlButton(const std::string& normal, const std::string& highlighted,
                                              const std::string&, Vec2 pos, const std::string& title, float fontSize,
                                              int tag) {
    auto b = buttonFrom(normal, highlighted, "", title, "Marker Felt", fontSize, 0.8f);
    b->setPosition(pos);
    b->setTag(tag);
    return b;
}

// For buttons that carry only an image: the title is empty, and position and tag are left for the
// caller to set.
Ptr<ControlButton> Utility::makeControlButton(const std::string& normal, const std::string& highlighted,
                                              const std::string& disabled) {
    return buttonFrom(normal, highlighted, disabled, "", "Marker Felt", 10, 1);
}

Ptr<ControlButton> Utility::makeEmptyControlButton() {
    auto bg = Scale9Sprite::create(commonAssetsPath + "empty_bg.png");
    auto b = ControlButton::create(bg);
    b->setAdjustBackgroundImage(false);
    b->setAnchorPoint(Vec2(0, 0));
    b->setScale(2.8f);
    b->setOpacity(0);
    return b;
}

namespace {
// The order must match BuildingStates, counted from NO_STATE. Both conversions below rely on it,
// so a state added to the enum needs its name at the same place here.
const char* const kStateNames[] = {"NO_STATE",          "FLOATING",          "UNDER_CONSTRUCTION", "CONSTRUCTED",
                                   "BROKEN",            "MOVABLE",           "TRAINING_PROGRESS",  "PRODUCTION_PROGRESS",
                                   "PRODUCTION_COMPLETED", "RESEARCH_PROGRESS", "RESEARCH_COMPLETED", "UPGRADING",
                                   "MAINTENANCE_PROGRESS"};
}  // namespace

std::string Utility::convertBuildingStateToString(BuildingStates s) {
    // Subtracting NO_STATE turns the state into an index even if the enum doesn't start at 0.
    // Values outside the table throw rather than read past it.
    const int i = static_cast<int>(s) - NO_STATE;
    if (i < 0 || i >= static_cast<int>(std::size(kStateNames))) throw std::runtime_error("No match to enum string in Utility !!");
    return kStateNames[i];
}

// Reverse of the conversion above, by exact comparison including case. The search starts after the
// first entry, so "NO_STATE" throws just like an unknown text, and callers must be ready for the
// exception.
BuildingStates Utility::convertStringToBuildingState(const std::string& text) {
    for (int i = 1; i < static_cast<int>(std::size(kStateNames)); ++i)
        if (text == kStateNames[i]) return static_cast<BuildingStates>(NO_STATE + i);
    throw std::runtime_error("No match to enum string in Utility !!");
}
