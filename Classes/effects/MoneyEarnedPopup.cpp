#include "effects/MoneyEarnedPopup.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Sprite.h"
#include "state/GameClass.h"
#include "ui/MyDummyLayer.h"

using namespace eng;

Ptr<MoneyEarnedPopup> MoneyEarnedPopup::create(const std::string& text) { return make<MoneyEarnedPopup>(text); }

MoneyEarnedPopup::MoneyEarnedPopup(const std::string& text)
    : ModalPopup(MONEY_EARNED_POPUP, "moneyEarnedPopup"), message(text) {
    Utility* u = Utility::getInstance();
    // Centred on the design area, whatever the window's pixel size.
    const float W = u->windowWidth, H = u->windowHeight;

    // The board dimmed under the common popup frame, big enough for two lines and OK.
    addChild(LayerColor::create(Color4B(0, 0, 0, 150)).get());
    if (auto frame = Scale9Sprite::create(Utility::commonAssetsPath + "pop_up.png")) {
        frame->setPreferredSize(Size(620, 300));
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(W / 2, H / 2);
        frame->setName("moneyEarnedPanel");
        addChild(frame.get());
    }
    // The frame's title band carries the coins the play was about.
    if (auto coin = Sprite::create(Utility::commonAssetsPath + "coin_icon.png")) {
        coin->setPosition(W / 2, H / 2 + 113);
        addChild(coin.get(), 1);
    }
    auto l = Label::createWithTTF(message, "Arial Bold", 28, Size(500, 0), TextHAlign::Center);
    l->setColor(Color3B(157, 80, 62));
    l->setPosition(W / 2, H / 2 + 20);
    l->setName("moneyEarnedText");
    addChild(l, 1);
    label = l;

    auto layer = MyDummyLayer::create();
    addChild(layer, 2);
    buttonLayer = layer;
    auto bg = Scale9Sprite::create(Utility::commonAssetsPath + "ok_normal.png");
    auto title = Label::createWithTTF("OK", "Arial Bold", 30);
    auto ok = ControlButton::create(bg.get(), title.get());
    ok->setBackgroundForState(Scale9Sprite::create(Utility::commonAssetsPath + "ok_over.png"), ControlState::Highlighted);
    ok->setAdjustBackgroundImage(false);
    if (bg) ok->setPreferredSize(bg->getOriginalSize());
    ok->setTitleColorForState(Color3B::WHITE, ControlState::Normal);
    ok->setTitleColorForState(Color3B::WHITE, ControlState::Highlighted);
    ok->setPosition(W / 2, H / 2 - 75);
    ok->setTag(kOkTag);
    ok->setName("okButton");
    ok->setTouchUpInside([this](ControlButton* b) { onButtonPressed(b); });
    layer->addChild(ok);
    okButton = ok;
}

void MoneyEarnedPopup::onButtonPressed(ControlButton*) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (buttonLayer) buttonLayer->setTouchEnabled(false);
    close();
    MainClass::getInstance()->closeMiniGame();
}
