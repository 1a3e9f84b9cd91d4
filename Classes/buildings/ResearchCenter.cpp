#include "buildings/ResearchCenter.h"

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<ResearchCenter> ResearchCenter::create() {
    Ptr<ResearchCenter> r(new ResearchCenter());
    r->init();
    return r;
}

ResearchCenter::~ResearchCenter() {
    for (ResearchSession* s : researchSessions) delete s;
}

bool ResearchCenter::init() {
    Building::init();
    level = -1;
    assignedWorkers = -1;
    trainedWorkers = -1;
    return true;
}

void ResearchCenter::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

void ResearchCenter::singleTapHadler() {
    Building::singleTapHadler();
    if (progressPanel) return;
    GameClass* g = game();
    if (!g || g->isEditModeEnabled()) return;
    if (state == CONSTRUCTED) {
        if (!checkCollisionForConnectedRoad()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["building_not_connected"]);
        else g->showPopUp(RESEARCH_POPUP);
    } else if (state == RESEARCH_COMPLETED) {
        if (completeIcon) {
            completeIcon->stopAllActions();
            completeIcon->removeFromParent();
            completeIcon = nullptr;
        }
        setState(CONSTRUCTED);
        g->showPopUp(RESEARCH_POPUP);
    }
}

void ResearchCenter::doubleTapHadler() {}

void ResearchCenter::constructedStateEntered() { saveMeToDB(); }

void ResearchCenter::demolishMe() {
    if (GameClass* g = game()) g->showPopUp(FEEDBACK_MESSAGE, g->gameText["rnd_demolish"]);
}

void ResearchCenter::saveMeToDB() {
    GameClass* g = game();
    if (!g || g->zoneSwitching) return;
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra;
    std::vector<std::string> values;
    if (!researchSessions.empty()) {
        extra = "ProductId = ?, ResearchSpeedupCost = " + std::to_string(researchSessions.front()->speedUpCost) + ", ";
        values.push_back(researchSessions.front()->productId);
    } else if (state == RESEARCH_PROGRESS && !savedProductId.empty()) {
        extra = "ProductId = ?, ResearchSpeedupCost = " + std::to_string(savedResearchSpeedupCost) + ", ";
        values.push_back(savedProductId);
    } else {
        extra = "ProductId = NULL, ResearchSpeedupCost = NULL, ";
    }
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}

bool ResearchCenter::checkCollisionForConnectedRoad() { return connectedToMainRoad(anchorTile); }

bool ResearchCenter::checkForMainRoadAround(const Vec2& tile) { return walkToMainRoad(tile); }
