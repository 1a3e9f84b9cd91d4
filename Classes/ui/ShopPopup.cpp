/*
 * Runs the market dialog on top of the shop lists held by the game object. Choosing a tab clears
 * the strip, records the tab's kind and item count, and lets the strip ask createBox for cards,
 * whose content comes from contentFor. The strip holds the cards; boxes, pageIndex and swipeState
 * are copies that syncWithStrip refreshes, and the buying and message code relies on them being
 * current. Buy buttons are tagged by position on the page, so they are renumbered after a move,
 * and presses are ignored while swipeState is not 0. Buying a building charges the player, puts it
 * on the map and closes the shop; buying material leaves the shop open with a message on the card.
 */
#include "ui/ShopPopup.h"

#include <algorithm>
#include <type_traits>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "eng/Action.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "eng/Log.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/World.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

using objects::game;
using objects::mainScene;

const Color3B kNameColour(173, 42, 47);
const Color3B kCountColour(142, 66, 66);
// Boxes at rest at 437 and 847; one enters at 1257 or 27.
constexpr float kBoxSpacing = 410;
constexpr float kBoxRestX = 437;
// The picture area of a box: building pictures range from a 1 x 1 tree to a 4 x 4 factory,
// so each is fitted into the same space between the name and the price buttons.
constexpr float kPictureScale = 0.8f;
constexpr float kPictureMaxWidth = 300, kPictureMaxHeight = 200;
constexpr float kNameMaxWidth = 330;

// Looks through the game's live building list, which also holds a building that has been bought
// but not yet placed: buyBuilding finds its new one at the back of the same list. Without a game
// nothing counts as built.
bool isBuilt(const std::string& type) {
    GameClass* g = game();
    if (!g) return false;
    for (Building* b : g->buildings)
        if (b->buildingType == type) return true;
    return false;
}

// The pointer returned belongs to the game's shop list and must not be freed. It is null when
// there is no game or no such type, and both callers allow for that.
const GameClass::ShopFactory* factoryOfType(const std::string& type) {
    GameClass* g = game();
    if (!g) return nullptr;
    for (auto* f : g->shopFactories)
        if (f->type == type) return f;
    return nullptr;
}

// "<line>_training" -> "<line>_factory".
std::string factoryTypeOf(const std::string& type) {
    // Only the part after the last underscore is replaced, so "steel_mill_training" becomes
    // "steel_mill_factory". A type with no underscore keeps its whole name: "steel" becomes
    // "steel_factory".
    auto pos = type.rfind('_');
    return (pos == std::string::npos ? type : type.substr(0, pos)) + "_factory";
}

}  // namespace

Ptr<ShopPopup> ShopPopup::create() { return make<ShopPopup>(); }

// Boxes stand in design points: the director maps them to any window size.
ShopPopup::ShopPopup() : ModalPopup(SHOP_POPUP, "shopPopup") { setContentSize(Size()); }

const char* ShopPopup::screenViewName(int tab) {
    // The order must follow TabKinds, since the tab kind is the index: 4 is TAB_MATERIAL and gives
    // "Market_ProductionMaterial". A kind outside 0 to 5 gives an empty string instead of reading
    // past the array.
    static const char* const names[] = {"Market_Houses",        "Market_Factory",
                                        "Market_ResearchCenter", "Market_TrainingCenter",
                                        "Market_ProductionMaterial", "Market_RecreationalStructure"};
    return tab >= 0 && tab <= 5 ? names[tab] : "";
}

// ---------------------------------------------------------------- scene file

std::vector<ModalPopup::Member> ShopPopup::members() {
    // Pairs fields with names spelled exactly like them, odd spellings included, so renaming one
    // side means renaming the other. The code below allows for these fields being null.
    return {member("titalText", titalText),           member("houseText", houseText),
            member("factoryText", factoryText),       member("researchText", researchText),
            member("trainingText", trainingText),     member("materialText", materialText),
            member("decorationText", decorationText), member("houseButton", houseButton),
            member("factoryButton", factoryButton),   member("researchButton", researchButton),
            member("trainingButton", trainingButton), member("materialButton", materialButton),
            member("decorationlButton", decorationlButton), member("close_button", close_button),
            member("rightAarrowButton", rightAarrowButton), member("leftAarrowButton", leftAarrowButton),
            member("dummyLayer", dummyLayer)};
}

void ShopPopup::onLoaded() {
    auto xt = BoxStrip::create();
    xt->ownerKind = SHOP_POPUP;
    xt->setTwoBoxLayout(kBoxRestX, kBoxSpacing, kBoxY);
    xt->setBoxMaker([this](int index, int slot) -> Ptr<Node> {
        // An index before the first item or past the last gets no card, which is how a page with a
        // single item has nothing beside it.
        if (index < 0 || index >= itemCount) return nullptr;
        // Slots count from the left resting box in steps of kBoxSpacing: slot 2 is at 437 + 2 *
        // 410 = 1257, entering from the right, and slot -1 is at 437 - 410 = 27, entering from the
        // left. Slots 0 and 1 are the resting places.
        const int place = slot == 2 ? PLACE_NEXT : slot == -1 ? PLACE_PREVIOUS : PLACE_REST;
        Ptr<Node> made;
        Box b = createBox(index, place, made);
        // Remembers the card's buttons under its node, because the strip hands back plain nodes
        // and syncWithStrip has to find the matching Box for each.
        boxParts[b.box] = b;
        return made;
    });
    xt->setOnMoved([this] {
        // Sync first: rewriteTags numbers whatever is in boxes, so with the old list it would tag
        // the cards of the page just left.
        syncWithStrip();
        rewriteTags();
    });
    // The window runs from x 220 to 1060, which takes in the resting places at 437 and 847 and
    // leaves out the centres of the entering ones at 27 and 1257.
    xt->clipOrigin = Vec2(220, 0);
    xt->clipSize = Size(840, Director::getInstance()->getWinSize().height);
    xt->setName("shopStrip");
    strip = xt;
    if (dummyLayer) {
        dummyLayer->addChild(xt, 100);
        dummyLayer->setTouchPriority(touchpriority::kInsidePopup);
        if (dummyLayer->getParent()) dummyLayer->getParent()->reorderChild(dummyLayer, 0);
    } else {
        addChild(xt, 100);
    }
    // The strip must exist by now, since openTab skips showing items when strip is null and the
    // first tab would come up empty.
    getHouses();
    if (houseButton) houseButton->setEnabled(false);
    if (GameClass* g = game()) {
        auto text = [g](Label* l, const char* key) {
            if (l) l->setString(g->gameText[key]);
        };
        text(titalText, "shop_title");
        text(houseText, "shop_tab_house");
        text(factoryText, "shop_tab_factory");
        text(researchText, "shop_tab_research");
        text(trainingText, "shop_tab_training");
        text(materialText, "shop_tab_material");
        text(decorationText, "shop_tab_decoration");
    }
}

// ---------------------------------------------------------------- tabs

ControlButton* ShopPopup::tabButtonForKind(int kind) const {
    switch (kind) {
        case TAB_HOUSES: return houseButton;
        case TAB_FACTORIES: return factoryButton;
        case TAB_RESEARCH: return researchButton;
        case TAB_TRAINING: return trainingButton;
        case TAB_MATERIAL: return materialButton;
        case TAB_RECREATION: return decorationlButton;
    }
    return nullptr;
}

// Tags 1..6: house, factory, research, training, material, recreation.
ControlButton* ShopPopup::tabButtonFor(int tag) const {
    static const int kinds[] = {TAB_HOUSES, TAB_FACTORIES, TAB_RESEARCH, TAB_TRAINING, TAB_MATERIAL, TAB_RECREATION};
    return tag >= 1 && tag <= 6 ? tabButtonForKind(kinds[tag - 1]) : nullptr;
}

// Shared last step of the six tab openers. It only disables the new tab's button; turning the
// previous one back on is clearStrip's work, so a switch of tabs has to call clearStrip first.
void ShopPopup::openTab(int kind, int count, ControlButton* tabButton) {
    if (tabButton) tabButton->setEnabled(false);
    // Kind and count are set before showItems because the box maker reads both: itemCount bounds
    // the index, and tabKind picks the list that contentFor indexes.
    tabKind = kind;
    itemCount = count;
    if (strip) strip->showItems(itemCount);
    syncWithStrip();
}

// Without a game the count is 0, so the box maker refuses every index and no card is built. The
// other five openers follow the same pattern with their own list and button.
void ShopPopup::getHouses() {
    GameClass* g = game();
    openTab(TAB_HOUSES, g ? static_cast<int>(g->shopResidences.size()) : 0, houseButton);
}
void ShopPopup::getFactories() {
    GameClass* g = game();
    openTab(TAB_FACTORIES, g ? static_cast<int>(g->shopFactories.size()) : 0, factoryButton);
}
void ShopPopup::getResearchCenters() {
    GameClass* g = game();
    openTab(TAB_RESEARCH, g ? static_cast<int>(g->shopResearchCenters.size()) : 0, researchButton);
}
void ShopPopup::getTrainingCenters() {
    GameClass* g = game();
    openTab(TAB_TRAINING, g ? static_cast<int>(g->shopTrainingCenters.size()) : 0, trainingButton);
}
void ShopPopup::getProductionMaterials() {
    GameClass* g = game();
    openTab(TAB_MATERIAL, g ? static_cast<int>(g->shopProductionMaterials.size()) : 0, materialButton);
}
void ShopPopup::getRecreationalStructures() {
    GameClass* g = game();
    openTab(TAB_RECREATION, g ? static_cast<int>(g->shopRecreationStructures.size()) : 0, decorationlButton);
}

// Rebuilds boxes in the strip's own order and keeps only the parts of cards the strip still holds.
// Entries for dropped cards must go, as their button pointers are not owned here and would outlive
// the buttons.
void ShopPopup::syncWithStrip() {
    boxes.clear();
    if (!strip) return;
    std::unordered_map<Node*, Box> kept;
    for (Node* n : strip->boxes()) {
        auto it = boxParts.find(n);
        if (it == boxParts.end()) continue;
        boxes.push_back(it->second);
        kept.insert(*it);
    }
    boxParts.swap(kept);
    pageIndex = strip->pageIndex();
    swipeState = strip->moveState();
}

void ShopPopup::clearStrip() {
    // The message is cleared while the cards still exist: finding it means looking through the
    // children of a card in boxes, which the strip is about to drop.
    clearMessage();
    // A page move cut short by the clearing never finishes: the strip is at rest again.
    if (strip) strip->clear();
    syncWithStrip();
    // All six tabs are switched back on, so there is no need to know which was open; openTab then
    // disables the new one.
    for (int kind = TAB_HOUSES; kind <= TAB_RECREATION; ++kind)
        if (ControlButton* t = tabButtonForKind(kind)) t->setEnabled(true);
}

// The dialog has already opened on houses in onLoaded, so that tab's cards and its disabled button
// are undone before the material list is shown.
void ShopPopup::showProductionMaterials() {
    clearStrip();
    getProductionMaterials();
}

// ---------------------------------------------------------------- boxes

ShopPopup::BoxContent ShopPopup::contentFor(int index) const {
    BoxContent c;
    GameClass* g = game();
    if (!g) return c;
    c.nameFont = "Arial Bold.ttf";
    // Fills the part common to all building kinds. Each price is judged on its own: an unlocked
    // item costing 400 coins or 5 BM, for a player with 500 coins and 2 BM, gets its coin button
    // enabled and its BM button greyed. A locked item has both greyed.
    auto building = [&](const GameClass::ShopBuildingData& r, const std::string& picture) {
        c.name = r.displayName;
        c.picture = picture;
        c.coinPrice = r.cost;
        c.bmPrice = r.bmCost;
        c.coinEnabled = r.unlocked && g->getPlayerCoins() >= r.cost;
        c.bmEnabled = r.unlocked && g->getPlayerBankMoney() >= r.bmCost;
    };
    switch (tabKind) {
        case TAB_HOUSES: {
            const auto* r = g->shopResidences[index];
            building(*r, Utility::resBuildingPath + r->type + ".png");
            c.nameFont = "Arial Bold";
            c.showCount = true;
            c.countIcon = "capacity_icon.png";
            c.countIconAt = Vec2(55, 115);
            c.count = r->houseCapacity;
            break;
        }
        case TAB_FACTORIES: {
            const auto* r = g->shopFactories[index];
            building(*r, Utility::factoryBuildingPath + r->type + "_1.png");
            c.showCount = true;
            c.countIcon = "worker_icon.png";
            c.countIconAt = Vec2(55, 105);
            c.count = r->workerCapacity;
            break;
        }
        case TAB_RESEARCH: {
            const auto* r = g->shopResearchCenters[index];
            building(*r, Utility::rndBuildingPath + r->type + ".png");
            if (isBuilt(r->type)) c.coinEnabled = c.bmEnabled = false;  // one of each line
            break;
        }
        case TAB_TRAINING: {
            const auto* r = g->shopTrainingCenters[index];
            building(*r, Utility::trainingBuildingPath + r->type + ".png");
            if (isBuilt(r->type)) c.coinEnabled = c.bmEnabled = false;
            // The workers a centre trains are its factory's.
            const auto* f = factoryOfType(factoryTypeOf(r->type));
            c.showCount = true;
            c.countIcon = "worker_icon.png";
            c.countIconAt = Vec2(55, 105);
            // When no factory matches the centre's line, its own capacity is shown instead.
            c.count = f ? f->workerCapacity : r->capacity;
            break;
        }
        case TAB_MATERIAL: {
            const auto* r = g->shopProductionMaterials[index];
            c.name = r->displayName;
            c.picture = Utility::shopRawMaterialPath + r->materialId + "_lock.png";
            // Material pictures skip the fitting in createBox and are drawn at the fixed
            // kPictureScale of 0.8.
            c.fitPicture = false;
            c.coinPrice = r->price;
            c.bmPrice = r->bmCost;
            c.coinEnabled = r->unlocked && g->getPlayerCoins() >= r->price;
            c.bmEnabled = r->unlocked && g->getPlayerBankMoney() >= r->bmCost;
            break;
        }
        case TAB_RECREATION: {
            const auto* r = g->shopRecreationStructures[index];
            // Trees and benches are small on the map; the shop has larger copies of them so
            // the box need not blow up the map picture.
            const std::string copy = Utility::shopRcPath + r->type + ".png";
            if (FileUtils::getInstance()->isFileExist(copy)) {
                building(*r, copy);
                c.enlargePicture = false;
            } else {
                building(*r, Utility::rcBuildingPath + r->type + ".png");
            }
            break;
        }
    }
    return c;
}

// Builds one card with its two buy buttons, and returns plain pointers to the three controls. The
// caller must hold on to `made` until the card has a parent, because the pointers in the Box keep
// nothing alive.
ShopPopup::Box ShopPopup::createBox(int index, int place, Ptr<Node>& made) {
    Box out;
    const BoxContent c = contentFor(index);
    const std::string boxPicture = Utility::shopPath + "inside_box.png";
    auto bg = Scale9Sprite::create(boxPicture);
    if (!bg) logWarning("shop: %s is missing", boxPicture.c_str());
    auto box = ControlButton::create(bg.get());
    // Pressed and disabled cards use the same picture as a normal one, and zoom is off, so the
    // card itself does not change its look when touched.
    for (ControlState s : {ControlState::Highlighted, ControlState::Disabled})
        if (auto other = Scale9Sprite::create(boxPicture)) box->setBackgroundForState(other, s);
    box->setAdjustBackgroundImage(false);
    box->setZoomOnTouchDown(false);
    if (bg) box->setPreferredSize(bg->getOriginalSize());
    else box->setPreferredSize(Size(400, 380));
    // The card carries its catalogue index, which mainBoxPressed reads back. Its buy buttons are
    // tagged by place on the page instead, so the two kinds of tag must not be mixed.
    box->setTag(index);
    box->setName("shopBox" + std::to_string(index));
    // After the strip (priority 0, which must see every swipe) and still before the shop itself.
    box->setTouchPriority(touchpriority::kModalPopup);
    box->setTouchUpInside([this](ControlButton* b) { mainBoxPressed(b); });

    auto name = Label::createWithTTF(c.name, c.nameFont, 30);
    name->setAnchorPoint(Vec2(0.5f, 0));
    name->setPosition(202, 320);
    name->setColor(kNameColour);
    // Long names shrink to the box's name plate rather than run over it.
    if (float w = name->getContentSize().width; w > kNameMaxWidth) name->setScale(kNameMaxWidth / w);
    box->addChild(name, 2);

    if (auto picture = Sprite::create(c.picture)) {
        // The tighter side decides: a 600 x 300 picture gets min(300 / 600, 200 / 300) = 0.5 and
        // becomes 300 x 150. A 100 x 50 one would get 3, but is held at 1 when enlargePicture is
        // false. The size test guards the divisions against zero.
        float scale = kPictureScale;
        Size s = picture->getContentSize();
        if (c.fitPicture && s.width > 0 && s.height > 0)
            scale = std::min(kPictureMaxWidth / s.width, kPictureMaxHeight / s.height);
        if (!c.enlargePicture) scale = std::min(scale, 1.0f);
        picture->setScale(scale);
        picture->setPosition(200, 200);
        box->addChild(picture, 1);
    } else {
        // A missing picture is only logged; the card keeps its name, prices and buttons.
        logWarning("shop: picture %s is missing", c.picture.c_str());
    }

    if (c.showCount) {
        if (auto icon = Sprite::create(Utility::shopPath + c.countIcon)) {
            icon->setPosition(c.countIconAt);
            box->addChild(icon, 2);
        }
        auto count = Label::createWithTTF(Utility::convertIntToStr(c.count), "Arial Bold.ttf", 25);
        count->setAnchorPoint(Vec2(0, 0));
        count->setPosition(95, 90);
        count->setColor(kCountColour);
        box->addChild(count, 2);
    }

    Utility* u = Utility::getInstance();
    auto bm = u->makeControlButton(Utility::shopPath + "bm_buy_normal.png", Utility::shopPath + "bm_buy_active.png",
                                   Utility::shopPath + "bm_buy_disable.png", Vec2(315, 40), "", 0);
    auto coin = u->makeControlButton(Utility::shopPath + "coin_buy_normal.png", Utility::shopPath + "coin_buy_active.png",
                                     Utility::shopPath + "coin_buy_disable.png", Vec2(105, 40), "", 0);
    for (ControlButton* b : {bm.get(), coin.get()}) {
        b->setTouchPriority(touchpriority::kModalPopup);
        b->setTouchUpInside([this](ControlButton* sender) { buy(sender); });
        box->addChild(b, 3);
    }
    // Set once from the balances at the time the card is made. Nothing here updates them later,
    // which is why the buying methods read the balances again on each press.
    coin->setEnabled(c.coinEnabled);
    bm->setEnabled(c.bmEnabled);

    auto coinPrice = Label::createWithTTF(Utility::convertIntToStr(c.coinPrice), "Arial Bold.ttf", 28);
    auto bmPrice = Label::createWithTTF(Utility::convertIntToStr(c.bmPrice), "Arial Bold.ttf", 28);
    coinPrice->setAnchorPoint(Vec2(0, 0));
    bmPrice->setAnchorPoint(Vec2(0, 0));
    coinPrice->setPosition(45, 22);
    bmPrice->setPosition(275, 22);
    coinPrice->setColor(Color3B::WHITE);
    bmPrice->setColor(Color3B::WHITE);
    box->addChild(coinPrice, 4);
    box->addChild(bmPrice, 4);

    made = box;
    out.box = box;
    out.coinButton = coin;
    out.bmButton = bm;
    // An entering card gets tags that buy does not accept (4 and 14, or 3 and 13), so it cannot be
    // bought from until rewriteTags numbers it after the move. The first page's cards have indexes
    // 0 and 1 and so get 1 and 11, 2 and 12 at once.
    switch (place) {
        case PLACE_PREVIOUS: tagBox(out, 4, 14); break;
        case PLACE_NEXT: tagBox(out, 3, 13); break;
        default: tagBox(out, index + 1, index + 11); break;
    }
    return out;
}

void ShopPopup::tagBox(Box& b, int coinTag, int bmTag) {
    b.coinButton->setTag(coinTag);
    b.bmButton->setTag(bmTag);
    // Names for scripted presses: the left box's buttons end in 1, the right box's in 2.
    b.coinButton->setName("coinBuyButton" + std::to_string(coinTag));
    // BM tags run ten above the coin tags, so tag 12 gives "bmBuyButton2", beside "coinBuyButton2"
    // for coin tag 2.
    b.bmButton->setName("bmBuyButton" + std::to_string(bmTag - 10));
}

// Numbers the cards by their place from the left, whatever their catalogue index. With pageIndex 3
// the cards of items 3 and 4 get coin tags 1 and 2, and buy turns tag 2 back into item 3 + 1 = 4.
void ShopPopup::rewriteTags() {
    for (size_t i = 0; i < boxes.size(); ++i) tagBox(boxes[i], static_cast<int>(i) + 1, static_cast<int>(i) + 11);
}

// ---------------------------------------------------------------- buttons

void ShopPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    // Holds a reference for the length of the call, as the close branch may drop the last other
    // one while this method is still running.
    Ptr<ShopPopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    const int tag = sender->getTag();
    // The arrows page within the present tab and need its cards, so only they leave the strip
    // alone. For a tab the clearing has to come before its opener, which would otherwise have its
    // disabled button switched on again.
    if (tag != TAG_PREVIOUS && tag != TAG_NEXT) clearStrip();
    switch (tag) {
        case 1: getHouses(); break;
        case 2: getFactories(); break;
        case 3: getResearchCenters(); break;
        case 4: getTrainingCenters(); break;
        case 5: getProductionMaterials(); break;
        case 6: getRecreationalStructures(); break;
        case TAG_PREVIOUS: swipeLeft(); return;
        case TAG_NEXT: swipeRight(); return;
        case TAG_CLOSE:
            setTouchEnabled(false);
            removeShopPopup();
            return;
        default: return;
    }
    // Reached only after a tab was opened: the arrows, closing and unknown tags have returned by
    // now. The opener has already set tabKind, so the new tab is the one reported.
    FacebookInterface::sendScreenviewEvent(screenViewName(tabKind));
}

// Code 2 pages back and code 3 pages forward; other codes are ignored.
void ShopPopup::swipeCallBack(int code) {
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}

// The names tell which neighbour comes in: right goes to the next items, left to the previous
// ones. The copies are refreshed only when the strip reports that it moved, which also brings its
// move state into swipeState and so blocks presses.
void ShopPopup::swipeRight() {
    if (strip && strip->next()) syncWithStrip();
}

void ShopPopup::swipeLeft() {
    if (strip && strip->previous()) syncWithStrip();
}

// ---------------------------------------------------------------- buying

void ShopPopup::buy(ControlButton* sender) {
    if (!sender) return;
    // A building purchase ends by closing the popup, so a reference is held until this handler
    // returns.
    Ptr<ShopPopup> keep(this);
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // During a page move the tags and pageIndex may not belong together yet, and a press could buy
    // the neighbour of the card that was touched.
    if (swipeState != 0) return;
    const int tag = sender->getTag();
    int item;
    bool withCoins;
    switch (tag) {
        case 1: item = pageIndex, withCoins = true; break;
        case 2: item = pageIndex + 1, withCoins = true; break;
        case 11: item = pageIndex, withCoins = false; break;
        case 12: item = pageIndex + 1, withCoins = false; break;
        default: return;
    }
    // A page may have just one card: with one item, tag 2 would mean item 1, which is past the end
    // of the list.
    if (item < 0 || item >= itemCount) return;
    if (tabKind == TAB_MATERIAL) buyMaterial(item, withCoins);
    else buyBuilding(item, withCoins);
}

// Expects item to be checked against itemCount already. The order matters: everything that can
// refuse comes first, then the charge, then the switch to placement, and the popup closes last
// because the messages need its cards.
void ShopPopup::buyBuilding(int item, bool withCoins) {
    MainClass* m = mainScene();
    GameClass* g = game();
    World* w = m ? m->world : nullptr;
    if (!g || !w) {
        logWarning("shop: no map to place a building on");
        return;
    }
    const GameClass::ShopBuildingData* r = nullptr;
    switch (tabKind) {
        case TAB_HOUSES: r = g->shopResidences[item]; break;
        case TAB_FACTORIES: r = g->shopFactories[item]; break;
        case TAB_RESEARCH: r = g->shopResearchCenters[item]; break;
        case TAB_TRAINING: r = g->shopTrainingCenters[item]; break;
        case TAB_RECREATION: r = g->shopRecreationStructures[item]; break;
        default: return;
    }
    // Told on the card itself: the same refusals GameClass's checks make, before they make them.
    const Box* card = boxAt(item);
    if ((withCoins ? g->getPlayerCoins() < r->cost : g->getPlayerBankMoney() < r->bmCost)) {
        say(card, g->gameText["commodity_no_money"]);
        return;
    }
    if (g->getPlayerConmat() < r->requiredConmat) {
        say(card, g->gameText["not_enough_conmat"]);
        return;
    }
    if (withCoins) {
        if (!g->hasEnoughCoins(r->cost) || !g->hasEnoughConmat(r->requiredConmat)) return;
        g->reducePlayerCoins(r->cost);
    } else {
        if (!g->hasEnoughBankMoney(r->bmCost) || !g->hasEnoughConmat(r->requiredConmat)) return;
        g->setPlayerBankMoney(g->getPlayerBankMoney() - r->bmCost);
    }
    g->reducePlayerConmat(r->requiredConmat);
    if (m->hud) m->hud->changeHud(Hud::MODE_PLACEMENT);
    g->enableConstructionMode();

    // The tile under the middle of the screen.
    const Vec2 centre = w->convertToNodeSpace(Utility::getInstance()->getScreenCenter());
    const int tileId = w->getTileID(w->tilePosFromLocation(centre));
    // The list's size is noted because the render calls below are not asked for a result; growth
    // is the sign that a building was added, and the last entry is taken to be it.
    const size_t before = g->buildings.size();
    switch (tabKind) {
        case TAB_HOUSES: w->renderResidence(0, tileId, g->shopResidences[item]); break;
        case TAB_FACTORIES: w->renderFactoryAtTile(0, tileId, g->shopFactories[item]); break;
        case TAB_RESEARCH: w->renderRNDAtTile(0, tileId, g->shopResearchCenters[item]); break;
        case TAB_TRAINING: w->renderTrainingCenterAtTile(0, tileId, g->shopTrainingCenters[item]); break;
        case TAB_RECREATION: w->renderRecreationCenterAtTile(0, tileId, g->shopRecreationStructures[item]); break;
    }
    if (g->buildings.size() > before) {
        Building* bought = g->buildings.back();
        bought->saveMeToDB();
        // What it was paid with, for a cancel before it is placed.
        g->recordFloatingPurchase(bought->uid, withCoins ? r->cost : 0, withCoins ? 0 : r->bmCost, r->requiredConmat);
    }
    w->setPanToTile(tileId);
    removeShopPopup();
}

void ShopPopup::buyMaterial(int item, bool withCoins) {
    MainClass* m = mainScene();
    GameClass* g = game();
    if (!g) return;
    const GameClass::ShopProductionMaterial* r = g->shopProductionMaterials[item];
    const Box* card = boxAt(item);
    if (withCoins ? g->getPlayerCoins() < r->price : g->getPlayerBankMoney() < r->bmCost) {
        say(card, g->gameText["commodity_no_money"]);
        return;
    }
    if (withCoins ? !g->hasEnoughCoins(r->price) : !g->hasEnoughBankMoney(r->bmCost)) return;
    // A reference to the game's own count for that factory type, so the increment changes the
    // game's state directly and the query below writes the new total, not a difference.
    int& count = g->productionMaterial[r->associatedFactoryType];
    ++count;
    if (withCoins) {
        if (g->getPlayerCoins() >= r->price) g->reducePlayerCoins(r->price);
    } else if (g->getPlayerBankMoney() >= r->bmCost) {
        g->setPlayerBankMoney(g->getPlayerBankMoney() - r->bmCost);
    }
    // The shop stays open after material, so the same card can be pressed again; each purchase
    // replaces the message of the one before.
    say(card, g->gameText["raw_material_purchased"]);
    if (m && m->sqlHelper)
        m->sqlHelper->runQuery("updateProdmat",
                               "UPDATE ProductionMaterial SET ProductionMaterialCount = " +
                                   Utility::convertIntToStr(count) + " WHERE FactoryId = ?",
                               {r->associatedFactoryType});
}

// ---------------------------------------------------------------- a box without a price to press

std::string ShopPopup::lockNotice(int index) const {
    GameClass* g = game();
    if (!g) return "";
    auto levelNotice = [g](const std::string& type, int tab, const char* caption) {
        std::string notice;
        // Every level is looked at and a later match overwrites an earlier one. For an item
        // unlocked at level 5, a player at level 3 is told to reach level 5, while a player at
        // level 7 is told that money is short.
        for (const auto& level : g->levels) {
            bool unlocks = false;
            if (tab == TAB_HOUSES) unlocks = Utility::existsInVector(level.unlockedHouses, type);
            else if (tab == TAB_FACTORIES) unlocks = level.unlockedFactory == type;
            else unlocks = Utility::existsInVector(level.unlockedRecreation, type);
            if (!unlocks) continue;
            if (g->getPlayerLevel() < level.level)
                notice = g->gameText["upgrade_to_level_1"] + " " + Utility::convertIntToStr(level.level) + " " +
                         g->gameText["upgrade_to_level_2"] + " " + g->gameText[caption];
            else
                notice = g->gameText["commodity_no_money"];
        }
        // Unlocked from the start (no level names it): only the price can stand in the way.
        return notice.empty() ? g->gameText["commodity_no_money"] : notice;
    };
    switch (tabKind) {
        case TAB_HOUSES: return levelNotice(g->shopResidences[index]->type, TAB_HOUSES, "shop_tab_house");
        case TAB_FACTORIES: return levelNotice(g->shopFactories[index]->type, TAB_FACTORIES, "shop_tab_factory");
        case TAB_RECREATION:
            return levelNotice(g->shopRecreationStructures[index]->type, TAB_RECREATION, "shop_tab_decoration");
        case TAB_RESEARCH:
        case TAB_TRAINING: {
            // The three lists keep their lines in the same order.
            if (index >= static_cast<int>(g->shopFactories.size())) return "";
            const auto* factory = g->shopFactories[index];
            if (isBuilt(factory->type)) return g->gameText["building_already_built"];
            return g->gameText["build_fact_to_unlock_1"] + " " + factory->displayName + " " +
                   g->gameText[tabKind == TAB_RESEARCH ? "build_fact_to_unlock_2" : "build_fact_to_unlock_3"];
        }
        case TAB_MATERIAL: {
            const auto* r = g->shopProductionMaterials[index];
            // Once the factory stands, the greyed prices are put down to money. Otherwise the
            // notice names the factory to build, with an empty name if the shop has no such type.
            if (isBuilt(r->associatedFactoryType)) return g->gameText["commodity_no_money"];
            const auto* factory = factoryOfType(r->associatedFactoryType);
            return g->gameText["need_factory_built1"] + " " + (factory ? factory->displayName : "") + " " +
                   g->gameText["need_factory_built2"];
        }
    }
    return "";
}

std::string ShopPopup::priceNotice(const Box& box, int) const {
    GameClass* g = game();
    if (!g) return "";
    // One price greyed, the other open: the item is unlocked and only that currency is short.
    const bool coin = box.coinButton->isEnabled(), bm = box.bmButton->isEnabled();
    if (!coin && bm) return g->gameText["shop_pay_bm_instead"];
    if (coin && !bm) return g->gameText["shop_pay_coins_instead"];
    // With both prices open there is nothing to explain, and the empty text makes say remove any
    // message still showing.
    return "";
}

void ShopPopup::mainBoxPressed(ControlButton* sender) {
    if (!sender || swipeState != 0) return;
    const Box* box = nullptr;
    // The card is found by its address among the current ones, so a press from a card that has
    // already left the page is ignored.
    for (const Box& b : boxes)
        if (b.box == sender) box = &b;
    if (!box) return;
    const int index = sender->getTag();
    if (index < 0 || index >= itemCount) return;
    // A greyed price is pressed through to its card: say why, whichever part was hit.
    if (box->coinButton->isEnabled() || box->bmButton->isEnabled()) {
        say(box, priceNotice(*box, index));
        return;
    }
    say(box, lockNotice(index));
}

// ---------------------------------------------------------------- the card's message

const ShopPopup::Box* ShopPopup::boxAt(int item) const {
    // With pageIndex 3, item 4 is slot 1. An item that is not on the page gives null, for which
    // say shows nothing.
    const int slot = item - pageIndex;
    return slot >= 0 && slot < static_cast<int>(boxes.size()) ? &boxes[static_cast<size_t>(slot)] : nullptr;
}

// The plate removes itself when its time is up, and its card can vanish with a page move, so the
// stored pointers may be stale. They are only compared here, never followed: the card must still
// be in boxes and the plate still among its children.
ControlButton* ShopPopup::messageBox() const {
    if (!messagePlate_ || !messageBox_) return nullptr;
    for (const Box& b : boxes) {
        if (b.box != messageBox_) continue;
        for (const Ptr<Node>& c : b.box->getChildren())
            if (c.get() == messagePlate_) return b.box;
    }
    return nullptr;
}

// The label is a child of the plate, so it may be read only once messageBox has confirmed that the
// plate is still there.
std::string ShopPopup::messageText() const { return messageBox() ? message_->getString() : std::string(); }

void ShopPopup::clearMessage() {
    // A plate that has already gone is not touched; the three pointers are reset either way.
    if (messageBox()) messagePlate_->removeFromParent();
    message_ = nullptr;
    messagePlate_ = nullptr;
    messageBox_ = nullptr;
}

// At most one message shows at a time: the old one goes first, even when there is no card or text
// for a new one.
void ShopPopup::say(const Box* box, const std::string& text) {
    clearMessage();
    if (!box || text.empty()) return;
    auto l = Label::createWithBMFont(Utility::fontsPath + "font.fnt", text);
    if (!l) return;
    // The notice's own font and size, wrapped to the card, on a plate across the top of the
    // card's picture, just under its name.
    constexpr float kScale = 0.5f, kPlateX = 18, kPlateWidth = 368, kPlateTop = 312, kPad = 8;
    l->setScale(kScale);
    // Dimensions apply before scaling, so the wrap width is (368 - 16) / 0.5 = 704, which appears
    // as 352 on the card. The height of 0 leaves it to the wrapped text, so it must be set before
    // the height is read below.
    l->setDimensions(Size((kPlateWidth - 2 * kPad) / kScale, 0));
    l->setHorizontalAlignment(TextHAlign::Center);
    l->setName("shopMessageText");
    // Text 60 high before scaling gives 60 * 0.5 + 16 = 46, and the plate then sits at 312 - 46 =
    // 266. Its top stays at 312, so longer messages grow downwards.
    const float h = l->getContentSize().height * kScale + 2 * kPad;
    auto plate = LayerColor::create(Color4B(60, 36, 20, 190), kPlateWidth, h);
    plate->setPosition(kPlateX, kPlateTop - h);
    plate->setName("shopMessage");
    l->setPosition(kPlateWidth / 2, h / 2);
    plate->addChild(l);
    // The label fades along with the plate; without this the text would stay fully visible while
    // the plate fades in and out.
    plate->setCascadeOpacityEnabled(true);
    plate->setCascadeColorEnabled(false);  // the plate is brown, its text stays white
    plate->setOpacity(0);
    // The message lasts 0.1 + 2.5 + 0.5 = 3.1 seconds in all and then takes itself off the card,
    // without telling the popup.
    plate->runAction(Sequence::create(FadeIn::create(0.1f), DelayTime::create(kMessageShowSeconds),
                                      FadeOut::create(0.5f), RemoveSelf::create()));
    // Order 10 puts the plate above everything else on the card, where the prices are highest at
    // 4.
    box->box->addChild(plate, 10);
    message_ = l.get();
    messagePlate_ = plate.get();
    messageBox_ = box->box;
}

void ShopPopup::removeShopPopup() {
    // The strip stops taking touches before closing begins, so a swipe cannot start another page
    // move on a popup that is going away.
    if (strip) strip->setTouchEnabled(false);
    close();
}
