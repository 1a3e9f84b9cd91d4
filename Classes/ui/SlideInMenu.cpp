/*
 * Runs a menu as a small state machine: initializeMenu builds the panel just off the left edge and
 * starts update, which then moves everything frame by frame according to phase. Once the phase is
 * OPEN, a tap outside the panel sends it back out, while an upward swipe reported by the strip
 * takes the items and sets their icons flying. Research starts when the last icon lands, or from
 * onExit if the menu goes away before that. researchPopup is told when closing begins and when the
 * menu has gone, except after a finished payment, when the pointer has already been cleared.
 */
#include "ui/SlideInMenu.h"

#include <cmath>
#include <cstdio>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Touch.h"
#include "platform/FacebookInterface.h"
#include "ui/ResearchPopup.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const Color3B kCountColour(109, 62, 33);
constexpr float kGlitterSeconds = 5;

// Moves `n` by at most `step` toward `to`; the distance left before the move.
float stepToward(Node* n, const Vec2& to, float step) {
    const Vec2 at = n->getPosition();
    const float dx = to.x - at.x, dy = to.y - at.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Landing exactly on the target avoids overshooting, and also keeps a distance of zero out of
    // the division below.
    if (d <= step) n->setPosition(to);
    else n->setPosition(Vec2(at.x + dx / d * step, at.y + dy / d * step));
    return d;
}

// Construction material has its picture among the common assets; other items use a picture named
// after their id.
std::string itemIcon(const std::string& itemId) {
    if (itemId == "conmat") return Utility::commonAssetsPath + "construction_icon.png";
    return Utility::researchMaterialIconPath + itemId + ".png";
}

}  // namespace

Ptr<SlideInMenu> SlideInMenu::create() { return make<SlideInMenu>(); }

// Swallowing touches at the modal priority keeps them from handlers that come later, such as the
// HUD and the map, for as long as the menu stands.
SlideInMenu::SlideInMenu() {
    setName("slideInMenu");
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kModalPopup);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// Turns percentages of the panel's size into a point inside it, so the layout follows the
// picture's size. On a panel 420 wide, 46 gives x = 193.2. The panel must be set first.
Vec2 SlideInMenu::inPanel(float px, float py) const {
    const Size s = panel ? panel->getContentSize() : Size();
    return Vec2(s.width * px / 100, s.height * py / 100);
}

// Meant to run once for each menu: it adds children and appends to missingSpots and countLabels
// without clearing them.
void SlideInMenu::initializeMenu(int tag, ResearchPopup* popup) {
    researchTag = tag;
    researchPopup = popup;
    const Size win = Director::getInstance()->getWinSize();

    auto p = Sprite::create(Utility::researchCenterPath + "research_popup.png");
    if (!p) {
        logWarning("items menu: research_popup.png is missing");
        // An empty sprite of a plausible size stands in for the picture, because the positions
        // below and the sliding distance are both taken from the panel's size.
        p = Sprite::create();
        p->setContentSize(Size(420, win.height));
    }
    // With the anchor at the lower left corner, x is the panel's left edge, so minus its width
    // hides it completely. A panel 420 wide starts at -420 and needs 21 steps of 20 to open.
    p->setAnchorPoint(Vec2(0, 0));
    p->setPosition(Vec2(-p->getContentSize().width, 0));
    p->setName("itemsPanel");
    addChild(p, 100);
    panel = p;

    auto s = XTLayer::create();
    // XTLayer::owner answers this kind with the strip's parent, so the strip has to be a direct
    // child of the menu for swipes to arrive.
    s->ownerKind = kStripOwnerKind;
    s->clipOrigin = Vec2(0, 0);
    s->clipSize = win;
    s->setName("itemsStrip");
    addChild(s, 200);
    strip = s;

    // The text stays empty until the rows below have shown whether everything needed is held.
    auto title = Label::createWithTTF("", "Arial Bold", 24);
    title->setPosition(inPanel(46, 96.5f));
    title->setColor(Color3B::WHITE);
    panel->addChild(title, 10);
    titleLabel = title;
    auto ask = Label::createWithTTF("Ask Friend", "Arial Bold", 22);
    ask->setPosition(inPanel(46, 3.5f));
    ask->setColor(Color3B::WHITE);
    panel->addChild(ask, 10);
    if (auto a = Sprite::create(Utility::researchCenterPath + "swip_arrow.png")) {
        a->setPosition(inPanel(90, 25));
        a->setName("swipeArrow");
        panel->addChild(a, 10);
        arrow = a;
    }
    auto login = ControlButton::create(Scale9Sprite::create(Utility::researchCenterPath + "f_connect1.png").get());
    if (auto pressed = Scale9Sprite::create(Utility::researchCenterPath + "f_connect2.png"))
        login->setBackgroundForState(pressed, ControlState::Highlighted);
    login->setAdjustBackgroundImage(false);
    login->setPreferredSize(Size(200, 60));
    // Above the foot band that says "Ask Friend", where it can be pressed.
    login->setPosition(inPanel(46, 10.5f));
    login->setName("itemsSocialLogin");
    login->setTouchPriority(touchpriority::kModalPopup);
    login->setTouchUpInside([](ControlButton*) { Utility::debugLog("SlideInMenu", "social log-in pressed"); });
    panel->addChild(login, 10);

    // Without a game nothing counts as held, and without a popup the list of needed items is
    // empty.
    GameClass* g = MainClass::hasInstance() ? MainClass::getInstance()->game : nullptr;
    neededItems = popup ? popup->itemsNeeded(tag) : std::vector<GameClass::ResearchItemStruct>{};
    enoughItems = true;
    for (size_t i = 0; i < neededItems.size(); ++i) {
        const float k = static_cast<float>(i);
        const GameClass::ResearchItemStruct& item = neededItems[i];
        int held = 0;
        if (g) {
            auto it = g->inventory.find(item.itemId);
            if (it != g->inventory.end()) held = it->second;
        }
        const bool full = held >= item.count;
        if (!full) enoughItems = false;
        const std::string boxPicture = Utility::researchCenterPath + (full ? "item_box_green.png" : "item_box_red.png");
        // Rows stand 17 percent apart, from 83.3 for the first down to 15.3 for the fifth; a sixth
        // would fall at -1.7, below the panel.
        const Vec2 at = inPanel(61.7f, 83.3f - 17 * k);
        if (auto box = Sprite::create(boxPicture)) {
            box->setPosition(at);
            box->setName("itemBox" + std::to_string(i));
            panel->addChild(box, 200);
        }
        if (!full) missingSpots.push_back(at);
        // An invisible button lies over the box and under the icon to take the press. Its tag is
        // the row number, which requestThisItem uses as an index into neededItems.
        auto ask = ControlButton::create(Scale9Sprite::create(boxPicture).get());
        ask->setAdjustBackgroundImage(false);
        ask->setPreferredSize(Size(110, 100));
        ask->setOpacity(0);
        ask->setTag(static_cast<int>(i));
        ask->setName("askFriend" + std::to_string(i));
        ask->setPosition(at);
        ask->setTouchPriority(touchpriority::kModalPopup);
        ask->setTouchUpInside([this](ControlButton* b) { requestThisItem(b); });
        panel->addChild(ask, 250);
        if (auto icon = Sprite::create(itemIcon(item.itemId))) {
            icon->setPosition(at);
            panel->addChild(icon, 300);
        }
        char text[64];
        std::snprintf(text, sizeof text, " %d/%d", held, item.count);
        auto count = Label::createWithTTF(text, "Arial Bold", 20);
        count->setColor(kCountColour);
        count->setPosition(inPanel(20, 84 - 17 * k));
        panel->addChild(count, 300);
        countLabels.push_back(count);
        // The item's name under its count: the icon alone does not say what to ask friends for.
        if (g)
            for (const GameClass::ItemStruct& known : g->items)
                if (known.itemId == item.itemId) {
                    auto name = Label::createWithTTF(known.itemName, "Arial Bold", 16, Size(150, 0),
                                                     TextHAlign::Center);
                    name->setColor(kCountColour);
                    name->setPosition(inPanel(20, 84 - 17 * k) + Vec2(0, -26));
                    name->setName("itemName" + std::to_string(i));
                    panel->addChild(name, 300);
                    break;
                }
    }
    // The header band is never left blank: what the list is until it can be paid.
    if (enoughItems && !neededItems.empty())
        titleLabel->setString("Swipe to upgrade");
    else
        titleLabel->setString("Items needed");
    if (arrow) arrow->setVisible(enoughItems);

    // While this is set, onTouchEnded ignores taps, so the menu cannot be closed before it has
    // fully arrived.
    sliding = true;
    phase = SLIDING_IN;
    scheduleUpdate();
    schedule([this](float) { glitter(); }, "glitter", kGlitterSeconds);
}

// Plays one short sparkle over each item that is still short; ten frames at 30 a second last a
// third of a second.
void SlideInMenu::glitter() {
    if (missingSpots.empty() || !panel) return;
    const std::string sheet = Utility::animationsPath + "quest_animation.plist";
    auto* cache = SpriteFrameCache::getInstance();
    if (!cache->isPlistLoaded(sheet)) cache->addSpriteFramesWithFile(sheet);
    std::vector<std::string> names;
    char buf[64];
    for (int k = 1; k <= 9; ++k) {
        std::snprintf(buf, sizeof buf, "quest_animation_0%d.png", k);
        names.emplace_back(buf);
    }
    // Added by hand because the pattern above would name it 010.
    names.emplace_back("quest_animation_10.png");
    for (const Vec2& at : missingSpots) {
        auto anim = Animation::createWithFrameNames(names, 1.0f / 30);
        // The frame names are the same for every spot, so if they are missing for one there is no
        // use trying the others.
        if (!anim || anim->getFrames().empty()) return;
        auto sparkle = Sprite::createWithSpriteFrame(anim->getFrames().front());
        sparkle->setPosition(at);
        sparkle->setScale(1.25f);
        panel->addChild(sparkle, 400);
        // The sprite's own action holds this callback, so an owning pointer in it would make the
        // sprite keep itself alive.
        Sprite* raw = sparkle.get();
        sparkle->runAction(Sequence::create(Animate::create(anim), CallFunc::create([raw] { raw->removeFromParent(); })));
    }
}

void SlideInMenu::requestThisItem(ControlButton* button) {
    if (!button) return;
    const int k = button->getTag();
    // The tag serves as an index, so anything outside the list is dropped before it is used.
    if (k < 0 || k >= static_cast<int>(neededItems.size())) return;
    FacebookInterface::sendFBRequest("Gimme stuff!!", "1", neededItems[static_cast<size_t>(k)].itemId, "2");
}

void SlideInMenu::swipeCallBack(int code) {
    // Requiring OPEN also prevents paying twice, because startPayAnimation leaves that phase at
    // once.
    if (code != 1 || phase != OPEN) return;
    GameClass* g = MainClass::hasInstance() ? MainClass::getInstance()->game : nullptr;
    if (!g) return;
    if (!enoughItems) {
        g->showPopUp(FEEDBACK_MESSAGE, "Not Enough Items for Research");
        return;
    }
    // enoughItems dates from when the menu was built, so the game has the final say here; if it
    // refuses, nothing is saved and the menu stays open.
    if (!g->takeResearchItems(neededItems)) return;
    // Saved with the payment: a game killed while the items fly keeps the research it paid for.
    if (researchPopup) researchPopup->saveAttributeResearch(researchTag);
    // From here until the icons land, onExit is responsible for starting the research if the menu
    // is removed.
    paidNotStarted_ = true;
    startPayAnimation();
}

void SlideInMenu::startPayAnimation() {
    for (size_t i = 0; i < neededItems.size(); ++i) {
        // The flying pictures are children of the menu, not of the panel, so the panel's own
        // position is added to the spot inside it.
        const Vec2 at = panel->getPosition() + inPanel(61.7f, 84 - 17 * static_cast<float>(i));
        if (auto box = Sprite::create(Utility::researchCenterPath + "item_box_green.png")) {
            box->setPosition(at);
            addChild(box, 500);
        }
        auto icon = Sprite::create(itemIcon(neededItems[i].itemId));
        // A blank sprite keeps one flying icon for each item even when a picture is missing, so
        // the animation still has something to time itself by.
        if (!icon) icon = Sprite::create();
        icon->setPosition(at);
        addChild(icon, 501);
        flyingIcons.push_back(icon.get());
    }
    if (arrow) arrow->setVisible(false);
    phase = FLYING_IN;
}

// The elapsed time is ignored: steps, waits and fades are counted in frames.
void SlideInMenu::update(float) {
    const Size win = Director::getInstance()->getWinSize();
    switch (phase) {
        case SLIDING_IN:
            // The cap stops the panel at the screen's edge: from -10 a full step would reach 10,
            // and it is set to 0 instead.
            if (panel) panel->setPositionX(std::min(panel->getPositionX() + kSlideStep, 0.0f));
            if (!panel || panel->getPositionX() >= 0) {
                sliding = false;
                phase = OPEN;
            }
            break;
        case SLIDING_OUT:
            if (panel) panel->setPositionX(panel->getPositionX() - kSlideStep);
            if (!panel || panel->getPositionX() <= -panel->getContentSize().width) {
                phase = DONE;
                removePopup();
                return;
            }
            break;
        case FLYING_IN: {
            const Vec2 gather(win.width * 0.2f, win.height * 0.5f);
            float first = 0;
            for (size_t i = 0; i < flyingIcons.size(); ++i) {
                const float d = stepToward(flyingIcons[i], gather, kFlyStep);
                if (i == 0) first = d;
            }
            // Only the first icon decides, whatever distance the others have left. The distance is
            // from before the move, so the phase ends when it was 20 or less. With no icons the
            // phase passes straight on.
            if (flyingIcons.empty() || first - kFlyStep <= 5) phase = FLYING_WAIT;
            break;
        }
        case FLYING_WAIT:
            // Starting from 40, the icons rest together until the fortieth frame of this phase.
            if (--phase2Delay <= 0) phase = FLYING_OUT;
            break;
        case FLYING_OUT: {
            float last = 0;
            for (Sprite* icon : flyingIcons) {
                last = stepToward(icon, flyTarget, kFlyStep) - kFlyStep;
                // The clamp comes before the cast because a negative value would wrap: 5 - 10
                // would become 251, nearly opaque again. From 255 an icon is gone after 26 frames.
                icon->setOpacity(static_cast<uint8_t>(std::max(0, icon->getOpacity() - 10)));
            }
            if (flyingIcons.empty() || last <= 7) {
                phase = DONE;
                unscheduleUpdate();
                // Clearing this flag and researchPopup before the removal keeps onExit from
                // starting the research a second time. The extra reference keeps the menu alive,
                // since researchTag is still read after it has left its parent.
                paidNotStarted_ = false;
                Ptr<SlideInMenu> keep(this);
                ResearchPopup* popup = researchPopup;
                researchPopup = nullptr;
                removePopup();
                if (popup) popup->startResearch(researchTag);
                return;
            }
            break;
        }
        default:
            break;
    }
    // The arrow climbs 5 a frame from a quarter to three quarters of the panel's height, then
    // jumps back, to show the swipe's direction. On a panel 600 high it runs from 150 to 450.
    if (arrow && enoughItems && (phase == OPEN || phase == SLIDING_IN) && panel) {
        arrow->setPositionY(arrow->getPositionY() + 5);
        if (arrow->getPositionY() > panel->getContentSize().height * 0.75f)
            arrow->setPositionY(panel->getContentSize().height * 0.25f);
    }
}

bool SlideInMenu::onTouchBegan(Touch* touch) {
    touchStart_ = touch->getLocation();
    touchMoved_ = false;
    return true;
}

void SlideInMenu::onTouchMoved(Touch* touch) {
    const Vec2 p = touch->getLocation();
    // A finger may drift 10 units on either axis and still count as a tap. Once it has gone
    // further the touch stays a move, even if it returns to where it began.
    if (std::fabs(p.x - touchStart_.x) > 10 || std::fabs(p.y - touchStart_.y) > 10) touchMoved_ = true;
}

void SlideInMenu::onTouchEnded(Touch* touch) {
    if (touchMoved_ || sliding || phase != OPEN || !panel) return;
    if (panel->getWorldBoundingBox().containsPoint(touch->getLocation())) return;
    sliding = true;
    phase = SLIDING_OUT;
    // Told as the slide begins; itemsMenuGone follows from onExit, when the panel is off the
    // screen.
    if (researchPopup) researchPopup->itemsMenuClosed(researchTag);
}

void SlideInMenu::removePopup() {
    unscheduleUpdate();
    if (getParent()) {
        // This can run from within the menu's own update, so the delayed release is arranged
        // before the parent lets go. Without a parent there is nothing to remove, and a repeated
        // call ends here.
        releaseAfterFrame(this);
        removeFromParent();
    }
}

void SlideInMenu::onExit() {
    // Closed some other way while its items flew: they are paid, so the research starts.
    if (paidNotStarted_ && researchPopup) {
        // Cleared before the call, so that leaving again cannot start the same research twice.
        paidNotStarted_ = false;
        researchPopup->beginAttributeResearch(researchTag);
    }
    if (researchPopup) researchPopup->itemsMenuGone();
    setTouchEnabled(false);
    unscheduleAllCallbacks();
    Layer::onExit();
}
