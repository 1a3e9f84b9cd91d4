/*
 * Shows the packs on sale as two rows of boxes inside a clipped strip, with offers for following
 * the game's social pages beside them. Loading makes the strip, then one box per pack, tagged with
 * its purchase code; that tag later drives buying, price updates and finding the row. Each row
 * keeps an offset, the index of its first visible box. Swipes and arrow buttons both end in
 * moveRow, which picks the row from touchStart, so that point must be set first. A purchase locks
 * both rows until a timer frees them, whatever the store does.
 */
#include "ui/BankPopup.h"

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Action.h"
#include "eng/Log.h"
#include "eng/Sprite.h"
#include "platform/FacebookInterface.h"
#include "platform/NativeCallbacks.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const char* kFacebookPage = "https://www.facebook.com/smokestackgame";
const char* kTwitterPage = "https://twitter.com/smokestackgame";
// Where a taken offer's reward figure stood.
const char* kThanks = "Thanks!";

const Color3B kPriceColour(30, 83, 5);
const Color3B kAmountColour(255, 255, 255);
// Pictures drawn for a box of this size; a box without its picture keeps the size.
const Size kBoxSize(200, 105);

// The rows' areas in the popup's points.
const Rect kMoneyRow(228, 455, 944 - 228, 594 - 455);
// The two rows leave a gap: money covers heights 455 to 594 and coins 263 to 382, so a touch at
// height 400 belongs to neither.
const Rect kCoinRow(228, 263, 944 - 228, 382 - 263);

// Sends nothing when there is no MainClass or its analytics are off, so callers need no check of
// their own.
void analytics(const std::string& category, const std::string& action, const std::string& label) {
    MainClass* m = MainClass::hasInstance() ? MainClass::getInstance() : nullptr;
    if (m && m->analyticsEnabled) FacebookInterface::sendAnalyticsEvent(category, action, label);
}

}  // namespace

const Vec2 BankPopup::kMoneyRowPoint(230, 460);
const Vec2 BankPopup::kCoinRowPoint(230, 270);

Ptr<BankPopup> BankPopup::create() { return make<BankPopup>(); }

BankPopup::BankPopup() : ModalPopup(BANK_POPUP, "bankPopup") { setTag(TAG_POPUP); }

// Ties the scene's member names to the fields. A name need not equal its field, as with
// bankMoneyPrevious and moneyPrevious, so renaming a field must leave the string alone. The rest
// of the class checks these pointers for null before using them.
std::vector<ModalPopup::Member> BankPopup::members() {
    return {member("titalText", titalText),
            member("dummyLayer", dummyLayer),
            member("facebookLikeButton", facebookLikeButton),
            member("twitterFollowButton", twitterFollowButton),
            member("facebookCoinValue", facebookCoinValue),
            member("twitterCoinValue", twitterCoinValue),
            member("tapjoyButton", tapjoyButton),
            member("tapjoyValue", tapjoyValue),
            member("facebookCoinIcon", facebookCoinIcon),
            member("twitterCoinIcon", twitterCoinIcon),
            member("bankMoneyPrevious", moneyPrevious),
            member("bankMoneyNext", moneyNext),
            member("bankCoinPrevious", coinPrevious),
            member("bankCoinNext", coinNext)};
}

void BankPopup::onLoaded() {
    // The clip window spans 274 to 978 across and 275 to 565 up, enough for both rows. The parent
    // owns the strip once it is added; the strip field is a plain pointer that hidePopup must
    // reset.
    auto xt = XTLayer::create();
    xt->ownerKind = BANK_POPUP;
    xt->clipOrigin = Vec2(274, 275);
    xt->clipSize = Size(704, 290);
    xt->setName("bankStrip");
    strip = xt.get();
    if (dummyLayer) {
        dummyLayer->setTag(TAG_DUMMY_LAYER);
        dummyLayer->addChild(xt, 50);
        if (dummyLayer->getParent()) dummyLayer->getParent()->reorderChild(dummyLayer, 100);
    } else {
        addChild(xt, 100);
    }
    if (titalText) titalText->setString("Bank");
    // The HUD's free-cash panel has buttons of the same member names: these get their own.
    if (facebookLikeButton) facebookLikeButton->setName("bankFacebookButton");
    if (twitterFollowButton) twitterFollowButton->setName("bankTwitterButton");
    // The offsets must be zero before initButtons, which ends by placing the boxes according to
    // them.
    moneyOffset = coinOffset = 0;
    initButtons();
    showOfferFigures();
    FacebookInterface::sendScreenviewEvent("IAP page");
    if (tapjoyButton) tapjoyButton->setVisible(false);
    if (tapjoyValue) tapjoyValue->setVisible(false);
}

// ---------------------------------------------------------------- boxes

void BankPopup::initButtons() {
    GameClass* g = game();
    for (ControlButton* b : moneyBoxes) b->removeFromParent();
    for (ControlButton* b : coinBoxes) b->removeFromParent();
    moneyBoxes.clear();
    coinBoxes.clear();
    if (g && strip) {
        // Only codes the store's confirmation credits: a pack of any other code would be paid
        // for and bring nothing.
        for (size_t i = 0; i < g->bmPacks.size(); ++i) {
            // A box's code is its index plus the first code of its row. Stopping at the first
            // uncredited code, instead of skipping it, keeps that sum reversible, which
            // setMoneyCost and setCoinCost rely on.
            const int code = kFirstMoneyCode + static_cast<int>(i);
            if (!NativeCallbacks::creditForCode(code).bankMoney) break;
            auto box = createMoneyBox(g->bmPacks[i]->amountText, g->bmPacks[i]->defaultPrice, code);
            strip->addChild(box, 10);
            // The strip holds the reference that keeps the box alive; the vector has only a plain
            // pointer and must be cleared whenever the boxes go.
            moneyBoxes.push_back(box.get());
        }
        for (size_t i = 0; i < g->coinPacks.size(); ++i) {
            const int code = kFirstCoinCode + static_cast<int>(i);
            if (!NativeCallbacks::creditForCode(code).coins) break;
            auto box = createCoinBox(g->coinPacks[i]->amountText, g->coinPacks[i]->defaultPrice, code);
            strip->addChild(box, 20);
            coinBoxes.push_back(box.get());
        }
    }
    moneyCount = static_cast<int>(moneyBoxes.size());
    coinCount = static_cast<int>(coinBoxes.size());
    showButtons();
}

// Puts a row in place at once, without sliding. With offset 1, box 1 stands at kFirstBoxX and box
// 0 one step to its left, outside the window.
void BankPopup::placeRow(std::vector<ControlButton*>& boxes, int offset, float y) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        // A slide still running would go on pulling the box away from the position set here.
        boxes[i]->stopAllActions();
        // The index is made signed before the subtraction, because boxes before the offset need a
        // negative step.
        boxes[i]->setPosition(kFirstBoxX + kBoxStep * static_cast<float>(static_cast<int>(i) - offset), y);
    }
    showOnlyWindow(boxes, offset);
}

void BankPopup::showOnlyWindow(std::vector<ControlButton*>& boxes, int offset) {
    // The strip clips what lies outside its window, but a button there would still take a
    // tap: a pack nobody can see must not be bought.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const int k = static_cast<int>(i);
        boxes[i]->setVisible(k >= offset && k < offset + kVisibleBoxes);
    }
}

void BankPopup::showButtons() {
    placeRow(moneyBoxes, moneyOffset, kMoneyRowY);
    placeRow(coinBoxes, coinOffset, kCoinRowY);
    showRowState();
}

// A row with no more packs than the window holds gets both arrows disabled: its offset is 0 and
// the count less the window is not above 0.
void BankPopup::showRowState() {
    auto enable = [](ControlButton* b, bool on) {
        if (b) b->setEnabled(on);
    };
    enable(moneyPrevious, moneyOffset > 0);
    enable(moneyNext, moneyOffset < moneyCount - kVisibleBoxes);
    enable(coinPrevious, coinOffset > 0);
    enable(coinNext, coinOffset < coinCount - kVisibleBoxes);
}

// This changes the look alone; presses are refused by buttonsAllowed, which buy checks. White
// restores the boxes' normal colours.
void BankPopup::setPacksLocked(bool locked) {
    const Color3B tint = locked ? Color3B(170, 170, 170) : Color3B(255, 255, 255);
    for (const auto* row : {&moneyBoxes, &coinBoxes})
        for (ControlButton* b : *row) {
            // Cascading carries the tint on to the amount and price labels, so the whole box dims
            // together.
            b->setCascadeColorEnabled(true);
            b->setColor(tint);
        }
}

Ptr<ControlButton> BankPopup::createMoneyBox(const std::string& amount, const std::string& price, int code) {
    return createBox(Utility::bankPath + "rs_btn.png", amount, "USD" + price, code, false);
}

// The last argument sends presses to coinButtonPressed instead of moneyButtonPressed, and so
// decides which lock time applies.
Ptr<ControlButton> BankPopup::createCoinBox(const std::string& amount, const std::string& price, int code) {
    return createBox(Utility::bankPath + "coin_btn.png", amount, "$" + price, code, true);
}

// Builds one pack button with its two labels. The code is stored as the tag, which buy, boxFor and
// setTouchStart read back, and the price label carries TAG_PRICE so that a later price can replace
// its text.
Ptr<ControlButton> BankPopup::createBox(const std::string& picture, const std::string& amount,
                                        const std::string& price, int code, bool coins) {
    auto box = ControlButton::create(Scale9Sprite::create(picture).get());
    for (ControlState s : {ControlState::Highlighted, ControlState::Disabled})
        box->setBackgroundForState(Scale9Sprite::create(picture).get(), s);
    box->setAdjustBackgroundImage(false);
    Size size = kBoxSize;
    // A picture that failed to load has no width, and the box then keeps kBoxSize so that it can
    // still be seen as an area and pressed.
    if (Scale9Sprite* bg = box->getBackgroundForState(ControlState::Normal))
        if (bg->getContentSize().width > 0) size = bg->getContentSize();
    box->setPreferredSize(size);
    box->setAnchorPoint(Vec2(0, 0));
    box->setTag(code);
    box->setName("bankPack" + std::to_string(code));
    // After the strip, which must see every swipe, and before the popup itself.
    box->setTouchPriority(touchpriority::kModalPopup);
    if (coins)
        box->setTouchUpInside([this](ControlButton* b) { coinButtonPressed(b); });
    else
        box->setTouchUpInside([this](ControlButton* b) { moneyButtonPressed(b); });
    box->setTouchDown([this](ControlButton* b) { setTouchStart(b); });

    auto amountLabel = Label::createWithTTF(amount, "Arial Bold.ttf", 25);
    // Anchored at the top right corner, the text grows to the left, so a long amount keeps its
    // right edge at 160. The price label lines up with it in the same way.
    amountLabel->setAnchorPoint(Vec2(1, 1));
    amountLabel->setPosition(160, 70);
    amountLabel->setColor(kAmountColour);
    amountLabel->enableOutline(Color4B(43, 43, 58, 255), 2);
    amountLabel->setName("bankAmount" + std::to_string(code));
    box->addChild(amountLabel, 2);

    auto priceLabel = Label::createWithTTF(price, "Arial Bold.ttf", 22);
    priceLabel->setAnchorPoint(Vec2(1, 1));
    priceLabel->setPosition(160, 40);
    priceLabel->setColor(kPriceColour);
    priceLabel->setScaleX(0.75f);
    priceLabel->setTag(TAG_PRICE);
    priceLabel->setName("bankPrice" + std::to_string(code));
    box->addChild(priceLabel, 2);
    return box;
}

// Searches both rows, so codes must be unique across them. Gives null for a pack that got no box,
// and for every code once hidePopup has cleared the rows.
ControlButton* BankPopup::boxFor(int code) const {
    for (const auto* row : {&moneyBoxes, &coinBoxes})
        for (ControlButton* b : *row)
            if (b->getTag() == code) return b;
    return nullptr;
}

std::string BankPopup::priceText(int code) const {
    ControlButton* box = boxFor(code);
    auto* label = box ? dynamic_cast<Label*>(box->getChildByTag(TAG_PRICE)) : nullptr;
    return label ? label->getString() : std::string();
}

// Replaces the price shown on a money box; an empty text brings back the pack's default price. The
// range check protects the index into bmPacks, but a valid index may still have no box, since
// initButtons can stop early, hence the check on the label.
void BankPopup::setMoneyCost(int code, const std::string& text) {
    GameClass* g = game();
    const int i = code - kFirstMoneyCode;
    if (!g || i < 0 || i >= static_cast<int>(g->bmPacks.size())) return;
    ControlButton* box = boxFor(code);
    auto* label = box ? dynamic_cast<Label*>(box->getChildByTag(TAG_PRICE)) : nullptr;
    if (label) label->setString(text.empty() ? "USD " + g->bmPacks[static_cast<size_t>(i)]->defaultPrice : text);
}

// Works as setMoneyCost does, with the index counted from kFirstCoinCode.
void BankPopup::setCoinCost(int code, const std::string& text) {
    GameClass* g = game();
    const int i = code - kFirstCoinCode;
    if (!g || i < 0 || i >= static_cast<int>(g->coinPacks.size())) return;
    ControlButton* box = boxFor(code);
    auto* label = box ? dynamic_cast<Label*>(box->getChildByTag(TAG_PRICE)) : nullptr;
    if (label) label->setString(text.empty() ? "USD " + g->coinPacks[static_cast<size_t>(i)]->defaultPrice : text);
}

// ---------------------------------------------------------------- buying

void BankPopup::moneyButtonPressed(ControlButton* box) { buy(box, kMoneyLockSeconds); }

void BankPopup::coinButtonPressed(ControlButton* box) { buy(box, kCoinLockSeconds); }

// Does nothing while an earlier purchase holds the lock, which covers both rows. The popup keeps a
// reference to itself so that it outlives whatever the store call sets off.
void BankPopup::buy(ControlButton* box, float lockSeconds) {
    if (!box || !buttonsAllowed) return;
    Ptr<BankPopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // The lock and its timer are in place before the store is called, so a second tap is refused
    // at once and the packs come free again even if the call throws.
    buttonsAllowed = false;
    setPacksLocked(true);
    scheduleOnce(
        [this](float) {
            buttonsAllowed = true;
            setPacksLocked(false);
        },
        lockSeconds, kLockTimer);
    const int code = box->getTag();
    // The store is another program's: nothing it throws may take the bank down with it.
    try {
        FacebookInterface::requestPurchase(code);
    } catch (const std::exception& e) {
        logWarning("bank: the purchase of %d failed: %s", code, e.what());
    } catch (...) {
        logWarning("bank: the purchase of %d failed", code);
    }
    analytics("ui_action", "opnedInAppPurchase", std::to_string(code));
}

// A swipe may begin on a box, so the box names its row here. The test needs all money codes to lie
// below kFirstCoinCode.
void BankPopup::setTouchStart(ControlButton* box) {
    if (!box) return;
    touchStart = box->getTag() < kFirstCoinCode ? kMoneyRowPoint : kCoinRowPoint;
}

bool BankPopup::onTouchBegan(Touch* touch) {
    // Kept in the popup's own coordinates, the ones the row areas are given in.
    touchStart = convertToNodeSpace(touch->getLocation());
    return true;
}

// ---------------------------------------------------------------- social offers

void BankPopup::showOfferFigures() {
    GameClass* g = game();
    if (!g) return;
    // A taken offer still opens its page, but no longer promises its reward.
    const std::pair<bool, std::pair<Label*, Sprite*>> offers[] = {{g->facebookLiked, {facebookCoinValue, facebookCoinIcon}},
                                                                 {g->twitterFollowing, {twitterCoinValue, twitterCoinIcon}}};
    for (const auto& [taken, figure] : offers) {
        if (!taken) continue;
        if (figure.first) figure.first->setString(kThanks);
        // The icon's visibility marks whether the label has been moved yet, so repeated calls
        // leave it where it is. With the icon at 300, the thanks would go to 280.
        if (figure.second && figure.second->isVisible()) {
            figure.second->setVisible(false);
            // The thanks take the icon's place too, beside their button.
            if (figure.first) figure.first->setPositionX(figure.second->getPositionX() - 20);
        }
    }
}

void BankPopup::facebookButtonPressed() {
    FacebookInterface::openURL(kFacebookPage);
    if (GameClass* g = game()) g->takeFreeCashOffer(GameClass::OFFER_FACEBOOK);
    // Read again after the offer is taken, so a flag changed by that call shows at once. With no
    // game the page still opens, but no figure changes.
    showOfferFigures();
}

void BankPopup::twitterButtonPressed() {
    FacebookInterface::openURL(kTwitterPage);
    if (GameClass* g = game()) g->takeFreeCashOffer(GameClass::OFFER_TWITTER);
    showOfferFigures();
}

// ---------------------------------------------------------------- rows

int BankPopup::rowAt(Vec2 p) {
    if (kMoneyRow.containsPoint(p)) return 1;
    if (kCoinRow.containsPoint(p)) return 2;
    return 0;
}

// Codes other than 2 and 3 are ignored.
void BankPopup::swipeCallBack(int code) {
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}

void BankPopup::swipeLeft() { moveRow(true); }

void BankPopup::swipeRight() { moveRow(false); }

// Shifts one row by a single box: left lowers the offset, right raises it. A swipe that began
// outside both rows is dropped.
void BankPopup::moveRow(bool left) {
    // The state is shared, so while one row slides neither can start another move and the offsets
    // cannot run ahead of the picture.
    if (swipeState != AT_REST) return;
    const int row = rowAt(touchStart);
    if (row == 0) return;
    std::vector<ControlButton*>& boxes = row == 1 ? moneyBoxes : coinBoxes;
    int& offset = row == 1 ? moneyOffset : coinOffset;
    const int count = row == 1 ? moneyCount : coinCount;
    // The window never leaves the row. If it showed three boxes of five, the offset would run from
    // 0 to 2; with fewer boxes than the window the limit is negative and the move is refused at
    // once.
    if (left ? offset <= 0 : offset >= count - kVisibleBoxes) return;
    swipeState = left ? MOVING_LEFT : MOVING_RIGHT;
    offset += left ? -1 : 1;
    const float y = row == 1 ? kMoneyRowY : kCoinRowY;
    // The box coming in slides into sight; the one leaving is hidden once it has gone.
    for (ControlButton* b : boxes) b->setVisible(true);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Vec2 to(kFirstBoxX + kBoxStep * static_cast<float>(static_cast<int>(i) - offset), y);
        auto move = MoveTo::create(kMoveSeconds, to);
        // All boxes slide for the same time, so one callback, on the last box, ends the move for
        // the whole row. The early return above guarantees that there is a last box.
        if (i + 1 == boxes.size())
            boxes[i]->runAction(Sequence::create(move, CallFunc::create([this, row] {
                swipeState = AT_REST;
                // Looks the row up again through its number and the fields, because the local
                // references are gone by the time the slide ends.
                showOnlyWindow(row == 1 ? moneyBoxes : coinBoxes, row == 1 ? moneyOffset : coinOffset);
                showRowState();
            })));
        else
            boxes[i]->runAction(move);
    }
}

// ---------------------------------------------------------------- buttons

void BankPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    // The close button may drop the last outside reference to the popup while this method is still
    // running.
    Ptr<BankPopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    switch (sender->getTag()) {
        // The arrows set touchStart themselves, otherwise moveRow would use the row of the last
        // touch. Previous maps to swipeLeft, which lowers the offset.
        case TAG_MONEY_PREVIOUS: touchStart = kMoneyRowPoint, swipeLeft(); break;
        case TAG_MONEY_NEXT: touchStart = kMoneyRowPoint, swipeRight(); break;
        case TAG_COIN_PREVIOUS: touchStart = kCoinRowPoint, swipeLeft(); break;
        case TAG_COIN_NEXT: touchStart = kCoinRowPoint, swipeRight(); break;
        case TAG_FACEBOOK: facebookButtonPressed(); break;
        case TAG_TWITTER: twitterButtonPressed(); break;
        case TAG_CLOSE: hidePopup(); break;
        default: break;
    }
}

// Takes the strip down before closing. A repeated call skips that part, since strip is null by
// then, and goes straight to close.
void BankPopup::hidePopup() {
    Ptr<BankPopup> keep(this);
    if (strip) {
        strip->setTouchEnabled(false);
        strip->removeFromParent();
        strip = nullptr;
        // The boxes leave with the strip, so these pointers must not outlive it. If the lock timer
        // still fires, it finds empty rows and has nothing to tint.
        moneyBoxes.clear();
        coinBoxes.clear();
    }
    close();
}
