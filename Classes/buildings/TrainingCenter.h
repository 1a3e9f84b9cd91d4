#pragma once
// A training centre: trains the workers of the factory of its line, ten at a time.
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
    // Takes ownership of the session and runs it.
    void startTrainingSessions(TrainingSession* session);
    void trainingProgress(float dt);
    void showMiniPopupTraining();
    void speedUpPressed();
    void singleTapHadler() override;
    void doubleTapHadler() override;
    void constructedStateEntered() override;
    void saveMeToDB() override;

    // The training centre type of a factory type ("tea_factory" -> "tea_training").
    static std::string trainingTypeFor(const std::string& factoryType);
    // The factory of this centre's line standing on the map, or null.
    Factory* factoryOfLine() const;

    Factory* parentFactory = nullptr;
    int parentUID = 0;
    std::string parentType;
    int traineeCount = 0;
    std::vector<TrainingSession*> trainingBatches;
    int trainingRemaining = 0;

    // The running bubble (a child of the map while training runs).
    eng::Sprite* trainingBubble = nullptr;
    eng::Label* trainingLabel = nullptr;
    eng::ControlButton* trainingSpeedUpButton = nullptr;
    // The arrow over the factory that the tap hint sends the player to (while it shows).
    eng::Sprite* hintArrow = nullptr;

    static constexpr const char* kTrainingTimer = "trainingProgress";
    static constexpr float kHintArrowSeconds = 3.0f;

private:
    // Adds the batch's workers to the factory and writes its row; reports the quest event.
    void creditWorkers(int trainees);
    void clearBatches();
    void removeBubble();
    void finishTraining();
    void pointAtFactory();
    void removeHintArrow();
};
