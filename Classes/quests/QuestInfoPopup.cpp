/*
 * Shows one quest and lets the player accept it. setQuestInfo fills the widgets and remembers the
 * quest's row in QuestManager's shownQuests; the accept button looks the quest up again through
 * that row. Until setQuestInfo runs, row is -1 and accepting only closes the popup. The picture is
 * chosen from the parts found in the target's id.
 */
#include "quests/QuestInfoPopup.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/Utility.h"
#include "eng/Sprite.h"
#include "quests/QuestManager.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

constexpr float kPictureBox = 300.f;  // the target's picture never grows past this square

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Removes the first occurrence only, and returns the text unchanged when the part is absent.
std::string withoutPart(std::string s, const std::string& part) {
    const size_t at = s.find(part);
    if (at != std::string::npos) s.erase(at, part.size());
    return s;
}

}  // namespace

Ptr<QuestInfoPopup> QuestInfoPopup::create() { return make<QuestInfoPopup>(); }

QuestInfoPopup::QuestInfoPopup() : ModalPopup(QUEST_INFO_POPUP, "questInfoPopup") {}

// Two names differ from their fields: questAccept goes with acceptButton and questInfoClose with
// closeButton.
std::vector<ModalPopup::Member> QuestInfoPopup::members() {
    return {member("titalText", titalText),         member("descText", descText),
            member("coinRewardText", coinRewardText), member("xpRewardText", xpRewardText),
            member("dummyLayer", dummyLayer),       member("advisor", advisor),
            member("questAccept", acceptButton),    member("questInfoClose", closeButton)};
}

void QuestInfoPopup::onLoaded() {
    for (ControlButton* b : {acceptButton, closeButton})
        if (b) b->setTouchPriority(touchpriority::kInsidePopup);
    // An empty text leaves the title as it was loaded.
    if (GameClass* g = game())
        if (titalText && !g->gameText["quest_info_title"].empty()) titalText->setString(g->gameText["quest_info_title"]);
    if (dummyLayer) dummyLayer->setLocalZOrder(100);
    if (descText) descText->setLocalZOrder(99);
}

// Accepts 51 to 58 except 55, which lies in the range but is refused.
bool QuestInfoPopup::isAdvisor(int tag) { return tag >= 51 && tag <= 58 && tag != 55; }

// The first matching part decides, so the order of the tests matters for an id that holds two of
// them. The scale is an upper limit, which setQuestInfo may lower to fit the box.
std::string QuestInfoPopup::targetPicture(const GameClass* g, const std::string& targetId, float& scale) {
    scale = 0.5f;
    if (contains(targetId, "_factory")) return Utility::factoryBuildingPath + targetId + "_1.png";
    if (contains(targetId, "_product")) {
        scale = 0.7f;
        std::string line;
        // A product's picture lies in a folder named after its research centre: "a_product"
        // researched in "b_rnd" gives "b/a.png" under researchCenterPath.
        if (g)
            for (const GameClass::Product& p : g->products)
                if (p.productId == targetId) line = withoutPart(p.researchCenter, "_rnd");
        return Utility::researchCenterPath + line + "/" + withoutPart(targetId, "_product") + ".png";
    }
    if (contains(targetId, "_rc")) return Utility::rcBuildingPath + targetId + ".png";
    if (contains(targetId, "_res")) return Utility::resBuildingPath + targetId + ".png";
    if (contains(targetId, "_rnd")) return Utility::rndBuildingPath + targetId + ".png";
    scale = 3.f;
    return Utility::commonAssetsPath + "coin_icon.png";
}

void QuestInfoPopup::setQuestInfo(int characterTag, const std::string& longDesc, const std::string& targetId,
                                  int coinReward, int xpReward, int r) {
    row = r;
    // An accepted quest is shown for its words and rewards; it has nothing left to accept.
    QuestManager* qm = objects::quests();
    // The range is checked before the cast, because -1 as a size_t would become a huge index.
    const bool accepted = qm && row >= 0 && row < static_cast<int>(qm->shownQuests.size()) &&
                          qm->shownQuests[static_cast<size_t>(row)] && qm->shownQuests[static_cast<size_t>(row)]->isActive;
    if (acceptButton) {
        acceptButton->setVisible(!accepted);
        acceptButton->setEnabled(!accepted);
    }
    if (advisor) advisor->setVisible(isAdvisor(characterTag));
    if (descText) descText->setString(longDesc);
    if (coinRewardText) coinRewardText->setString(std::to_string(coinReward));
    if (xpRewardText) xpRewardText->setString(std::to_string(xpReward));
    if (!dummyLayer) return;
    // The popup can be filled more than once; without this the new picture would lie on top of the
    // previous one.
    dummyLayer->removeAllChildren();
    float scale = 1.f;
    if (auto pic = Sprite::create(targetPicture(game(), targetId, scale))) {
        const Size s = pic->getContentSize();
        // The smaller scale wins: a picture 1000 wide and 400 high gets 300 / 1000 = 0.3 instead
        // of 0.5, while one 400 wide and high stays at 0.5, as 300 / 400 is 0.75. The 1 in the
        // maximum prevents a division by zero for an empty picture.
        pic->setScale(std::min(scale, kPictureBox / std::max({s.width, s.height, 1.f})));
        pic->setAnchorPoint(Vec2(0.5f, 0.5f));
        pic->setPosition(920, 250);
        pic->setName("targetPicture");
        dummyLayer->addChild(pic);
    }
}

void QuestInfoPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    if (sender->getTag() == kAcceptTag) {
        QuestManager* qm = objects::quests();
        QuestManager::Quest* q =
            qm && row >= 0 && row < static_cast<int>(qm->shownQuests.size()) ? qm->shownQuests[static_cast<size_t>(row)]
                                                                              : nullptr;
        // The quest was fetched into a local before this, so nothing after close() reads the
        // popup's own fields, and the popup may go away here.
        close();
        if (q) qm->acceptQuest(q);
        return;
    }
    if (sender->getTag() == kCloseTag) close();
}
