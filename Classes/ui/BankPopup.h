#pragma once
// The bank: two rows of store packs (BM cash above, coins below), three boxes of a row at a
// time, each row paged on its own by its arrows or a swipe that starts on it; and the two
// social offers that pay BM cash once. A pack press only asks the store; the store's
// confirmation credits the currency later, whether the bank is still open or not.
#include <string>
#include <vector>

#include "eng/Sprite.h"
#include "ui/ModalPopup.h"
#include "ui/XTLayer.h"

class BankPopup : public ModalPopup, public XTLayer::SwipeOwner {
public:
    enum Tags {
        TAG_MONEY_PREVIOUS = 1,
        TAG_MONEY_NEXT = 2,
        TAG_COIN_PREVIOUS = 11,
        TAG_COIN_NEXT = 12,
        TAG_FACEBOOK = 10,
        TAG_TWITTER = 20,
        TAG_CLOSE = 100,
        TAG_DUMMY_LAYER = 101,
        TAG_POPUP = 202,
        TAG_PRICE = 5,  // a box's price label
    };
    enum SwipeStates { AT_REST = 0, MOVING_LEFT = 2, MOVING_RIGHT = 3 };
    // Product codes are the boxes' tags: the BM-cash packs from 10, the coin packs from 50.
    static constexpr int kFirstMoneyCode = 10, kFirstCoinCode = 50;
    static constexpr int kVisibleBoxes = 3;
    static constexpr float kFirstBoxX = 290, kBoxStep = 240, kMoneyRowY = 454, kCoinRowY = 286;
    static constexpr float kMoveSeconds = 0.2f;
    // How long a press locks every pack: a BM-cash pack, a coin pack.
    static constexpr float kMoneyLockSeconds = 3.0f, kCoinLockSeconds = 10.0f;
    static constexpr const char* kLockTimer = "allowButtons";
    // Where a row's arrow or box puts touchStart, inside that row's area.
    static const eng::Vec2 kMoneyRowPoint, kCoinRowPoint;

    static eng::Ptr<BankPopup> create();
    BankPopup();

    void initButtons();
    void showButtons();
    // The store's price of a pack; an empty text shows "USD " and the pack's default price.
    void setMoneyCost(int code, const std::string& text);
    void setCoinCost(int code, const std::string& text);
    void moneyButtonPressed(eng::ControlButton* box);
    void coinButtonPressed(eng::ControlButton* box);
    void setTouchStart(eng::ControlButton* box);
    void facebookButtonPressed();
    void twitterButtonPressed();
    void swipeLeft();
    void swipeRight();
    void swipeCallBack(int code) override;
    void hidePopup();
    void onButtonPressed(eng::ControlButton* sender) override;
    bool onTouchBegan(eng::Touch* touch) override;

    // Which row a point of the popup lies in: 1 BM cash, 2 coins, 0 neither.
    static int rowAt(eng::Vec2 point);
    // The box of a code, or null.
    eng::ControlButton* boxFor(int code) const;
    // The text of a box's price label ("" without one).
    std::string priceText(int code) const;
    XTLayer* getStrip() const { return strip; }

    std::vector<eng::ControlButton*> moneyBoxes, coinBoxes;
    int moneyOffset = 0, coinOffset = 0;
    int moneyCount = 0, coinCount = 0;
    eng::Vec2 touchStart;
    int swipeState = AT_REST;
    bool buttonsAllowed = true;

    eng::Label* titalText = nullptr;
    eng::Layer* dummyLayer = nullptr;
    eng::ControlButton* facebookLikeButton = nullptr;
    eng::ControlButton* twitterFollowButton = nullptr;
    eng::Label* facebookCoinValue = nullptr;
    eng::Label* twitterCoinValue = nullptr;
    eng::ControlButton* tapjoyButton = nullptr;
    eng::Label* tapjoyValue = nullptr;
    // The row arrows: greyed at the row's ends.
    eng::ControlButton* moneyPrevious = nullptr;
    eng::ControlButton* moneyNext = nullptr;
    eng::ControlButton* coinPrevious = nullptr;
    eng::ControlButton* coinNext = nullptr;
    // The BM-cash icons beside the two reward figures.
    eng::Sprite* facebookCoinIcon = nullptr;
    eng::Sprite* twitterCoinIcon = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    eng::Ptr<eng::ControlButton> createMoneyBox(const std::string& amount, const std::string& price, int code);
    eng::Ptr<eng::ControlButton> createCoinBox(const std::string& amount, const std::string& price, int code);
    eng::Ptr<eng::ControlButton> createBox(const std::string& picture, const std::string& amount,
                                           const std::string& price, int code, bool coins);
    void buy(eng::ControlButton* box, float lockSeconds);
    void moveRow(bool left);
    void placeRow(std::vector<eng::ControlButton*>& boxes, int offset, float y);
    void showOnlyWindow(std::vector<eng::ControlButton*>& boxes, int offset);
    // A social offer's reward figure shows while the offer is still to be taken.
    void showOfferFigures();
    // The arrows of a row that cannot move that way are greyed; the packs are dimmed while
    // a press locks them, so the player sees the store is being asked.
    void showRowState();
    void setPacksLocked(bool locked);

    XTLayer* strip = nullptr;
};
