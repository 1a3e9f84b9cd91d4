#include "effects/QuitPopup.h"

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "minigame/MiniGame.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"

using namespace eng;

namespace {
using objects::mainScene;
}  // namespace

const char* const QuitPopup::kStorePage =
    "https://play.google.com/store/apps/details?id=com.velorix.minigame&referrer=utm_source%3Dquitpopup";

Ptr<QuitPopup> QuitPopup::create() { return make<QuitPopup>(); }

QuitPopup::QuitPopup() : ModalPopup(QUIT_POPUP, "quitPopup") {}

void QuitPopup::onLoaded() {
    if (MainClass* m = mainScene())
        if (m->miniGame) m->miniGame->paused = true;
}

void QuitPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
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

void QuitPopup::hidePopup() { close(); }
