/*
 * Declares the popup's state: the factory it was opened for, the worker counts, and the number of
 * batches chosen so far. Everything shown is worked out from these fields.
 */
#pragma once
// Chooses how many of a factory's untrained workers its training centre trains, in batches
// of ten (at most five), and starts the training.
#include <string>

#include "ui/ModalPopup.h"

class TrainingCenter;

class TrainWorkersPopup : public ModalPopup {
public:
    enum Tags { TAG_MINUS = 1, TAG_PLUS = 2, TAG_TRAIN = 3, TAG_CLOSE = 100 };
    static constexpr int kBatchSize = 10;
    static constexpr int kMaxBatches = 5;
    // Segments in the layout. Only the first kMaxBatches of them can light up, one per batch.
    static constexpr int kSegments = 10;

    static eng::Ptr<TrainWorkersPopup> create();
    TrainWorkersPopup();

    // Call after the layout is loaded, or the texts and the bar have no nodes to show the values.
    void setFactoryInfo(const std::string& factoryType, int factoryUid, int assignedWorkers, int trainedWorkers);
    void plusButtonPressed();
    void minusButtonPressed();
    // Shows a "/" b in the worker count.
    void setWorkerString(int a, int b);
    void onButtonPressed(eng::ControlButton* sender) override;
    void closePopUp();

    std::string factoryType;
    int factoryUid = 0;
    int assigned = 0;
    int trained = 0;
    // Workers still to train when the popup was filled; pressing plus or minus leaves it
    // unchanged.
    int untrained = 0;
    // Runs from 0 to kMaxBatches; each one stands for kBatchSize workers.
    int batches = 0;
    int timeToTrain = 0;
    int speedUpCost = 0;

    eng::Node* mainLayer = nullptr;
    eng::Node* dummyLayer = nullptr;
    eng::Node* fillBarLayer = nullptr;
    eng::Node* fillBars[kSegments] = {};
    eng::ProgressTimer* workerBar = nullptr;
    eng::Label* noText = nullptr;
    eng::Label* timerText = nullptr;
    eng::Label* workerNoText = nullptr;
    eng::Label* titalText = nullptr;
    eng::ControlButton* trainButton = nullptr;
    eng::ControlButton* plusButton = nullptr;
    eng::ControlButton* minusButton = nullptr;

protected:
    std::vector<Member> members() override;
    void onLoaded() override;

private:
    TrainingCenter* center() const;
    void showChoice();
    void startTraining();
};
