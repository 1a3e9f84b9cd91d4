/*
 * Draws the offered quests as a column of rows and answers their buttons. Once the popup is
 * loaded, getActiveQuests turns the manager's shownQuests into rows, and addRow picks one of three
 * looks: completed, not yet accepted, or in progress. A row's index is also its node tag, and
 * onButtonPressed uses that tag to find the quest again, so the rows have to match shownQuests for
 * as long as they can be pressed. Collecting goes to QuestManager and opening the detail goes to
 * GameClass; both paths close this popup.
 */
#include "quests/QuestPopup.h"

#include <algorithm>
#include <string>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "eng/Sprite.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestInfoPopup.h"
#include "tutorial/TutorialScreen.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

const Color3B kBrown(90, 50, 20);
constexpr float kRowWidth = 860.f, kRowHeight = 76.f;
// The part of a row that opens the detail; the collect button sits to its right.
constexpr float kRowButtonWidth = 620.f;

// An entry that exists but is empty counts as missing, so a blank in the content still shows the
// fallback. find is used rather than operator[], which would add an empty entry to gameText.
std::string text(GameClass* g, const char* key, const char* fallback) {
    if (!g) return fallback;
    auto it = g->gameText.find(key);
    return it == g->gameText.end() || it->second.empty() ? fallback : it->second;
}

}  // namespace

Ptr<QuestPopup> QuestPopup::create() { return make<QuestPopup>(); }

QuestPopup::QuestPopup() : ModalPopup(QUEST_POPUP, "questPopup") {}

std::vector<ModalPopup::Member> QuestPopup::members() {
    return {member("titalText", titalText), member("questClose", closeButton), member("rowsLayer", rowsLayer)};
}

QuestManager* QuestPopup::manager() { return objects::quests(); }

// The members may be null when the scene file does not supply them, so each is tested before use;
// without rowsLayer the popup opens with no rows.
void QuestPopup::onLoaded() {
    if (closeButton) closeButton->setTouchPriority(touchpriority::kInsidePopup);
    if (titalText) titalText->setString(text(game(), "quest_title", "Quests"));
    getActiveQuests();
    FacebookInterface::sendScreenviewEvent("Quest ");
}

// Rebuilds from nothing: the old rows are removed before the manager is asked, so a missing
// manager leaves an empty list and a second call does not stack rows on top of the first ones.
void QuestPopup::getActiveQuests() {
    if (!rowsLayer) return;
    rowsLayer->removeAllChildren();
    QuestManager* qm = manager();
    if (!qm) return;
    for (size_t i = 0; i < qm->shownQuests.size() && i < QuestManager::kMaxShown; ++i)
        if (qm->shownQuests[i]) addRow(static_cast<int>(i), *qm->shownQuests[i]);
}

void QuestPopup::addRow(int row, const QuestManager::Quest& q) {
    Utility* u = Utility::getInstance();
    const std::string k = std::to_string(row);
    Ptr<Node> box = make<Node>();
    // This tag is how the collect button finds its quest: the button's own tag is kCollectTag in
    // every row, so onButtonPressed reads the row from its parent, this box.
    box->setTag(row);
    box->setName("questRowBox" + k);
    // Rows go downwards from the layer's origin: row 0 at y 0, row 2 at -168. The step of 84
    // leaves a gap of 8 between rows 76 high.
    box->setPosition(0, -kRowStep * static_cast<float>(row));
    rowsLayer->addChild(box);

    auto back = LayerColor::create(Color4B(255, 246, 226, 235), kRowWidth, kRowHeight);
    back->setPosition(-kRowWidth / 2, -kRowHeight / 2);
    box->addChild(back, 0);

    // The row itself is the button that opens the quest.
    auto open = u->makeEmptyControlButton();
    open->setScale(1.f);
    open->setAnchorPoint(Vec2(0.5f, 0.5f));
    open->setPreferredSize(Size(kRowButtonWidth, kRowHeight));
    // Positions in the box are measured from the row's centre. The button's centre is -430 + 310 =
    // -120, so it covers x from -430 to 190 and ends before the collect button, which is centred
    // at 335.
    open->setPosition(-kRowWidth / 2 + kRowButtonWidth / 2, 0);
    open->setTag(row);
    open->setName("questRow" + k);
    open->setTouchPriority(touchpriority::kInsidePopup);
    open->setTouchUpInside([this](ControlButton* b) { onButtonPressed(b); });
    box->addChild(open, 1);

    if (QuestInfoPopup::isAdvisor(q.characterTag))
        if (auto face = Sprite::create(Utility::hudPath + "advisor.png")) {
            face->setScale(0.27f);
            face->setPosition(-kRowWidth / 2 + 40, 0);
            face->setTag(q.characterTag);
            box->addChild(face, 2);
        }

    auto desc = Label::createWithTTF(q.desc, "Arial Bold", 22, Size(400, 0), TextHAlign::Left);
    desc->setAnchorPoint(Vec2(0, 0.5f));
    desc->setColor(kBrown);
    desc->setPosition(-kRowWidth / 2 + 86, 0);
    desc->setName("descText" + k);
    box->addChild(desc, 2);

    const float rightX = 220.f;  // centre of the row's right part
    // The completed look is tested first and returns, so a finished quest shows its rewards
    // whatever isActive says and gets no progress bar.
    if (q.isCompleted) {
        auto coin = Sprite::create(Utility::commonAssetsPath + "coin_icon.png");
        auto xp = Sprite::create(Utility::hudPath + "xp_icon.png");
        auto coinText = Label::createWithTTF(std::to_string(q.coinReward), "Arial Bold", 22);
        auto xpText = Label::createWithTTF(std::to_string(q.xpReward), "Arial Bold", 22);
        struct Piece {
            Node* node;
            float x;
            int tag;
        } pieces[] = {{coin.get(), 20, 61}, {coinText.get(), 75, 62}, {xp.get(), 135, 63}, {xpText.get(), 185, 64}};
        // A picture that could not be loaded is null and is skipped, while the remaining pieces
        // keep their fixed x. Labels are coloured and icons shrunk, told apart by the cast.
        for (const Piece& p : pieces)
            if (p.node) {
                p.node->setPosition(p.x, 0);
                p.node->setTag(p.tag);
                if (auto* l = dynamic_cast<Label*>(p.node)) l->setColor(kBrown);
                else p.node->setScale(0.8f);
                box->addChild(p.node, 2);
            }
        if (coinText) coinText->setName("coinReward" + k);
        if (xpText) xpText->setName("xpReward" + k);
        auto collect = u->makeControlButton(Utility::commonAssetsPath + "ok_normal.png",
                                            Utility::commonAssetsPath + "ok_over.png", Vec2(rightX + 115, 0),
                                            text(game(), "quest_collect", "Collect"), kCollectTag);
        collect->setScale(0.75f);
        collect->setName("questCollect" + k);
        collect->setTouchPriority(touchpriority::kInsidePopup);
        collect->setTouchUpInside([this](ControlButton* b) { onButtonPressed(b); });
        box->addChild(collect, 3);
        return;
    }
    if (!q.isActive) {
        auto hint = Label::createWithTTF(text(game(), "quest_new", "New quest: tap to see it"), "Arial Bold", 20);
        hint->setColor(Color3B(40, 120, 40));
        hint->setPosition(rightX, 0);
        hint->setName("questState" + k);
        box->addChild(hint, 2);
        return;
    }
    auto bar = Sprite::create(Utility::commonAssetsPath + "common_bar.png");
    auto fill = Sprite::create(Utility::commonAssetsPath + "common_bar_fill.png");
    if (bar && fill) {
        bar->setScale(1.5f);
        bar->setPosition(rightX - 20, 12);
        box->addChild(bar, 2);
        const Size bs = bar->getContentSize(), fs = fill->getContentSize();
        // Anchored at its left edge, the fill grows to the right as its x scale rises. Its start
        // is half the width difference: a bar of 200 with a fill of 180 puts it at x 10, which
        // centres a full bar.
        fill->setAnchorPoint(Vec2(0, 0.5f));
        fill->setPosition((bs.width - fs.width) / 2, bs.height / 2);
        // A target of 0 must not be divided by, and certificate quests are stored with target 0.
        // Otherwise 3 of 12 gives 0.25; the clamp holds the bar inside its frame when progress
        // passes the target or falls below zero.
        const float done = q.questType == QUEST_CERTIFICATE || q.target <= 0
                               ? 0.f
                               : std::clamp(static_cast<float>(q.progress) / static_cast<float>(q.target), 0.f, 1.f);
        fill->setScaleX(done);
        fill->setName("progressBar" + k);
        bar->addChild(fill);
    }
    auto progress = Label::createWithTTF(std::to_string(q.progress) + "/" + std::to_string(q.target), "Arial Bold", 20);
    progress->setColor(kBrown);
    progress->setPosition(rightX - 20, -18);
    progress->setName("progressText" + k);
    box->addChild(progress, 2);
}

void QuestPopup::onButtonPressed(ControlButton* sender) {
    GameClass* g = game();
    // The tutorial holds the list while one of its pages is on the screen; a step with no page
    // (a new game before the tutorial has its pages) must not leave the player stuck in it.
    MainClass* m = objects::mainScene();
    const bool tutorialPage = m && m->tutorialScreen && m->tutorialScreen->isShowingPage();
    if (!sender || (g && g->tutorialStep <= 39 && tutorialPage)) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    QuestManager* qm = manager();
    const int tag = sender->getTag();
    // Row tags stay below kMaxShown, which is 5, so they cannot be mistaken for kCollectTag (22)
    // or kCloseTag (100). Raising kMaxShown above 22 would break this.
    if (tag == kCloseTag) {
        close();
        Utility::saveGame();
        if (SQLHelper* db = objects::sql()) db->saveQuest();
        return;
    }
    // A collect button without a parent gives -1, which the range test below turns into no action.
    const int row = tag == kCollectTag ? (sender->getParent() ? sender->getParent()->getTag() : -1) : tag;
    if (!qm || row < 0 || row >= static_cast<int>(qm->shownQuests.size())) return;
    QuestManager::Quest* q = qm->shownQuests[static_cast<size_t>(row)];
    if (!q) return;
    if (tag == kCollectTag) {
        // The manager decides whether the reward is due. The popup closes either way, because
        // collecting can change shownQuests and the rows drawn here would then point at other
        // quests.
        qm->collectReward(q);
        close();
        return;
    }
    // A completed quest waits for its collection and opens nothing.
    if (q->isCompleted) return;
    // The list closes before the detail opens. q remains usable, as the record belongs to the
    // manager and not to the popup, and row is passed on so that the detail knows which offered
    // quest it shows.
    close();
    if (!g) return;
    g->showPopUp(QUEST_INFO_POPUP);
    if (auto* info = dynamic_cast<QuestInfoPopup*>(g->popupFor(QUEST_INFO_POPUP)))
        info->setQuestInfo(q->characterTag, q->longDesc, q->targetId, q->coinReward, q->xpReward, row);
}
