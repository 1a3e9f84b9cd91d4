#pragma once
// Asks whether to repair a broken building: its maintenance cost in coins and 5 conmat.
#include <string>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Widgets.h"

class Building;

class MaintenancePopup : public eng::Layer,
                         public eng::MemberAssigner,
                         public eng::SelectorResolver,
                         public eng::NodeLoaderListener {
public:
    static eng::Ptr<MaintenancePopup> create();
    static constexpr int kConmatPrice = 5;
    MaintenancePopup();

    void setBuildingForMaintainence(const std::string& type, int uid);
    void onButtonPressed(eng::ControlButton* sender);

    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    bool onTouchBegan(eng::Touch*) override { return true; }

    eng::Label* titalText = nullptr;
    eng::Label* costText = nullptr;
    eng::Label* constructionText = nullptr;
    eng::Label* text1 = nullptr;
    std::string buildingType;
    int uid = 0;

private:
    Building* building() const;
    void close();
};
