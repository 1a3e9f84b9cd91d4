/*
 * Runs a scripted tutorial over the game, one step at a time. The scene's pages are gathered in
 * onAssignMember and readied in onNodeLoaded; onEnter then hides the map, copies the HUD's figures
 * and starts from the stored step. jumpToStep shows a step's page, text and arrow and starts its
 * scene; a Next button, the end of the smoke or the fake countdown calls it again with the step
 * from getNextStep. The step itself lives in GameClass as tutorialStep, which the callbacks read
 * back. The done step returns touches, map and HUD labels, then removes the screen.
 */
#include "tutorial/TutorialScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Texture.h"
#include "minigame/MiniGame.h"
#include "persistence/SQLHelper.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "ui/TouchPriority.h"
#include "world/World.h"

using namespace eng;

namespace {

// Steps find their page by its place in pages_, not by its tag. With the pages loaded in tag
// order, tag 1 is step 0 and tag 10 is step 9; after the three placeholders, tag 11 is step 13 and
// tag 40 is step 42.
constexpr int kFirstPageTag = 1, kLastPageTag = 40;
constexpr int kPageTagBeforeGap = 10;  // steps 10, 11 and 12 have no page after it
// Negative, so that neither can be taken for an index into tutorialTexts, and different from the
// -1 that means no text.
constexpr int kTextMaintenanceDesc = -2, kTextMaintenanceDone = -3;
// Keys of the scheduled callbacks: whoever cancels one must use the key it was scheduled with.
constexpr const char* kFakeTimer = "fakeTimer";
constexpr const char* kConstructionDone = "constructionComplete";

// Falls back to a 1280 x 720 screen while the window size is not set, so that positions never
// collapse to zero.
float screenW() { return Utility::getInstance()->windowWidth > 0 ? Utility::getInstance()->windowWidth : 1280.0f; }
float screenH() { return Utility::getInstance()->windowHeight > 0 ? Utility::getInstance()->windowHeight : 720.0f; }
// A point in hundredths of the screen.
Vec2 units(float x, float y) { return Vec2(screenW() * x / 100.0f, screenH() * y / 100.0f); }

// Formats fmt once for each number from first to last, both included. It must hold exactly one
// integer placeholder, and a name over 127 characters is cut.
std::vector<std::string> numbered(const char* fmt, int first, int last) {
    std::vector<std::string> names;
    char buf[128];
    for (int i = first; i <= last; ++i) {
        std::snprintf(buf, sizeof buf, fmt, i);
        names.emplace_back(buf);
    }
    return names;
}

// The picture, or an empty sprite (and a log line) while the art is missing.
Ptr<Sprite> picture(const std::string& path) {
    if (auto s = Sprite::create(path)) return s;
    logWarning("[Tutorial] picture %s is missing", path.c_str());
    return Sprite::create();
}

void ensureSheet(const std::string& plist) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->isPlistLoaded(plist)) cache->addSpriteFramesWithFile(plist);
}

// Builds a sprite that plays its frames for ever, or returns null when no frame is found. The
// prefix becomes part of a format string, so it must hold no percent sign. Numbers are not padded:
// "ConstructionLift_000" with 14 frames asks for ConstructionLift_0001.png up to
// ConstructionLift_00014.png.
Ptr<Sprite> loopingClip(const std::string& prefix, int frames, const Vec2& at, bool mirrored) {
    auto anim = Animation::createWithFrameNames(numbered((prefix + "%d.png").c_str(), 1, frames), 0.07f);
    if (!anim || anim->getFrames().empty()) return nullptr;
    auto s = Sprite::createWithSpriteFrame(anim->getFrames().front());
    s->setAnchorPoint(Vec2(0, 0.5f));
    s->setPosition(at);
    s->setFlippedX(mirrored);
    s->runAction(RepeatForever::create(Animate::create(anim)));
    return s;
}

// The six figures of the top bar the pages draw over the veil, and the HUD label each stands for.
struct HudFigure {
    // makeHudFigures writes this text as it stands, even when the HUD's own label is found; only
    // the position is taken from that label.
    const char* text;
    float x, y;  // where they stand without a HUD, in screen units
    const char* hudLabel;
    bool black;
};
const HudFigure kHudFigures[] = {
    {"0", 9.17f, 96.38f, "XPText", true},          {"100/500", 16.75f, 96.8f, "levelText", false},
    {"10/10", 34.56f, 96.8f, "workerText", false}, {"50", 51.03f, 96.8f, "BMMoneyText", false},
    {"5000", 68.75f, 96.8f, "CoinsText", false},   {"500", 85.75f, 96.8f, "constructionText", false},
};

}  // namespace

Ptr<TutorialScreen> TutorialScreen::create() { return make<TutorialScreen>(); }

TutorialScreen::TutorialScreen() {
    setName("tutorialScreen");
    setContentSize(Size(screenW(), screenH()));
}

bool TutorialScreen::isShowingPage() const { return isRunning() && !finished_ && getChildrenCount() > 0; }

// ---------------------------------------------------------------- the scene file

bool TutorialScreen::onAssignMember(Node*, const std::string&, Node* node) {
    // Tag 0 is the picture behind the pages, tags 1 to 40 are the pages, and the order of the
    // calls becomes the order of the steps.
    if (!node) return false;
    const int tag = node->getTag();
    if (tag == 0) {
        basePicture_ = node;
        return true;
    }
    // The pages' own texts, buttons and arrows are named for scripts; the pages find them by tag.
    if (tag < kFirstPageTag || tag > kLastPageTag) return true;
    pages_.push_back(node);
    if (tag == kPageTagBeforeGap)
        for (int i = 0; i < 3; ++i) {
            // Placeholders for steps 10 to 12, which keep the later pages at the index of their
            // step. Their names count from 11 because they follow the page with tag 10.
            auto empty = Layer::create();
            empty->setName("tutorialEmptyPage" + std::to_string(11 + i));
            empty->setVisible(false);
            // pages_ holds plain pointers, so this reference keeps the layer alive until
            // onNodeLoaded makes it a child.
            emptyPages_.push_back(empty);
            pages_.push_back(empty.get());
        }
    return true;
}

std::function<void(ControlButton*)> TutorialScreen::onResolveControlSelector(const std::string& selector) {
    // One handler serves the buttons of all pages; onButtonPressed sorts them out by tag and
    // parent.
    if (selector != "onButtonPressed") return nullptr;
    return [this](ControlButton* b) { onButtonPressed(b); };
}

void TutorialScreen::onNodeLoaded(Node* node) {
    // Acts on the screen itself only, not on the nodes inside it. All pages start hidden, so that
    // jumpToStep alone decides which one shows.
    if (node != this) return;
    for (auto& e : emptyPages_) addChild(e);
    for (Node* p : pages_) {
        p->setVisible(false);
        // Above any popup under the pages (the quest list of step 39).
        if (auto* next = dynamic_cast<ControlButton*>(p->getChildByTag(kNextTag)))
            next->setTouchPriority(touchpriority::kInsidePopup);
    }
    if (basePicture_) basePicture_->setVisible(true);
}

void TutorialScreen::onEnter() {
    Layer::onEnter();
    // Without its pages (no scene file) there is nothing to show: the game is left as it is.
    if (pages_.empty()) return;
    // Taken again on each entry, while the figures and the first jump below happen only once.
    holdTouches(true);
    if (started_) return;
    started_ = true;
    makeHudFigures();
    GameClass* g = objects::game();
    // Resumes at the stored step, or does nothing without a game, since jumpToStep then returns at
    // once.
    jumpToStep(g ? g->tutorialStep : 0);
}

void TutorialScreen::onExit() {
    unschedule(kFakeTimer);
    unschedule(kConstructionDone);
    // Runs before the touches are given back and also when the screen is removed without reaching
    // the done step, so that the HUD gets its labels back either way. After endTutorial the list
    // of hidden labels is empty and this changes nothing there.
    showHudFigures(false);
    holdTouches(false);
    if (MainClass* m = objects::mainScene())
        if (m->tutorialScreen == this) m->tutorialScreen = nullptr;
    Layer::onExit();
}

void TutorialScreen::holdTouches(bool hold) {
    // Repeated calls with the same value do nothing, so endTutorial and onExit can both release.
    // The state is noted before the HUD and the world are looked up, so a missing one is not
    // caught up on later.
    if (hold == holding_) return;
    holding_ = hold;
    if (Hud* h = objects::hud()) h->setTouchEnabled(!hold);
    World* w = objects::world();
    if (!w) return;
    if (hold) {
        w->disableTouch();
        w->setVisible(false);
    } else {
        w->enableTouch();
        w->setVisible(true);
    }
}

// ---------------------------------------------------------------- the HUD figures

void TutorialScreen::makeHudFigures() {
    Hud* hud = objects::hud();
    for (const HudFigure& f : kHudFigures) {
        auto label = Label::createWithTTF(f.text, "Arial Bold.ttf", 18);
        label->setColor(f.black ? Color3B::BLACK : Color3B::WHITE);
        label->setName(std::string("tutorialHud_") + f.hudLabel);
        Vec2 at = units(f.x, f.y);
        // Over the HUD's own figure, which hides meanwhile, so the bar reads once.
        if (Label* own = hud ? hud->label(f.hudLabel) : nullptr) {
            at = own->getParent() ? own->getParent()->convertToWorldSpace(own->getPosition()) : own->getPosition();
            // Only labels that were showing are noted. One that the HUD keeps hidden for its own
            // reasons is not switched on when the tutorial ends.
            if (own->isVisible()) {
                own->setVisible(false);
                hiddenHudLabels_.push_back(own);
            }
        }
        label->setPosition(at);
        addChild(label, f.black ? 0 : 10);
        hudFigures_.push_back(label.get());
    }
}

void TutorialScreen::showHudFigures(bool show) {
    // Hiding the copies also puts the HUD's own labels back and forgets them; showing the copies
    // again would not hide those labels a second time.
    for (Label* l : hudFigures_) l->setVisible(show);
    if (show) return;
    // The HUD is still ours to touch only while the game is.
    if (objects::hud())
        for (Node* n : hiddenHudLabels_) n->setVisible(true);
    hiddenHudLabels_.clear();
}

// ---------------------------------------------------------------- the script

TutorialFlow TutorialScreen::getNextStep(TutorialFlow step) {
    // Steps 10, 11 and 12 are all covered by the market game and lead to 13. Steps 42 and 43 both
    // give 43, and the rest go up by one, as 3 to 4.
    if (step >= 10 && step <= 12) return 13;
    if (step == 42 || step == 43) return 43;
    return step + 1;
}

// Gives the tag of the arrow that a step's page moves, or 0 when the step has none.
int TutorialScreen::arrowTagFor(TutorialFlow s) {
    switch (s) {
        case 1: case 2: case 6: case 18: case 19: case 20: case 24: case 27: case 29: case 33: case 34: case 35:
            return kArrowRightTag;
        case 22:
            return kArrowLeftTag;
        case 5: case 7: case 8: case 9: case 13: case 14: case 17: case 21: case 23: case 25: case 26: case 28:
        case 30: case 31: case 32: case 38:
            return kArrowUpTag;
        default:
            return 0;
    }
}

// Gives an index into tutorialTexts, one of the two negative codes for the maintenance texts, or
// -1 to leave the page's label as it is. Step 33 repeats the text of step 32.
int TutorialScreen::textIndexFor(TutorialFlow s) {
    switch (s) {
        case 0: case 1: case 5: case 9: case 13: case 16: case 17: case 18: case 24: case 26: case 28: case 32:
        case 37: case 38: case 39:
            return s;
        case 33:
            return 32;
        case 2:
            return kTextMaintenanceDesc;
        case 4:
            return kTextMaintenanceDone;
        default:
            return -1;
    }
}

void TutorialScreen::disableAllLayers() {
    for (Node* p : pages_) {
        // Placeholders are left alone: they draw nothing, so they need no hiding.
        const bool empty = std::any_of(emptyPages_.begin(), emptyPages_.end(), [p](const Ptr<Layer>& e) { return e.get() == p; });
        if (!empty) p->setVisible(false);
    }
}

void TutorialScreen::setText(const std::string& text) {
    if (textLabel_) textLabel_->setString(text);
}

// Enters step s from any other step. The order matters: the step is stored first because showArrow
// reads it back, the old arrow is stopped before its page is hidden, and textLabel_ is found on
// the new page before setText writes to it. Does nothing without a game or once the tutorial has
// finished.
void TutorialScreen::jumpToStep(TutorialFlow s) {
    GameClass* g = objects::game();
    MainClass* m = objects::mainScene();
    if (!g || finished_) return;
    g->tutorialStep = s;
    stopArrow();
    textLabel_ = nullptr;
    if (s != TUTORIAL_DONE_STEP) disableAllLayers();
    // Step 10 shows no page, and the bounds check keeps a stored step beyond the loaded pages from
    // indexing past the end.
    if (s != 10 && s != TUTORIAL_DONE_STEP && s >= 0 && s < static_cast<int>(pages_.size())) {
        pages_[s]->setVisible(true);
        textLabel_ = dynamic_cast<Label*>(pages_[s]->getChildByTag(kTextTag));
    }
    // Undoes the hiding of the whole screen by step 10, so that step 9 or 13 can be seen after the
    // game.
    if (s != 10 && s <= TUTORIAL_LAST_STEP) setVisible(true);
    // The market game of step 10 hides the pages and their copies of the HUD's figures: the
    // HUD's own show meanwhile, or its coin and material counters stand empty.
    if (objects::hud())
        for (Node* n : hiddenHudLabels_) n->setVisible(s == 10);

    // The size check skips a text that the game has not loaded; the page then keeps the label from
    // the scene file.
    const int text = textIndexFor(s);
    if (text >= 0 && text < static_cast<int>(g->tutorialTexts.size()))
        setText(g->tutorialTexts[text]);
    else if (text == kTextMaintenanceDesc)
        setText(g->gameText["maintenance_desc"]);
    else if (text == kTextMaintenanceDone)
        setText("Maintenance Done");
    if (const int arrow = arrowTagFor(s)) showArrow(arrow);

    switch (s) {
        case 3:
            createConstructionAnim(units(59.45f, 30.97f));
            break;
        case 9:
            // Back from a play that reached no certificate: that play has ended and must go,
            // or the next one could not start.
            closeTutorialMiniGame();
            break;
        case 10:
            setVisible(false);
            if (m) m->initMiniGame(PowerUps{});
            break;
        case 13:
            closeTutorialMiniGame();
            break;
        case 15: {
            showResearchAnimation();
            // This local reference keeps the label alive until addLoadingBar makes it a child. The
            // call also starts the countdown that leads on to step 16.
            auto label = Label::createWithTTF("", "Arial Bold.ttf", 22);
            addLoadingBar(label.get(), units(24.06f, 60.13f), 0, 100, 10);
            break;
        }
        case 16:
        case 37:
            // Steps 15 and 36 each leave a bar behind, and the step after each of them, 16 and 37,
            // clears it.
            removeLoadingBar();
            break;
        case 36: {
            auto label = Label::createWithTTF("", "Arial Bold.ttf", 22);
            addLoadingBar(label.get(), units(45.31f, 45.13f), 0, 100, 10);
            break;
        }
        case 39:
            g->showPopUp(QUEST_POPUP);
            // The quest popup is opened for this step, so the pages move down by 120 and the veil
            // goes. The HUD's own labels return and the map is drawn again, but touches on the map
            // stay off because holding_ is unchanged.
            setPosition(0, -120);
            if (basePicture_) basePicture_->setVisible(false);
            showHudFigures(false);
            if (World* w = objects::world()) w->setVisible(true);
            break;
        case TUTORIAL_DONE_STEP:
            endTutorial();
            break;
        default:
            break;
    }

    // Stored after the step's scene is set up, and for the done step after endTutorial has run.
    if (SQLHelper* sql = objects::sql()) sql->saveTutorialStep(s);
    if (s == TUTORIAL_DONE_STEP) {
        // From inside the last page's button: held to the end of the frame.
        releaseAfterFrame(this);
        removeFromParent();
    }
}

void TutorialScreen::closeTutorialMiniGame() {
    MainClass* m = objects::mainScene();
    if (!m || !m->miniGame) return;
    m->closeMiniGame();
    // Closing gives the map back; the pages still hold it.
    if (World* w = objects::world()) {
        // Set directly, because holding_ is still true here and holdTouches(true) would return
        // without doing anything.
        w->disableTouch();
        w->setVisible(false);
    }
}

void TutorialScreen::endTutorial() {
    GameClass* g = objects::game();
    if (g)
        for (PopUpTypes open : g->openPopups()) {
            // hidePopUp takes no argument, so each open popup is made the current one before the
            // call.
            g->currentPopup = open;
            g->hidePopUp();
        }
    Utility::saveGame();
    unschedule(kFakeTimer);
    unschedule(kConstructionDone);
    // From here on jumpToStep and onButtonPressed return at once, so a late callback cannot start
    // another step.
    finished_ = true;
    showHudFigures(false);
    holdTouches(false);
    if (MainClass* m = objects::mainScene())
        if (m->tutorialScreen == this) m->tutorialScreen = nullptr;
}

void TutorialScreen::onButtonPressed(ControlButton* sender) {
    // Only a button with the Next tag counts, and it must be a direct child of its page, since the
    // page is taken from its parent below.
    if (!sender || sender->getTag() != kNextTag || finished_) return;
    GameClass* g = objects::game();
    if (!g) return;
    // Only the page on the screen moves the script on.
    Node* page = sender->getParent();
    if (!page || !page->isVisible() || !isVisible()) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    jumpToStep(getNextStep(g->tutorialStep));
}

// ---------------------------------------------------------------- the arrow

void TutorialScreen::stopArrow() {
    if (!currentArrow_) return;
    currentArrow_->stopAllActions();
    // The arrow may be stopped halfway through a swing. Putting it back at its start keeps the
    // next swing from beginning off its place.
    currentArrow_->setPosition(arrowHome_);
    currentArrow_ = nullptr;
}

void TutorialScreen::showArrow(int tag) {
    GameClass* g = objects::game();
    if (!g) return;
    const int s = g->tutorialStep;
    if (s < 0 || s >= static_cast<int>(pages_.size())) return;
    Node* arrow = pages_[s]->getChildByTag(tag);
    if (!arrow) return;
    // Must come before arrowHome_ is overwritten, or the previous arrow would be sent to the new
    // one's position.
    stopArrow();
    currentArrow_ = arrow;
    arrowHome_ = arrow->getPosition();
    arrow->setVisible(true);
    Vec2 by;
    if (tag == kArrowRightTag)
        by = Vec2(20, 0);
    else if (tag == kArrowUpTag)
        by = Vec2(0, 20);
    else if (tag == kArrowLeftTag)
        by = Vec2(-20, 0);
    else
        return;
    // A swing of 20 points and its reverse, 0.3 seconds each way, so the arrow ends each round
    // where it began.
    auto there = MoveBy::create(0.3f, by);
    auto back = there->reverse();
    arrow->runAction(RepeatForever::create(Sequence::create(there, back)));
}

// ---------------------------------------------------------------- step 3: construction

void TutorialScreen::createConstructionAnim(const Vec2& point) {
    // A site still standing is finished first, because constructionNode_ can point to only one.
    if (constructionNode_) constructionComplete();
    ensureSheet(Utility::animationsPath + "construction_animation.plist");
    ensureSheet(Utility::animationsPath + "building_transition_effects.plist");
    auto site = Node::create();
    site->setName("tutorialConstruction");
    site->setPosition(point);
    addChild(site, 50);
    constructionNode_ = site.get();

    // Both stay 0 when the building's picture is missing; the clips below are then placed around
    // the site's origin.
    float w = 0, h = 0;
    if (auto base = Sprite::createWithSpriteFrameName("constructionBuilding.png")) {
        base->setAnchorPoint(Vec2(0.5f, 0));
        w = base->getContentSize().width;
        h = base->getContentSize().height;
        site->addChild(base, 0);
    }
    // A building's construction clips, their offsets in screen units (the same at 1280 x 720).
    const float ux = screenW() / 1280.0f, uy = screenH() / 720.0f;
    struct Clip {
        const char* prefix;
        float x, y;
        int frames;
        bool mirrored;
    };
    const Clip clips[] = {
        {"ConstructionLift_000", -20, h - 30, 14, false},
        {"CementMixingMachine_000", 30, h / 2 + 20, 14, false},
        {"ConstructionWorker_MixingCement_000", 40, h / 2 + 10, 10, false},
        {"CuttingWork_000", -40, h / 2 - 20, 10, true},
        {"WeldingWork_000", -20, h / 2 - 80, 10, false},
        {"CementMixingTruck_000", 30, h / 2 - 30, 6, false},
    };
    for (const Clip& c : clips)
        if (auto clip = loopingClip(c.prefix, c.frames, Vec2(c.x * ux, c.y * uy), c.mirrored)) site->addChild(clip, 1);
    // Each walk plays 13 frames of 0.07 seconds five times, which is 4.55 seconds. The moves below
    // take the same time, so the walker turns round just as its picture changes from front to
    // back.
    auto out = Animation::createWithFrameNames(numbered("Walk_Front_Troley_000%d.png", 1, 13), 0.07f, 5);
    auto back = Animation::createWithFrameNames(numbered("Walk_Back_Troley_000%d.png", 1, 13), 0.07f, 5);
    if (out && back && !out->getFrames().empty() && !back->getFrames().empty()) {
        auto walker = Sprite::createWithSpriteFrame(out->getFrames().front());
        const Vec2 from((-w / 2) * ux, (h / 2 - 20) * uy), to(-50 * ux, 30 * uy);
        walker->setAnchorPoint(Vec2(0, 0.5f));
        walker->setPosition(from);
        walker->runAction(RepeatForever::create(Sequence::create(Animate::create(out), Animate::create(back))));
        walker->runAction(RepeatForever::create(Sequence::create(MoveTo::create(4.55f, to), MoveTo::create(4.55f, from))));
        site->addChild(walker, 1);
    }
    // The progress bar under the site fills in the two seconds the builders take.
    auto barBack = picture(Utility::commonAssetsPath + "progressBarBG.png");
    barBack->setScale(0.6f);
    barBack->setPosition(Vec2(0, -24));
    site->addChild(barBack, 2);
    auto bar = ProgressTimer::create(picture(Utility::commonAssetsPath + "progressBar.png").get());
    bar->setType(ProgressTimer::Type::Bar);
    // With the midpoint at the left edge and change along x only, the bar grows from left to
    // right.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(0);
    bar->setScale(0.6f);
    bar->setPosition(barBack->getPosition());
    bar->setName("tutorialConstructionBar");
    site->addChild(bar, 3);
    bar->runAction(ProgressTo::create(2.0f, 100));
    // The delay equals the bar's two seconds, so the site goes when the bar is full.
    scheduleOnce([this](float) { constructionComplete(); }, 2.0f, kConstructionDone);
}

void TutorialScreen::constructionComplete() {
    // Cancels the timer, so that a direct call is not followed by a second, timed one.
    unschedule(kConstructionDone);
    // Read before the site is removed, since the smoke has to rise where the site stood.
    const Vec2 at = constructionNode_ ? constructionNode_->getPosition() : units(59.45f, 30.97f);
    if (constructionNode_) {
        releaseAfterFrame(constructionNode_);
        constructionNode_->removeFromParent();
        constructionNode_ = nullptr;
    }
    auto anim = Animation::createWithFrameNames(numbered("BuildingTransition_effects_0000%d.png", 1, 8), 1.0f / 12);
    if (!anim || anim->getFrames().empty()) {
        smokeEffectComplete();  // no smoke to wait for: the step still ends
        return;
    }
    auto smoke = Sprite::createWithSpriteFrame(anim->getFrames().front());
    smoke->setName("tutorialSmoke");
    smoke->setAnchorPoint(Vec2(0.5f, 0));
    smoke->setPosition(at);
    addChild(smoke, 51);
    smokeNode_ = smoke.get();
    smoke->runAction(Sequence::create(Animate::create(anim), CallFunc::create([this] { smokeEffectComplete(); })));
}

void TutorialScreen::smokeEffectComplete() {
    if (smokeNode_) {
        releaseAfterFrame(smokeNode_);  // its own action calls this
        smokeNode_->removeFromParent();
        smokeNode_ = nullptr;
    }
    GameClass* g = objects::game();
    // Moves on to step 4 only if step 3 is still current; smoke that ends after the script has
    // moved elsewhere changes nothing.
    if (g && g->tutorialStep == 3) jumpToStep(getNextStep(3));
}

// ---------------------------------------------------------------- step 15: the certificate

void TutorialScreen::showResearchAnimation() {
    ensureSheet(Utility::animationsPath + "certification.plist");
    // Entering the step again replaces a certificate that is still playing.
    if (certificateAnim_) {
        certificateAnim_->removeFromParent();
        certificateAnim_ = nullptr;
    }
    auto appear = Animation::createWithFrameNames(numbered("certification_appear_0%d.png", 1, 6), 1.0f / 15);
    auto loop = Animation::createWithFrameNames(numbered("certification_loop_0%d.png", 1, 10), 0.1f);
    auto gone = Animation::createWithFrameNames(numbered("certification_disappear_0%d.png", 1, 6), 1.0f / 15);
    if (!appear || appear->getFrames().empty()) return;
    auto cert = Sprite::createWithSpriteFrame(appear->getFrames().front());
    cert->setName("tutorialCertificate");
    cert->setAnchorPoint(Vec2(0.5f, 0));
    cert->setPosition(units(25.15f, 27.77f));
    addChild(cert, 45);
    certificateAnim_ = cert.get();
    std::vector<Ptr<FiniteTimeAction>> parts{Animate::create(appear)};
    if (loop && !loop->getFrames().empty()) {
        // Rounds to the number of rounds nearest to ten seconds: ten frames of 0.1 seconds last 1
        // second, so 10.5 is cut to 10. A loop of more than 20 seconds would give 0 and is played
        // once instead.
        const unsigned times = static_cast<unsigned>(10.0f / loop->getDuration() + 0.5f);
        parts.push_back(Repeat::create(Animate::create(loop).get(), times > 0 ? times : 1));
    }
    if (gone && !gone->getFrames().empty()) parts.push_back(Animate::create(gone));
    parts.push_back(CallFunc::create([this] {
        // The pointer is cleared once the certificate has been removed, so nothing is removed
        // twice.
        if (!certificateAnim_) return;
        releaseAfterFrame(certificateAnim_);  // its own action is running
        certificateAnim_->removeFromParent();
        certificateAnim_ = nullptr;
    }));
    cert->runAction(Sequence::create(parts));
}

// ---------------------------------------------------------------- the fake countdown

void TutorialScreen::addLoadingBar(Label* label, const Vec2& point, float from, float to, float seconds) {
    // The three pointers and the timer key serve one bar at a time, so an older bar goes first.
    removeLoadingBar();
    auto back = picture(Utility::commonAssetsPath + "common_bar.png");
    back->setName("tutorialLoadingBar");
    back->setPosition(point);
    addChild(back, 20);
    loadingBarBg_ = back.get();
    auto fill = ProgressTimer::create(picture(Utility::commonAssetsPath + "common_bar_fill.png").get());
    fill->setType(ProgressTimer::Type::Bar);
    fill->setMidpoint(Vec2(0, 0.5f));
    fill->setBarChangeRate(Vec2(1, 0));
    fill->setPercentage(from);
    fill->setPosition(point);
    fill->setName("tutorialLoadingFill");
    addChild(fill, 30);
    loadingBarFill_ = fill.get();
    fill->runAction(ProgressFromTo::create(seconds, from, to));
    // The count starts at 10 whatever seconds says; both callers pass 10, which keeps bar and
    // countdown close together.
    fakeCounter_ = 10;
    // Without a label the bar fills and the timer runs all the same, only without a written
    // countdown.
    if (label) {
        label->setName("tutorialCountdown");
        label->setColor(Color3B::WHITE);
        label->setPosition(point);
        // The count it starts from, not the bar's start: "0s" before "10s" read as a countdown gone wrong.
        label->setString(Utility::convertToTimeString(fakeCounter_));
        addChild(label, 40);
        countdownLabel_ = label;
    }
    schedule([this](float dt) { fakeTimer(dt); }, kFakeTimer, 1.0f);
}

void TutorialScreen::removeLoadingBar() {
    // Can be called with no bar present: each pointer is checked, then cleared, so a second call
    // finds nothing to remove.
    unschedule(kFakeTimer);
    if (countdownLabel_) {
        countdownLabel_->setString("");
        countdownLabel_->removeFromParent();
        countdownLabel_ = nullptr;
    }
    if (loadingBarFill_) loadingBarFill_->removeFromParent();
    if (loadingBarBg_) loadingBarBg_->removeFromParent();
    loadingBarFill_ = nullptr;
    loadingBarBg_ = nullptr;
}

void TutorialScreen::fakeTimer(float) {
    // The first call writes 10 again and lowers the count to 9, the eleventh writes 0 and leaves
    // -1, and the twelfth lands here and moves the script on.
    if (fakeCounter_ < 0) {
        // Cancelled before the jump: the next step could start a timer under the same key, which a
        // later cancel would stop.
        unschedule(kFakeTimer);
        GameClass* g = objects::game();
        if (g) jumpToStep(getNextStep(g->tutorialStep));
        return;
    }
    if (countdownLabel_) countdownLabel_->setString(Utility::convertToTimeString(fakeCounter_));
    --fakeCounter_;
}
