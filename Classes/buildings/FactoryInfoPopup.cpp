/*
 * Shows one factory's figures in a popup that changes nothing in the game. The layout's named
 * nodes are bound to pointers, captions are set when the layout is loaded, and the caller then
 * passes the values in through setFactoryData. The numbers are a snapshot and do not follow later
 * changes of the factory.
 */
#include "buildings/FactoryInfoPopup.h"

#include <algorithm>

#include "app/Utility.h"

using namespace eng;

Ptr<FactoryInfoPopup> FactoryInfoPopup::create() { return make<FactoryInfoPopup>(); }

FactoryInfoPopup::FactoryInfoPopup() : ModalPopup(INFO_POPUP, "factoryInfoPopup") {}

// The strings must match the node names in the layout. The rest of the class tests each pointer
// before using it, so an unbound node is skipped.
std::vector<ModalPopup::Member> FactoryInfoPopup::members() {
    return {member("titalText", titalText),
            member("levelText", levelText),
            member("workerCapacityText", workerCapacityText),
            member("assignWorkersText", assignWorkersText),
            member("trainWorkersText", trainWorkersText),
            member("workerCapacityValue", workerCapacityValue),
            member("assignWorkersValue", assignWorkersValue),
            member("trainWorkersValue", trainWorkersValue),
            member("star1", stars[0]),
            member("star2", stars[1]),
            member("star3", stars[2]),
            member("star4", stars[3]),
            member("star5", stars[4])};
}

void FactoryInfoPopup::onLoaded() {
    // Stands in until setFactoryData writes the factory's own name.
    if (titalText) titalText->setString("Random Factory");
    if (GameClass* g = game()) {
        const std::pair<Label*, const char*> captions[] = {{levelText, "factory_info_level"},
                                                           {workerCapacityText, "factory_info_worker_capacity"},
                                                           {assignWorkersText, "factory_info_assigned_workers"},
                                                           {trainWorkersText, "factory_info_trained_workers"}};
        for (auto& [label, key] : captions)
            if (label) label->setString(g->gameText[key]);
    }
    // Hidden at first so that no level shows before the data arrives.
    for (Node* s : stars)
        if (s) s->setVisible(false);
}

void FactoryInfoPopup::setFactoryData(int level, int capacity, int assigned, int trained, const std::string& name) {
    // Star i shows when i is below the clamped level: level 3 lights stars 0 to 2, level 7 lights
    // all five, and a negative level none.
    for (int i = 0; i < kStars; ++i)
        if (stars[i]) stars[i]->setVisible(i < std::clamp(level, 0, kStars));
    if (workerCapacityValue) workerCapacityValue->setString(std::to_string(capacity));
    if (assignWorkersValue) assignWorkersValue->setString(std::to_string(assigned));
    if (trainWorkersValue) trainWorkersValue->setString(std::to_string(trained));
    if (titalText) titalText->setString(name);
}

// The sender is ignored, so whichever button arrives here closes the popup.
void FactoryInfoPopup::onButtonPressed(ControlButton*) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    closePopUp();
}

void FactoryInfoPopup::closePopUp() { close(); }
