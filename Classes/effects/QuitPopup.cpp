#include "effects/QuitPopup.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "minigame/MiniGame.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {
MainClass* mainScene() { return MainClass::hasInstance() ? MainClass::getInstance() : nullptr; }
}  // namespace

const char* const QuitPopup::kStorePage =
    "https://play.google.com/store/apps/details?id=com.velorix.minigame&referrer=utm_source%3Dquitpopup";

Ptr<QuitPopup> QuitPopup::create() { return make<QuitPopup>(); }

QuitPopup::QuitPopup() {
    setName("quitPopup");
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kModalPopup);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// The buttons are named for scripted presses; nothing else is bound.
bool QuitPopup::onAssignMember(Node*, const std::string&, Node* node) {
    return dynamic_cast<ControlButton*>(node) != nullptr;
}

std::function<void(ControlButton*)> QuitPopup::onResolveControlSelector(const std::string& selector) {
    if (selector == "onButtonPressed") return [this](ControlButton* b) { onButtonPressed(b); };
    return nullptr;
}

void QuitPopup::onNodeLoaded(Node*) {
    if (MainClass* m = mainScene())
        if (m->miniGame) m->miniGame->paused = true;
}

void QuitPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Ptr<QuitPopup> keep(this);
    switch (sender->getTag()) {
        case TAG_RATE:
            FacebookInterface::openURL(kStorePage);
            break;
        case TAG_STAY: {
            hidePopup();
            if (MainClass* m = mainScene())
                if (m->miniGame) m->miniGame->paused = false;
            break;
        }
        case TAG_QUIT:
            Utility::saveGame();
            Director::getInstance()->end();
            break;
        default:
            break;
    }
}

void QuitPopup::hidePopup() {
    Ptr<QuitPopup> keep(this);
    setTouchEnabled(false);
    MainClass* m = mainScene();
    if (m && m->game) {
        m->game->currentPopup = QUIT_POPUP;
        m->game->hidePopUp();
    }
}
