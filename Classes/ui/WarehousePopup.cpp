#include "ui/WarehousePopup.h"

#include <algorithm>

#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const Color3B kRed(155, 7, 13);
const Color3B kCountColour(90, 55, 30);
// A box is 380 x 220 with its origin at its lower left corner.
constexpr float kBoxWidth = 380, kBoxHeight = 220;
const Vec2 kSlots[WarehousePopup::kBoxesPerPage] = {{250, 310}, {650, 310}, {250, 80}, {650, 80}};
// Product pictures are drawn for the research screen's larger boxes: fitted to the left of the box.
constexpr float kPictureMaxWidth = 150, kPictureMaxHeight = 140;
constexpr float kSellButtonScale = 0.6f;

std::string productLine(const std::string& researchCenter) {
    const std::string suffix = "_rnd";
    if (researchCenter.size() > suffix.size() &&
        researchCenter.compare(researchCenter.size() - suffix.size(), suffix.size(), suffix) == 0)
        return researchCenter.substr(0, researchCenter.size() - suffix.size());
    return researchCenter;
}

}  // namespace

Ptr<WarehousePopup> WarehousePopup::create() { return make<WarehousePopup>(); }

WarehousePopup::WarehousePopup() : ModalPopup(WAREHOUSE_POPUP, "warehousePopup") {}

std::vector<ModalPopup::Member> WarehousePopup::members() {
    return {member("titalText", titalText), member("infoText", infoText), member("dummyLayer", dummyLayer),
            member("previousButton", previousButton), member("nextButton", nextButton)};
}

void WarehousePopup::onLoaded() {
    auto xt = BoxStrip::create();
    xt->ownerKind = WAREHOUSE_POPUP;
    xt->clipOrigin = Vec2(220, 0);
    xt->clipSize = Size(840, Director::getInstance()->getWinSize().height);
    xt->setName("warehouseStrip");
    xt->setOnMoved([this] { addPicturesNearPage(); });
    strip = xt;
    if (dummyLayer) {
        dummyLayer->addChild(xt);
        if (dummyLayer->getParent()) dummyLayer->getParent()->reorderChild(dummyLayer, 100);
    } else {
        addChild(xt, 100);
    }
    GameClass* g = game();
    const bool empty = !g || g->warehouse.empty();
    if (titalText && g) titalText->setString(g->gameText["warehouse_title"]);
    if (infoText) {
        if (g) infoText->setString(g->gameText["warehouse_nothing_to_sell"]);
        infoText->setVisible(empty);
    }
    initProducts();
}

const std::vector<Node*>& WarehousePopup::getBoxes() const {
    static const std::vector<Node*> none;
    return strip ? strip->boxes() : none;
}

void WarehousePopup::initProducts() {
    if (!strip) return;
    GameClass* g = game();
    strip->clear();
    const int n = g ? static_cast<int>(g->warehouse.size()) : 0;
    // Counted again on every build, so that a sale never leaves an empty page to move to.
    pageCount = pagesFor(n);
    strip->setPages(pageCount, kPageWidth);
    for (int k = 0; k < n; ++k) strip->addBox(makeBox(k));
    // Also after the last sale: an empty frame with nothing said reads as a screen not drawn.
    if (infoText) infoText->setVisible(n == 0);
    // Arrows only where there is another page to go to.
    for (ControlButton* arrow : {previousButton, nextButton})
        if (arrow) arrow->setVisible(pageCount > 1);
}

Ptr<Node> WarehousePopup::makeBox(int k) {
    GameClass* g = game();
    const GameClass::WarehouseProduct& entry = g->warehouse[static_cast<size_t>(k)];
    const int slot = k % kBoxesPerPage, page = k / kBoxesPerPage;

    Ptr<Node> box = Sprite::create(Utility::warehousePath + "inside_box.png");
    if (!box) {  // the loader has said why; the contents still stand where they belong
        box = make<Node>();
        box->setContentSize(Size(kBoxWidth, kBoxHeight));
    }
    box->setAnchorPoint(Vec2(0, 0));
    box->setPosition(kSlots[slot] + Vec2(kPageWidth * static_cast<float>(page), 0));
    box->setTag(slot);
    box->setName("warehouseBox" + std::to_string(k));

    auto caption = Label::createWithTTF(g->gameText["product_to_sell"], "Arial Bold.ttf", 24);
    caption->setPosition(105, 200);
    caption->setColor(kRed);
    box->addChild(caption, 2);

    auto count = Label::createWithTTF(std::to_string(entry.count), "Arial Bold.ttf", 24);
    count->setPosition(300, 200);
    count->setColor(kCountColour);
    box->addChild(count, 2);

    const long long value = static_cast<long long>(entry.count) * entry.pSellingCost;
    auto valueLabel = Label::createWithTTF(std::to_string(value), "Arial Bold.ttf", 24);
    valueLabel->setPosition(320, 115);
    valueLabel->setColor(kRed);
    box->addChild(valueLabel, 2);

    // A page beyond the next one is off screen until the strip has moved next to it.
    if (page <= pageIndex() + 1) addPicture(box.get(), k);

    auto sell = Utility::getInstance()->makeControlButton(Utility::commonAssetsPath + "ok_normal.png",
                                                          Utility::commonAssetsPath + "ok_over.png", Vec2(300, 45),
                                                          "Sell", k);
    sell->setScale(kSellButtonScale);
    sell->setName("sellButton" + std::to_string(k));
    // After the strip, which must see every swipe, and before the popup itself.
    sell->setTouchPriority(touchpriority::kModalPopup);
    sell->setTouchUpInside([this](ControlButton* b) { sellItem(b); });
    box->addChild(sell, 3);
    return box;
}

void WarehousePopup::addPicture(Node* box, int k) {
    GameClass* g = game();
    if (!box || !g || k < 0 || k >= static_cast<int>(g->warehouse.size()) || box->getChildByName(kPictureName)) return;
    const GameClass::WarehouseProduct& entry = g->warehouse[static_cast<size_t>(k)];
    const std::string picture =
        Utility::researchCenterPath + productLine(entry.researchCenter) + "/" + entry.productImage;
    if (auto pic = Sprite::create(picture)) {
        const Size s = pic->getContentSize();
        if (s.width > 0 && s.height > 0)
            pic->setScale(std::min({1.f, kPictureMaxWidth / s.width, kPictureMaxHeight / s.height}));
        pic->setPosition(95, 111);
        pic->setName(kPictureName);
        box->addChild(pic, 1);
    }
}

void WarehousePopup::addPicturesNearPage() {
    // Decoding every product picture at once made the first opening slow: the pages on
    // either side of the one shown are enough for the next slide, whichever way it goes.
    const std::vector<Node*>& boxes = getBoxes();
    const int page = pageIndex();
    for (int k = std::max(0, (page - 1) * kBoxesPerPage);
         k < std::min(static_cast<int>(boxes.size()), (page + 2) * kBoxesPerPage); ++k)
        addPicture(boxes[static_cast<size_t>(k)], k);
}

void WarehousePopup::sellItem(ControlButton* sender) {
    GameClass* g = game();
    if (!sender || !g) return;
    Ptr<WarehousePopup> keep(this);
    const int k = sender->getTag();
    if (k < 0 || k >= static_cast<int>(g->warehouse.size())) return;
    const Vec2 at = sender->getParent() ? sender->getParent()->convertToWorldSpace(sender->getPosition())
                                        : sender->getPosition();
    g->sellWarehouseProduct(g->warehouse[static_cast<size_t>(k)].productId);
    Utility::getInstance()->showCoinsGainAnimation(at);
    initProducts();
}

void WarehousePopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Ptr<WarehousePopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    switch (sender->getTag()) {
        case TAG_CLOSE:
            if (strip) strip->setTouchEnabled(false);
            close();
            break;
        case TAG_PREVIOUS: swipeLeft(); break;
        case TAG_NEXT: swipeRight(); break;
        default: break;
    }
}

void WarehousePopup::swipeCallBack(int code) {
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}

void WarehousePopup::swipeRight() {
    if (strip) strip->next();
}

void WarehousePopup::swipeLeft() {
    if (strip) strip->previous();
}
