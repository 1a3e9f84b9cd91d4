#pragma once
// The ring of buttons around a tapped factory: production, upgrade, assign workers, train
// workers, information and close. Each action closes the ring; a touch on the map outside its
// buttons closes it too.
#include <string>

#include "eng/Layer.h"
#include "eng/Widgets.h"

class Factory;

class FactoryActions : public eng::Layer {
public:
    static eng::Ptr<FactoryActions> create(const std::string& type, int uid, int assignedWorkers, int trainedWorkers);
    FactoryActions();

    void initButtons();
    void showProductionPopup();
    void showUpgradePopup();
    void showAssignPopup();
    void showTrainPopup();
    void showInfo();
    // The close button: the generic button sound, then closethis.
    void closeMe();
    // Leaves the map and the game's ring slot.
    void closethis();

    // Its z-order on the map: above every building.
    static constexpr int kRingZ = 40000001;
    // The ring's centre from the menu, which stands at the middle of the design area as menus
    // do: 270 points above the factory's foot.
    static constexpr float kCentreX = -640, kCentreY = -90;
    static constexpr float kSpacing = 70;
    static constexpr int kMaxAssigned = 50;

    std::string factoryType;
    int factoryUid = 0;
    int assignedWorkers = 0;
    int trainedWorkers = 0;
    eng::Menu* menu = nullptr;
    // Where the ring's buttons stand on the screen (design points).
    eng::Rect screenBounds() const;
    eng::MenuItemImage* productionItem = nullptr;
    eng::MenuItemImage* upgradeItem = nullptr;
    eng::MenuItemImage* assignItem = nullptr;
    eng::MenuItemImage* trainItem = nullptr;
    eng::MenuItemImage* infoItem = nullptr;
    eng::MenuItemImage* closeItem = nullptr;
    eng::Sprite* arrow = nullptr;

private:
    Factory* factory() const;
};
