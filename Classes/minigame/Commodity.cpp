#include "minigame/Commodity.h"

#include <cmath>

#include "app/GameObjects.h"
#include "app/Utility.h"
#include "eng/Action.h"
#include "state/GameClass.h"

using namespace eng;

namespace {
const Size kImageSize(96, 96);
const Size kBoxSize(120, 120);
const Size kArrowSize(26, 34);
const Size kBannerSize(150, 64);
const Size kBadgeSize(56, 56);
}  // namespace

Ptr<Commodity> Commodity::create(MiniGame* owner) { return make<Commodity>(owner); }

Commodity::Commodity(MiniGame* owner) : owner_(owner) { setName("commodity"); }

void Commodity::setCommodity(const std::string& imageName, GridCell c, int minP, int maxP, float period) {
    commodityImage = imageName;
    cell = c;
    minPrice = minP;
    maxPrice = maxP;
    // A period of nothing would make every tick divide by zero: the price then stays put.
    pricePeriod = period > 0 ? period : 0;
    middle = (static_cast<float>(minPrice) + static_cast<float>(maxPrice)) / 2;
    swing = (static_cast<float>(maxPrice) - static_cast<float>(minPrice)) / 2;
    currentPrice = static_cast<float>(minPrice);

    auto add = [this](Ptr<Sprite> s, Vec2 pos, bool visible, int z) {
        s->setPosition(pos);
        s->setVisible(visible);
        addChild(s.get(), z);
        return s.get();
    };
    box = add(MiniGame::sheetSprite("box.png", kBoxSize), Vec2(0, 0), false, 0);
    greenArrow = add(MiniGame::sheetSprite("green.png", kArrowSize), Vec2(44, -34), false, 3);
    redArrow = add(MiniGame::sheetSprite("red.png", kArrowSize), Vec2(44, -34), false, 3);
    image = add(MiniGame::sheetSprite(imageName, kImageSize), Vec2(0, 0), true, 1);
    image->setAnchorPoint(Vec2(0.5f, 0.5f));
    image->setName("commodityImage");

    auto price = Label::createWithTTF(std::to_string(minPrice), "Arial Bold", 20);
    price->setColor(Color3B::BLACK);
    price->setPosition(1, 32);
    price->setName("commodityPrice");
    addChild(price.get(), 2);
    priceLabel = price.get();

    profitBanner = add(MiniGame::sheetSprite("profit.png", kBannerSize), Vec2(0, 0), false, 4);
    lossBanner = add(MiniGame::sheetSprite("loss.png", kBannerSize), Vec2(0, 0), false, 4);
    auto message = Label::createWithTTF("Profit : ", "Arial Bold", 18, Size(140, 0), TextHAlign::Center);
    message->setColor(Color3B::WHITE);
    message->setVisible(false);
    message->setName("commodityMessage");
    addChild(message.get(), 5);
    messageLabel = message.get();
    const char* badgeFrames[3] = {"powerUps1.png", "powerUps2.png", "powerUps3.png"};
    for (int i = 0; i < 3; ++i) badges[i] = add(MiniGame::sheetSprite(badgeFrames[i], kBadgeSize), Vec2(0, 50), false, 6);
}

void Commodity::onAddedToScreen() {
    setScale(0.1f);
    runAction(ScaleTo::create(0.2f, 1.0f));
    schedule([this](float dt) { circulatePrice(dt); }, kTickTimer, SCHEDULE_RATE);
    scheduleOnce([this](float dt) { popOut(dt); }, pricePeriod, kLeaveTimer);
}

int Commodity::wholePrice() const {
    // A price a rounding error below a whole number (199.99999 for 200) shows the whole number.
    return static_cast<int>(std::floor(static_cast<double>(currentPrice) + 1e-4));
}

void Commodity::circulatePrice(float) {
    if (sold || removed) return;
    ++tickCount;
    if (pricePeriod > 0) {
        const double angle = tickCount * 2 * M_PI * SCHEDULE_RATE / pricePeriod - M_PI / 2;
        currentPrice = static_cast<float>(middle + swing * std::sin(angle));
        rising = std::cos(angle) > 0;
    }
    if (priceLabel) priceLabel->setString(std::to_string(wholePrice()));
    if (bought) showArrows();
}

void Commodity::showArrows() {
    if (box) box->setVisible(true);
    if (greenArrow) greenArrow->setVisible(rising);
    if (redArrow) redArrow->setVisible(!rising);
}

void Commodity::onTap(int state) {
    if (sold || removed) return;
    GameClass* g = objects::game();
    if (!g) return;
    if (!bought) {
        buyPrice = wholePrice();
        if (g->getPlayerCoins() < buyPrice) {
            messageLabel->setString(g->gameText["commodity_no_money"]);
            lossBanner->setVisible(true);
            messageLabel->setVisible(true);
            return;
        }
        lossBanner->setVisible(false);
        messageLabel->setVisible(false);
        const int before = g->getPlayerCoins();
        g->reducePlayerCoins(buyPrice);
        if (g->getPlayerCoins() != before - buyPrice) return;  // refused: nothing bought
        bought = true;
        showArrows();
        return;
    }

    const int p = wholePrice();
    switch (state) {
        case POWERUP_MULTIPLIER_15X: salePrice = static_cast<int>(p * 1.5); break;
        case POWERUP_MULTIPLIER_2X: salePrice = p * 2; break;
        case POWERUP_MULTIPLIER_25X: salePrice = static_cast<int>(p * 2.5); break;
        default: salePrice = p; break;
    }
    saleMultiplier = state;
    sold = true;
    profit = salePrice >= buyPrice;
    g->setPlayerCoins(g->getPlayerCoins() + salePrice);
    // Counted with the coins, not when the result shows: a sale in the play's last moment counts.
    if (profit) MiniGame::addProfit(salePrice - buyPrice);
    unschedule(kTickTimer);
    unschedule(kLeaveTimer);
    stopAllActions();
    runAction(Sequence::create(ScaleTo::create(0.2f, 0.1f), CallFunc::create([this] { showMsg(); }),
                               ScaleTo::create(0.2f, 1.0f), DelayTime::create(0.8f),
                               CallFunc::create([this] { destroyMe(); })));
}

void Commodity::showMsg() {
    GameClass* g = objects::game();
    lossBanner->setVisible(false);
    profitBanner->setVisible(false);
    for (Sprite* b : badges) b->setVisible(false);
    if (profit) {
        box->setVisible(false);
        greenArrow->setVisible(false);
        redArrow->setVisible(false);
        priceLabel->setVisible(false);
        image->setVisible(false);
        messageLabel->setString((g ? g->gameText["minigame_profit"] : std::string()) + " " +
                                std::to_string(salePrice - buyPrice));
        profitBanner->setVisible(true);
        if (saleMultiplier >= POWERUP_MULTIPLIER_15X && saleMultiplier <= POWERUP_MULTIPLIER_25X)
            badges[saleMultiplier - 1]->setVisible(true);
    } else {
        messageLabel->setString((g ? g->gameText["minigame_loss"] : std::string()) + " " +
                                std::to_string(buyPrice - salePrice));
        lossBanner->setVisible(true);
    }
    messageLabel->setVisible(true);
}

void Commodity::popOut(float) {
    if (bought || removed) return;
    removed = true;
    unschedule(kTickTimer);
    transitionOut();
}

void Commodity::transitionOut() {
    stopAllActions();
    runAction(Sequence::create(ScaleTo::create(0.2f, 0.1f), CallFunc::create([this] { destroyMe(); })));
}

void Commodity::destroyMe() {
    Ptr<Commodity> keep(this);
    removed = true;
    stopAllActions();
    unscheduleAllCallbacks();
    if (!cellGiven_) {
        cellGiven_ = true;
        if (owner_) owner_->removeCommodity(this);
    }
    removeFromParent();
}

bool Commodity::hitTest(const Vec2& p) const {
    if (!image) return false;
    const Vec2 c = convertToWorldSpace(image->getPosition());
    const Size s = image->getContentSize();
    return std::fabs(p.x - c.x) <= s.width / 2 && std::fabs(p.y - c.y) <= s.height / 2;
}
