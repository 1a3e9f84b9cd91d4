/*
 * Declares a read-only popup that is created first and then filled by one call carrying all the
 * factory's values. It keeps no link to the factory, so showing newer figures takes another call.
 */
#pragma once
// A factory's level (as stars), worker capacity, assigned and trained workers.
#include <string>

#include "ui/ModalPopup.h"

class FactoryInfoPopup : public ModalPopup {
public:
    static eng::Ptr<FactoryInfoPopup> create();
    FactoryInfoPopup();

    void setFactoryData(int level, int workerCapacity, int assignedWorkers, int trainedWorkers,
                        const std::string& displayName);
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();

    static constexpr int kStars = 5;
    eng::Label* titalText = nullptr;
    eng::Label* levelText = nullptr;
    eng::Label* workerCapacityText = nullptr;
    eng::Label* assignWorkersText = nullptr;
    eng::Label* trainWorkersText = nullptr;
    eng::Label* workerCapacityValue = nullptr;
    eng::Label* assignWorkersValue = nullptr;
    eng::Label* trainWorkersValue = nullptr;
    // Filled from the left by level; an entry may be null if the layout lacks that star.
    eng::Node* stars[kStars] = {};

protected:
    std::vector<Member> members() override;
    void onLoaded() override;
};
