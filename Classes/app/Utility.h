/*
 * Offers the game one shared helper object alongside a larger set of static functions that need no
 * object. The static part covers folder names, conversions between numbers and text, string and
 * list helpers and the stored names of building states. The object, reached through getInstance(),
 * is for work that leaves something behind: playSound() hands back an id that stopSound() takes
 * later, and the reward animations keep their nodes in private slots. startAnimation() receives
 * such a slot by reference, so a new node can take the place of the previous one of its kind.
 */
#pragma once
// Shared small services: asset folders, sounds, reward animations, time and number texts,
// list helpers, building lookups and the game's standard buttons.
#include <string>
#include <vector>

#include "eng/Action.h"
#include "eng/Ref.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "eng/Widgets.h"

#include "buildings/BuildingStates.h"
#include "quests/QuestManager.h"

// A forward declaration is enough, since only pointers to Building appear below; code that uses
// the returned pointer must include buildings/Building.h itself.
class Building;

// The constructor is private, so code outside the class gets the object from getInstance() and
// cannot make a second one.
class Utility : public eng::Ref {
public:
    // The values are written out because they select a row in the table behind soundFile(). A new
    // sound needs a row there too, or its file name comes back empty.
    enum SoundType {
        SOUND_BACKGROUND = 0,
        SOUND_BUTTON = 1,
        SOUND_BUTTON_GENERIC = 2,
        SOUND_COIN = 3,
        SOUND_CONSTRUCT_COMPLETE = 4,
        SOUND_CONSTRUCT_PROGRESS = 5,
        SOUND_DEMOLISH = 6,
        SOUND_LEVEL_UP = 7,
        SOUND_MINIGAME_BG = 8,
        SOUND_PRODUCT_COLLECT = 9,
        SOUND_RESEARCH_COMPLETE = 10,
    };
    // A new record starts with empty ids and researchDone false, so it counts as not researched
    // until code sets the flag.
    struct Certs {
        std::string certId;
        bool researchDone = false;
        std::string factoryId;
    };

    static Utility* getInstance();
    static Utility* instance;
    static bool isMusicOn;

    // Asset folders (every one but the art root ends with "/").
    static const std::string artRootPath;
    // Because of the closing slash, callers append a file name directly, as in animationsPath +
    // "construction_animation.plist". These are objects built at start-up, so an initialiser of a
    // static object in another source file must not read them: the order between source files is
    // not fixed.
    static const std::string imagesPath;
    static const std::string commonAssetsPath;
    static const std::string shopPath;
    static const std::string ccbiPath;
    static const std::string xmlPath;
    static const std::string powerUpPath;
    static const std::string recruitWorkersPath;
    static const std::string titleIconsPath;
    static const std::string researchCenterPath;
    static const std::string messagePopupPath;
    static const std::string recipeItemsPath;
    static const std::string recipeUnlockPath;
    // Building pictures lie one level deeper: Building::loadPicture() adds its asset folder, a
    // slash and the picture name to this path.
    static const std::string gameAssetsPath;
    static const std::string resBuildingPath;
    static const std::string factoryBuildingPath;
    static const std::string rndBuildingPath;
    static const std::string trainingBuildingPath;
    static const std::string rcBuildingPath;
    static const std::string shopRawMaterialPath;
    static const std::string commoditiesPath;
    static const std::string warehousePath;
    static const std::string tutorialPath;
    static const std::string hudPath;
    static const std::string musicPath;
    static const std::string shopRcPath;
    static const std::string minigameHudPath;
    static const std::string bankPath;
    static const std::string researchMaterialIconPath;
    static const std::string animationsPath;
    static const std::string mainMenuPath;
    static const std::string fontsPath;
    // Sound file of a sound type ("" for a value outside the table).
    static std::string soundFile(SoundType t);

    // Keep the returned id if the sound has to be stopped before it ends. Building does so for the
    // construction sound and uses 0 for "no sound playing".
    unsigned playSound(SoundType t);
    void stopSound(unsigned id);

    // Reward animations: at most one node per kind.
    void showCoinsGainAnimation(eng::Vec2 p);
    void showCoinsDeductAnimation();
    void showXPGainAnimation();
    eng::Ptr<eng::Sprite> showGlintAnim(eng::Vec2 p);
    void showQuestCompletionAnim();
    void showBankMoneyLossAnim();
    void showProductAnimation(eng::Vec2 p);
    eng::Ptr<eng::Sprite> addFountainAnimClip();
    eng::Ptr<eng::Sprite> addPoolAnimClip();
    // The pointer is borrowed from the slot and is null while the slot is empty. The slot is
    // cleared when the animation is done, so ask again rather than storing the result.
    eng::Sprite* coinGainNode() const { return coinGain_.get(); }
    eng::Sprite* questAnimNode() const { return quest_.get(); }
    eng::Sprite* productAnimNode() const { return product_.get(); }

    // Used for the countdown labels on construction and repair bars; the argument is the whole
    // number of seconds still to go.
    static std::string convertToTimeString(int seconds);
    static std::string convertToTime(int seconds);
    static std::string convertIntToStr(int v);
    static int convertStringToInt(const std::string& text);
    static bool isNumber(const std::string& text);
    static std::string escapeSplChars(const std::string& text);
    static int existsInString(const std::string& text, const std::string& part);
    static std::string removeFromString(const std::string& text, const std::string& part);
    static std::string replaceFromString(const std::string& text, const std::string& oldPart,
                                         const std::string& newPart);
    static std::vector<std::string> breakSentence(const std::string& text);
    // Building state <-> its stored name; anything else throws "No match to enum string in Utility !!".
    // "NO_STATE" is never stored and does not convert back.
    static std::string convertBuildingStateToString(BuildingStates s);
    static BuildingStates convertStringToBuildingState(const std::string& text);
    static std::string getTypeOfBuilding(const std::string& typeId);
    static std::string getNameByType(const std::string& typeId);
    static bool existsInVector(const std::vector<std::string>& list, const std::string& text);
    static bool isBeingReserached(const std::vector<std::string>& list, const std::string& text);
    // Takes the list by non-const reference and changes the caller's own copy, unlike the lookups
    // around it.
    static void removeFromVector(std::vector<std::string>& list, const std::string& text);
    static int getIntInVector(const std::vector<int>& list, int v);

    Building* getHandleToBuilding(const std::string& typeId);
    // The uid tells apart several buildings of one type, so code that means one particular
    // building passes both values. Callers test the result for null before use.
    Building* getHandleToBuilding(const std::string& typeId, int uid);
    std::string getFactoryIDFromCertID(const std::string& certId);
    void updateAllQuests(QuestManager::Quest* quest);
    bool questAlreadyAvailable(QuestManager::Quest* quest);
    eng::Vec2 getScreenCenter() const;

    static void saveGame();
    // The attribute lets the compiler check the arguments against the format. A static method has
    // no hidden object argument, so the format is parameter 2 and its values start at 3.
    static void debugLog(const char* tag, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    eng::Ptr<eng::ControlButton> makeControlButton(const std::string& normal, const std::string& highlighted,
                                                   eng::Vec2 pos, const std::string& title, int tag);
    eng::Ptr<eng::ControlButton> makeControlButton(const std::string& normal, const std::string& highlighted,
                                                   const std::string& disabled, eng::Vec2 pos,
                                                   const std::string& title, int tag);
    eng::Ptr<eng::ControlButton> makeControlButtonSmall(const std::string& normal, const std::string& highlighted,
                                                        eng::Vec2 pos, const std::string& title, int tag);
    // The font size before the tag is what sets this overload apart from the other one that takes
    // three pictures.
    eng::Ptr<eng::ControlButton> makeControlButton(const std::string& normal, const std::string& highlighted,
                                                   const std::string& third, eng::Vec2 pos,
                                                   const std::string& title, float fontSize, int tag);
    eng::Ptr<eng::ControlButton> makeControlButton(const std::string& normal, const std::string& highlighted,
                                                   const std::string& disabled);
    eng::Ptr<eng::ControlButton> makeEmptyControlButton();

    float windowWidth = 1280, windowHeight = 720;
    float windowWidthPx = 1280, windowHeightPx = 720;

private:
    Utility();
    // Replaces the kind's node: the old one goes, the new one clears the slot when done.
    void startAnimation(eng::Ptr<eng::Sprite>& slot, eng::Ptr<eng::Sprite> node, eng::Node* parent, int z,
                        eng::Ptr<eng::FiniteTimeAction> action, std::function<void()> onDone = nullptr);
    // The slots own their nodes: a Ptr keeps a node alive even after it has left its parent, until
    // the slot is cleared or refilled.
    eng::Ptr<eng::Sprite> coinGain_;
    eng::Ptr<eng::Sprite> coinDeduct_;
    eng::Ptr<eng::Sprite> xpGain_;
    eng::Ptr<eng::Sprite> product_;
    eng::Ptr<eng::Sprite> levelUp_;
    eng::Ptr<eng::Sprite> glint_;
    eng::Ptr<eng::Sprite> quest_;
    eng::Ptr<eng::Sprite> bmLoss_;
};
