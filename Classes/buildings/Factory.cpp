/*
 * Runs a factory on the map: it makes goods, sometimes breaks down after a collection, and can be
 * upgraded. The building state decides what a tap or a timer may do, and the methods check it
 * before acting. A production session passes through beginSession, is counted down by a one-second
 * timer, ends in finishDueBatches and is handed over by collectProduction. Upgrades have their own
 * timer and display, but share progressSeconds, startTimeStamp and loadingBarFill with production,
 * so each path resets them when it ends. saveMeToDB writes the result to the building's row.
 */
#include "buildings/Factory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/BuildingSupport.h"
#include "buildings/FactoryActions.h"
#include "buildings/Item.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/TouchPriority.h"
#include "world/Road.h"
#include "world/World.h"

using namespace eng;
using namespace buildingsupport;

Ptr<Factory> Factory::create() {
    Ptr<Factory> f(new Factory());
    f->init();
    return f;
}

Factory::~Factory() {
    // The factory owns its sessions as raw pointers. Finished ones are deleted in
    // finishDueBatches, so only those still running are left here.
    for (ProductionSession* s : batches) delete s;
}



bool Factory::init() {
    Building::init();
    level = 1;
    return true;
}

void Factory::setBuildingType(const std::string& type, int rows, int columns, int time, int c) {
    cost = c;
    // The upgrade price comes from the shop record while the purchase price comes from the caller.
    // If no record matches, upgradeCost keeps its present value.
    if (GameClass* g = game())
        for (const GameClass::ShopFactory* f : g->shopFactories)
            if (f && f->type == type) {
                upgradeCost = f->upgradeCost;
                break;
            }
    Building::setBuildingType(type, rows, columns, time);
}

void Factory::exitUnderConstruction() {
    Building::exitUnderConstruction();
    GameClass* g = game();
    if (!g) return;
    // One commodity that already names this factory type is enough to stop, so a second factory of
    // the same type does not announce its line again.
    for (const auto& c : g->availableCommodities)
        if (c.factoryType == buildingType) return;
    // A new line of commodities for the minigame.
    g->getAvailCommoditiesInfo();
    g->showPopUp(COMMODITY_UNLOCK_POPUP, buildingType);
}

void Factory::constructedStateEntered() {
    if (GameClass* g = game()) {
        // The related types share the name before the suffix: a type "x_factory" unlocks "x_rnd"
        // and "x_training". Setting the flags again on a later entry changes nothing.
        const std::string base = Utility::removeFromString(buildingType, "_factory");
        const std::string rnd = base + "_rnd", training = base + "_training";
        for (auto* r : g->shopResearchCenters)
            if (r && r->type == rnd) {
                r->unlocked = true;
                break;
            }
        for (auto* t : g->shopTrainingCenters)
            if (t && t->type == training) {
                t->unlocked = true;
                break;
            }
        // No break here, unlike the loops above, because several materials may belong to one
        // factory.
        for (auto* m : g->shopProductionMaterials)
            if (m && m->associatedFactoryType == buildingType) m->unlocked = true;
    }
    saveMeToDB();
}

void Factory::singleTapHadler() {
    // The base tap may demolish or flip us, or close a ring.
    const BuildingStates before = state;
    Building::singleTapHadler();
    GameClass* g = game();
    // A changed state means the base class has already used up this tap, for example by
    // demolishing, so nothing more may be done with it.
    if (!g || state != before) return;
    if (state == PRODUCTION_COMPLETED) {
        collectProduction();
        return;
    }
    if (state != CONSTRUCTED || g->isEditModeEnabled() || g->isDemolishModeEnabled() || g->isFlipModeEnabled()) return;
    if (!checkCollisionForConnectedRoad()) {
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["building_not_connected"]);
        return;
    }
    if (g->openActionRing) {
        // The local reference keeps the old ring alive while the shared pointer is cleared and the
        // node is removed.
        Ptr<Node> old(g->openActionRing);
        g->openActionRing = nullptr;
        old->removeFromParent();
    }
    auto ring = FactoryActions::create(buildingType, uid, assignedWorkers, trainedWorkers);
    Node* layer = mapLayer();
    if (!layer) return;
    // The ring is a child of the map layer, not of the factory, so the factory's origin is
    // converted through world space into the layer's coordinates.
    ring->setPosition(layer->convertToNodeSpace(convertToWorldSpace(Vec2())));
    layer->addChild(ring, FactoryActions::kRingZ);
    g->openActionRing = ring.get();
    // A factory near the top of the screen would open its ring under the HUD.
    if (auto* w = dynamic_cast<World*>(layer)) w->bringIntoView(ring->screenBounds());
}

void Factory::doubleTapHadler() {}

void Factory::saveMeToDB() {
    // Restoring passes through CONSTRUCTED on the way to the saved state: nothing is written
    // then, and the restored progress and stamp must survive it.
    GameClass* g = game();
    if (!g || g->gameLoading || g->zoneSwitching) return;
    // An idle factory has no running clock. Clearing both values here keeps the time of a finished
    // activity out of the row.
    if (state == CONSTRUCTED) {
        progressSeconds = 0;
        startTimeStamp = "0";
    }
    std::string extra = "AssignedWorkers = " + std::to_string(assignedWorkers) +
                        ", TrainedWorkers = " + std::to_string(trainedWorkers) + ", ";
    // Without a product the production columns are set to NULL, so a row never keeps the details
    // of a batch that was collected.
    if (currentProductId.empty())
        extra += "ProductionSpeedupCost = NULL, ProductId = NULL, ProductionXP = NULL, ProductCount = NULL, ";
    else
        extra += "ProductionSpeedupCost = " + std::to_string(currentSpeedUpCost) +
                 ", ProductId = ?, ProductionXP = " + std::to_string(currentProductionXP) +
                 ", ProductCount = " + std::to_string(assignedWorkers) + ", ";
    std::vector<std::string> values;
    // Must hold exactly one value when the text above contains its "?" and none otherwise.
    if (!currentProductId.empty()) values.push_back(currentProductId);
    saveBuildingRow("Level = " + std::to_string(level) + ", ", extra, true, values);
}

void Factory::enterProductionCompleted() {
    // The icon pointer doubles as the sign that the icon is already shown, so a repeated call adds
    // no second one.
    if (finishedIcon) return;
    auto icon = Sprite::create(Utility::gameAssetsPath + "production_icon.png");
    if (!icon) return;
    // Over the roof, where the picture's own sign does not hide it.
    const float roof = buildingImage ? buildingImage->getContentSize().height + 30 : 0;
    // A picture 240 high puts the icon at 270; a picture of 170 or less, or none, leaves it at
    // 200.
    icon->setPosition(Vec2(0, std::max(200.0f, roof)));
    icon->setScale(0.2f);
    addChild(icon, 5);
    finishedIcon = icon;
    auto bob = Sequence::create(EaseIn(MoveBy::create(0.5f, Vec2(0, 15)), 2.5f),
                                EaseIn(MoveBy::create(0.5f, Vec2(0, -15)), 2.5f));
    // The endless bobbing is started from a callback because a sequence would never finish with it
    // inside. The callback captures a plain pointer, since a counted one would make the icon hold
    // itself through its own action.
    icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.2f), ScaleTo::create(0.2f, 1.0f),
                                     CallFunc::create([icon = icon.get(), bob] {
                                         icon->runAction(RepeatForever::create(bob));
                                     })));
}

void Factory::checkForMaintainence() { checkForMaintainence(std::rand() % 100); }

// ---------------------------------------------------------------- production

int Factory::productionTimeFor(float pTime, int trainedWorkers) {
    // The integer division counts only full tens: 27 trained workers shorten the time by two
    // steps, 9 by none. The fraction is cut off and the result is at least 1 second, however many
    // workers there are.
    const double t = std::trunc(static_cast<double>(pTime) - (std::max(trainedWorkers, 0) / 10) * kSecondsPerTenTrained);
    return t < 1 ? 1 : static_cast<int>(t);
}

// The result points into the game's product list, so it should be used at once and not stored.
const GameClass::Product* Factory::findProduct(const std::string& productId) {
    GameClass* g = game();
    if (!g || productId.empty()) return nullptr;
    for (const GameClass::Product& p : g->products)
        if (p.productId == productId) return &p;
    return nullptr;
}

void Factory::startProductionSession(ProductionSession* s) { beginSession(s, true); }

void Factory::resumeProductionSession(ProductionSession* s) { beginSession(s, false); }

// Takes ownership of the session, whether it starts or not. A fresh session is announced and
// saved; a resumed one is not, because it continues what was saved earlier.
void Factory::beginSession(ProductionSession* s, bool fresh) {
    if (!s) return;
    setState(PRODUCTION_PROGRESS);
    // setState may refuse the change. The session is then deleted here, as no one else would free
    // it.
    if (state != PRODUCTION_PROGRESS) {
        delete s;
        return;
    }
    remainingSeconds = s->remaining;
    currentSpeedUpCost = s->speedUpCost;
    currentProductId = s->productId;
    currentProductionXP = s->xp;
    batches.push_back(s);
    Factory* self = this;
    // One timer serves all batches, so it is scheduled only when the first one arrives. A second
    // timer would count every batch down twice as fast.
    if (batches.size() == 1) schedule([self](float dt) { self->productionProgress(dt); }, kProductionTimer, 1.0f);
    startTimeStamp = s->timeStamp;
    if (fresh) {
        FacebookInterface::postNotification("Production Complete",
                                            "Your production is waiting to be shipped to warehouse.",
                                            s->productionTime);
        // Saved only after the product, price, XP and stamp have been copied from the session,
        // since the row is built from those fields.
        saveMeToDB();
    }
    // Comes last because the bubble reads the remaining time and the first batch's price.
    showMiniPopupProduction();
}

void Factory::showMiniPopupProduction() {
    if (productionBubble) return;
    Node* layer = mapLayer();
    if (!layer) return;
    ensureSheet(Utility::animationsPath + "production_bubble.plist");
    std::vector<std::string> names;
    for (int k = 1; k <= 8; ++k) names.push_back("production_0" + std::to_string(k) + ".png");
    auto anim = Animation::createWithFrameNames(names, 0.025f);
    Ptr<Sprite> bubble;
    if (anim && !anim->getFrames().empty()) bubble = Sprite::createWithSpriteFrame(anim->getFrames().front());
    // An empty sprite with a fixed size stands in for missing art, so the countdown and the
    // speed-up button still have a parent and a place.
    if (!bubble) {
        logWarning("[Factory] the production bubble frames are missing");
        bubble = Sprite::create();
        bubble->setContentSize(Size(170, 150));
    }
    bubble->setName("productionBubble");
    const Vec2 at = layer->convertToNodeSpace(convertToWorldSpace(Vec2()));
    bubble->setPosition(at + Vec2(-50, 250));
    layer->addChild(bubble, FactoryActions::kRingZ);
    if (anim && !anim->getFrames().empty()) bubble->runAction(RepeatForever::create(Animate::create(anim)));
    productionBubble = bubble;

    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    label->setColor(Color3B::WHITE);
    label->setName("productionCountdown");
    productionLabel = label;
    const int total = progressSeconds + remainingSeconds;
    // With progressSeconds at 30 and 90 seconds remaining the bar starts at 25 percent. A total of
    // zero shows a full bar instead of dividing by zero.
    const float startPercent = total > 0 ? progressSeconds * 100.0f / static_cast<float>(total) : 100.0f;
    // On a holder above the bubble's picture (the bar's own pieces stand below their parent),
    // centred in the bubble's lower part.
    auto barHolder = Node::create();
    bubble->addChild(barHolder, 1);
    const float barX = bubble->getContentSize().width > 0 ? bubble->getContentSize().width / 2 : 85;
    addLoadingBar(barHolder, label, Vec2(barX, 40), static_cast<float>(remainingSeconds), startPercent);

    // Shows the price of the first batch, which is the one speedUpPressed charges for.
    const int price = batches.empty() ? currentSpeedUpCost : batches.front()->speedUpCost;
    Factory* self = this;
    auto button = makeSpeedUpButton("productionSpeedUpButton", price, 20, [self] { self->speedUpPressed(); });
    button->setPosition(Vec2(87, 153));
    bubble->addChild(button, 10);
    productionSpeedUpButton = button;
}

void Factory::removeProductionBubble() {
    if (!productionBubble) return;
    Ptr<Sprite> keep(productionBubble);
    // The speed-up button may be what is being pressed.
    if (productionSpeedUpButton) releaseAfterFrame(productionSpeedUpButton);
    // The label, button and bar fill live inside the bubble, so their pointers are cleared along
    // with it; otherwise a later tick would write to a removed label.
    productionBubble = nullptr;
    productionLabel = nullptr;
    productionSpeedUpButton = nullptr;
    loadingBarFill = nullptr;
    keep->stopAllActions();
    keep->removeFromParent();
}

// Only counts down and refreshes the text. Erasing is left to finishDueBatches, so the list does
// not change while this loop walks over it.
void Factory::productionProgress(float) {
    for (ProductionSession* s : batches) {
        s->remaining -= 1;
        remainingSeconds -= 1;
        progressSeconds = remainingSeconds;
    }
    if (productionLabel) productionLabel->setString(Utility::convertToTimeString(std::max(remainingSeconds, 0)));
    finishDueBatches();
}

void Factory::finishDueBatches() {
    GameClass* g = game();
    bool finished = false;
    for (auto it = batches.begin(); it != batches.end();) {
        ProductionSession* s = *it;
        // A batch with a full second or more left is not due yet.
        if (s->remaining >= 1) {
            ++it;
            continue;
        }
        finished = true;
        // A batch whose product is no longer in the list is still removed, but yields no goods,
        // quest progress or XP.
        if (g && findProduct(s->productId)) {
            if (QuestManager* q = questManager()) q->updateQuestData(QUEST_PRODUCTION, assignedWorkers, s->productId);
            Utility::saveGame();
            // The goods wait here until the player collects them; the amount is the number of
            // workers assigned at the moment of finishing.
            finishedGoods.emplace_back(s->productId, assignedWorkers);
            currentProductId = s->productId;
            currentProductionXP = s->xp;
            if (g->isPopupOpen(PRODUCTION_POPUP)) {
                // hidePopUp takes no argument, so the production popup is made the current one
                // first.
                g->currentPopup = PRODUCTION_POPUP;
                g->hidePopUp();
            }
            g->setPlayerXP(g->getPlayerXP() + s->xp);
            startTimeStamp = "0";
            if (MainClass::hasInstance() && MainClass::getInstance()->analyticsEnabled)
                FacebookInterface::sendAnalyticsEvent("game_event", "ProductionCompleted", s->productId);
        }
        delete s;
        // erase returns the next position, which is why the loop header does not advance the
        // iterator.
        it = batches.erase(it);
    }
    // The factory counts as finished only when its last batch is gone. Until then the timer and
    // the bubble stay.
    if (!finished || !batches.empty()) return;
    unschedule(kProductionTimer);
    removeProductionBubble();
    progressSeconds = 0;
    remainingSeconds = 0;
    startTimeStamp = "0";
    pickRandomItem();
    setState(PRODUCTION_COMPLETED);
    // currentProductId is still set at this point, so the saved row remembers which product is
    // waiting to be collected.
    saveMeToDB();
}

void Factory::speedUpPressed() {
    GameClass* g = game();
    if (!g || state != PRODUCTION_PROGRESS || batches.empty()) return;
    ProductionSession* s = batches.front();
    // A batch already at zero is not charged for, and nothing changes when the bank money does not
    // cover the price.
    if (s->remaining <= 0 || !g->hasEnoughBankMoney(s->speedUpCost)) return;
    g->setPlayerBankMoney(g->getPlayerBankMoney() - s->speedUpCost);
    s->remaining = 0;
    remainingSeconds = 0;
    // Finished in the action that paid for it: a game killed before the next second must not
    // keep the payment and run the batch again.
    finishDueBatches();
}

void Factory::collectProduction() {
    GameClass* g = game();
    if (!g || state != PRODUCTION_COMPLETED) return;
    if (finishedIcon) {
        Ptr<Sprite> icon(finishedIcon);
        finishedIcon = nullptr;
        icon->removeFromParent();
    }
    if (!finishedGoods.empty()) g->addToWarehouse(finishedGoods.front().first, finishedGoods.front().second, true);
    finishedGoods.clear();
    if (buildingImage) {
        // The effect is placed in world coordinates, half the picture's scaled height above the
        // picture's position.
        const Vec2 at = convertToWorldSpace(buildingImage->getPosition()) +
                        Vec2(0, buildingImage->getContentSize().height / 2 * getScale());
        Utility::getInstance()->showProductAnimation(at);
    }
    Utility::getInstance()->playSound(Utility::SOUND_PRODUCT_COLLECT);
    // Cleared before the save below, so that the row gets NULL in its production columns.
    currentProductId.clear();
    currentProductionXP = 0;
    setState(CONSTRUCTED);
    saveMeToDB();
    // Comes last, because a breakdown has to replace the CONSTRUCTED state just set and then saves
    // the row once more.
    checkForMaintainence();
}

void Factory::pickRandomItem() { pickRandomItem(std::rand()); }

// Takes the roll as a parameter, so a given number always picks the same item from the same list.
// The item is credited before anything is drawn; without a map layer only the animation is
// missing.
void Factory::pickRandomItem(int roll) {
    GameClass* g = game();
    if (!g) return;
    std::vector<const GameClass::ItemStruct*> line;
    for (const GameClass::ItemStruct& i : g->items)
        if (i.associatedFactory == buildingType) line.push_back(&i);
    if (line.empty()) return;
    // The cast to unsigned keeps the index in range even for a negative roll. A roll of 17 over 5
    // items picks index 2.
    const int pick = static_cast<int>(static_cast<unsigned>(roll) % line.size());
    Utility::debugLog("Factory", "rand1 is %d", pick);
    const std::string id = line[static_cast<size_t>(pick)]->itemId;
    if (id == "conmat")
        g->addToPlayerConmat(5);
    else
        g->addToInventory(id, 1);

    // Only one bonus item is shown at a time, so an earlier one still on the map is removed first.
    if (itemInFlight && itemInFlight->getParent()) itemInFlight->removeFromParent();
    Node* layer = mapLayer();
    if (!layer) return;
    auto item = Item::create();
    const float h = buildingImage ? buildingImage->getContentSize().height : 0;
    const Vec2 from = layer->convertToNodeSpace(convertToWorldSpace(Vec2(0, h / 2)));
    // The item lands 200 to the right and a sixth of the picture's height above its start: for a
    // height of 300 that is 200 - 150 = 50.
    const Vec2 to = from + Vec2(200, h / 1.5f - h / 2);
    // The jump leaves towards the right of the factory.
    const Vec2 d = from - to;
    layer->addChild(item, 4000001);
    item->setItemData(id, from, std::atan2(d.y, d.x));
    itemInFlight = item;
}


void Factory::checkForMaintainence(int roll) {
    Utility::debugLog("Building", "random factor is %d", roll);
    GameClass* g = game();
    // Rolls 0 to 19 break the factory, which is one in five for the 0 to 99 drawn by the overload
    // without arguments.
    if (roll <= 19 && g && g->getPlayerLevel() >= 1) {
        setState(BROKEN);
        saveMeToDB();
    }
}

// ---------------------------------------------------------------- upgrade

void Factory::upgradeFactory() {
    // Only an idle factory below the top level can start, so an upgrade cannot interrupt
    // production or a repair.
    if (level > kMaxLevel - 1 || state != CONSTRUCTED) return;
    // Reset before the state changes, because addUpgradationClip takes a progress of 0 as a new
    // upgrade and starts its clock.
    progressSeconds = 0;
    startTimeStamp = "0";
    setState(UPGRADING);
    saveMeToDB();
}

void Factory::addUpgradationClip() {
    Utility::debugLog("Factory", "Upgrade clip added !! for factory");
    // Clears an earlier display first, so calling this twice does not stack two scaffolds.
    removeUpgradeDisplay();
    progressSeconds = std::max(progressSeconds, 0);
    // With an upgradeTime of 120 and 45 seconds done, 75 remain and the bar below starts at 37.5
    // percent.
    const int remaining = std::max(upgradeTime - progressSeconds, 0);
    ensureSheet(Utility::animationsPath + "factory_upgrade.plist");
    auto frames = [](const char* prefix, int n) {
        std::vector<std::string> names;
        for (int k = 1; k <= n; ++k) names.push_back(std::string(prefix) + std::to_string(k) + ".png");
        return Animation::createWithFrameNames(names, 0.1f);
    };
    struct Layer3 {
        Ptr<Animation> appear, loop, vanish;
    };
    const Layer3 back{frames("appearback_", 6), frames("upgrade_backloop_", 9), frames("disappearback_", 6)};
    const Layer3 front{frames("appearfront_", 6), frames("upgrade_frontloop_", 9), frames("disappearfront_", 6)};
    auto make = [&](const Layer3& l, int z, Sprite*& slot, const char* name) {
        Ptr<Sprite> sprite;
        if (l.appear && !l.appear->getFrames().empty()) sprite = Sprite::createWithSpriteFrame(l.appear->getFrames().front());
        if (!sprite) sprite = Sprite::create();
        sprite->setAnchorPoint(Vec2(0.5f, 0));
        sprite->setName(name);
        addChild(sprite, z);
        // The slot is a plain pointer; the sprite is kept alive by being a child, and
        // removeUpgradeDisplay clears the slot.
        slot = sprite.get();
        // Missing frames keep their time, so the scaffold stays up as long with or without the art.
        std::vector<Ptr<FiniteTimeAction>> steps;
        // The durations match the frame counts at 0.1 seconds each: 6 frames last 0.6 seconds and
        // 9 last 0.9.
        addAnimationStep(steps, l.appear, 0.6f, 1);
        addAnimationStep(steps, l.loop, 0.9f, static_cast<unsigned>(remaining));
        addAnimationStep(steps, l.vanish, 0.6f, 1);
        sprite->runAction(Sequence::create(steps));
    };
    make(back, -1, upgradeBack, "upgradeBack");
    make(front, 2, upgradeFront, "upgradeFront");

    auto holder = Node::create();
    holder->setName("upgradeHolder");
    addChild(holder, 3);
    upgradeHolder = holder;
    auto label = Label::createWithTTF("-", "Arial Bold", 15);
    // White reads on the bar's dark back and on its green fill alike.
    label->setColor(Color3B::WHITE);
    label->setName("upgradeCountdown");
    upgradeLabel = label;
    const float startPercent = upgradeTime > 0 ? progressSeconds * 100.0f / static_cast<float>(upgradeTime) : 100.0f;
    // Above the scaffold, clear of the picture's roof and chimneys.
    addLoadingBar(holder, label, Vec2(0, kUpgradeBarY), static_cast<float>(remaining), startPercent);

    // A fresh upgrade starts its clock; one resumed after a restart keeps the stamp it started
    // with, so the time spent closed is neither counted twice nor lost on the next restart.
    if (progressSeconds == 0 || startTimeStamp.empty() || startTimeStamp == "0") startTimeStamp = FacebookInterface::getTime();
    Factory* self = this;
    schedule([self](float dt) { self->upgradationProgress(dt); }, kUpgradeTimer, 1.0f);

    auto button = makeSpeedUpButton("upgradeSpeedUpButton", upgradeCost, 20, [self] { self->speedupUpgrade(); });
    button->setPosition(Vec2(0, kUpgradeBarY + 60));
    holder->addChild(button, 10);
    upgradeSpeedUpButton = button;
    // Finished while the game was closed: done at the first tick.
}

void Factory::removeUpgradationClip() { removeUpgradeDisplay(); }

void Factory::removeUpgradeDisplay() {
    // The button may be the one whose press led here through speedupUpgrade, so it must outlive
    // the current frame.
    if (upgradeSpeedUpButton) releaseAfterFrame(upgradeSpeedUpButton);
    for (Node** n : {reinterpret_cast<Node**>(&upgradeBack), reinterpret_cast<Node**>(&upgradeFront), &upgradeHolder}) {
        if (!*n) continue;
        Ptr<Node> keep(*n);
        *n = nullptr;
        keep->stopAllActions();
        keep->removeFromParent();
    }
    // Label and button belonged to the holder removed above, so their pointers must not be used
    // any more.
    upgradeLabel = nullptr;
    upgradeSpeedUpButton = nullptr;
    loadingBarFill = nullptr;
}

void Factory::upgradationProgress(float) {
    progressSeconds += 1;
    Utility::debugLog("Factory", "current upgrade progress %d", progressSeconds);
    if (upgradeLabel) upgradeLabel->setString(Utility::convertToTimeString(std::max(upgradeTime - progressSeconds, 0)));
    // The comparison also catches a restored progress that already lies past the end.
    if (progressSeconds >= upgradeTime) upgradationComplete();
}

void Factory::upgradationComplete() {
    // Lets an upgrade complete only once, whether the timer or the speed-up button gets here
    // first.
    if (state != UPGRADING) return;
    unschedule(kUpgradeTimer);
    progressSeconds = 0;
    startTimeStamp = "0";
    level += 1;
    workerCapacity += workersIncrement;
    // The rise is worked out on the current price, so it compounds: 1000 with an upgradePercent of
    // 20 becomes 1200, then 1440.
    cost = cost + upgradePercent * cost / 100;
    renewFactory();
    addSmokeEffect();
    removeUpgradeDisplay();
    // Set last, so that whatever runs on entering CONSTRUCTED sees the new level, capacity and
    // price.
    setState(CONSTRUCTED);
}

void Factory::speedupUpgrade() {
    GameClass* g = game();
    if (!g || state != UPGRADING || !g->hasEnoughBankMoney(upgradeCost)) return;
    const int price = upgradeCost;
    upgradationComplete();
    g->setPlayerBankMoney(g->getPlayerBankMoney() - price);
}

// The item is a child of the map layer and would not leave together with the factory.
void Factory::onExit() {
    // Demolished or gone with the map: the bonus item must not stay behind on the map.
    if (itemInFlight) {
        Ptr<Item> item = itemInFlight;
        itemInFlight = nullptr;
        if (item->getParent()) item->removeFromParent();
    }
    Building::onExit();
}

void Factory::upgradeFactoryTo(int l) {
    // Levels above 5 are ignored and leave the factory unchanged.
    if (l > 5) return;
    // Replays the upgrades from the shop's level-1 values, so a restored factory has the
    // capacity and price it had when it was saved.
    int baseCost = cost, baseCapacity = workerCapacity;
    if (GameClass* g = game())
        for (const GameClass::ShopFactory* f : g->shopFactories)
            if (f && f->type == buildingType) {
                baseCost = f->cost;
                baseCapacity = f->workerCapacity;
                break;
            }
    level = l;
    workerCapacity = baseCapacity;
    cost = baseCost;
    // Repeats the step of upgradationComplete l - 1 times, so level 1 keeps the base values. A
    // change to the capacity or price formula has to be made in both places.
    for (int i = 1; i < l; ++i) {
        workerCapacity += workersIncrement;
        cost = cost + upgradePercent * cost / 100;
    }
    renewFactory();
}

void Factory::renewFactory() {
    std::string name = pictureNameFor(buildingType, level);
    // Cuts the four characters of ".png" before adding the suffix, so "x_2.png" becomes
    // "x_2_flip.png". The name must end in that extension.
    if (isFlipped) name = name.substr(0, name.size() - 4) + "_flip.png";
    loadPicture(name);
}

bool Factory::checkCollisionForConnectedRoad() { return connectedToMainRoad(anchorTile); }

// Does not clear the visited marks, so roads walked by an earlier search count as dead ends here.
bool Factory::checkForMainRoadAround(const Vec2& tile) { return walkToMainRoad(tile); }
