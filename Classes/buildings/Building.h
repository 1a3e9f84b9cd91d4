#pragma once
// A placed building of the zone: its picture, its footprint on the tile grid, the small
// table-driven state machine, dragging and flipping, and the activities every kind shares
// (construction site, repair, demolition). The kinds (Factory, ResearchCenter,
// TrainingCenter, Residence, RecreationStructure) add their own states' work on top.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "buildings/BuildingStates.h"
#include "eng/Layer.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "eng/Widgets.h"

class OccupiedTiles;

class Building : public eng::Layer {
public:
    Building();
    ~Building() override;

    // Builds the picture and patch nodes; the building starts in NO_STATE.
    virtual bool init();

    // ---- virtual operations (overridden by the kinds) ----
    virtual eng::Sprite* getBuildingImage();
    virtual void addConstructionClip();
    virtual void addUpgradationClip();
    virtual void removeUpgradationClip();
    virtual void showMaintenanceClip();
    virtual void enterProductionCompleted();
    virtual void enterResearchCompleted();
    virtual void singleTapHadler();
    virtual void doubleTapHadler();
    virtual void exitUnderConstruction();
    virtual void constructedStateEntered();
    // Type, footprint and art. Throws std::runtime_error("NO folder path found !!") for a
    // type of no known kind.
    virtual void setBuildingType(const std::string& type, int rows, int columns, int constructionTime);
    virtual void demolishMe();
    virtual void initStateMachine();
    virtual void enterState(BuildingStates s);
    virtual void updateState();
    virtual void exitState(BuildingStates s);
    // The transition function: from NO_STATE anything goes (restores enter their saved state
    // directly); otherwise only what `allowedFrom` lists.
    virtual void setState(BuildingStates target);
    // Writes this building's Buildings row; nothing while the game data is loading.
    virtual void saveMeToDB();
    // Stores `cost`, then the four-argument form. Factory also looks up its upgrade price.
    virtual void setBuildingType(const std::string& type, int rows, int columns, int constructionTime, int cost);

    // ---- placing, dragging, footprint ----
    // true = accepted (the building follows the finger).
    bool touchBegan();
    void touchMoved(const eng::Vec2& p);
    void touchEnded();
    // The done button: FLOATING -> UNDER_CONSTRUCTION, MOVABLE -> CONSTRUCTED, when free.
    bool placeBuilding();
    // true = blocked (a tile taken, or outside the playable square). Shows the patches.
    bool checkCollision();
    void setAnchorTile(const eng::Vec2& tile);
    void setCurrentOccupiedTiles();
    void setFinalOccupiedTiles();
    void freeOccupiedTiles();
    // The building's y plus half its picture height; sorts the map by depth.
    float getZOffset();
    void showRedPatch();
    void showGreenPatch();
    void hideAllPatch();
    void setMyColor(const eng::Color3B& rgb);
    void flipMe();
    int getRowOccupied() const { return rowOccupied; }
    int getColumnOccupied() const { return columnOccupied; }
    int getAnchorTileId() const;
    bool isAllowed(BuildingStates from, BuildingStates to) const;

    // ---- timed activities ----
    void addLoadingBar(eng::Node* parent, eng::Label* label, const eng::Vec2& point, float remainingSeconds,
                       float startPercent);
    void addSmokeEffect();
    void smokeEffectComplete();
    // A looping frame animation "<prefix><k>.png", k = 1..frames, 0.07 s a frame.
    eng::Ptr<eng::Sprite> createAnimationClip(const std::string& prefix, const eng::Vec2& point, int frames,
                                              bool mirrored);
    eng::Ptr<eng::Sprite> createWalkingAnimationClip(const std::string& prefixOut, const std::string& prefixBack,
                                                     const eng::Vec2& from, const eng::Vec2& to, int frames);
    // The speed-up button of an activity on the map: the lightning picture with its BM-cash price,
    // taking taps at the map-button priority (behind any popup and the HUD).
    static eng::Ptr<eng::ControlButton> makeSpeedUpButton(const std::string& name, int price, float fontSize,
                                                          std::function<void()> onPress);
    void constructionProgress(float dt);
    void constructionComplete();
    // Construction speed-up: a fixed BM-cash price whatever time is left.
    void speedUpPressed();
    void showBrokenIcon();
    // Moves a node just put on the map down, if need be, from under the HUD's top bar.
    void lowerBelowHud(eng::Node* button);
    void onMaintainencePressed();
    void maintenanceProgress(float dt);
    void maintenanceComplete();
    // After the player confirmed the demolition: frees the tiles, leaves every list and the map.
    void demolishCallBack();

    // ---- pure helpers (shared with World and tests) ----
    // Art folder by kind substring, or "" when none matches.
    static std::string assetFolderForType(const std::string& type);
    // "<type>.png" for level -1, else "<type>_<level>.png".
    static std::string pictureNameFor(const std::string& type, int level);
    // "tile_<a>x<b>_green.png" / "_red.png" for the footprint area; "" for an area without one.
    static std::string patchPictureFor(int area, bool green);
    // Tile ids of the footprint anchored at `anchor`, i-major: (ax - i, ay - j).
    static std::vector<int> footprintTiles(const eng::Vec2& anchor, int rows, int columns);
    // Scale of the construction site art on a rows x columns footprint of tiles `tileWidth`
    // wide: the footprint's width over the art's, at most 1.
    static float siteScaleFor(int rows, int columns, float tileWidth, float siteWidth);
    // The top of the site's art (the crane) in the unscaled holder of its pictures.
    static float siteArtTop(const eng::Node* holder);
    // Where the countdown bar and the speed-up button stand over a site whose art reaches
    // `artTop` above its base: the bar just clear of it, the button just over the bar.
    struct SiteWidgets {
        eng::Vec2 bar, speedUp;
    };
    static SiteWidgets siteWidgetsAbove(float artTop);
    static int tileIdOf(const eng::Vec2& tile);
    // Whether the list of taken tiles holds `tile`, and whether it holds any of `tiles` (one
    // pass over the list for all of them): a town's list runs to thousands of tiles.
    static bool tileTaken(const std::vector<int>& taken, int tile);
    static bool anyTileTaken(const std::vector<int>& taken, const std::vector<int>& tiles);
    // The same against the zone's taken tiles, which answer without a pass.
    static bool tileTaken(const OccupiedTiles& taken, int tile);
    static bool anyTileTaken(const OccupiedTiles& taken, const std::vector<int>& tiles);
    // The owner text of the anchor tile: type "-" uid.
    std::string ownerText() const;
    // Text of the state as stored in the State column.
    std::string stateText() const;

    // ---- fields ----
    std::string buildingType;
    std::string displayName;
    int uid = 0;
    int level = -1;
    BuildingStates state = NO_STATE;
    // The one table of every building (initStateMachine points here at it).
    const std::map<BuildingStates, std::vector<BuildingStates>>* allowedFrom = nullptr;
    eng::Vec2 anchorTile;
    eng::Vec2 lastDragTile;
    // Where a building lifted in move mode stood: it goes back there if dropped where it cannot stand.
    eng::Vec2 liftedFromTile;
    int rowOccupied = 1;
    int columnOccupied = 1;
    std::vector<int> finalOccupiedTiles;
    std::vector<int> currentOccupiedTiles;
    int constructionTime = 0;
    float activityDuration = 0;
    int progressSeconds = 0;
    std::string startTimeStamp = "0";
    int cost = 0;
    int resalePercent = 0;
    int maintenanceCost = 0;
    int maintenanceTime = 0;
    int speedUpCost = 0;
    // Workers placed in the building (factories and training centres; -1 = takes none).
    int assignedWorkers = 0;
    int trainedWorkers = 0;
    std::string assetFolder;
    bool isFlipped = false;
    eng::Color3B baseTint;

    // The art paths read at start.
    std::string constructionPlistPath;
    std::string constructionPngPath;
    std::string transitionPlistPath;

    // Display nodes (the kinds' activity nodes live in the kinds).
    eng::Sprite* buildingImage = nullptr;
    eng::Sprite* redPatch = nullptr;
    eng::Sprite* greenPatch = nullptr;
    std::string pictureName;  // file name of the current picture, inside the kind's folder

    // Construction site (a child of the World while under construction).
    eng::Sprite* constructionSite = nullptr;
    eng::SpriteBatchNode* constructionBatch = nullptr;
    eng::Label* constructionLabel = nullptr;
    eng::ControlButton* speedUpButton = nullptr;
    unsigned constructionSoundId = 0;
    // Repair.
    eng::ControlButton* repairIcon = nullptr;
    eng::Sprite* repairSprite = nullptr;
    eng::Label* repairLabel = nullptr;
    // Smoke puff and the last loading bar's fill.
    eng::Sprite* smokeSprite = nullptr;
    eng::ProgressTimer* loadingBarFill = nullptr;

    // Timer keys.
    static constexpr const char* kConstructionTimer = "constructionProgress";
    static constexpr const char* kMaintenanceTimer = "maintenanceProgress";

protected:
    // The node that carries the activity displays: the World, or our parent without one.
    eng::Node* mapLayer() const;
    // Loads `name` from the kind's folder into the picture; keeps the anchor and tint rules.
    void loadPicture(const std::string& name);
    // Writes the Buildings row: INSERT OR IGNORE of the key, then one UPDATE with the common
    // columns, `levelText` ("Level = 1, ") and the kind's `extra` columns (each ending ", ").
    // Nothing while the game data loads; false then.
    // `extra` may hold "?" placeholders; `extraValues` are bound to them in order.
    bool saveBuildingRow(const std::string& levelText, const std::string& extra, bool insertType,
                         const std::vector<std::string>& extraValues = {});
    void removeConstructionSite();
    void removeRepairIcon();
    void removeRepairSprite();
};
