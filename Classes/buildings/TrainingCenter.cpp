#include "buildings/TrainingCenter.h"

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "buildings/Factory.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<TrainingCenter> TrainingCenter::create() {
    Ptr<TrainingCenter> t(new TrainingCenter());
    t->init();
    return t;
}

TrainingCenter::~TrainingCenter() {
    for (TrainingSession* s : trainingBatches) delete s;
}

bool TrainingCenter::init() {
    Building::init();
    rowOccupied = 4;
    columnOccupied = 4;
    level = -1;
    return true;
}

void TrainingCenter::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

void TrainingCenter::setParentFactory(const std::string& type, int id) {
    parentType = type;
    parentUID = id;
    parentFactory = dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(type, id));
}

void TrainingCenter::singleTapHadler() {
    Building::singleTapHadler();
    GameClass* g = game();
    if (g && !g->isEditModeEnabled()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["tap_on_factory"]);
}

void TrainingCenter::doubleTapHadler() {}

void TrainingCenter::constructedStateEntered() { saveMeToDB(); }

void TrainingCenter::saveMeToDB() {
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra;
    std::vector<std::string> values;
    if (state == TRAINING_PROGRESS) {
        extra = "TraineeCount = " + std::to_string(traineeCount) +
                ", ParentType = ?, ParentUID = " + std::to_string(parentUID) + ", ";
        values.push_back(parentType);
    } else {
        extra = "TraineeCount = NULL, ParentType = NULL, ParentUID = NULL, ";
    }
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}
