/*
 * Builds the round menu that stands over a tapped factory and turns each press into the popup it
 * asks for, or into a message saying why that popup cannot open. The worker counts and the level
 * are read once, when the ring is made, and decide which buttons start enabled; an action looks
 * the factory up again and judges by its current values. Actions leave the map first and open the
 * popup afterwards, still reading the type and uid of the closed ring, so the ring must outlive
 * its own removal.
 */
#include "buildings/FactoryActions.h"

#include <algorithm>

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "buildings/Factory.h"
#include "eng/Director.h"
#include "state/GameClass.h"
#include "ui/TouchPriority.h"

using namespace eng;
using namespace buildingsupport;

// The fields are filled before initButtons runs, because it finds the factory by type and uid and
// disables the assign button by the worker count.
Ptr<FactoryActions> FactoryActions::create(const std::string& type, int uid, int assigned, int trained) {
    Ptr<FactoryActions> r(new FactoryActions());
    r->factoryType = type;
    r->factoryUid = uid;
    r->assignedWorkers = assigned;
    r->trainedWorkers = trained;
    r->initButtons();
    return r;
}

FactoryActions::FactoryActions() {
    // A point on the map, like the building it belongs to.
    setContentSize(Size());
    setName("factoryActions");
}

// Looked up afresh at each call instead of keeping a pointer. The result is null when no building
// is found or when it is not a Factory, so callers must test it.
Factory* FactoryActions::factory() const {
    return dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(factoryType, factoryUid));
}

// Item positions are relative to the menu at (640, 360), so the centre (-640, -90) lands at (0,
// 270) from the ring's own origin. Production then stands at (-70, 270), upgrade at (0, 340) and
// train at (0, 415). Without a factory the level counts as 1, which leaves the upgrade button
// enabled.
void FactoryActions::initButtons() {
    const Vec2 c(kCentreX, kCentreY);
    const float d = kSpacing;
    const std::string art = Utility::commonAssetsPath;
    Factory* f = factory();
    const int level = f ? f->level : 1;
    FactoryActions* self = this;
    struct Button {
        const char* name;
        std::string normal, pressed, disabled;
        Vec2 at;
        bool enabled;
        void (FactoryActions::*action)();
        MenuItemImage** slot;
    };
    const Button buttons[] = {
        {"ringProduction", art + "icon_05.png", art + "icon_05_active.png", art + "icon_05_disable.png",
         Vec2(c.x - d, c.y), true, &FactoryActions::showProductionPopup, &productionItem},
        {"ringUpgrade", art + "icon_01.png", art + "icon_01_active.png", art + "icon_01_disable.png",
         Vec2(c.x, c.y + d), level < Factory::kMaxLevel, &FactoryActions::showUpgradePopup, &upgradeItem},
        {"ringAssign", art + "icon_11.png", art + "icon_11_active.png", art + "icon_11_disable.png",
         Vec2(c.x + d, c.y), assignedWorkers < kMaxAssigned, &FactoryActions::showAssignPopup, &assignItem},
        {"ringTrain", art + "icon_02.png", art + "icon_02_active.png", art + "icon_02_disable.png",
         Vec2(c.x, c.y + 2 * d + 5), true, &FactoryActions::showTrainPopup, &trainItem},
        {"ringClose", art + "close_normal.png", art + "close_over.png", art + "close_over.png", c, true,
         &FactoryActions::closeMe, &closeItem},
        {"ringInfo", art + "icon_07.png", art + "icon_07.png", art + "icon_07.png", Vec2(c.x, c.y - d), true,
         &FactoryActions::showInfo, &infoItem},
    };
    auto m = Menu::create();
    // The menu stands where menus stand by default, the middle of the design area.
    m->setPosition(Vec2(640, 360));
    m->setName("ringMenu");
    m->setTouchPriority(touchpriority::kMapButton);
    for (const Button& b : buttons) {
        auto action = b.action;
        auto item = MenuItemImage::create(b.normal, b.pressed, b.disabled, [self, action](Node*) {
            // The action closes the ring from inside its own item's callback.
            Ptr<FactoryActions> keep(self);
            (self->*action)();
        });
        item->setName(b.name);
        item->setPosition(b.at);
        item->setEnabled(b.enabled);
        m->addChild(item, 1);
        *b.slot = item.get();
    }
    addChild(m, 1);
    menu = m;

    auto pointer = Sprite::create(art + "point_arrow.png");
    if (pointer) {
        pointer->setAnchorPoint(Vec2(0, 1));
        pointer->setPosition(Vec2(-30, 220));
        // Created hidden, with its top left corner as the anchor.
        pointer->setVisible(false);
        addChild(pointer, 2);
        arrow = pointer;
    }
}

Rect FactoryActions::screenBounds() const {
    Rect r;
    bool first = true;
    if (menu)
        for (Node* item : menu->getChildren()) {
            const Rect b = item->getWorldBoundingBox();
            // The first button replaces the empty rectangle instead of being joined to it;
            // otherwise the origin would be part of the result. Without a menu or buttons the
            // rectangle stays empty.
            if (first) r = b;
            else {
                const float x0 = std::min(r.getMinX(), b.getMinX()), y0 = std::min(r.getMinY(), b.getMinY());
                const float x1 = std::max(r.getMaxX(), b.getMaxX()), y1 = std::max(r.getMaxY(), b.getMaxY());
                r = Rect(x0, y0, x1 - x0, y1 - y0);
            }
            first = false;
        }
    return r;
}

void FactoryActions::closethis() {
    GameClass* g = game();
    // The slot is cleared only if it still holds this ring, so closing an older ring does not
    // forget a newer one.
    if (g && g->openActionRing == this) g->openActionRing = nullptr;
    // Must come before the removal: the parent may hold the last reference, and the actions go on
    // reading factoryType and factoryUid after this method returns.
    releaseAfterFrame(this);
    removeFromParent();
}

void FactoryActions::closeMe() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON_GENERIC);
    closethis();
}

void FactoryActions::showInfo() {
    closethis();
    if (GameClass* g = game()) g->showPopUp(INFO_POPUP, factoryType, factoryUid);
}

void FactoryActions::showAssignPopup() {
    closethis();
    GameClass* g = game();
    if (!g) return;
    // Workers are needed in a group of ten: 10 free ones open the popup, 9 bring the message
    // instead.
    if (g->getAvailableWorkers() > 9)
        g->showPopUp(ASSIGN_WORKERS_POPUP, factoryType, factoryUid);
    else
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_buildhouse"]);
}

void FactoryActions::showUpgradePopup() {
    closethis();
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f) return;
    // Checked again on the live factory, because the button's enabled state dates from when the
    // ring was made.
    if (f->level >= Factory::kMaxLevel)
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_maxlevel"]);
    else
        g->showPopUp(UPGRADE_POPUP, factoryType, factoryUid);
}

void FactoryActions::showTrainPopup() {
    closethis();
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f) return;
    // The training centre is found by type name alone, so "toy_factory" would look for
    // "toy_training". The first obstacle decides the message: no centre, then nobody left to
    // train, then a centre in another state than CONSTRUCTED.
    const std::string centreType = Utility::replaceFromString(factoryType, "_factory", "_training");
    Building* centre = Utility::getInstance()->getHandleToBuilding(centreType);
    if (!centre)
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_notrainingcenter"]);
    else if (f->trainedWorkers >= f->assignedWorkers)
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_allworkerstrained"]);
    else if (centre->state != CONSTRUCTED)
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["trainingcenter_busy"]);
    else
        g->showPopUp(TRAIN_WORKERS_POPUP, factoryType, factoryUid);
}

void FactoryActions::showProductionPopup() {
    closethis();
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f) return;
    // Production needs the research building of the same line, "toy_rnd" for "toy_factory", and at
    // least one assigned worker; the missing building is reported first.
    const std::string rndType = Utility::replaceFromString(factoryType, "_factory", "_rnd");
    if (!Utility::getInstance()->getHandleToBuilding(rndType))
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_nornd"]);
    else if (f->assignedWorkers <= 0)
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["factory_action_noworkers"]);
    else
        g->showPopUp(PRODUCTION_POPUP, factoryType, factoryUid);
}
