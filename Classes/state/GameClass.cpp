#include "state/GameClass.h"

#include "app/MainClass.h"
#include "effects/Feedback.h"
#include "platform/FacebookInterface.h"
#include "ui/Hud.h"

GameClass::GameClass() = default;
GameClass::~GameClass() = default;

void GameClass::parseGameData() {
    gameLoading = true;
    MainClass::getInstance()->onGameLoaded();
    gameLoading = false;
}

void GameClass::initialUpgradeTo(int) {}

void GameClass::clearShopData() {}

void GameClass::refreshMessagePopup() {}

void GameClass::addReceivedRequest(const std::string&, const std::string&, int, const std::string&,
                                   const std::string&, int) {}

void GameClass::setPlayerXP(int xp) { playerXP = xp; }

void GameClass::addInAppToPlayerCoins() {
    playerCoins += FacebookInterface::coinMoney;
    FacebookInterface::coinMoney = 0;
    if (auto* hud = MainClass::getInstance()->hud) hud->setPlayerCoins(playerCoins);
}

void GameClass::addInAppToPlayerBankMoney() {
    playerBankMoney += FacebookInterface::bankMoney;
    FacebookInterface::bankMoney = 0;
    if (auto* hud = MainClass::getInstance()->hud) hud->setPlayerBMMoney(playerBankMoney);
}

void GameClass::showPopUp(PopUpTypes t) { currentPopup = t; }

void GameClass::showPopUp(PopUpTypes t, const std::string& text) {
    currentPopup = t;
    if (t == FEEDBACK_MESSAGE) {
        currentPopup = NO_POPUP;
        if (auto* fb = MainClass::getInstance()->feedback) fb->showFeedback(text);
    }
}

void GameClass::showPopUp(PopUpTypes t, const std::string&, int) { currentPopup = t; }

void GameClass::hidePopUp() {
    auto it = popupSlots_.find(currentPopup);
    if (it == popupSlots_.end() || !it->second) return;
    it->second->removeFromParent();
    popupSlots_.erase(it);
}

bool GameClass::isPopupOpen(PopUpTypes t) const {
    auto it = popupSlots_.find(t);
    return it != popupSlots_.end() && it->second;
}

std::vector<PopUpTypes> GameClass::openPopups() const {
    std::vector<PopUpTypes> out;
    for (auto& [t, n] : popupSlots_)
        if (n) out.push_back(t);
    return out;
}
