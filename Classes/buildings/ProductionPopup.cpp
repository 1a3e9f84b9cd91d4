/*
 * Lets the player choose a product of one factory and pay for a batch of it. getFactoryInfo sets
 * the factory and fills the product list; the strip then asks for boxes by index, and that index
 * links list entry, box tag and child names. A buy button leads to startProduction, which checks
 * everything, takes the payment and hands a new session to the factory. Meanwhile a timer copies
 * the remaining time of running batches into the boxes.
 */
#include "buildings/ProductionPopup.h"

#include <algorithm>

#include "app/Utility.h"
#include "buildings/Factory.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "ui/BoxStrip.h"
#include "ui/ShopPopup.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {
const Color3B kTextColour(60, 40, 20);
const Color3B kCountdownColour(200, 10, 10);
constexpr float kBoxSize = 400;

// Replaces the last four characters, taken to be the extension: "toy.png" becomes "toy_grey.png".
// A name of four characters or fewer comes back unchanged.
std::string greyName(const std::string& image) {
    return image.size() > 4 ? image.substr(0, image.size() - 4) + "_grey.png" : image;
}
}  // namespace

Ptr<ProductionPopup> ProductionPopup::create() { return make<ProductionPopup>(); }

ProductionPopup::ProductionPopup() : ModalPopup(PRODUCTION_POPUP, "productionPopup") {}

std::vector<ModalPopup::Member> ProductionPopup::members() {
    return {member("mainLayer", mainLayer),
            member("titalText", titalText),
            member("workerCountText", workerCountText),
            member("workerLabel", workerLabel),
            member("rawMaterialCountText", rawMaterialCountText),
            member("rawMaterialLabel", rawMaterialLabel),
            member("factoryInfoLabel", factoryInfoLabel),
            member("workerLayer", workerLayer),
            member("rawMaterialLayer", rawMaterialLayer),
            member("dummyLayer", dummyLayer)};
}

void ProductionPopup::onLoaded() {
    auto s = BoxStrip::create();
    s->ownerKind = PRODUCTION_POPUP;
    // The window runs from x = 220 to 1060, wide enough for two boxes of 400 with 40 points to
    // spare.
    s->clipOrigin = Vec2(220, 0);
    s->clipSize = Size(840, Director::getInstance()->getWinSize().height);
    s->setName("productionStrip");
    s->setTwoBoxLayout(kFirstX, kStep, kBoxY);
    // The maker reads the product list, so boxes can only be built after getProducts has filled
    // it.
    s->setBoxMaker([this](int index, int slot) { return createProductBox(index, slot); });
    strip = s.get();
    // The strip goes into the child tagged 101 if there is one, else into dummyLayer, else
    // straight into the popup.
    Node* holder = mainLayer ? mainLayer->getChildByTag(101) : nullptr;
    if (!holder) holder = dummyLayer;
    if (holder) {
        holder->addChild(s, 100);
        if (auto* l = dynamic_cast<Layer*>(holder)) l->setTouchPriority(touchpriority::kInsidePopup);
        // Raises the holder among its siblings, as the strip's own order of 100 counts only inside
        // the holder.
        if (holder->getParent()) holder->getParent()->reorderChild(holder, 100);
    } else {
        addChild(s, 100);
    }
    ProductionPopup* popup = this;
    schedule([popup](float dt) { popup->updateInternalTimer(dt); }, "productionPopupTimer", kTimerInterval);
}

// Found anew at each use, so a factory that has gone gives null and not a stale pointer.
Factory* ProductionPopup::factory() const {
    return dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(factoryType, factoryUid));
}

int ProductionPopup::firstVisible() const { return strip ? strip->pageIndex() : 0; }

// startProduction asks this to ignore presses while the strip is moving.
bool ProductionPopup::isPaging() const { return strip && strip->isMoving(); }

// Type and uid must be stored first: the steps that follow use them to find the factory and to
// filter the products.
void ProductionPopup::getFactoryInfo(const std::string& type, int uid) {
    factoryType = type;
    factoryUid = uid;
    initInitialValues(type);
}

void ProductionPopup::initInitialValues(const std::string& type) {
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f) return;
    // Has to run before the strip is told how many items to show.
    getProducts();
    if (titalText) titalText->setString(f->displayName);
    // Capacity is ten workers per level: 12 assigned at level 3 reads "12/30".
    if (workerCountText)
        workerCountText->setString(std::to_string(f->assignedWorkers) + "/" + std::to_string(f->level * 10));
    if (workerLabel) workerLabel->setString("Worker");
    if (rawMaterialLabel) rawMaterialLabel->setString("Raw Material");
    // A find instead of the index operator, so that merely looking does not add an entry for a
    // type without material.
    auto it = g->productionMaterial.find(type);
    if (rawMaterialCountText) rawMaterialCountText->setString(std::to_string(it == g->productionMaterial.end() ? 0 : it->second));
    if (factoryInfoLabel) factoryInfoLabel->setString(g->gameText["production_info"]);
    if (strip) strip->showItems(static_cast<int>(products.size()));
}

// Rebuilds the list with copies of the catalogue records, so a product researched later shows up
// only after another call. Without a factory the products are still listed, none of them as under
// production.
void ProductionPopup::getProducts() {
    products.clear();
    GameClass* g = game();
    Factory* f = factory();
    if (!g) return;
    for (const GameClass::Product& p : g->products) {
        // Products name their research centre, so "toy_rnd" is turned into "toy_factory" before
        // comparing.
        if (Utility::replaceFromString(p.researchCenter, "_rnd", "_factory") != factoryType) continue;
        Entry e;
        e.product = p;
        if (f)
            for (const ProductionSession* s : f->batches) e.underProduction = e.underProduction || s->productId == p.productId;
        products.push_back(e);
    }
}

// The count is the stock of the whole production line, not of this one product. An unknown product
// gives 0 and false.
void ProductionPopup::getMaterialCountandRNDStat(const std::string& productId, int& count, bool& researched) const {
    count = 0;
    researched = false;
    GameClass* g = game();
    if (!g) return;
    for (const Entry& e : products) {
        if (e.product.productId != productId) continue;
        researched = e.product.researched;
        auto it = g->productionMaterial.find(Utility::replaceFromString(e.product.researchCenter, "_rnd", "_factory"));
        count = it == g->productionMaterial.end() ? 0 : it->second;
    }
}

// An index outside the list counts as not under production.
bool ProductionPopup::checkIfUnderProduction(int index) const {
    return index >= 0 && index < static_cast<int>(products.size()) && products[static_cast<size_t>(index)].underProduction;
}

// The slot is not used. An index outside the list gives null; otherwise the box is built from the
// list entry and the factory's current worker numbers.
Ptr<Node> ProductionPopup::createProductBox(int index, int) {
    if (index < 0 || index >= static_cast<int>(products.size())) return nullptr;
    const Entry& e = products[static_cast<size_t>(index)];
    const GameClass::Product& p = e.product;
    GameClass* g = game();
    Factory* f = factory();
    const std::string rc = Utility::researchCenterPath;
    auto box = ControlButton::create(Scale9Sprite::create(rc + "small_box1.png").get());
    box->setBackgroundForState(Scale9Sprite::create(rc + "small_box1.png"), ControlState::Highlighted);
    // Only a product not researched shows the grey face: a researched one's box stays enabled.
    if (!p.researched) box->setBackgroundForState(Scale9Sprite::create(rc + "small_box2.png"), ControlState::Disabled);
    box->setAdjustBackgroundImage(false);
    box->setZoomOnTouchDown(false);
    box->setPreferredSize(Size(kBoxSize, kBoxSize));
    // One above the index; updateInternalTimer subtracts it again to find the product.
    box->setTag(index + 1);
    box->setName("productBox" + std::to_string(index));
    box->setEnabled(p.researched);
    // After the strip, which must see every swipe, and still before the popup itself.
    box->setTouchPriority(touchpriority::kModalPopup);

    auto name = Label::createWithTTF(p.productName, "Arial Bold", 26);
    name->setColor(kTextColour);
    name->setPosition(Vec2(kBoxSize / 2, 362));
    // Only names wider than 330 points shrink: one of 440 is scaled to 0.75.
    if (float w = name->getContentSize().width; w > 330) name->setScale(330 / w);
    box->addChild(name, 2);

    const std::string line = Utility::removeFromString(p.researchCenter, "_rnd");
    const std::string picture = rc + line + "/" + (p.researched ? p.productImage : greyName(p.productImage));
    if (auto pic = Sprite::create(picture)) {
        pic->setAnchorPoint(Vec2(0, 0.5f));
        pic->setPosition(Vec2(90, 200));
        box->addChild(pic, 1);
    } else {
        logWarning("production popup: %s is missing", picture.c_str());
    }

    // A product not researched ends here, without countdown, prices or buy buttons, so other code
    // must expect those children to be absent.
    if (!p.researched) {
        auto text = Label::createWithTTF(g ? g->gameText["prod_not_researched"] : "", "Arial Bold.ttf", 24);
        text->setColor(kTextColour);
        text->setPosition(Vec2(kBoxSize / 2, 50));
        text->setName("notResearched" + std::to_string(index));
        box->addChild(text, 3);
        return box;
    }

    const int assigned = f ? f->assignedWorkers : 0;
    const int trained = f ? f->trainedWorkers : 0;
    // Uses the same formula and trained-worker count as startProduction, so the time shown agrees
    // with the batch as long as training has not changed in between.
    auto time = Label::createWithTTF(Utility::convertToTime(Factory::productionTimeFor(p.pTime, trained)),
                                     "Arial Bold.ttf", 24);
    time->setColor(kCountdownColour);
    time->setPosition(Vec2(kBoxSize / 2, 318));
    time->setTag(kCountdownTag);
    time->setName("countdown" + std::to_string(index));
    box->addChild(time, 3);

    Utility* u = Utility::getInstance();
    const std::string shop = Utility::shopPath;
    auto coin = u->makeControlButton(shop + "coin_buy_normal.png", shop + "coin_buy_active.png", shop + "coin_buy_disable.png",
                                     Vec2(105, 45), "", index + 1);
    auto bm = u->makeControlButton(shop + "bm_buy_normal.png", shop + "bm_buy_active.png", shop + "bm_buy_disable.png",
                                   Vec2(295, 45), "", index + 11);
    coin->setName("coinButton" + std::to_string(index));
    bm->setName("bmButton" + std::to_string(index));
    ProductionPopup* self = this;
    // The handlers capture the index, so a purchase does not depend on the button's tag.
    coin->setTouchUpInside([self, index](ControlButton*) { self->startProduction(index, false); });
    bm->setTouchUpInside([self, index](ControlButton*) { self->startProduction(index, true); });
    for (ControlButton* b : {coin.get(), bm.get()}) {
        b->setTouchPriority(touchpriority::kModalPopup);
        b->setEnabled(!e.underProduction);
        box->addChild(b, 3);
    }
    // The coin price is per assigned worker, the BM price is flat: a pCost of 20 with 15 workers
    // shows 300, while pBmCost is shown as it is.
    auto coinPrice = Label::createWithTTF(std::to_string(p.pCost * assigned), "Arial Bold.ttf", 24);
    auto bmPrice = Label::createWithTTF(std::to_string(p.pBmCost), "Arial Bold", 24);
    for (auto& [label, x] : {std::pair<Label*, float>{coinPrice.get(), 45}, {bmPrice.get(), 235}}) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(x + 22, 45));
        label->setColor(Color3B::WHITE);
        box->addChild(label, 4);
    }
    coinPrice->setName("coinPrice" + std::to_string(index));
    bmPrice->setName("bmPrice" + std::to_string(index));
    return box;
}

// Every check that can refuse comes before the payment, so an early return leaves money and
// material untouched. Too little material closes the popup; too little money leaves it open.
void ProductionPopup::startProduction(int index, bool bm) {
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f || isPaging() || index < 0 || index >= static_cast<int>(products.size())) return;
    if (f->assignedWorkers <= 0) {
        closePopUp();
        g->showPopUp(FEEDBACK_MESSAGE, "You do not have any workers assigned in this factory");
        return;
    }
    // One batch at a time: the factory is busy until it is collected.
    if (f->state != CONSTRUCTED) return;
    Entry& e = products[static_cast<size_t>(index)];
    const GameClass::Product& p = e.product;
    if (!p.researched) return;
    const std::string type = Utility::replaceFromString(p.researchCenter, "_rnd", "_factory");
    // The material is checked before anything is paid.
    if (!g->hasEnoughProductionMaterial(type, p.pMatCountRequired)) {
        closePopUp();
        return;
    }
    if (bm) {
        if (!g->hasEnoughBankMoney(p.pBmCost)) return;
        g->setPlayerBankMoney(g->getPlayerBankMoney() - p.pBmCost);
    } else {
        // Worked out from the workers assigned now, not read from the label on the box.
        const int price = p.pCost * f->assignedWorkers;
        if (!g->hasEnoughCoins(price)) return;
        g->reducePlayerCoins(price);
    }
    e.underProduction = true;
    // Child names carry the index, so only the box of this product loses its coin button.
    if (strip)
        for (Node* box : strip->boxes())
            if (Node* coin = box->getChildByName("coinButton" + std::to_string(index))) coin->setVisible(false);
    const int duration = Factory::productionTimeFor(p.pTime, f->trainedWorkers);
    g->useProductionMaterial(type, p.pMatCountRequired);

    // The factory takes over the session in startProductionSession, so it must be completely
    // filled in before that call and is not deleted here.
    auto* s = new ProductionSession();
    s->productId = p.productId;
    s->factoryUid = f->uid;
    s->factoryType = f->buildingType;
    s->productionTime = s->remaining = duration;
    // The price per worker, not the total that was paid.
    s->coinPrice = p.pCost;
    s->bmPrice = p.pBmCost;
    s->xp = p.pXpGain;
    s->boxIndex = index;
    s->speedUpCost = p.pSpeedupCost;
    s->timeStamp = FacebookInterface::getTime();
    // Starting writes the factory's row.
    f->startProductionSession(s);
    closePopUp();
}

// Speeds up only the first batch in the list. Without a factory, a batch or enough BM cash nothing
// happens and the popup stays open.
void ProductionPopup::speedupProduction() {
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f || f->batches.empty()) return;
    ProductionSession* s = f->batches.front();
    if (g->getPlayerBankMoney() < s->speedUpCost) return;
    g->setPlayerBankMoney(g->getPlayerBankMoney() - s->speedUpCost);
    // Zero makes the batch due. It must be set before finishDueBatches, after which the session
    // pointer should no longer be used.
    s->remaining = 0;
    f->remainingSeconds = 0;
    closePopUp();
    // In the same action as the payment, as the bubble's speed-up does.
    f->finishDueBatches();
}

// Matches batches to boxes by product id and writes the remaining time, never below zero. Boxes
// without a countdown label are passed over.
void ProductionPopup::updateInternalTimer(float) {
    Factory* f = factory();
    if (!f || !strip) return;
    for (const ProductionSession* s : f->batches)
        for (Node* box : strip->boxes()) {
            const int index = box->getTag() - 1;
            if (index < 0 || index >= static_cast<int>(products.size())) continue;
            if (products[static_cast<size_t>(index)].product.productId != s->productId) continue;
            if (auto* label = dynamic_cast<Label*>(box->getChildByName("countdown" + std::to_string(index))))
                label->setString(Utility::convertToTime(std::max(s->remaining, 0)));
        }
}

void ProductionPopup::swipeLeft() {
    if (strip) strip->previous();
}

void ProductionPopup::swipeRight() {
    if (strip) strip->next();
}

// Direction 2 pages back and 3 pages forward; other values are ignored.
void ProductionPopup::swipeCallBack(int direction) {
    if (direction == 2) swipeLeft();
    else if (direction == 3) swipeRight();
}

void ProductionPopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // A missing sender counts as the close button, and tags without a case of their own close the
    // popup too.
    switch (sender ? sender->getTag() : TAG_CLOSE) {
        case TAG_BUY_MATERIAL:
        case TAG_MATERIAL_ICON: {
            // This popup goes before the shop opens; the shop is then fetched from the game and
            // switched to its production materials.
            closePopUp();
            GameClass* g = game();
            if (!g) return;
            g->showPopUp(SHOP_POPUP);
            if (auto* shop = dynamic_cast<ShopPopup*>(g->popupFor(SHOP_POPUP))) shop->showProductionMaterials();
            return;
        }
        case TAG_PREVIOUS: swipeLeft(); return;
        case TAG_NEXT: swipeRight(); return;
        default: closePopUp(); return;
    }
}

void ProductionPopup::closePopUp() {
    // The timer and the strip's touches are stopped first, so neither a refresh nor a swipe can
    // reach a popup that is closing.
    unschedule("productionPopupTimer");
    if (strip) strip->setTouchEnabled(false);
    close();
}
