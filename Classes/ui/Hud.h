#pragma once
// The head-up display: the player's resources, the minigame's timer and money bar, the
// free-cash panel and zone buttons, and the buttons that open screens and switch modes.
// It holds no game state; GameClass pushes every value in.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "eng/SceneReader.h"
#include "eng/Sprite.h"
#include "eng/Widgets.h"

class Hud : public eng::Layer,
            public eng::MemberAssigner,
            public eng::SelectorResolver,
            public eng::NodeLoaderListener {
public:
    // HUD modes of changeHud.
    enum Modes { MODE_NORMAL = 0, MODE_MINIGAME = 1, MODE_EDIT = 2, MODE_PLACEMENT = 3 };
    // Tags the code relies on; the scene file gives every other button its own.
    enum Tags {
        TAG_MATERIAL = 30,
        TAG_FREE_GIFT = 51,
        TAG_MESSAGE = 52,
        TAG_YSOLDE = 300,
        TAG_EAST_ZONE = 400,
        TAG_WEST_ZONE = 500,
        TAG_FACEBOOK = 1000,
        TAG_TWITTER = 2000,
        TAG_GOOGLE = 3000,
        TAG_VIDEO = 4000,
        TAG_WEST_ZONE_LOCKED = 5000,
        TAG_AMAZON = 6000,
    };

    static eng::Ptr<Hud> create();
    Hud();

    // `announce`: a level just reached (sound and event); a level replayed by loading is only shown.
    void setPlayerLevel(int level, bool announce = true);
    void setPlayerCoins(int coins);
    void setPlayerBMMoney(int cash);
    void setPlayerConmat(int conmat);
    void setPlayerXP(int xp, int xpForNextLevel, float fraction);
    // The level bar's share: how far xp has come from the level's start towards the next level
    // (0 just after a level-up, 1 at the last level).
    static float levelBarFraction(int xp, int levelStartXp, int nextLevelXp);
    // Pulses the level badge for kLevelCelebrationSeconds; again when the level-up popup closes.
    void celebrateLevel();
    bool isCelebratingLevel() const;
    void setWorkersCount(int available, int total);
    void setGameTime(const std::string& text);
    void setMoneyBar(int percent);
    void setMilestoneBack(int index, bool reached);
    void setQuestNumber(int count);
    // The minigame's face: a power-up kind (0 extra time, 1 x1.5, 2 x2, 3 x2.5) shows its active
    // indicator when chosen for the play, its inactive one otherwise.
    void setPowerUpAvailable(int kind, bool available);
    // The kind's active indicator, round which a running power-up's ring is drawn.
    eng::Sprite* powerUpIndicator(int kind) const;
    // Greys the free-cash panel's offers already taken (here or in the bank), so none is offered twice.
    void refreshFreeCashOffers();
    void setFbCoinValue(const std::string& text);
    void setTwitterCoinValue(const std::string& text);
    void showSoundBtn();
    void hideSoundBtn();
    void showShopPopup();
    void showMinigamePopup();
    void changeHud(int mode);

    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    bool onTouchBegan(eng::Touch*) override { return false; }
    void onButtonPressed(eng::ControlButton* sender);

    // A bound member by name, or null (also null when the scene file gave it the wrong kind).
    eng::Node* member(const std::string& name) const;
    eng::Label* label(const std::string& name) const;
    eng::Sprite* sprite(const std::string& name) const;
    eng::Layer* layer(const std::string& name) const;
    eng::ControlButton* button(const std::string& name) const;
    // The registry's name for a tag ("" when no entry has it).
    std::string nameForTag(int tag) const;
    eng::Node* nodeForTag(int tag) const;
    // Every entry of the registry, in binding order.
    const std::vector<int>& registryTags() const { return registryTags_; }
    const std::vector<std::string>& registryNames() const { return registryNames_; }

    // Members other classes use directly.
    eng::Label* XPText = nullptr;
    eng::Label* levelText = nullptr;
    eng::Label* workerText = nullptr;
    eng::Label* CoinsText = nullptr;
    eng::Label* BMMoneyText = nullptr;
    eng::Label* constructionText = nullptr;
    eng::Label* timer = nullptr;
    eng::Label* questNo = nullptr;
    eng::Sprite* levelBar = nullptr;
    eng::Sprite* coinIcon = nullptr;
    eng::Layer* questNotification = nullptr;
    eng::ProgressTimer* moneyBarProgress = nullptr;

    int mode = MODE_NORMAL;
    int activeTooltip = 0;

    static const char* const kTooltips[6];
    static constexpr const char* kTooltipTimer = "tooltipTimer";
    static constexpr float kTooltipSeconds = 3.0f;
    static constexpr float kLevelCelebrationSeconds = 4.0f;
    static constexpr float kLevelBeat = 0.25f;  // half a pulse
    static constexpr int kLevelCelebrationTag = 7301;

private:
    enum class Kind { Label, Layer, Sprite, Button };
    static const std::map<std::string, Kind>& memberKinds();
    void setMemberVisible(const std::string& name, bool v);
    void setMemberEnabled(const std::string& name, bool e);
    void hideTooltips();
    void showTooltip(int which);
    void pressedByTag(int tag, bool& handled);
    void pressedByName(const std::string& name);
    void freeCashOffer(int tag);
    void openBank();
    void donePressed();
    void saveSoundSetting();
    void soundOff();
    void soundOn();
    bool tutorialPagesShowing() const;
    void showGrid(bool show);
    void buildMoneyBar();

    std::map<std::string, eng::Node*> members_;
    std::vector<int> registryTags_;
    std::vector<eng::Node*> registryNodes_;
    std::vector<std::string> registryNames_;
};
