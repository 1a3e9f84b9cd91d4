#pragma once
// A research centre: researches the products of its line and raises their attributes.
#include <string>
#include <vector>

#include "buildings/Building.h"
#include "state/GameClass.h"

// One product research.
struct ResearchSession {
    std::string productId;
    int centerUid = 0;
    std::string centerType;
    int duration = 0;
    int counter = 0;
    int boxIndex = 0;
    int speedUpCost = 0;
    std::string startStamp;
    int researchTime = 0;
};

class ResearchCenter : public Building {
public:
    static eng::Ptr<ResearchCenter> create();
    ~ResearchCenter() override;
    bool init() override;

    using Building::setBuildingType;
    void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost) override;
    void singleTapHadler() override;
    void doubleTapHadler() override;
    void exitUnderConstruction() override;
    void constructedStateEntered() override;
    void enterResearchCompleted() override;
    // Research centres stay: the player is told so.
    void demolishMe() override;
    void saveMeToDB() override;
    bool checkCollisionForConnectedRoad();
    bool checkForMainRoadAround(const eng::Vec2& tile);

    // Takes ownership of the session and runs it.
    void startResearchSession(ResearchSession* session);
    void researchProgress(float dt);
    void speedUpPressed();
    // Runs the records in attributeResearches (GameClass::setProductUpgradeData appends them).
    void startAttributeResearch();
    void attributeResearchProgress(float dt);
    void attrSpeedUpPressed();

    // The products this centre researches, in catalogue order (the research screen's order).
    std::vector<GameClass::Product> productsOfCenter() const;

    std::vector<ResearchSession*> researchSessions;
    std::vector<GameClass::ProductAttributeStat*> attributeResearches;
    int remainingSeconds = 0;
    eng::Sprite* progressPanel = nullptr;
    eng::Label* countdownLabel = nullptr;
    eng::Sprite* completeIcon = nullptr;
    eng::ControlButton* panelSpeedUpButton = nullptr;
    // Which research the panel shows.
    bool panelForAttribute = false;

    static constexpr const char* kResearchTimer = "researchProgress";
    static constexpr const char* kAttributeTimer = "attributeResearchProgress";
    static constexpr int kAttributeSpeedUpPrice = 5;

private:
    // The research screen of this centre.
    void openResearchPopup();
    void showProgressPanel(bool forAttribute, int secondsLeft, int total, int price);
    void removeProgressPanel();
    void researchCompleted();
    // Marks every product of the id researched and forgets it as under research.
    void markResearched(const std::string& productId);
    // The first-run tutorial's step that waits for this centre, if it is the current one.
    void tutorialMovesOnFrom(int step);
};
