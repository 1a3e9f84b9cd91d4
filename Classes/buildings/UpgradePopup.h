#pragma once
// Offers a factory's next level: its coin and construction-material price, the worker limit it
// brings and its picture.
#include <string>

#include "ui/ModalPopup.h"

class Factory;

class UpgradePopup : public ModalPopup {
public:
    enum Tags { TAG_UPGRADE = 2, TAG_CLOSE = 100 };
    static eng::Ptr<UpgradePopup> create();
    UpgradePopup();

    void getBuildingInfo(const std::string& type, int uid);
    // The next level's picture in "dummyLayer".
    void showTitleImage();
    void onButtonPressed(eng::ControlButton* sender) override;

    // Coins: the shop price times the factory's upgrade percent; conmat: 5 a level plus the
    // shop's requirement.
    static int coinPriceFor(int shopCost, int upgradePercent);
    static int conmatPriceFor(int level, int requiredConmat);

    std::string factoryType;
    int factoryUid = 0;
    int level = 1;
    int coinPrice = 0;
    int conmatPrice = 0;

    eng::Label* titalText = nullptr;
    eng::Label* levelText = nullptr;
    eng::Label* costText = nullptr;
    eng::Label* conmatText = nullptr;
    eng::Label* workerCapacity = nullptr;
    eng::Label* workerCountTxt = nullptr;
    eng::Label* trainingTimer = nullptr;
    eng::ControlButton* upgradeButton = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Sprite* nextPicture = nullptr;

protected:
    std::vector<Member> members() override;

private:
    Factory* factory() const;
};
