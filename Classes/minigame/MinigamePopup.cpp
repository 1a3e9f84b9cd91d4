/*
 * Builds four power-up boxes on a paging strip, keeps track of which are ticked, and on the play
 * button charges their total and starts the play. The constructor creates the strip and boxes, and
 * onLoaded later hangs the strip in the loaded layout. Taps on a box or its check box both end in
 * setTicked, which updates powerUpChosen, and totalCost and chosenPowerUps read the choice from
 * there. Paging shows every box for the move, then the strip's callback hides those off the page.
 */
#include "minigame/MinigamePopup.h"

#include <string>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Sprite.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const Size kBoxSize(180, 230);
const Size kCheckSize(48, 48);
// Indexed by box, in the same order as kDescriptions, powerUpCosts and powerUpChosen; a reordering
// has to touch all of them and chosenPowerUps.
const char* const kPictures[MinigamePopup::kBoxCount] = {"watch_hud.png", "2_15x.png", "1_2x.png", "3_25x.png"};
const char* const kDescriptions[MinigamePopup::kBoxCount] = {"powerup_time_desc", "powerup_1.5_desc",
                                                             "powerup_2_desc", "powerup_2.5_desc"};

Ptr<Scale9Sprite> picture(const std::string& name) { return Scale9Sprite::create(Utility::powerUpPath + name); }

}  // namespace

Ptr<MinigamePopup> MinigamePopup::create() { return make<MinigamePopup>(); }

MinigamePopup::MinigamePopup() : ModalPopup(POWERUP_POPUP, "minigamePopup") {
    strip = BoxStrip::create();
    strip->ownerKind = POWERUP_POPUP;
    strip->clipOrigin = Vec2(635, 0);
    strip->clipSize = Size(400, Director::getInstance()->getWinSize().height);
    strip->setName("powerUpStrip");
    // One box a step: the first visible box goes 0, 1, 2.
    strip->setPages(kBoxCount - kVisibleBoxes + 1, kBoxStep);
    // Undoes the show-all of swipeLeft and swipeRight, using the page index the strip then
    // reports.
    strip->setOnMoved([this] { showPageOnly(); });
    buildBoxes();
}

std::vector<ModalPopup::Member> MinigamePopup::members() {
    return {member("mainLayer", mainLayer), member("titalText", titalText), member("descText", descText)};
}

void MinigamePopup::buildBoxes() {
    for (int i = 0; i < kBoxCount; ++i) {
        auto box = ControlButton::create(picture("inbox.png").get());
        for (ControlState s : {ControlState::Highlighted, ControlState::Disabled})
            if (auto bg = picture("inbox.png")) box->setBackgroundForState(bg, s);
        box->setTitleForState("", ControlState::Normal);
        box->setAdjustBackgroundImage(false);
        box->setZoomOnTouchDown(false);
        box->setPreferredSize(kBoxSize);
        // After the strip, which must see every swipe, and before the popup itself.
        box->setTouchPriority(touchpriority::kModalPopup);
        // The boxes land at x 732, 933, 1134 and 1335. The spacing has to equal the step given to
        // setPages, so that a page move puts each box exactly where its neighbour stood.
        box->setPosition(kFirstBoxX + kBoxStep * static_cast<float>(i), kBoxY);
        // Tags run from 1 to 4; buy and showDescText subtract 1 to get back to the array index.
        box->setTag(i + 1);
        box->setName("powerUpBox" + std::to_string(i));
        box->setVisible(i < kVisibleBoxes);
        box->setTouchUpInside([this](ControlButton* b) { showDescText(b); });

        if (auto pic = Sprite::create(Utility::powerUpPath + kPictures[i])) {
            // In the box's window, above the shelf with the price and the check box.
            pic->setPosition(90, 142);
            pic->setName("powerUpPicture" + std::to_string(i));
            box->addChild(pic, 1);
        }
        auto price = Label::createWithTTF(std::to_string(powerUpCosts[static_cast<size_t>(i)]), "Arial Bold.ttf", 25);
        price->setColor(Color3B::WHITE);
        price->setAnchorPoint(Vec2(0, 0));
        price->setPosition(60, 21);
        price->setName("powerUpPrice" + std::to_string(i));
        box->addChild(price, 2);

        auto check = ControlButton::create(picture("checkmark_normal.png").get());
        if (auto bg = picture("checkmark_normal.png")) check->setBackgroundForState(bg, ControlState::Highlighted);
        check->setTitleForState("", ControlState::Normal);
        check->setTitleColorForState(Color3B::WHITE, ControlState::Normal);
        check->setTitleColorForState(Color3B::WHITE, ControlState::Highlighted);
        check->setAdjustBackgroundImage(false);
        check->setZoomOnTouchDown(false);
        check->setPreferredSize(kCheckSize);
        check->setTouchPriority(touchpriority::kModalPopup);
        check->setPosition(135, 35);
        // The check box's tag holds its tick state, 0 for unticked and 1 for ticked, and buy reads
        // it to decide which way to toggle.
        check->setTag(0);
        check->setName("powerUpCheck" + std::to_string(i));
        check->setTouchUpInside([this](ControlButton* b) { buy(b); });
        box->addChild(check, 3);

        strip->addBox(box.get());
        // Both lists hold plain pointers in index order, so the boxes must stay alive on the strip
        // as long as the popup uses them.
        boxes.push_back(box.get());
        checkBoxes.push_back(check.get());
    }
}

// Puts the strip into the layout's holder and raises that holder among its siblings; without a
// holder the strip goes straight onto the popup.
void MinigamePopup::onLoaded() {
    Node* holder = mainLayer ? mainLayer->getChildByTag(kStripHolderTag) : nullptr;
    if (holder) {
        holder->addChild(strip.get(), 100);
        if (holder->getParent()) holder->getParent()->reorderChild(holder, 1000);
    } else {
        addChild(strip.get(), 100);
    }
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["powerup_title"]);
}

// ---------------------------------------------------------------- ticking and describing

void MinigamePopup::setTicked(int index, bool ticked) {
    if (index < 0 || index >= kBoxCount) return;
    ControlButton* check = checkBoxes[static_cast<size_t>(index)];
    // Without the picture only the look stays as it was; the tick itself still changes below.
    if (auto bg = picture(ticked ? "checkmark_active.png" : "checkmark_normal.png"))
        check->setBackgroundForState(bg, ControlState::Normal);
    // Tag and powerUpChosen change together, so a tap on the check box and a tap on the box toggle
    // from the same state.
    check->setTag(ticked ? 1 : 0);
    powerUpChosen[static_cast<size_t>(index)] = ticked ? 1 : 0;
}

void MinigamePopup::buy(ControlButton* checkBox) {
    if (!checkBox || !checkBox->getParent()) return;
    // The check box carries no index of its own, so it comes from the parent box's tag; setTicked
    // drops one out of range.
    const int index = checkBox->getParent()->getTag() - 1;
    setTicked(index, checkBox->getTag() == 0);
}

bool MinigamePopup::isOnPage(int index) const {
    // With first at 1, boxes 1 and 2 are on the page and 0 and 3 are not.
    const int first = firstVisibleBox();
    return index >= first && index < first + kVisibleBoxes;
}

void MinigamePopup::showDescText(ControlButton* box) {
    if (!box) return;
    const int index = box->getTag() - 1;
    // The page test matters during a move, when all boxes are visible and one off the page could
    // still be tapped.
    if (index < 0 || index >= kBoxCount || !isOnPage(index)) return;
    if (GameClass* g = game())
        if (descText) descText->setString(g->gameText[kDescriptions[index]]);
    // The description appears on every accepted tap, also on one that removes the tick.
    setTicked(index, powerUpChosen[static_cast<size_t>(index)] == 0);
}

// ---------------------------------------------------------------- paging

void MinigamePopup::showPageOnly() {
    // The strip only clips the drawing: a box left outside it would still take a finger on
    // the popup's left half (and tick a power-up nobody sees).
    for (int i = 0; i < kBoxCount; ++i) boxes[static_cast<size_t>(i)]->setVisible(isOnPage(i));
}

void MinigamePopup::swipeLeft() {
    // When the strip refuses the move, visibility stays as it is.
    if (!strip->previous()) return;
    // The box coming in was hidden at rest, so all are shown while the strip moves.
    for (ControlButton* b : boxes) b->setVisible(true);
}

void MinigamePopup::swipeRight() {
    if (!strip->next()) return;
    for (ControlButton* b : boxes) b->setVisible(true);
}

void MinigamePopup::swipeCallBack(int code) {
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}

// ---------------------------------------------------------------- buttons

int MinigamePopup::totalCost() const {
    int total = 0;
    // With boxes 0 and 2 ticked this gives 300 + 500 = 800; with none ticked, 0.
    for (int i = 0; i < kBoxCount; ++i)
        if (powerUpChosen[static_cast<size_t>(i)]) total += powerUpCosts[static_cast<size_t>(i)];
    return total;
}

PowerUps MinigamePopup::chosenPowerUps() const {
    PowerUps p;
    p.extraTime = powerUpChosen[0] != 0;
    p.multiplier15 = powerUpChosen[1] != 0;
    p.multiplier2 = powerUpChosen[2] != 0;
    p.multiplier25 = powerUpChosen[3] != 0;
    return p;
}

void MinigamePopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    // Holds a reference until the handler returns, since closePopUp may drop the last other one.
    Ptr<MinigamePopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    switch (sender->getTag()) {
        case TAG_PREVIOUS: swipeLeft(); break;
        case TAG_NEXT: swipeRight(); break;
        case TAG_PLAY: {
            GameClass* g = game();
            const int total = totalCost();
            // The check shows "commodity_no_money" itself when it refuses.
            if (g && g->hasEnoughCoins(total)) {
                // With nothing ticked no coins are taken, and the play starts without power-ups.
                if (total > 0) g->reducePlayerCoins(total);
                if (MainClass::hasInstance()) MainClass::getInstance()->initMiniGame(chosenPowerUps());
            }
            // Reached on a refusal too, so the popup closes whether or not a play was started.
            closePopUp();
            break;
        }
        case TAG_CANCEL:
        case TAG_CLOSE: closePopUp(); break;
        default: break;
    }
}

void MinigamePopup::closePopUp() {
    // Stops the strip taking touches before the close begins, so no swipe can turn the page during
    // it.
    strip->setTouchEnabled(false);
    close();
}
