#pragma once
// One commodity on the minigame's board: its picture and a price that swings from its minimum
// to its maximum and back over its period. A first tap buys it at the price shown, a second
// sells it, possibly multiplied by a running power-up, and shows the profit or the loss.
#include <string>

#include "eng/Sprite.h"
#include "eng/Widgets.h"
#include "minigame/MiniGame.h"

class Commodity : public eng::Sprite {
public:
    static eng::Ptr<Commodity> create(MiniGame* owner);
    explicit Commodity(MiniGame* owner);

    void setCommodity(const std::string& imageName, GridCell cell, int minPrice, int maxPrice, float period);
    // The first tap buys, the second sells; once sold (or leaving) it takes no more taps.
    void onTap(int multiplierState);
    void onAddedToScreen();
    void circulatePrice(float dt);
    // Its time is up: it leaves unless it was bought.
    void popOut(float dt);
    void transitionOut();
    void showMsg();
    // Off the board at once (the play's end, or its leaving done): its cell is given back once.
    void destroyMe();
    // Whether a touch at this point (in world space) lies on its picture.
    bool hitTest(const eng::Vec2& worldPoint) const;

    const std::string& getCommodityImage() const { return commodityImage; }
    void setCommodityImage(const std::string& name) { commodityImage = name; }
    // The price as the label shows it: the whole part.
    int wholePrice() const;

    std::string commodityImage;
    GridCell cell;
    int minPrice = 0, maxPrice = 0;
    float pricePeriod = 0;
    float middle = 0, swing = 0;
    float currentPrice = 0;
    bool rising = true;
    int tickCount = 0;
    bool bought = false;
    bool sold = false;
    bool removed = false;
    int buyPrice = 0, salePrice = 0;
    bool profit = false;
    int saleMultiplier = MULTIPLIER_NONE;

    eng::Sprite* box = nullptr;
    eng::Sprite* greenArrow = nullptr;
    eng::Sprite* redArrow = nullptr;
    eng::Sprite* image = nullptr;
    eng::Label* priceLabel = nullptr;
    eng::Sprite* profitBanner = nullptr;
    eng::Sprite* lossBanner = nullptr;
    eng::Label* messageLabel = nullptr;
    eng::Sprite* badges[3] = {nullptr, nullptr, nullptr};

    static constexpr const char* kTickTimer = "commodityPriceTick";
    static constexpr const char* kLeaveTimer = "commodityLeave";

private:
    void showArrows();
    MiniGame* owner_;
    bool cellGiven_ = false;
};
