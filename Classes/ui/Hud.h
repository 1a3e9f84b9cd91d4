#pragma once
// The head-up display: the player's resources and the buttons that open screens and
// switch modes. It holds no game state; GameClass pushes every value in.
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
    static eng::Ptr<Hud> create();
    Hud();

    void setPlayerLevel(int level);
    void setPlayerCoins(int coins);
    void setPlayerBMMoney(int cash);
    void setPlayerConmat(int conmat);
    void setPlayerXP(int xp, int xpForNextLevel, float fraction);
    void setWorkersCount(int available, int total);
    void setQuestNumber(int count);
    void showSoundBtn();
    void hideSoundBtn();
    void changeHud(int mode);

    bool onAssignMember(eng::Node* owner, const std::string& memberName, eng::Node* node) override;
    std::function<void(eng::ControlButton*)> onResolveControlSelector(const std::string& selector) override;
    void onNodeLoaded(eng::Node* node) override;
    void onButtonPressed(eng::ControlButton* sender);

    // A bound member by name, or null.
    eng::Node* member(const std::string& name) const;

    eng::Label* XPText = nullptr;
    eng::Label* levelText = nullptr;
    eng::Label* workerText = nullptr;
    eng::Label* CoinsText = nullptr;
    eng::Label* BMMoneyText = nullptr;
    eng::Label* constructionText = nullptr;
    eng::Label* questNo = nullptr;
    eng::Sprite* levelBar = nullptr;
    eng::Sprite* coinIcon = nullptr;
    int mode = 0;

private:
    void setMemberVisible(const std::string& name, bool v);
    std::map<std::string, eng::Node*> members_;
    std::vector<int> registryTags_;
    std::vector<eng::Node*> registryNodes_;
    std::vector<std::string> registryNames_;
};
