#include "tutorial/TutorialLayer.h"

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "persistence/SQLHelper.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const Color3B kTextColour(157, 80, 62);
constexpr float kTextSize = 22;

// Draw order inside the overlay.
enum { Z_VEIL = 0, Z_ADVISOR = 5, Z_PANEL = 10, Z_TEXT = 20, Z_FIGURES = 25, Z_ARROW = 30, Z_BUTTON = 40 };

// The HUD's figures the overlay copies over its veil: the HUD label each stands on, and where
// and how it is drawn when the HUD does not have it.
struct Figure {
    const char* hudMember;
    const char* name;
    Vec2 pos;
    float size;
    Color3B colour;
};
const Figure kFigures[] = {
    {"XPText", "newZoneLevel", Vec2(48, 675), 28, Color3B(255, 255, 255)},
    {"levelText", "newZoneXP", Vec2(200, 677), 18, Color3B(255, 255, 255)},
    {"workerText", "newZoneWorkers", Vec2(448, 677), 22, Color3B(255, 255, 255)},
    {"BMMoneyText", "newZoneBMCash", Vec2(890, 677), 22, Color3B(170, 255, 170)},
    {"CoinsText", "newZoneCoins", Vec2(668, 677), 22, Color3B(255, 230, 120)},
};

std::string figureText(int index, const GameClass* g) {
    if (!g) return "0";
    const auto str = [](int v) { return Utility::convertIntToStr(v); };
    switch (index) {
        case 0: return str(g->getPlayerLevel());
        case 1: {
            // As the HUD writes it: past the last level only the experience.
            const int xp = g->getPlayerXP(), next = g->nextLevelData.xp;
            return next < xp ? str(xp) : str(xp) + "/" + str(next);
        }
        case 2: return str(g->getAvailableWorkers()) + "/" + str(g->getTotalWorkers());
        case 3: return str(g->getPlayerBankMoney());
        default: return str(g->getPlayerCoins());
    }
}

const char* const kGreeting =
    "Hi there! Your\n empire has come out well.\n It's time to expand\n your business to the west region.";
const char* const kZoneHint = "Click on the map\n icon to shift to West Zone.";
const char* const kTeam =
    "Your team Ms. Corvina Marlow,\n Business Development Manager,\n Ms. Odalys Quennell, Environmentalist\n and Ms. "
    "Brisa Tenning,\n the Human Resource Manager\n will help you grow in this zone.";

}  // namespace

Ptr<TutorialLayer> TutorialLayer::create() { return make<TutorialLayer>(); }

TutorialLayer::TutorialLayer() {
    setName("tutorialLayer");
    setContentSize(Size(1280, 720));
    // Nothing under it (the HUD, the map) is reached while it shows; its buttons come first.
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(touchpriority::kModalPopup);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    auto text = Label::createWithTTF("", "Arial Bold.ttf", kTextSize, Size(), TextHAlign::Center);
    text->setColor(kTextColour);
    text->setName("newZoneText");
    text->setVisible(false);
    addChild(text, Z_TEXT);
    textLabel = text.get();

    Ptr<Sprite> pointer = Sprite::create(Utility::tutorialPath + "point_arrow_1.png");
    if (!pointer) pointer = Sprite::create();
    pointer->setAnchorPoint(Vec2(0.5f, 1));
    pointer->setName("newZoneArrow");
    pointer->setVisible(false);
    addChild(pointer, Z_ARROW);
    arrow = pointer.get();

    Hud* hud = objects::hud();
    for (const Figure& f : kFigures) {
        Vec2 pos = f.pos;
        float size = f.size;
        Color3B colour = f.colour;
        // Exactly over the HUD's own figure, which the veil dims.
        if (auto* own = dynamic_cast<Label*>(hud ? hud->member(f.hudMember) : nullptr)) {
            if (own->getParent()) pos = own->getParent()->convertToWorldSpace(own->getPosition());
            size = own->getFontSize();
            colour = own->getColor();
        }
        auto l = Label::createWithTTF("", "Arial Bold.ttf", size, Size(), TextHAlign::Center);
        l->setColor(colour);
        l->setPosition(pos);
        l->setName(f.name);
        addChild(l, Z_FIGURES);
        hudFigures.push_back(l.get());
    }
}

int TutorialLayer::getNextStep(int s) { return s >= 42 ? LAST_STEP : s + 1; }

Vec2 TutorialLayer::at(float xPercent, float yPercent) const {
    const Utility* u = Utility::getInstance();
    return Vec2(u->windowWidth * xPercent / 100.f, u->windowHeight * yPercent / 100.f);
}

void TutorialLayer::gotoStep(int s) {
    if (ended_) return;
    if (s < FIRST_STEP || s > LAST_STEP) {
        logWarning("tutorial overlay: no step %d", s);
        return;
    }
    GameClass* g = objects::game();
    step = s;
    if (g) g->tutorialStep = s;
    clearStep();
    const std::string art = Utility::tutorialPath;
    const std::string ok = Utility::commonAssetsPath;
    // The advisor stands behind the speech panel, her head and shoulders above it.
    const Vec2 advisorPos(at(46.87f, 0).x, at(0, 54.17f).y);
    ControlButton* button = nullptr;
    switch (s) {
        case 41:
            addPicture(art + "trans_image_1.png", at(50, 50), false, Z_VEIL, "newZoneVeil");
            addPicture(art + "tutorial_28.png", advisorPos, true, Z_ADVISOR, "newZoneAdvisor");
            // Taller, lower and a little to the right of a page's panel, so that the four lines and
            // the wide Next button under them both sit on its paper.
            if (Sprite* panel = addPicture(art + "tutorial_panel.png", at(48.5f, 31.25f), false, Z_PANEL, "newZonePanel"))
                panel->setScaleY(1.25f);
            showText(kGreeting, at(46, 40));
            setFiguresVisible(true);
            button = addButton(ok + "ok_normal.png", ok + "ok_over.png", ok + "ok_disable.png", at(63, 17), "Next",
                               "newZoneNextButton");
            break;
        case 42: {
            addPicture(art + "tutorial_new_2.png", at(46, 36.11f), true, Z_PANEL, "newZonePanel");
            addPicture(art + "tutorial_28.png", advisorPos, true, Z_ADVISOR, "newZoneAdvisor");
            setFiguresVisible(false);
            // The step's zone button lies over the HUD's own one, so that the player learns where
            // that is (the HUD keeps it at the bottom left, not at the top right); without a HUD it
            // stands where the map's corner is.
            Vec2 zoneAt = at(93, 71.5f);
            Node* own = nullptr;
            if (Hud* hud = objects::hud()) own = hud->member("westzoneButton");
            const bool onHud = own && own->getParent();
            if (onHud) zoneAt = own->getParent()->convertToWorldSpace(own->getPosition());
            // Sideways, its tip 64 points from the button's centre, swinging towards it: from the
            // right of the HUD's button (pointing left), else from its left (pointing right).
            const float side = onHud ? 1.0f : -1.0f;
            arrowBase_ = zoneAt + Vec2(side * 64, 0);
            arrowAxis_ = Vec2(-side, 0);
            arrowOffset_ = 0;
            arrowDirection_ = 1;
            arrow->setAnchorPoint(Vec2(0.5f, 0));
            arrow->setRotation(onHud ? 90 : -90);
            arrow->setPosition(arrowBase_);
            arrow->setVisible(true);
            schedule([this](float dt) { swingArrow(dt); }, "swingArrow");
            showText(kZoneHint, at(46, 37));
            button = addButton(art + "westzone_normal.png", art + "westzone_active.png", "", zoneAt, "",
                               "newZoneWestButton");
            break;
        }
        case 43: {
            MainClass* m = objects::mainScene();
            if (m && g && g->currentWorld != WEST_ZONE) {
                m->switchMap(WEST_ZONE);
                // The HUD's zone buttons as its own west-zone button leaves them.
                if (Hud* hud = objects::hud()) {
                    if (Node* n = hud->member("westzoneButton")) n->setVisible(false);
                    if (Node* n = hud->member("westzonebwButton")) n->setVisible(false);
                    if (Node* n = hud->member("eastzoneButton")) n->setVisible(true);
                }
            }
            addPicture(art + "trans_image_1.png", at(50, 50), false, Z_VEIL, "newZoneVeil");
            addPicture(art + "tutorial_new_1.png", at(50, 58.33f), false, Z_PANEL, "newZonePanel");
            showText(kTeam, at(21.09f, 55));
            const char* names[] = {"Ms. Corvina", "Ms. Odalys", "Ms. Brisa"};
            const float xs[] = {66, 78.72f, 91.44f};
            for (int i = 0; i < 3; ++i) {
                auto l = Label::createWithTTF(names[i], "Arial Bold.ttf", kTextSize, Size(), TextHAlign::Center);
                l->setColor(kTextColour);
                l->setPosition(at(xs[i], 58.13f));
                l->setName("newZoneName" + std::to_string(i));
                addChild(l, Z_TEXT);
                stepNodes_.push_back(l.get());
            }
            setFiguresVisible(true);
            button = addButton(ok + "ok_normal.png", ok + "ok_over.png", ok + "ok_disable.png", at(37.5f, 27.5f), "OK",
                               "newZoneOkButton");
            break;
        }
        default:
            break;
    }
    if (button) {
        button->setTouchUpInside([this](ControlButton*) {
            Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
            if (step == LAST_STEP)
                endTutorial();
            else
                gotoStep(getNextStep(step));
        });
    }
    if (SQLHelper* db = objects::sql()) db->saveFreeCash();
}

void TutorialLayer::clearStep() {
    for (Node* n : stepNodes_) n->removeFromParent();
    stepNodes_.clear();
    unschedule("swingArrow");
    arrow->setVisible(false);
    arrow->setRotation(0);
    arrow->setAnchorPoint(Vec2(0.5f, 1));
    textLabel->setVisible(false);
    // Figures as the game has them now (the zone switch of the last step reloads the counters).
    const GameClass* g = objects::game();
    for (size_t i = 0; i < hudFigures.size(); ++i) hudFigures[i]->setString(figureText(static_cast<int>(i), g));
}

void TutorialLayer::endTutorial() {
    if (ended_) return;
    ended_ = true;
    setTouchEnabled(true);
    if (GameClass* g = objects::game()) g->hidePopUp();
    // Called from our own button's handler: stay alive until the frame is over.
    releaseAfterFrame(this);
    removeFromParent();
}

void TutorialLayer::onExit() {
    unschedule("swingArrow");
    if (MainClass::hasInstance() && MainClass::getInstance()->tutorialLayer == this)
        MainClass::getInstance()->tutorialLayer = nullptr;
    Layer::onExit();
}

Sprite* TutorialLayer::addPicture(const std::string& file, Vec2 pos, bool flipped, int z, const std::string& name) {
    Ptr<Sprite> s = Sprite::create(file);
    if (!s) return nullptr;  // the loader has said why
    s->setPosition(pos);
    s->setFlippedX(flipped);
    s->setName(name);
    addChild(s, z);
    stepNodes_.push_back(s.get());
    return s.get();
}

ControlButton* TutorialLayer::addButton(const std::string& normal, const std::string& over, const std::string& disabled,
                                        Vec2 pos, const std::string& title, const std::string& name) {
    Ptr<ControlButton> b = disabled.empty() ? Utility::getInstance()->makeControlButton(normal, over, pos, title, 1)
                                            : Utility::getInstance()->makeControlButton(normal, over, disabled, pos,
                                                                                         title, 1);
    b->setName(name);
    b->setTouchPriority(touchpriority::kInsidePopup);
    addChild(b, Z_BUTTON);
    stepNodes_.push_back(b.get());
    return b.get();
}

void TutorialLayer::showText(const std::string& text, Vec2 pos) {
    textLabel->setString(text);
    textLabel->setPosition(pos);
    textLabel->setVisible(true);
}

void TutorialLayer::setFiguresVisible(bool v) {
    for (Label* l : hudFigures) l->setVisible(v);
}

void TutorialLayer::swingArrow(float) {
    // Two points a frame, back and forth over twenty.
    arrowOffset_ += 2 * arrowDirection_;
    if (arrowOffset_ >= 20 || arrowOffset_ <= 0) arrowDirection_ = -arrowDirection_;
    arrow->setPosition(arrowBase_ + arrowAxis_ * arrowOffset_);
}
