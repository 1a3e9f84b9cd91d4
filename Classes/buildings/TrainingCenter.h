#pragma once
// A training centre: trains the workers of the factory of its line.
#include <string>
#include <vector>

#include "buildings/Building.h"

class Factory;

// One running training batch.
struct TrainingSession {
    int traineeCount = 0;
    int parentUid = 0;
    std::string parentType;
    int duration = 0;
    int remaining = 0;
    int speedUpCost = 0;
    std::string timeStamp;
};

class TrainingCenter : public Building {
public:
    static eng::Ptr<TrainingCenter> create();
    ~TrainingCenter() override;
    bool init() override;

    using Building::setBuildingType;
    void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost) override;
    // Links the centre to the factory it trains for (looked up by type and uid).
    void setParentFactory(const std::string& type, int uid);
    void singleTapHadler() override;
    void doubleTapHadler() override;
    void constructedStateEntered() override;
    void saveMeToDB() override;

    Factory* parentFactory = nullptr;
    int parentUID = 0;
    std::string parentType;
    int traineeCount = 0;
    std::vector<TrainingSession*> trainingBatches;
    int trainingRemaining = 0;
};
