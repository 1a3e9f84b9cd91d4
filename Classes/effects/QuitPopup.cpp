#include "effects/QuitPopup.h"

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/SceneReader.h"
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
    if (!game()) setMenuTouchable(false);
}

void QuitPopup::onClosed() {
    if (!game()) setMenuTouchable(true);
}

void QuitPopup::setMenuTouchable(bool touchable) {
    for (ControlButton* b : MainClass::getInstance()->menuButtons) b->setTouchEnabled(touchable);
}

void QuitPopup::showOnMenu() {
    MainClass* m = MainClass::getInstance();
    if (m->game || !m->menuShowing || m->getChildByName("quitPopup")) return;
    SceneReader reader;
    reader.registerClass(className, [] { return Ptr<Node>(QuitPopup::create()); });
    Ptr<Node> node = reader.readNodeGraphFromFile(Utility::ccbiPath + "quit_screen.ccbi");
    if (!node) {
        // The reader has logged why; with no question to ask, Back leaves as it always could.
        logWarning("quit_screen.ccbi could not be read; leaving without asking");
        Director::getInstance()->end();
        return;
    }
    m->addChild(node, Z_QUIT);
}

bool QuitPopup::closeByBack() {
    if (!getParent()) return false;
    Ptr<QuitPopup> keep(this);
    hidePopup();
    if (MainClass* m = mainScene())
        if (m->miniGame) m->miniGame->paused = false;
    return true;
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
