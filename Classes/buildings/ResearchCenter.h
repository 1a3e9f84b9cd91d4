#pragma once
// A research centre: researches the products of its line and their attributes.
#include <string>
#include <vector>

#include "buildings/Building.h"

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
    void constructedStateEntered() override;
    // Research centres stay: the player is told so.
    void demolishMe() override;
    void saveMeToDB() override;
    bool checkCollisionForConnectedRoad();
    bool checkForMainRoadAround(const eng::Vec2& tile);

    std::vector<ResearchSession*> researchSessions;
    int remainingSeconds = 0;
    // Product research restored from the save (its session comes with the research screen).
    std::string savedProductId;
    int savedResearchSpeedupCost = 0;
    eng::Sprite* progressPanel = nullptr;
    eng::Label* countdownLabel = nullptr;
    eng::Sprite* completeIcon = nullptr;
};
