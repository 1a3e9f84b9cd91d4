#pragma once
// Moves free workers into a factory, ten to a group, at most ten workers per factory level.
#include <string>

#include "ui/ModalPopup.h"

class Factory;

class AssignWorkersPopup : public ModalPopup {
public:
    enum Tags { TAG_MINUS = 1, TAG_PLUS = 2, TAG_ASSIGN = 3, TAG_CLOSE = 100 };
    static constexpr int kGroup = 10;
    static constexpr int kSegments = 10;

    static eng::Ptr<AssignWorkersPopup> create();
    AssignWorkersPopup();

    void getCurrentWorkersCount(const std::string& type, int uid);
    void plusButtonPressed();
    void minusButtonPressed();
    void assignWorkers();
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();

    std::string factoryType;
    int factoryUid = 0;
    int factoryLevel = 1;
    std::string displayName;
    // Groups of ten chosen so far.
    int groups = 0;

    eng::Node* mainLayer = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Node* fillBarLayer = nullptr;
    eng::Node* fillBars[kSegments] = {};
    eng::Label* noText = nullptr;
    eng::Label* titalText = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    Factory* factory() const;
};
