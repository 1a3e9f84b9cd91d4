#pragma once
// The states of a building. The database's State column stores the enumerator's name
// (Utility::convertBuildingStateToString / convertStringToBuildingState).

enum BuildingStates : int {
    NO_STATE = 1,
    FLOATING = 2,
    UNDER_CONSTRUCTION = 3,
    CONSTRUCTED = 4,
    BROKEN = 5,
    MOVABLE = 6,
    TRAINING_PROGRESS = 7,
    PRODUCTION_PROGRESS = 8,
    PRODUCTION_COMPLETED = 9,
    RESEARCH_PROGRESS = 10,
    RESEARCH_COMPLETED = 11,
    UPGRADING = 12,
    MAINTENANCE_PROGRESS = 13,
};
