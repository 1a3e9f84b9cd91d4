/*
 * Runs a building on the isometric map through its life: dragging, placing, construction,
 * breakdown, repair and demolition. setState() is the hub: it asks the transition table, then
 * exitState() tidies up the old state and enterState() starts the clips, timers and tile claims of
 * the new one. Tiles sit in currentOccupiedTiles while the building is in the air and in
 * finalOccupiedTiles once it stands, the latter copied into the game's shared list that
 * checkCollision() reads. Call init(), setBuildingType() and setAnchorTile() before the first
 * setState(), since entering a state uses the footprint, the duration and the anchor.
 */
#include "buildings/Building.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <cstdio>
#include <stdexcept>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "persistence/SQLHelper.h"
#include "buildings/DemolishPopup.h"
#include "eng/Action.h"
#include "eng/Audio.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/World.h"
#include "ui/TouchPriority.h"

using namespace eng;
using namespace buildingsupport;

namespace {

// The format must hold exactly one integer placeholder. A result longer than 159 characters is cut
// off, not overrun.
std::string numbered(const char* fmt, int i) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, i);
    return buf;
}

// Numbers start at 1 and are not padded: "WeldingWork_000" with 10 frames runs from
// "WeldingWork_0001.png" to "WeldingWork_00010.png".
std::vector<std::string> frameNames(const std::string& prefix, int frames) {
    std::vector<std::string> names;
    for (int k = 1; k <= frames; ++k) names.push_back(prefix + std::to_string(k) + ".png");
    return names;
}

// For names given as a whole pattern: "maintainance_appear_0%d.png" with 5 frames gives
// "maintainance_appear_01.png" to "maintainance_appear_05.png".
std::vector<std::string> formatNames(const char* fmt, int frames) {
    std::vector<std::string> names;
    for (int k = 1; k <= frames; ++k) names.push_back(numbered(fmt, k));
    return names;
}


// The picture, or an empty sprite (and a log line) while the art is missing.
Ptr<Sprite> pictureOrEmpty(const std::string& path) {
    if (auto s = Sprite::create(path)) return s;
    eng::logWarning("[Building] picture %s is missing", path.c_str());
    return Sprite::create();
}

// The button belongs to the edit and construction modes. In other modes the call leaves it alone,
// because checkCollision() can also run when neither mode is on.
void setDoneButtonVisible(bool v) {
    GameClass* g = game();
    if (!g || !(g->isEditModeEnabled() || g->isConstructionModeEnabled())) return;
    if (Hud* h = hud())
        if (Node* done = h->member("doneButton")) done->setVisible(v);
}

}  // namespace

Building::Building() = default;

Building::~Building() {
    // Our displays on the map go with the map; the looping sound would not.
    if (constructionSoundId) Audio::getInstance()->stopEffect(constructionSoundId);
}

bool Building::init() {
    // The layer is a point: its position is the picture's bottom centre, the footprint's
    // bottom corner. (A layer is made screen-sized, which would shift everything.)
    setContentSize(Size());
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0));
    constructionPlistPath = Utility::animationsPath + "construction_animation.plist";
    constructionPngPath = Utility::animationsPath + "construction_animation.png";
    transitionPlistPath = Utility::animationsPath + "building_transition_effects.plist";
    // NO_STATE lets the first setState() go straight to any state, which a building restored from
    // the save needs.
    state = NO_STATE;
    initStateMachine();

    auto picture = Sprite::create();
    picture->setAnchorPoint(Vec2(0.5f, 0));
    addChild(picture, 0);
    buildingImage = picture;

    // The patches lie at z -1, under the picture, and stay hidden until checkCollision() picks
    // one. They have no texture before setBuildingType().
    for (Sprite** patch : {&redPatch, &greenPatch}) {
        auto p = Sprite::create();
        p->setScale(1.1f);
        p->setOpacity(100);
        p->setVisible(false);
        p->setAnchorPoint(Vec2(0.5f, 0.05f));
        addChild(p, -1);
        *patch = p;
    }
    isFlipped = false;
    progressSeconds = 0;
    // "0" stands for "no activity running"; showMaintenanceClip() tests for it before it takes a
    // new stamp.
    startTimeStamp = "0";
    return true;
}

// ---------------------------------------------------------------- virtual base behaviour

Sprite* Building::getBuildingImage() { return buildingImage; }

// Empty hooks for the building kinds: enterState() and exitState() call some of them, and a kind
// overrides those it needs. saveMeToDB() is one as well, so a plain Building writes nothing.
void Building::addUpgradationClip() {}
void Building::removeUpgradationClip() {}
void Building::enterProductionCompleted() {}
void Building::enterResearchCompleted() {}
void Building::doubleTapHadler() {}
void Building::constructedStateEntered() {}
void Building::updateState() {}
void Building::saveMeToDB() {}

// Demolish and flip modes act on a standing building and end the tap there. Any other tap closes
// the action ring that is open.
void Building::singleTapHadler() {
    GameClass* g = game();
    if (!g) return;
    if (state == CONSTRUCTED && g->isDemolishModeEnabled()) {
        demolishMe();
        return;
    }
    if (state == CONSTRUCTED && g->isFlipModeEnabled()) {
        flipMe();
        return;
    }
    if (g->openActionRing) {
        g->openActionRing->removeFromParent();
        g->openActionRing = nullptr;
    }
}

// The key may stand anywhere in the type and the first matching row wins: "x_rnd_2" gives "rnd".
// An empty result means an unknown kind, which setBuildingType() turns into an exception.
std::string Building::assetFolderForType(const std::string& type) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"_factory", "factory"}, {"_rnd", "rnd"}, {"_training", "training"}, {"_res", "res"}, {"_rc", "rc"}};
    for (const auto& [key, folder] : kinds)
        if (type.find(key) != std::string::npos) return folder;
    return "";
}

// Level -1 marks a picture without levels: "x_res" gives "x_res.png" at -1 and "x_res_3.png" at
// level 3.
std::string Building::pictureNameFor(const std::string& type, int level) {
    if (level == -1) return type + ".png";
    return type + "_" + std::to_string(level) + ".png";
}

// Chosen by the number of tiles alone, so the direction of the footprint plays no part. Areas
// outside the list give an empty name, and the caller then leaves the patch texture as it is.
std::string Building::patchPictureFor(int area, bool green) {
    const char* shape = nullptr;
    switch (area) {
        case 1: shape = "1x1"; break;
        case 2: shape = "1x2"; break;
        case 3: shape = "3x1"; break;
        case 4: shape = "2x2"; break;
        case 8: shape = "2x4"; break;
        case 16: shape = "4x4"; break;
        default: return "";
    }
    return std::string("tile_") + shape + (green ? "_green.png" : "_red.png");
}

// Set the level before this call, because the picture name is built from it. The time is in
// seconds and also becomes the duration of the first activity, the construction. Throws when the
// type names no known asset folder.
void Building::setBuildingType(const std::string& type, int rows, int columns, int time) {
    buildingType = type;
    rowOccupied = rows;
    columnOccupied = columns;
    constructionTime = time;
    activityDuration = static_cast<float>(time);
    assetFolder = assetFolderForType(type);
    if (assetFolder.empty()) throw std::runtime_error("NO folder path found !!");
    // A type with no shop record keeps the speed-up price it already had.
    if (const GameClass::ShopBuildingData* rec = findShopRecord(type)) speedUpCost = rec->speedUpCost;

    loadPicture(pictureNameFor(type, level));

    const int area = rows * columns;
    const std::string green = patchPictureFor(area, true);
    const std::string red = patchPictureFor(area, false);
    if (!green.empty() && greenPatch) greenPatch->setTexture(Utility::gameAssetsPath + green);
    if (!red.empty() && redPatch) redPatch->setTexture(Utility::gameAssetsPath + red);
    for (Sprite* p : {redPatch, greenPatch})
        if (p) p->setAnchorPoint(Vec2(0.5f, 0.05f));
}

// The cost is stored for demolishMe(), which works out the refund from it.
void Building::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    setBuildingType(type, rows, columns, time);
}

// The name is remembered even when the texture cannot be loaded, since flipMe() derives the next
// name from it.
void Building::loadPicture(const std::string& name) {
    pictureName = name;
    if (!buildingImage) return;
    const std::string path = Utility::gameAssetsPath + assetFolder + "/" + name;
    if (!buildingImage->setTexture(path)) eng::logWarning("[Building] picture %s is missing", path.c_str());
    buildingImage->setAnchorPoint(Vec2(0.5f, 0));
    // exitState() puts this colour back when a floating or lifted building is set down.
    baseTint = buildingImage->getColor();
}

// ---------------------------------------------------------------- the state machine

void Building::initStateMachine() {
    // One table for every building, built once: a town makes hundreds at load.
    static const std::map<BuildingStates, std::vector<BuildingStates>> table = {
        {FLOATING, {}},
        {UNDER_CONSTRUCTION, {FLOATING}},
        {CONSTRUCTED,
         {UNDER_CONSTRUCTION, BROKEN, MOVABLE, UPGRADING, PRODUCTION_PROGRESS, PRODUCTION_COMPLETED, RESEARCH_PROGRESS,
          RESEARCH_COMPLETED, TRAINING_PROGRESS, MAINTENANCE_PROGRESS}},
        {BROKEN, {CONSTRUCTED, PRODUCTION_COMPLETED}},
        {MOVABLE, {CONSTRUCTED, BROKEN}},
        {PRODUCTION_PROGRESS, {CONSTRUCTED}},
        {PRODUCTION_COMPLETED, {PRODUCTION_PROGRESS, CONSTRUCTED}},
        {RESEARCH_PROGRESS, {CONSTRUCTED}},
        {RESEARCH_COMPLETED, {RESEARCH_PROGRESS, CONSTRUCTED}},
        {TRAINING_PROGRESS, {CONSTRUCTED}},
        {UPGRADING, {CONSTRUCTED}},
        {MAINTENANCE_PROGRESS, {BROKEN}},
    };
    // The table is read by target: each key lists the states from which it may be entered.
    // FLOATING has an empty list, so it can be reached from NO_STATE alone.
    allowedFrom = &table;
}

// Answers false before initStateMachine() has run and for a target with no entry, such as
// NO_STATE.
bool Building::isAllowed(BuildingStates from, BuildingStates to) const {
    if (!allowedFrom) return false;
    auto it = allowedFrom->find(to);
    if (it == allowedFrom->end()) return false;
    return std::find(it->second.begin(), it->second.end(), from) != it->second.end();
}

// Three cases end early: the first state is accepted unchecked and without an exit step, the
// current state again does nothing, and a move the table lacks is logged and dropped. No result is
// returned, so a caller that must know reads the state afterwards.
void Building::setState(BuildingStates target) {
    if (state == NO_STATE) {
        state = target;
        Utility::debugLog("Building", "Building was in NO_STATE moving to '%d' state !!", static_cast<int>(target));
        enterState(target);
        return;
    }
    if (target == state) {
        Utility::debugLog("Building", "Building is already in the '%d' state !!", static_cast<int>(target));
        return;
    }
    if (isAllowed(state, target)) {
        exitState(state);
        // The new state is stored between the two steps. exitState() still sees the old one, while
        // enterState() needs the new one: checkCollision() shows its patches by it, and a save
        // made on entry writes it.
        state = target;
        enterState(target);
        return;
    }
    Utility::debugLog("Building", "NOT ALLOWED to move into state %d from state %d !!", static_cast<int>(target),
                      static_cast<int>(state));
}

void Building::enterState(BuildingStates s) {
    switch (s) {
        case UNDER_CONSTRUCTION:
            addConstructionClip();
            setFinalOccupiedTiles();
            break;
        case CONSTRUCTED:
            // Does nothing for a building that already holds its tiles; it matters when
            // CONSTRUCTED is the first state after loading.
            setFinalOccupiedTiles();
            constructedStateEntered();
            if (buildingImage) buildingImage->setVisible(true);
            break;
        case BROKEN: showBrokenIcon(); break;
        case MOVABLE:
            // Give up the tiles before testing them, or the building would collide with its own
            // old place.
            freeOccupiedTiles();
            checkCollision();
            break;
        case FLOATING: checkCollision(); break;
        case PRODUCTION_COMPLETED: enterProductionCompleted(); break;
        case RESEARCH_COMPLETED: enterResearchCompleted(); break;
        case UPGRADING: addUpgradationClip(); break;
        case MAINTENANCE_PROGRESS:
            // A repair restored straight from the save still stands on its tiles.
            setFinalOccupiedTiles();
            showMaintenanceClip();
            break;
        default: break;
    }
}

void Building::exitState(BuildingStates s) {
    switch (s) {
        case FLOATING:
            if (buildingImage) {
                buildingImage->setOpacity(255);
                buildingImage->setColor(baseTint);
                // The construction site stands in for the picture from here on; entering
                // CONSTRUCTED shows the picture again.
                buildingImage->setVisible(false);
            }
            hideAllPatch();
            break;
        case UNDER_CONSTRUCTION:
            // The site goes before the reward for finishing is paid out, and both happen however
            // the construction ended, by timer or by speed-up.
            removeConstructionSite();
            exitUnderConstruction();
            break;
        case BROKEN: removeRepairIcon(); break;
        case MOVABLE:
            if (buildingImage) {
                buildingImage->setOpacity(255);
                buildingImage->setColor(baseTint);
            }
            hideAllPatch();
            // Claims the tiles under the new place. The CONSTRUCTED entry that follows finds them
            // claimed and leaves them alone.
            setFinalOccupiedTiles();
            break;
        case UPGRADING: removeUpgradationClip(); break;
        default: break;
    }
}

std::string Building::stateText() const { return Utility::convertBuildingStateToString(state); }

// ---------------------------------------------------------------- footprint

int Building::tileIdOf(const Vec2& tile) {
    // The casts cut off any fraction, so tile positions are expected as whole numbers.
    return grid::tileId(static_cast<int>(tile.x), static_cast<int>(tile.y));
}

int Building::getAnchorTileId() const { return tileIdOf(anchorTile); }

// Compares four vectors of four tiles per round and finishes the remainder one by one: with 37
// entries, two rounds cover 32 and the last loop covers 5.
bool Building::tileTaken(const std::vector<int>& taken, int tile) {
    // Sixteen compared at once, in vectors.
    typedef int Lanes __attribute__((vector_size(16)));
    const int* p = taken.data();
    const size_t n = taken.size();
    const Lanes wanted = {tile, tile, tile, tile};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes a, b, c, d;
        // memcpy because the list's memory need not be aligned for a vector type.
        std::memcpy(&a, p + i, sizeof a);
        std::memcpy(&b, p + i + 4, sizeof b);
        std::memcpy(&c, p + i + 8, sizeof c);
        std::memcpy(&d, p + i + 12, sizeof d);
        // A lane that matches becomes all ones and any other becomes zero, so OR-ing the four
        // results keeps a match from any of the sixteen.
        const Lanes hit = (a == wanted) | (b == wanted) | (c == wanted) | (d == wanted);
        if (hit[0] | hit[1] | hit[2] | hit[3]) return true;
    }
    for (; i < n; ++i)
        if (p[i] == tile) return true;
    return false;
}

namespace {
constexpr int kTileIds = grid::kMapSize * grid::kMapSize;
}

// Marks the wanted tiles in a bit set and then walks the taken list once, so the work grows with
// the sum of the two lengths and not with their product.
bool Building::anyTileTaken(const std::vector<int>& taken, const std::vector<int>& tiles) {
    std::bitset<kTileIds> wanted;
    for (int t : tiles) {
        if (t < 0 || t >= kTileIds) {
            // Off the map (a damaged footprint): tile by tile.
            for (int u : tiles)
                if (tileTaken(taken, u)) return true;
            return false;
        }
        wanted.set(static_cast<size_t>(t));
    }
    // The range is tested before the bit, since bitset::test() throws for a position outside the
    // set.
    for (int e : taken)
        if (e >= 0 && e < kTileIds && wanted.test(static_cast<size_t>(e))) return true;
    return false;
}

bool Building::tileTaken(const OccupiedTiles& taken, int tile) { return taken.contains(tile); }

bool Building::anyTileTaken(const OccupiedTiles& taken, const std::vector<int>& tiles) {
    for (int t : tiles)
        if (taken.contains(t)) return true;
    return false;
}

// The anchor is the tile with the highest x and y, and the footprint grows towards lower ones.
// Anchor (10, 10) with 2 x 2 gives (10, 10), (10, 9), (9, 10) and (9, 9).
std::vector<int> Building::footprintTiles(const Vec2& anchor, int rows, int columns) {
    std::vector<int> tiles;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) tiles.push_back(tileIdOf(Vec2(anchor.x - i, anchor.y - j)));
    return tiles;
}

// This text goes into tileOwners under the anchor tile, for example "x_res-101".
std::string Building::ownerText() const { return buildingType + "-" + std::to_string(uid); }

void Building::setAnchorTile(const Vec2& tile) {
    anchorTile = tile;
    setCurrentOccupiedTiles();
}

// Replaces the pending footprint and leaves finalOccupiedTiles and the game's shared list alone,
// so it can run at every step of a drag.
void Building::setCurrentOccupiedTiles() {
    currentOccupiedTiles = footprintTiles(anchorTile, rowOccupied, columnOccupied);
    lastDragTile = anchorTile;
}

void Building::setFinalOccupiedTiles() {
    // A filled list means the tiles are already claimed, which makes a repeated call harmless.
    // freeOccupiedTiles() must empty it before the building can claim another place.
    if (!finalOccupiedTiles.empty()) return;
    if (!currentOccupiedTiles.empty()) {
        finalOccupiedTiles = currentOccupiedTiles;
        // With the pending list empty, a later checkCollision() on the standing building has no
        // tiles to test and cannot report its own place as blocked.
        currentOccupiedTiles.clear();
    } else {
        finalOccupiedTiles = footprintTiles(anchorTile, rowOccupied, columnOccupied);
    }
    GameClass* g = game();
    if (!g) return;
    // Each tile once.
    for (int t : finalOccupiedTiles)
        if (!g->occupiedTiles.contains(t)) g->occupiedTiles.push_back(t);
    g->tileOwners[getAnchorTileId()] = ownerText();
}

void Building::freeOccupiedTiles() {
    // The old tiles become the pending footprint, so a building that is lifted and not moved can
    // be tested and set down again.
    currentOccupiedTiles = finalOccupiedTiles;
    if (GameClass* g = game()) {
        for (int t : finalOccupiedTiles) {
            auto it = std::find(g->occupiedTiles.begin(), g->occupiedTiles.end(), t);
            if (it != g->occupiedTiles.end()) g->occupiedTiles.erase(it);
        }
        // The owner entry is stored under the anchor tile, so this has to run before the anchor
        // changes.
        g->tileOwners.erase(getAnchorTileId());
    }
    finalOccupiedTiles.clear();
}

// Returns true when the pending footprint cannot stand: a tile is outside the playable area or
// already taken. It also updates the display, with the red or green patch while floating or lifted
// and the done button in the edit modes, so a call is more than a question.
bool Building::checkCollision() {
    GameClass* g = game();
    bool blocked = false;
    for (int t : currentOccupiedTiles)
        if (!grid::playable(grid::tileX(t), grid::tileY(t))) {
            blocked = true;
            break;
        }
    // The shared list is searched only if the map test passed. The building's own tiles must not
    // be in it at this point.
    if (!blocked && g) blocked = anyTileTaken(g->occupiedTiles, currentOccupiedTiles);
    const bool dragged = state == MOVABLE || state == FLOATING;
    if (blocked) {
        if (dragged) {
            showRedPatch();
            // Draws a blocked building over its neighbours, so that the red patch can be seen.
            setLocalZOrder(100000);
        }
        setDoneButtonVisible(false);
        return true;
    }
    if (dragged) showGreenPatch();
    setDoneButtonVisible(true);
    return false;
}

void Building::showRedPatch() {
    if (redPatch) {
        redPatch->setVisible(true);
        redPatch->setOpacity(150);
    }
    if (greenPatch) greenPatch->setVisible(false);
}

void Building::showGreenPatch() {
    if (greenPatch) {
        greenPatch->setVisible(true);
        greenPatch->setOpacity(150);
    }
    if (redPatch) redPatch->setVisible(false);
}

void Building::hideAllPatch() {
    if (redPatch) redPatch->setVisible(false);
    if (greenPatch) greenPatch->setVisible(false);
}

void Building::setMyColor(const Color3B& rgb) {
    if (buildingImage) buildingImage->setColor(rgb);
}

// The position is the bottom centre of the picture, so adding half its height gives the middle.
float Building::getZOffset() {
    const float h = buildingImage ? buildingImage->getContentSize().height : 0;
    return getPositionY() + h / 2;
}

// ---------------------------------------------------------------- dragging and placing

bool Building::touchBegan() {
    // Already in the air: take the touch and keep liftedFromTile, which still names the tile where
    // the building last stood.
    if (state == FLOATING || state == MOVABLE) {
        setLocalZOrder(100000);
        return true;
    }
    GameClass* g = game();
    if (state == CONSTRUCTED && g && g->isMovableModeEnabled()) {
        // Remembered before the state changes, so that touchEnded() can bring the building back
        // after a bad drop.
        liftedFromTile = anchorTile;
        setState(MOVABLE);
        return true;
    }
    return false;
}

// Follows the finger freely; just the anchor tile, and with it the tested footprint, moves in
// whole tiles.
void Building::touchMoved(const Vec2& p) {
    if (state != MOVABLE && state != FLOATING) return;
    setPosition(p);
    setLocalZOrder(100000);
    // Our position is the bottom corner of the anchor tile, which is also the top corner of
    // the tile below it: ask for the tile whose centre lies half a tile above.
    if (World* w = world()) setAnchorTile(w->tilePosFromLocation(p + Vec2(0, w->getTileSize().height / 2)));
    lastDragTile = anchorTile;
    checkCollision();
    // checkCollision() may just have shown the button. It is hidden again, since the building is
    // not set down while the finger moves.
    if (Hud* h = hud())
        if (Node* done = h->member("doneButton")) done->setVisible(false);
}

void Building::touchEnded() {
    Ptr<Building> keep(this);  // a tap may demolish us
    // The tap handler runs after a drag as well, and it may change the state, which is why the
    // state is read after it.
    singleTapHadler();
    if (state != FLOATING && state != MOVABLE) return;
    if (state == MOVABLE && checkCollision()) {
        // Dropped where it cannot stand: back where it stood, rather than left red with no
        // done button and the other edit buttons greyed.
        setAnchorTile(liftedFromTile);
        lastDragTile = liftedFromTile;
        // Tests again so that the patch and the done button match the restored place.
        checkCollision();
    }
    // A floating building is lined up with its tile here and stays floating; placeBuilding() is
    // what starts its construction.
    if (World* w = world()) w->placeChildAtTile(this, "building", lastDragTile);
    // Tested once more, so a lifted building is set down only where its tiles are free and
    // otherwise stays MOVABLE.
    if (state == MOVABLE && !checkCollision()) setState(CONSTRUCTED);
}

// Returns true when the building was set down. False means a blocked place or a building that was
// neither floating nor lifted.
bool Building::placeBuilding() {
    if (checkCollision()) return false;
    if (state == FLOATING) {
        setState(UNDER_CONSTRUCTION);
        // The start stamp is taken after the state change, so code run on entering
        // UNDER_CONSTRUCTION still sees the previous stamp.
        startTimeStamp = FacebookInterface::getTime();
        Utility::debugLog("Building", "startTimeStamp saved as %s", startTimeStamp.c_str());
        return true;
    }
    if (state == MOVABLE) {
        setState(CONSTRUCTED);
        return true;
    }
    return false;
}

// Switches the picture name between its two forms, "x_res_3.png" and "x_res_3_flip.png". A name
// without the expected ending is not cut on the way back. The footprint does not change.
void Building::flipMe() {
    isFlipped = !isFlipped;
    std::string name = pictureName;
    const std::string flipTail = "_flip.png";
    if (isFlipped) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name = name.substr(0, name.size() - 4);
        name += flipTail;
    } else if (name.size() > flipTail.size() &&
               name.compare(name.size() - flipTail.size(), flipTail.size(), flipTail) == 0) {
        name = name.substr(0, name.size() - flipTail.size()) + ".png";
    }
    loadPicture(name);
}

// ---------------------------------------------------------------- saving

bool Building::saveBuildingRow(const std::string& levelText, const std::string& extra, bool insertType,
                               const std::vector<std::string>& extraValues) {
    GameClass* g = game();
    // Restoring passes through states on the way to the saved one: only the saved one counts
    // (a broken factory passed through CONSTRUCTED and was saved as repaired).
    if (!g || g->gameLoading || g->zoneSwitching) return false;
    const std::string zone = std::to_string(static_cast<int>(g->currentWorld));
    const std::string id = std::to_string(uid);
    // The row's two statements land together or not at all: a row holding only its id would
    // come back as a building of no type.
    SQLHelper::Transaction tx(sqlHelper());
    // UIDs restart at 101 in each zone, so the zone is part of the row's key.
    if (insertType)
        runSql("SaveOneBuilding", "INSERT OR IGNORE INTO Buildings (Type,UID,World) values (?, " + id + ", " + zone + ")",
               {buildingType});
    else
        runSql("SaveOneBuilding", "INSERT OR IGNORE INTO Buildings (UID,World) values (" + id + ", " + zone + ")");
    // The type comes back from the save and the stamp from the platform: both bound.
    const std::string sql = "UPDATE Buildings SET TileId = " + std::to_string(getAnchorTileId()) + ", Type = ?, " +
                            levelText + "State = '" + stateText() + "', ProgressTime = " +
                            std::to_string(progressSeconds) + ", SaveTime = ?, " + extra + "World = " + zone +
                            " WHERE UID = " + id + " AND World = " + zone;
    // Values are bound in the order of the question marks: type, stamp, then those in extra.
    // levelText stands before the stamp, so a question mark in it would shift the order. Both
    // texts, when not empty, must end with a comma, as they are pasted into the SET list.
    std::vector<std::string> values{buildingType, savedStamp(startTimeStamp)};
    values.insert(values.end(), extraValues.begin(), extraValues.end());
    runSql("SaveOneBuilding", sql, values);
    // True says that the row was written out, without looking at a result from the statements;
    // false above means the save was skipped.
    return true;
}

// ---------------------------------------------------------------- shared activity pieces

Node* Building::mapLayer() const {
    // Clips and icons go on the world and not on the building, so their high z orders count
    // against the whole map. Without a world the parent has to do.
    if (World* w = world()) return w;
    return getParent();
}

// Fills the bar from startPercent to 100 over the remaining seconds. With 15 of 60 seconds done,
// the callers pass 25 percent and 45 seconds. The bar runs by itself and does not end the
// activity.
void Building::addLoadingBar(Node* parent, Label* label, const Vec2& point, float remaining, float startPercent) {
    if (!parent) return;
    // Progress restored from a long absence can pass the whole activity.
    startPercent = std::clamp(startPercent, 0.0f, 100.0f);
    if (auto back = pictureOrEmpty(Utility::commonAssetsPath + "common_bar.png")) {
        back->setPosition(point);
        parent->addChild(back, -2);
    }
    auto fill = ProgressTimer::create(pictureOrEmpty(Utility::commonAssetsPath + "common_bar_fill.png"));
    fill->setType(ProgressTimer::Type::Bar);
    fill->setMidpoint(Vec2(0, 0.5f));
    fill->setBarChangeRate(Vec2(1, 0));
    fill->setPosition(point);
    fill->setPercentage(startPercent);
    parent->addChild(fill, -1);
    fill->runAction(ProgressFromTo::create(std::max(remaining, 0.0f), startPercent, 100));
    // Not an owning reference: removing the site or the repair sprite must clear it, as the fill
    // goes with its parent.
    loadingBarFill = fill;
    if (label) {
        // On the bar, over its fill; black on the bar's dark back could not be read.
        if (!label->getParent()) parent->addChild(label, 1);
        label->setPosition(point);
        label->setColor(Color3B::WHITE);
        label->enableOutline(Color4B(0, 0, 0, 255), 2);
        label->setString(Utility::convertToTimeString(std::max(static_cast<int>(remaining), 0)));
    }
}

Ptr<Sprite> Building::createAnimationClip(const std::string& prefix, const Vec2& point, int frames, bool mirrored) {
    auto anim = Animation::createWithFrameNames(frameNames(prefix, frames), 0.07f);
    // Without frames there is no clip; callers test for null and leave that part of the scene out.
    if (!anim || anim->getFrames().empty()) return nullptr;
    auto sprite = Sprite::createWithSpriteFrame(anim->getFrames().front());
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0, 0.5f));
    sprite->setPosition(point);
    sprite->setFlippedX(mirrored);
    sprite->runAction(RepeatForever::create(Animate::create(anim)));
    return sprite;
}

Ptr<Sprite> Building::createWalkingAnimationClip(const std::string& prefixOut, const std::string& prefixBack,
                                                 const Vec2& from, const Vec2& to, int frames) {
    auto out = Animation::createWithFrameNames(frameNames(prefixOut, frames), 0.07f, 5);
    auto back = Animation::createWithFrameNames(frameNames(prefixBack, frames), 0.07f, 5);
    if (!out || !back || out->getFrames().empty() || back->getFrames().empty()) return nullptr;
    auto sprite = Sprite::createWithSpriteFrame(out->getFrames().front());
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0, 0.5f));
    sprite->setPosition(from);
    // 13 frames x 0.07 s x 5 = 4.55 s: one walk each way per loop of the frames.
    sprite->runAction(RepeatForever::create(Sequence::create(Animate::create(out), Animate::create(back))));
    // Runs beside the frame action: one changes the picture and the other the place. Change the
    // frame count, delay or repeats and the 4.55 seconds must follow, or the worker walks
    // backwards.
    sprite->runAction(
        RepeatForever::create(Sequence::create(MoveTo::create(4.55f, to), MoveTo::create(4.55f, from))));
    return sprite;
}

void Building::addSmokeEffect() {
    // The sheet is loaded first, because the frames are looked up by name on the next line.
    ensureSheet(transitionPlistPath);
    auto anim = Animation::createWithFrameNames(formatNames("BuildingTransition_effects_0000%d.png", 8), 1.0f / 12);
    if (!anim || anim->getFrames().empty()) return;
    Node* layer = mapLayer();
    if (!layer) return;
    // An effect still running is removed first, since smokeSprite can track just one.
    if (smokeSprite) smokeEffectComplete();
    auto smoke = Sprite::createWithSpriteFrame(anim->getFrames().front());
    smoke->setAnchorPoint(Vec2(0.5f, 0));
    // The smoke hangs on the map layer, so the picture's place is converted through world space
    // into that layer's coordinates.
    const Vec2 at = buildingImage ? convertToWorldSpace(buildingImage->getPosition()) : convertToWorldSpace(Vec2());
    smoke->setPosition(layer->convertToNodeSpace(at));
    layer->addChild(smoke, 4000002);
    smokeSprite = smoke;
    // The callback holds a counted reference, so the building outlives its smoke even if it is
    // demolished meanwhile.
    Ptr<Building> self(this);
    smoke->runAction(Sequence::create(Animate::create(anim), CallFunc::create([self] { self->smokeEffectComplete(); })));
}

void Building::smokeEffectComplete() {
    if (!smokeSprite) return;
    // Holds the sprite through its own removal, because this can be called from the action that
    // runs on it. The field is cleared first, so a second call finds nothing to do.
    Ptr<Sprite> keep(smokeSprite);
    smokeSprite = nullptr;
    keep->removeFromParent();
}

// ---------------------------------------------------------------- construction

void Building::addConstructionClip() {
    // The id is kept so that constructionComplete() or the destructor can stop the sound.
    constructionSoundId = Utility::getInstance()->playSound(Utility::SOUND_CONSTRUCT_PROGRESS);
    ensureSheet(constructionPlistPath);
    Node* layer = mapLayer();
    removeConstructionSite();

    auto site = Sprite::create();
    // The site is placed once, at the building's position, and does not follow it; a building
    // under construction cannot be moved.
    site->setPosition(getPosition());
    if (layer) layer->addChild(site, 4000001);
    constructionSite = site;

    float w = 0, h = 0;
    Texture2D* sheet = TextureCache::getInstance()->addImage(constructionPngPath);
    Ptr<Node> holder;
    if (sheet) {
        // The clips share one sheet, so a batch node can draw them together. If the sheet is
        // missing, a plain node takes its place and the bar and button still work.
        auto batch = SpriteBatchNode::create(sheet);
        constructionBatch = batch;
        holder = batch;
    } else {
        holder = Node::create();
    }
    site->addChild(holder, 0);
    if (auto base = Sprite::createWithSpriteFrameName("constructionBuilding.png")) {
        base->setAnchorPoint(Vec2(0.5f, 0));
        w = base->getContentSize().width;
        h = base->getContentSize().height;
        holder->addChild(base, 0);
    }
    // The site art is drawn for the largest footprint: shrink it (never enlarge it) to the
    // footprint's width, so a small house's site stays off its neighbours' tiles. The
    // countdown and the speed-up button sit on the container, at full size.
    float siteScale = 1.0f;
    if (World* wld = world()) siteScale = siteScaleFor(rowOccupied, columnOccupied, wld->getTileSize().width, w);
    holder->setScale(siteScale);
    struct Clip {
        const char* prefix;
        Vec2 at;
        int frames;
        bool mirrored;
    };
    // Offsets are measured from the bottom centre of the site art, with h as its full height. When
    // the base frame is missing h is 0 and the clips sit around the bottom.
    const Clip clips[] = {
        {"ConstructionLift_000", Vec2(-20, h - 30), 14, false},
        {"CementMixingMachine_000", Vec2(30, h / 2 + 20), 14, false},
        {"ConstructionWorker_MixingCement_000", Vec2(40, h / 2 + 10), 10, false},
        {"CuttingWork_000", Vec2(-40, h / 2 - 20), 10, true},
        {"WeldingWork_000", Vec2(-20, h / 2 - 80), 10, false},
        {"CementMixingTruck_000", Vec2(30, h / 2 - 30), 6, false},
    };
    for (const Clip& c : clips)
        if (auto clip = createAnimationClip(c.prefix, c.at, c.frames, c.mirrored)) holder->addChild(clip, 1);
    if (auto walker = createWalkingAnimationClip("Walk_Front_Troley_000", "Walk_Back_Troley_000",
                                                 Vec2(-w / 2, h / 2 - 20), Vec2(-50, 30), 13))
        holder->addChild(walker, 1);

    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    label->setColor(Color3B::BLACK);
    constructionLabel = label;
    // progressSeconds is above 0 for a construction resumed from the save, so the bar and the
    // countdown go on from there. A duration of 0 gives a full bar instead of a division by zero.
    const float remaining = activityDuration - progressSeconds;
    const float startPercent = activityDuration > 0 ? progressSeconds * 100.0f / activityDuration : 100.0f;
    // Above the crane, however far the site was shrunk: under it they could not be read.
    const SiteWidgets at = siteWidgetsAbove(siteArtTop(holder) * siteScale);
    addLoadingBar(site, label, at.bar, remaining, startPercent);

    Building* self = this;
    // This timer, and not the bar, decides when the construction ends.
    schedule([self](float dt) { self->constructionProgress(dt); }, kConstructionTimer, 1.0f);

    // The class name in the call fixes it to this class's version, even if a building kind
    // overrides speedUpPressed().
    auto button = makeSpeedUpButton("speedUpButton", speedUpCost, 16, [self] { self->Building::speedUpPressed(); });
    button->setPosition(at.speedUp);
    site->addChild(button, 10);
    speedUpButton = button;
}

// The result is in the holder's own units, before its scale, so the caller multiplies it by
// siteScale. Call it after the clips have been added, or the top is too low.
float Building::siteArtTop(const Node* holder) {
    float top = 0;
    if (!holder) return top;
    // Each clip starts on its first frame, as tall as it will be; the crane stands highest.
    for (const auto& child : holder->getChildren()) top = std::max(top, child->getBoundingBox().getMaxY());
    return top;
}

// Stacks the bar and the button over the art with a gap of 6. An art top of 200 puts the bar's
// centre at 200 + 6 + 11 = 217 and the button's at 217 + 11 + 6 + 28 = 262.
Building::SiteWidgets Building::siteWidgetsAbove(float artTop) {
    constexpr float kGap = 6, kBarHalfHeight = 11, kButtonHalfHeight = 28;
    SiteWidgets w;
    w.bar = Vec2(0, std::max(artTop, 0.0f) + kGap + kBarHalfHeight);
    w.speedUp = w.bar + Vec2(0, kBarHalfHeight + kGap + kButtonHalfHeight);
    return w;
}

void Building::lowerBelowHud(Node* button) {
    World* w = world();
    // The sum below divides by the world's scale, which is right only for a button that sits
    // directly on the world.
    if (!button || !w || button->getParent() != w) return;
    // Under the top bar it could not be seen or tapped: it comes down its building instead,
    // and the view the player has is left alone.
    const float limit = w->winSize.height - World::kHudTopBand;
    const float top = button->getWorldBoundingBox().getMaxY();
    const float scale = w->getScale() > 0 ? w->getScale() : 1;
    // The overlap is in screen units and the position in world units: 60 too high at scale 0.5
    // means moving down by 120.
    if (top > limit) button->setPositionY(button->getPositionY() - (top - limit) / scale);
}

Ptr<ControlButton> Building::makeSpeedUpButton(const std::string& name, int price, float fontSize,
                                               std::function<void()> onPress) {
    auto button = ControlButton::create(Scale9Sprite::create(Utility::commonAssetsPath + "speedup_icon_normal.png"));
    button->setBackgroundForState(Scale9Sprite::create(Utility::commonAssetsPath + "speedup_icon_active.png"),
                                  ControlState::Highlighted);
    button->setAdjustBackgroundImage(false);
    button->setName(name);
    button->setTouchPriority(touchpriority::kMapButton);
    auto label = Label::createWithTTF(std::to_string(price), "Arial Bold.ttf", fontSize);
    label->setColor(Color3B::BLACK);
    label->setPosition(Vec2(62, 33));
    button->addChild(label, 1);
    // The button owns the handler. It must hold a function, since calling an empty std::function
    // throws.
    button->setTouchUpInside([onPress = std::move(onPress)](ControlButton*) { onPress(); });
    return button;
}

// Two rows by two columns of tiles 100 wide make 200; site art 400 wide is then drawn at 0.5. Art
// that already fits keeps 1, as does any size that is not positive.
float Building::siteScaleFor(int rows, int columns, float tileWidth, float siteWidth) {
    if (siteWidth <= 0 || tileWidth <= 0 || rows <= 0 || columns <= 0) return 1.0f;
    // An isometric footprint of rows x columns tiles is (rows + columns) half tiles wide.
    const float footprintWidth = (rows + columns) * tileWidth / 2;
    return std::min(1.0f, footprintWidth / siteWidth);
}

void Building::removeConstructionSite() {
    if (!constructionSite) return;
    // The pointers to the site's children are cleared together with it, because they do not own
    // what they point to. The local reference keeps the site alive until it has left its parent.
    Ptr<Sprite> keep(constructionSite);
    constructionSite = nullptr;
    constructionBatch = nullptr;
    constructionLabel = nullptr;
    speedUpButton = nullptr;
    loadingBarFill = nullptr;
    keep->removeFromParent();
}

// Runs once a second and adds a whole second, whatever time really passed. With a duration of 30,
// the 30th call completes the building.
void Building::constructionProgress(float) {
    progressSeconds += 1;
    if (progressSeconds >= activityDuration) {
        constructionComplete();
        return;
    }
    if (constructionLabel)
        constructionLabel->setString(Utility::convertToTimeString(static_cast<int>(activityDuration) - progressSeconds));
}

void Building::constructionComplete() {
    // The timer, stamp, counter and sound are all settled before setState(), so hooks that run on
    // entering CONSTRUCTED see a building with no activity left.
    unschedule(kConstructionTimer);
    progressSeconds = 0;
    startTimeStamp = "0";
    if (constructionSoundId) {
        Utility::getInstance()->stopSound(constructionSoundId);
        constructionSoundId = 0;
    }
    Utility::getInstance()->playSound(Utility::SOUND_CONSTRUCT_COMPLETE);
    addSmokeEffect();
    setState(CONSTRUCTED);
}

void Building::speedUpPressed() {
    // The button lives on the site that completion removes: keep it until the frame is over.
    if (speedUpButton) releaseAfterFrame(speedUpButton);
    // A press that arrives after completion ends here, so the price is not taken twice.
    if (state != UNDER_CONSTRUCTION) return;
    GameClass* g = game();
    if (!g || !g->hasEnoughBankMoney(speedUpCost)) return;
    // The price is copied first, as entering CONSTRUCTED runs hooks that may change speedUpCost.
    // The money is taken after the work is done.
    const int price = speedUpCost;
    constructionComplete();
    g->setPlayerBankMoney(g->getPlayerBankMoney() - price);
}

void Building::exitUnderConstruction() {
    GameClass* g = game();
    if (!g) return;
    // Called from exitState(), so the experience and the quest step come once per finished
    // construction, whether waited for or bought.
    g->setPlayerXP(g->getPlayerXP() + g->constructionXP);
    if (QuestManager* q = questManager()) q->updateQuestData(QUEST_BUILD, 0, buildingType);
}

// ---------------------------------------------------------------- breakdown and repair

void Building::showBrokenIcon() {
    // Clears an icon left from before, so that there is never a second one to tap.
    removeRepairIcon();
    Node* layer = mapLayer();
    if (!layer) return;
    auto button = ControlButton::create(Scale9Sprite::create(Utility::commonAssetsPath + "icon_04.png"));
    button->setBackgroundForState(Scale9Sprite::create(Utility::commonAssetsPath + "icon_04_active.png"),
                                  ControlState::Highlighted);
    button->setAdjustBackgroundImage(false);
    button->setName("repairIcon");
    button->setTouchPriority(touchpriority::kMapButton);
    // 250 above the building's bottom point, converted because the button sits on the map layer
    // and not on the building.
    button->setPosition(layer->convertToNodeSpace(convertToWorldSpace(Vec2(0, 250))));
    Building* self = this;
    button->setTouchUpInside([self](ControlButton*) { self->onMaintainencePressed(); });
    layer->addChild(button, 40000001);
    repairIcon = button;
    lowerBelowHud(button);
}

void Building::removeRepairIcon() {
    if (!repairIcon) return;
    Ptr<ControlButton> icon(repairIcon);
    repairIcon = nullptr;
    releaseAfterFrame(icon);  // its own handler may be what removes it
    icon->removeFromParent();
}

// Opens the popup for this type and uid; the repair itself starts when the state becomes
// MAINTENANCE_PROGRESS.
void Building::onMaintainencePressed() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (GameClass* g = game()) g->showPopUp(MAINTENANCE_POPUP, buildingType, uid);
}

void Building::showMaintenanceClip() {
    ensureSheet(transitionPlistPath);
    // Must come before the new bar is made, as it also clears loadingBarFill.
    removeRepairSprite();
    const int remaining = maintenanceTime - progressSeconds;
    Node* layer = mapLayer();

    auto appear = Animation::createWithFrameNames(formatNames("maintainance_appear_0%d.png", 5), 1.0f / 15);
    auto loop = Animation::createWithFrameNames(formatNames("maintainance_loop_0%d.png", 9), 0.1f);
    auto vanish = Animation::createWithFrameNames(formatNames("maintainance_disappear_0%d.png", 6), 1.0f / 15);

    Ptr<Sprite> sprite;
    if (appear && !appear->getFrames().empty()) sprite = Sprite::createWithSpriteFrame(appear->getFrames().front());
    // An empty sprite still carries the action sequence and the bar, so a repair without art can
    // finish.
    if (!sprite) sprite = Sprite::create();
    sprite->setAnchorPoint(Vec2(0.5f, 0));
    const Vec2 pic = buildingImage ? buildingImage->getPosition() : Vec2();
    const Vec2 at = convertToWorldSpace(pic + Vec2(-35, 70));
    sprite->setPosition(layer ? layer->convertToNodeSpace(at) : at);
    if (layer) layer->addChild(sprite, 40000001);
    repairSprite = sprite;

    // Missing frames keep their time, so the repair lasts as long with or without the art.
    std::vector<Ptr<FiniteTimeAction>> steps;
    auto play = [&steps](const Ptr<Animation>& a, float seconds, unsigned times) {
        if (a && !a->getFrames().empty()) {
            Ptr<FiniteTimeAction> one = Animate::create(a);
            steps.push_back(times == 1 ? one : Ptr<FiniteTimeAction>(Repeat::create(one, times)));
        } else {
            steps.push_back(DelayTime::create(seconds * times));
        }
    };
    play(appear, 5.0f / 15, 1);
    // A repair whose time ran out while the game was closed has a negative remainder: at -1 or
    // below the loop is skipped, and appear and vanish lead straight to completion.
    const int loops = std::max(remaining + 1, 0);
    if (loops > 0) play(loop, 0.9f, static_cast<unsigned>(loops));
    play(vanish, 6.0f / 15, 1);
    Building* self = this;
    // This last step ends the repair. The one-second timer below just counts and renews the label,
    // so removing the sprite early also cancels the completion.
    steps.push_back(CallFunc::create([self] { self->maintenanceComplete(); }));
    sprite->runAction(Sequence::create(steps));

    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    label->setColor(Color3B::BLACK);
    repairLabel = label;
    const float startPercent = maintenanceTime > 0 ? progressSeconds * 100.0f / maintenanceTime : 100.0f;
    addLoadingBar(sprite, label, pic + Vec2(250, 150), static_cast<float>(remaining), startPercent);

    // A repair resumed after a restart keeps the stamp it started with, so the time spent
    // closed is not counted twice or lost on the next restart.
    if (progressSeconds == 0 || startTimeStamp.empty() || startTimeStamp == "0")
        startTimeStamp = FacebookInterface::getTime();
    // Saved after the stamp is settled, so that the row holds the start time of this repair.
    saveMeToDB();
    schedule([self](float dt) { self->maintenanceProgress(dt); }, kMaintenanceTimer, 1.0f);
}

void Building::maintenanceProgress(float) {
    progressSeconds += 1;
    // Held at 0, because the animation can run on for a moment after the count is used up.
    if (repairLabel) repairLabel->setString(Utility::convertToTimeString(std::max(maintenanceTime - progressSeconds, 0)));
}

void Building::removeRepairSprite() {
    if (!repairSprite) return;
    Ptr<Sprite> keep(repairSprite);
    repairSprite = nullptr;
    repairLabel = nullptr;
    loadingBarFill = nullptr;
    // Stops the sequence before the sprite goes, since its last step calls back into this building
    // through a plain pointer.
    keep->stopAllActions();
    keep->removeFromParent();
}

void Building::maintenanceComplete() {
    unschedule(kMaintenanceTimer);
    progressSeconds = 0;
    startTimeStamp = "0";
    removeRepairSprite();
    addSmokeEffect();
    if (GameClass* g = game()) g->setPlayerXP(g->getPlayerXP() + g->maintenanceXP);
    // Last, so that the entry into CONSTRUCTED finds the counter and stamp cleared and the repair
    // sprite gone.
    setState(CONSTRUCTED);
}

// ---------------------------------------------------------------- demolition

void Building::demolishMe() {
    // Tested here as well as in the tap handler, so other callers cannot open the popup for a
    // building that is busy or broken.
    if (state != CONSTRUCTED) return;
    GameClass* g = game();
    if (!g) return;
    setMyColor(Color3B(150, 0, 0));
    showRedPatch();
    // Whole numbers, rounded down: a cost of 55 at 50 percent gives 2750 / 100 = 27.
    const int refund = cost * resalePercent / 100;
    const std::string text = g->gameText["demolision_cost"] + std::to_string(refund);
    g->showPopUp(DEMOLISH_POPUP, text);
    // The popup gets the type and uid as well as the text, as the two together name the building.
    // Nothing is removed at this point; demolishCallBack() does that.
    if (DemolishPopup* popup = openDemolishPopup()) popup->setValues(buildingType, displayName, uid, refund);
}

void Building::demolishCallBack() {
    // Leaving the game's list and the parent may drop the last references while this method is
    // still running.
    Ptr<Building> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_DEMOLISH);
    const int anchorId = getAnchorTileId();
    freeOccupiedTiles();
    GameClass* g = game();
    if (g) {
        g->tileOwners.erase(anchorId);
        runSql("Deleting Building",
               "DELETE FROM Trees WHERE UID = " + std::to_string(uid) + " AND Type = ? AND World = " +
                   std::to_string(g->currentWorld),
               {buildingType});
        // Matched by uid and type together, and the entry is taken out before the node leaves the
        // map, so the list does not keep a building that is gone.
        auto it = std::find_if(g->buildings.begin(), g->buildings.end(),
                               [&](Building* b) { return b->uid == uid && b->buildingType == buildingType; });
        if (it != g->buildings.end()) g->buildings.erase(it);
    }
    unscheduleAllCallbacks();
    // These three hang on the map layer and would stay behind when the building leaves. Their
    // handlers and actions hold plain pointers to it, so they have to go first.
    removeConstructionSite();
    removeRepairIcon();
    removeRepairSprite();
    removeFromParent();
}
