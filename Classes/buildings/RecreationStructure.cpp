/*
 * Runs a decoration that has no building phase: addConstructionClip requests CONSTRUCTED at once,
 * and constructedStateEntered adds moving water to two of the types before saving. Every save goes
 * to one of two tables, chosen by fromTreesTable, so a restored tree keeps updating the row it
 * came from.
 */
#include "buildings/RecreationStructure.h"

#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "persistence/SQLHelper.h"
#include "state/GameClass.h"

using namespace eng;
using namespace buildingsupport;

Ptr<RecreationStructure> RecreationStructure::create() {
    Ptr<RecreationStructure> r(new RecreationStructure());
    r->init();
    return r;
}

// The -1 in level stays in memory; saveMeToDB writes a literal Level = 0 for a Buildings row.
bool RecreationStructure::init() {
    Building::init();
    level = -1;
    assignedWorkers = -1;
    trainedWorkers = -1;
    return true;
}

void RecreationStructure::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    Building::setBuildingType(type, rows, columns, time);
}

void RecreationStructure::addConstructionClip() { setState(CONSTRUCTED); }

void RecreationStructure::constructedStateEntered() {
    // The waterAnimation test keeps a second entry into this state from stacking another clip on
    // the image.
    if (!waterAnimation && buildingImage) {
        Ptr<Sprite> clip;
        ensureSheet(Utility::animationsPath + "water_animation.plist");
        if (buildingType == "fountain_rc") clip = Utility::getInstance()->addFountainAnimClip();
        else if (buildingType == "pool_rc") clip = Utility::getInstance()->addPoolAnimClip();
        if (clip) {
            const Size s = buildingImage->getContentSize();
            // The position is in the image's own coordinates: a 200 by 120 image gets its clip at
            // (100, 60). As a child of the image, the clip moves with it.
            clip->setPosition(Vec2(s.width / 2, s.height / 2));
            buildingImage->addChild(clip, 1);
            waterAnimation = clip;
        }
    }
    saveMeToDB();
}

void RecreationStructure::doubleTapHadler() {}

void RecreationStructure::saveMeToDB() {
    GameClass* g = game();
    // While the game is loading or switching zones nothing is written, as the row is keyed by
    // whatever currentWorld holds at this moment.
    if (!g || g->gameLoading || g->zoneSwitching) return;
    Utility::debugLog("Building", "Saving just one rc to db");
    const std::string zone = std::to_string(static_cast<int>(g->currentWorld));
    const std::string id = std::to_string(uid);
    const std::string tile = std::to_string(getAnchorTileId());
    if (fromTreesTable) {
        // A tree has its row in Trees; a second row in Buildings would bring it back twice.
        runSql("SaveOneBuilding",
               "UPDATE Trees SET TileId = " + tile + ", State = '" + stateText() + "' WHERE UID = " + id +
                   " AND Type = ? AND World = " + zone,
               {buildingType});
        return;
    }
    SQLHelper::Transaction tx(sqlHelper());
    // The insert only makes sure a row exists and passes over one that conflicts; the update then
    // fills in a new row and an old one alike.
    runSql("SaveOneBuilding", "INSERT OR IGNORE INTO Buildings (UID,World) values (" + id + ", " + zone + ")");
    runSql("SaveOneBuilding",
           "UPDATE Buildings SET TileId = " + tile + ", Type = ?, Level = 0, State = '" + stateText() +
               "', World = " + zone + " WHERE UID = " + id + " AND World = " + zone,
           {buildingType});
}
