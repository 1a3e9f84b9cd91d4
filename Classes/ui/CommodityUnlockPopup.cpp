/*
 * Builds in code a panel with up to three commodities that a factory type unlocks, each with its
 * name, and an OK button. The constructor adds only the dark backdrop; showImages() must run to
 * give the popup its content. It asks GameClass for the commodities, replaces an earlier panel and
 * puts the button on a layer of its own. A press passes through onButtonPressed() and
 * okButtonPressed() to closePopup().
 */
#include "ui/CommodityUnlockPopup.h"

#include "app/Utility.h"
#include "eng/Sprite.h"
#include "ui/MyDummyLayer.h"

using namespace eng;

namespace {
// The panel: the common 9-slice frame, big enough for three pictures, the text and OK.
const Size kPanel(620, 460);
}  // namespace

Ptr<CommodityUnlockPopup> CommodityUnlockPopup::create() { return make<CommodityUnlockPopup>(); }

CommodityUnlockPopup::CommodityUnlockPopup() : ModalPopup(COMMODITY_UNLOCK_POPUP, "commodityUnlockPopup") {
    // Black at 150 of 255, so about 59 percent opaque: what lies behind stays faintly visible.
    auto dimmer = LayerColor::create(Color4B(0, 0, 0, 150));
    addChild(dimmer);
}

void CommodityUnlockPopup::showImages(const std::string& type) {
    factoryType = type;
    // Lets the method run again for another type. The message, the button layer and the button are
    // children of the old panel, so their pointers are stale from here until they are set again
    // below.
    if (panel) panel->removeFromParent();
    GameClass* g = game();
    shown = g ? g->getUnlockedCommodities(type) : std::vector<GameClass::CommodityStruct>{};
    // xs below has three places; a fourth commodity would read past its end.
    if (shown.size() > 3) shown.resize(3);

    Utility* u = Utility::getInstance();
    auto frame = Scale9Sprite::create(Utility::commonAssetsPath + "pop_up.png");
    frame->setPreferredSize(kPanel);
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(u->windowWidth / 2, u->windowHeight / 2);
    frame->setName("commodityPanel");
    addChild(frame, 200);
    panel = frame.get();
    const float w = kPanel.width, h = kPanel.height;

    // On a panel 620 wide the columns stand at x = 160, 310 and 460. They fill from the left, so a
    // single commodity stands at 160, not in the middle.
    const float xs[] = {w / 2 - 150, w / 2, w / 2 + 150};
    for (size_t i = 0; i < shown.size(); ++i) {
        // A picture that fails to load is skipped, but its name is still written in the same
        // column.
        if (auto pic = Sprite::create(Utility::commoditiesPath + shown[i].imageName)) {
            pic->setPosition(xs[i], 215);
            pic->setScale(0.9f);
            pic->setName("commodityPicture" + std::to_string(i));
            frame->addChild(pic, 1);
        }
        // The name under each picture: the pictures alone do not say which crop it is.
        std::string name = shown[i].name;
        for (char& c : name)
            if (c == '_') c = ' ';
        // The name "sugar_cane" would read "Sugar cane". The empty check guards name[0], and the
        // cast is needed because toupper() is undefined for negative char values.
        if (!name.empty()) name[0] = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
        auto l = Label::createWithTTF(name, "Arial Bold", 20, Size(140, 0), TextHAlign::Center);
        l->setColor(Color3B(90, 50, 20));
        l->setAnchorPoint(Vec2(0.5f, 1.f));  // a name of two lines grows downwards
        l->setPosition(xs[i], 150);
        l->setName("commodityName" + std::to_string(i));
        frame->addChild(l, 1);
    }

    auto title = Label::createWithTTF(g ? g->gameText["commodity_unlock_title"] : std::string(), "Arial Bold", 32);
    title->setColor(Color3B(255, 240, 200));
    title->setPosition(w / 2, h - 35);
    title->setName("commodityUnlockTitle");
    frame->addChild(title, 1);

    // Two lines under the frame's title band (three in a narrower box would run into it).
    auto text = Label::createWithTTF(g ? g->gameText["commodity_unlock_msg"] : std::string(), "Arial Bold.ttf", 28,
                                     Size(520, 70), TextHAlign::Center);
    text->setColor(Color3B(155, 7, 13));
    text->setPosition(w / 2, h - 115);
    // Narrows the text after it has been wrapped at 520, so it takes up 468 on the panel.
    text->setScaleX(0.9f);
    text->setName("commodityUnlockText");
    frame->addChild(text, 1);
    message = text.get();

    auto layer = MyDummyLayer::create();
    frame->addChild(layer, 2);
    buttonLayer = layer.get();
    auto bg = Scale9Sprite::create(Utility::commonAssetsPath + "ok_normal.png");
    auto okTitle = Label::createWithTTF("OK", "Arial Bold", 28);
    auto ok = ControlButton::create(bg.get(), okTitle.get());
    ok->setBackgroundForState(Scale9Sprite::create(Utility::commonAssetsPath + "ok_over.png"), ControlState::Highlighted);
    ok->setAdjustBackgroundImage(false);
    ok->setPreferredSize(Size(180, 66));
    ok->setTitleColorForState(Color3B::WHITE, ControlState::Normal);
    ok->setTitleColorForState(Color3B::WHITE, ControlState::Highlighted);
    ok->setPosition(w / 2, 45);
    ok->setTag(kOkTag);
    ok->setName("commodityOkButton");
    ok->setTouchUpInside([this](ControlButton* b) { onButtonPressed(b); });
    layer->addChild(ok);
    okButton = ok.get();
}

void CommodityUnlockPopup::onButtonPressed(ControlButton* sender) {
    if (sender && sender->getTag() == kOkTag) okButtonPressed();
}

void CommodityUnlockPopup::okButtonPressed() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    closePopup();
}

void CommodityUnlockPopup::closePopup() {
    // buttonLayer stays null until showImages() has run, and closing must work before that too.
    if (buttonLayer) buttonLayer->setTouchEnabled(false);
    close();
}
