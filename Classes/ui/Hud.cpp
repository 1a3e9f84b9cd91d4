#include "ui/Hud.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
#include "platform/FacebookInterface.h"

using namespace eng;

Ptr<Hud> Hud::create() { return make<Hud>(); }

Hud::Hud() {
    setName("hud");
    setContentSize(Size(1280, 720));
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(3);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(Utility::animationsPath + "coin_animation.plist");
}

Node* Hud::member(const std::string& name) const {
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : it->second;
}

void Hud::setMemberVisible(const std::string& name, bool v) {
    if (Node* n = member(name)) n->setVisible(v);
}

bool Hud::onAssignMember(Node*, const std::string& name, Node* node) {
    members_[name] = node;
    auto label = [&](Label*& slot) {
        slot = dynamic_cast<Label*>(node);
        if (!slot) log("Hud: member %s is not a label", name.c_str());
    };
    if (name == "XPText") label(XPText);
    else if (name == "levelText") label(levelText);
    else if (name == "workerText") label(workerText);
    else if (name == "CoinsText") label(CoinsText);
    else if (name == "BMMoneyText") label(BMMoneyText);
    else if (name == "constructionText") label(constructionText);
    else if (name == "questNo") label(questNo);
    else if (name == "levelBar") levelBar = dynamic_cast<Sprite*>(node);
    else if (name == "coinIcon") coinIcon = dynamic_cast<Sprite*>(node);
    if (node->getTag() != -1) {
        registryTags_.push_back(node->getTag());
        registryNodes_.push_back(node);
        registryNames_.push_back(name);
    }
    return true;
}

std::function<void(ControlButton*)> Hud::onResolveControlSelector(const std::string& selector) {
    if (selector == "onButtonPressed") return [this](ControlButton* b) { onButtonPressed(b); };
    return nullptr;
}

void Hud::onNodeLoaded(Node*) { changeHud(0); }

void Hud::onButtonPressed(ControlButton*) { Utility::getInstance()->playSound(Utility::SOUND_BUTTON_GENERIC); }

void Hud::setPlayerLevel(int level) {
    if (XPText) XPText->setString(Utility::convertIntToStr(level));
    if (MainClass::getInstance()->analyticsEnabled)
        FacebookInterface::sendAnalyticsEvent("game_event", "GameLevelUp", Utility::convertIntToStr(level));
    Utility::getInstance()->playSound(Utility::SOUND_LEVEL_UP);
}

void Hud::setPlayerCoins(int coins) {
    if (CoinsText) CoinsText->setString(Utility::convertIntToStr(coins));
    Utility::getInstance()->playSound(Utility::SOUND_COIN);
}

void Hud::setPlayerBMMoney(int cash) {
    if (BMMoneyText) BMMoneyText->setString(Utility::convertIntToStr(cash));
}

void Hud::setPlayerConmat(int conmat) {
    if (constructionText) constructionText->setString(Utility::convertIntToStr(conmat));
}

void Hud::setPlayerXP(int xp, int next, float fraction) {
    if (levelText)
        levelText->setString(next < xp ? Utility::convertIntToStr(xp)
                                       : Utility::convertIntToStr(xp) + "/" + Utility::convertIntToStr(next));
    if (levelBar) levelBar->setScaleX(fraction);
}

void Hud::setWorkersCount(int available, int total) {
    if (workerText) workerText->setString(Utility::convertIntToStr(available) + "/" + Utility::convertIntToStr(total));
}

void Hud::setQuestNumber(int count) {
    if (questNo) questNo->setString(Utility::convertIntToStr(count));
}

void Hud::showSoundBtn() {
    setMemberVisible("soundButton", Utility::isMusicOn);
    setMemberVisible("soundButtonOff", !Utility::isMusicOn);
}

void Hud::hideSoundBtn() {
    setMemberVisible("soundButton", false);
    setMemberVisible("soundButtonOff", false);
}

void Hud::changeHud(int m) {
    if (m < 0 || m > 3) return;
    mode = m;
}
