/*
 * Builds and drives the research screen. getResearchInfo copies one centre's products and level
 * data out of GameClass, and getProducts then has the strip request boxes from createProductBox,
 * so onLoaded must have made the strip first. Buttons carry no data but their tag: a box's tag is
 * the product's position, and a row's tag packs position and attribute together. A product press
 * pays, hands a session to the centre and closes the popup, while a row press opens the items
 * menu, which works with that row's tag. The countdowns are kept elsewhere; update just copies
 * them into the visible labels.
 */
#include "ui/ResearchPopup.h"

#include <algorithm>

#include "app/GameObjects.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/ResearchCenter.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "platform/FacebookInterface.h"
#include "ui/BoxStrip.h"
#include "ui/Hud.h"
#include "ui/SlideInMenu.h"
#include "ui/TouchPriority.h"

using namespace eng;

namespace {

// The index is the attribute number used in row tags, kDescriptions and kMenuTargetX, so the three
// arrays must keep the same order. The strings are also compared with the attribute names in the
// game data, so a changed spelling would make those lookups find nothing.
const char* const kAttributes[] = {"Quality", "Shelf Life", "Packaging", "Taste"};
const char* const kDescriptions[] = {"quality_desc", "shelflife_desc", "packaging_desc", "taste_desc"};
// Despite the name, these factors set the height of the menu's fly target, and they are multiplied
// by the window's width. At a width of 1000, attribute 0 gives y = 600 and attribute 3 gives y =
// 300, falling as the rows do.
const float kMenuTargetX[] = {0.6f, 0.5f, 0.4f, 0.3f};
const Color3B kRowText(98, 58, 49);
constexpr int kMenuTag = 0x5e1;

std::string researchPicture(const std::string& name) { return Utility::researchCenterPath + name; }

// A picture button: its states from files, sized to its normal picture, pressed before the popup.
Ptr<ControlButton> pictureButton(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    auto bg = Scale9Sprite::create(normal);
    if (!bg) logWarning("research screen: %s is missing", normal.c_str());
    auto b = ControlButton::create(bg.get());
    if (!pressed.empty())
        if (auto p = Scale9Sprite::create(pressed)) b->setBackgroundForState(p, ControlState::Highlighted);
    if (!disabled.empty())
        if (auto d = Scale9Sprite::create(disabled)) b->setBackgroundForState(d, ControlState::Disabled);
    b->setAdjustBackgroundImage(false);
    b->setZoomOnTouchDown(false);
    // A missing normal picture has no size to copy, so the button falls back to 64 x 64.
    b->setPreferredSize(bg ? bg->getOriginalSize() : Size(64, 64));
    // After the strip (priority 0, which must see every swipe) and still before the popup itself.
    b->setTouchPriority(touchpriority::kModalPopup);
    return b;
}

Ptr<Label> whiteLabel(const std::string& text, float size) {
    auto l = Label::createWithTTF(text, "Arial Bold.ttf", size);
    l->setColor(Color3B::WHITE);
    return l;
}

const Color3B kBoxText(60, 40, 20);

// Fits a product picture into a window of the box: at most 1.2 times its size.
void fitPicture(Sprite* picture, float maxWidth, float maxHeight) {
    const Size s = picture->getContentSize();
    float scale = 1.2f;
    // The tightest of the three limits wins, which keeps the proportions. A 400 x 200 picture in a
    // 300 x 250 window gets min(1.2, 0.75, 1.25) = 0.75. A picture without size skips the
    // divisions and keeps 1.2. The scale is set outright, so a box may call this again with a
    // smaller window.
    if (s.width > 0 && s.height > 0) scale = std::min({scale, maxWidth / s.width, maxHeight / s.height});
    picture->setScale(scale);
}

// A point given in percent of a node's size.
Vec2 percentOf(const Size& s, float px, float py) { return Vec2(s.width * px / 100, s.height * py / 100); }

}  // namespace

Ptr<ResearchPopup> ResearchPopup::create() { return make<ResearchPopup>(); }

ResearchPopup::ResearchPopup() : ModalPopup(RESEARCH_POPUP, "researchPopup") {}

// An index outside 0..3 gives an empty string instead of reading past the array, so callers can
// pass a number decoded from a tag and simply match no named attribute.
const char* ResearchPopup::attributeName(int a) { return a >= 0 && a < 4 ? kAttributes[a] : ""; }

// Pairs names from the scene with the fields that receive their nodes. The code below tests these
// fields for null before use, so a scene without one of them still loads.
std::vector<ModalPopup::Member> ResearchPopup::members() {
    return {member("titalText", titalText), member("mainLayer", mainLayer), member("dummyLayer", dummyLayer),
            member("workerLayer", workerLayer), member("rawMaterialLayer", rawMaterialLayer)};
}

void ResearchPopup::onLoaded() {
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["research_title"]);
    // The production face of the shared scene file.
    if (workerLayer) workerLayer->setVisible(false);
    if (rawMaterialLayer) rawMaterialLayer->setVisible(false);
    if (Node* n = findByName("previousButton")) n->setName("researchPrevious");
    if (Node* n = findByName("nextButton")) n->setName("researchNext");
    if (Node* n = findByName("closeButton")) n->setName("researchClose");

    // The strip's window spans x 220 to 1060, which is two columns of 420. Boxes stand at x 430
    // and 850, and the columns meet at 640, the same line showItemsNeededForResearch uses to tell
    // left from right. Change the layout numbers here, in createProductBox and there together.
    auto s = BoxStrip::create();
    s->ownerKind = RESEARCH_POPUP;
    s->clipOrigin = Vec2(220, 0);
    s->clipSize = Size(840, Director::getInstance()->getWinSize().height);
    s->setName("researchStrip");
    s->setTwoBoxLayout(430, 420, kBoxY);
    // The strip asks for boxes by product index, so products must be filled before it is told to
    // show items. The slot is passed twice because createProductBox takes a third argument that it
    // ignores.
    s->setBoxMaker([this](int index, int slot) { return Ptr<Node>(createProductBox(index, slot, slot)); });
    s->setOnMoved([this] { syncWithStrip(); });
    strip = s;
    // The strip goes into the first holder that exists: dummyLayer, then child 101 of mainLayer,
    // then the popup itself. The strip field is a plain pointer, so the strip lives on through its
    // parent once the local Ptr is gone.
    Node* holder = dummyLayer ? dummyLayer : (mainLayer ? mainLayer->getChildByTag(101) : nullptr);
    if (holder) {
        holder->addChild(s, 100);
        if (auto* l = dynamic_cast<Layer*>(holder)) l->setTouchPriority(touchpriority::kInsidePopup);
    } else {
        addChild(s, 100);
    }
    scheduleUpdate();
}

// ---------------------------------------------------------------- loading

void ResearchPopup::getResearchInfo(const std::string& type, int uid) {
    centerType = type;
    centerUid = uid;
    // Stays null when no building matches or it is not a research centre. The products are still
    // listed then, but without running flags or a live countdown.
    center = dynamic_cast<ResearchCenter*>(Utility::getInstance()->getHandleToBuilding(type, uid));
    products.clear();
    levelData.clear();
    GameClass* g = game();
    if (!g) return;
    for (const GameClass::Product& p : g->products) {
        if (p.researchCenter != type) continue;
        // Works on a copy, so the flag below changes this popup's list and leaves the catalogue
        // alone. The flag is worked out afresh from this centre's sessions; a product being
        // researched in another centre is caught later, by the check in startResearch.
        GameClass::Product copy = p;
        copy.underResearch = false;
        if (center)
            for (const ResearchSession* s : center->researchSessions)
                if (s->productId == p.productId) copy.underResearch = true;
        products.push_back(copy);
    }
    for (const GameClass::ProductLevelData& d : g->productLevelData)
        for (const GameClass::Product& p : products)
            if (d.productId == p.productId) {
                levelData.push_back(d);
                // One match is enough; going on could add the same level data twice if two
                // products shared an id.
                break;
            }
    itemCount = static_cast<int>(products.size());
    // startResearch stores the position of the product it started, so the next opening lands on
    // that page. The index must be read before it is reset; after that, openings begin at the
    // first product again.
    getProducts(g->lastResearchIndex);
    g->lastResearchIndex = 0;
}

void ResearchPopup::getProducts(int index) {
    // Without the strip nothing can be shown, so this returns before touching any state.
    if (!strip) return;
    // Both are filled again by showResearchItems as the boxes are built, so they must be emptied
    // before showItems and not after it. Otherwise rows of the former product list would stay
    // behind.
    attributeRows.clear();
    _currentAttLvlMap.clear();
    int first = std::clamp(index, 0, std::max(itemCount - 1, 0));
    // Two boxes share a page, so the last product is shown on the right of the one before it. With
    // 5 products, index 4 becomes 3 and the page holds 3 and 4. With a single product this gives
    // -1, which the max below turns back to 0.
    if (first == itemCount - 1) first -= 1;
    strip->showItems(itemCount, std::max(first, 0));
    syncWithStrip();
}

// The paging guards and update read these copies, not the strip, so this must run after each
// change of page. The strip's moved callback, getProducts and both swipe methods call it.
void ResearchPopup::syncWithStrip() {
    if (!strip) return;
    pageIndex = strip->pageIndex();
    swipeState = strip->moveState();
}

// Matches by product id because levelData follows the order of the game's level table, not that of
// products. The result points into levelData and is void once that vector is refilled; null means
// a bad position or a product without level data.
const GameClass::ProductLevelData* ResearchPopup::levelDataOf(int position) const {
    if (position < 0 || position >= static_cast<int>(products.size())) return nullptr;
    for (const GameClass::ProductLevelData& d : levelData)
        if (d.productId == products[static_cast<size_t>(position)].productId) return &d;
    return nullptr;
}

// Looks among the boxes the strip holds now, by the tag createProductBox gave them. Null is a
// normal answer for a product on another page, so callers must test for it.
ControlButton* ResearchPopup::boxAt(int position) const {
    if (!strip) return nullptr;
    for (Node* b : strip->boxes())
        if (b->getTag() == position) return dynamic_cast<ControlButton*>(b);
    return nullptr;
}

// ---------------------------------------------------------------- a product's box

Ptr<ControlButton> ResearchPopup::createProductBox(int position, int slot, int) {
    GameClass* g = game();
    if (!g || position < 0 || position >= static_cast<int>(products.size())) return nullptr;
    const GameClass::Product& p = products[static_cast<size_t>(position)];
    const GameClass::CertificateStruct* cert = g->findCertificate(p.rCert);
    // A product whose certificate is not found is drawn as locked too.
    const bool unlocked = cert && cert->unlocked;

    // Only the faces the box can show are decoded: a researched box wears the research face,
    // and an unlocked box is never disabled again.
    const std::string face = researchPicture(unlocked && p.researched ? "small_box1_research.png" : "small_box1.png");
    auto box = pictureButton(face, face, unlocked ? "" : researchPicture("small_box2.png"));
    box->setTitleForState("", ControlState::Normal);
    // boxAt and startResearch get back to the product through this tag, so it must stay equal to
    // the index in products.
    box->setTag(position);
    box->setName("researchBox" + std::to_string(position));
    box->setPosition(430 + 420 * slot, kBoxY);
    box->setEnabled(unlocked);
    box->setTouchUpInside([](ControlButton*) {});
    const Size size = box->getContentSize();

    auto bm = pictureButton(Utility::shopPath + "bm_buy_normal.png", Utility::shopPath + "bm_buy_active.png",
                            Utility::shopPath + "bm_buy_disable.png");
    // The coin and BM buttons share one handler, which tells them apart by tag: this one is 10 or
    // more (position 3 gives 13), the coin button's is 1.
    bm->setTag(position + 10);
    bm->setPosition(290, 40);
    bm->setTouchUpInside([this](ControlButton* b) { startResearch(b); });
    box->addChild(bm, 3);
    auto coin = pictureButton(Utility::shopPath + "coin_buy_normal.png", Utility::shopPath + "coin_buy_active.png",
                              Utility::shopPath + "coin_buy_disable.png");
    coin->setTag(BOX_COIN);
    coin->setPosition(100, 40);
    coin->setTouchUpInside([this](ControlButton* b) { startResearch(b); });
    box->addChild(coin, 3);
    auto minigame = pictureButton(researchPicture("button_minigame_normal.png"),
                                  researchPicture("button_minigame_active.png"), "");
    minigame->setTag(BOX_MINIGAME);
    minigame->setPosition(100, 40);
    minigame->setTouchUpInside([this](ControlButton*) { startMiniGameFromHere(); });
    box->addChild(minigame, 3);

    // This is the price of the research; the locked face below replaces it with the certificate's
    // price.
    auto bmPrice = whiteLabel(std::to_string(p.rBmCost), 25);
    bmPrice->setTag(BOX_BM_PRICE);
    bmPrice->setPosition(265, 40);
    box->addChild(bmPrice, 4);
    auto coinPrice = whiteLabel(std::to_string(p.rCost), 25);
    coinPrice->setTag(BOX_COIN_PRICE);
    coinPrice->setPosition(70, 40);
    box->addChild(coinPrice, 4);
    if (auto tick = Sprite::create(researchPicture("correct_normal.png"))) {
        tick->setTag(BOX_CORRECT);
        tick->setPosition(100, 40);
        box->addChild(tick, 4);
    }
    auto message = whiteLabel("", 24);
    message->setColor(kBoxText);  // dark on the box's light window
    message->setDimensions(Size(300, 0));
    message->setHorizontalAlignment(TextHAlign::Center);
    message->setTag(BOX_MESSAGE);
    message->setPosition(200, 45);
    box->addChild(message, 4);
    auto countdown = whiteLabel("00:00", 25);
    countdown->setTag(BOX_COUNTDOWN);
    countdown->setPosition(80, 40);
    box->addChild(countdown, 4);
    auto description = Label::createWithTTF("", "Arial", 20);
    description->setAnchorPoint(Vec2(0, 1));
    description->setDimensions(Size(size.width, 0));
    description->setColor(kBoxText);
    description->setTag(BOX_DESCRIPTION);
    description->setPosition(20, 0);
    box->addChild(description, 4);

    // Pictures lie in a folder named after the centre's type without its suffix, so milk_rnd would
    // read from milk/. A locked product uses the grey variant, jar_grey.png for jar.png.
    // startResearch builds the same path without the grey part once the certificate is bought.
    const std::string line = Utility::removeFromString(centerType, "_rnd");
    std::string image = p.productImage;
    if (!unlocked) image = Utility::replaceFromString(image, ".png", "_grey.png");
    auto picture = Sprite::create(researchPicture(line + "/" + image));
    if (!picture) {
        logWarning("research screen: picture %s is missing", (line + "/" + image).c_str());
        // An empty sprite stands in, so the layout code here and the lookups by BOX_PICTURE still
        // have a node to work on.
        picture = Sprite::create();
    }
    // In the box's window above its button shelf.
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    fitPicture(picture.get(), 300, 250);
    picture->setPosition(200, 215);
    picture->setTag(BOX_PICTURE);
    box->addChild(picture, 2);
    // The product's name over its picture, as the production popup has it: a grey jar alone does
    // not say what the certificate is for.
    auto name = Label::createWithTTF(p.productName, "Arial Bold.ttf", 24, Size(300, 0), TextHAlign::Center);
    name->setColor(kBoxText);
    name->setTag(BOX_NAME);
    name->setName("researchName" + std::to_string(position));
    name->setPosition(200, 360);
    box->addChild(name, 4);

    // Every part starts hidden but the picture; the face shows its own (not the box's own backgrounds).
    for (int tag : {position + 10, static_cast<int>(BOX_COIN), static_cast<int>(BOX_MINIGAME),
                    static_cast<int>(BOX_BM_PRICE), static_cast<int>(BOX_COIN_PRICE), static_cast<int>(BOX_CORRECT),
                    static_cast<int>(BOX_MESSAGE), static_cast<int>(BOX_COUNTDOWN), static_cast<int>(BOX_DESCRIPTION)})
        if (Node* n = box->getChildByTag(tag)) n->setVisible(false);

    // The order of the tests matters: a locked certificate hides any research state, and a
    // finished product shows its attributes even if it were also flagged as running. The last
    // branch is the product that can be started now.
    if (!unlocked) {
        message->setString(g->gameText["research_rnd_notdone"]);
        // From the bottom up, the name stands at 100, the picture is centred at 200 and at most
        // 160 high, so it covers 120 to 280, and the message stands at 335. The three do not meet
        // as long as the texts stay short.
        message->setPosition(200, 45 + 290);
        // Under the certificate's message the name goes below the picture, above the buttons.
        picture->setPosition(200, 200);
        fitPicture(picture.get(), 300, 160);
        name->setPosition(200, 100);
        message->setVisible(true);
        bm->setVisible(true);
        bmPrice->setString(std::to_string(p.rCertCost));
        bmPrice->setVisible(true);
        minigame->setScale(0.8f);
        minigame->setVisible(true);
    } else if (p.researched) {
        message->setString(g->gameText["research_rnd_complete"]);
        message->setVisible(true);
        // Rearranges children it finds by tag, so the picture, name and message must already have
        // been added to the box.
        showResearchItems(box.get(), position);
    } else if (p.underResearch) {
        countdown->setVisible(true);
        // Without a centre the label keeps its initial 00:00. A negative remainder is shown as
        // zero.
        if (center) countdown->setString(Utility::convertToTime(std::max(center->remainingSeconds, 0)));
        bm->setVisible(true);
        bm->setEnabled(true);
        bmPrice->setVisible(true);
    } else {
        coin->setVisible(true);
        coinPrice->setVisible(true);
        bm->setVisible(true);
        bmPrice->setVisible(true);
    }
    nameBoxButtons(box.get(), position);
    return box;
}

void ResearchPopup::nameBoxButtons(ControlButton* box, int position) {
    GameClass* g = game();
    const GameClass::Product& p = products[static_cast<size_t>(position)];
    const GameClass::CertificateStruct* cert = g ? g->findCertificate(p.rCert) : nullptr;
    const std::string k = std::to_string(position);
    // The BM button buys the certificate first and the research later, so its name depends on the
    // certificate's state. That is why startResearch calls this again after a purchase.
    if (Node* bm = box->getChildByTag(position + 10))
        bm->setName((cert && cert->unlocked ? "researchBmButton" : "certButton") + k);
    if (Node* coin = box->getChildByTag(BOX_COIN)) coin->setName("researchCoinButton" + k);
    if (Node* mg = box->getChildByTag(BOX_MINIGAME)) mg->setName("minigameButton" + k);
}

// ---------------------------------------------------------------- attribute rows

int ResearchPopup::currentLevel(int position, int attribute) const {
    // A product or attribute without a stored stat counts as level 0, so its next level costs the
    // row's counts once.
    GameClass* g = game();
    if (!g || position < 0 || position >= static_cast<int>(products.size())) return 0;
    const std::string& id = products[static_cast<size_t>(position)].productId;
    for (const GameClass::ProductAttributeStat& s : g->attributeStats)
        if (s.productId == id && s.attribute == attributeName(attribute)) return s.level;
    return 0;
}

// The tag holds both indexes: 123 is position 2, attribute 3. The first entry of the matching
// attribute's levels serves as the base row, whatever the current level. At level 2, an item with
// a base count of 3 is needed 9 times. Items are copied before they are multiplied, so the level
// data keeps its base counts. Without level data the list is empty.
std::vector<GameClass::ResearchItemStruct> ResearchPopup::itemsNeeded(int tag) const {
    std::vector<GameClass::ResearchItemStruct> out;
    const int position = positionOfTag(tag), a = attributeOfTag(tag);
    const GameClass::ProductLevelData* d = levelDataOf(position);
    if (!d) return out;
    const GameClass::ProductAttributeData* row = nullptr;
    for (const auto& levels : d->attributeLevels)
        if (!levels.empty() && levels.front().attributeName == attributeName(a)) row = &levels.front();
    if (!row) return out;
    const int l = currentLevel(position, a);
    for (GameClass::ResearchItemStruct item : row->requiredItems) {
        item.count *= l + 1;
        out.push_back(item);
    }
    return out;
}

// An item absent from the inventory counts as 0. An empty list of needs gives true, since there is
// nothing to fall short of.
bool ResearchPopup::canUpgrade(int tag) {
    GameClass* g = game();
    if (!g) return false;
    for (const GameClass::ResearchItemStruct& item : itemsNeeded(tag)) {
        auto it = g->inventory.find(item.itemId);
        if ((it == g->inventory.end() ? 0 : it->second) < item.count) return false;
    }
    return true;
}

// Turns a finished product's box into the attribute view: the picture, name and message shrink
// into a left column, and four rows fill the right. It reads each row's state from GameClass and
// leaves the levels in _currentAttLvlMap for attributeResearchOf.
void ResearchPopup::showResearchItems(ControlButton* box, int position) {
    GameClass* g = game();
    if (!box || !g) return;
    const Size size = box->getContentSize();
    // The picture and the message share the window at the left of the attribute rows.
    if (auto* picture = dynamic_cast<Sprite*>(box->getChildByTag(BOX_PICTURE))) {
        picture->setPosition(Vec2(85, 230));
        fitPicture(picture, 130, 200);
    }
    if (auto* name = dynamic_cast<Label*>(box->getChildByTag(BOX_NAME))) {
        name->setDimensions(Size(150, 0));
        name->setFontSize(18);
        name->setPosition(Vec2(85, 122));
    }
    if (auto* message = dynamic_cast<Label*>(box->getChildByTag(BOX_MESSAGE))) {
        message->setDimensions(Size(130, 0));
        message->setFontSize(20);
        message->setPosition(Vec2(85, 80));
    }
    for (int tag : {position + 10, static_cast<int>(BOX_COIN), static_cast<int>(BOX_BM_PRICE),
                    static_cast<int>(BOX_COIN_PRICE)})
        if (Node* n = box->getChildByTag(tag)) n->setVisible(false);
    // All three states get the same face, so the box looks alike whichever state it is in.
    for (ControlState s : {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled})
        if (auto bg = Scale9Sprite::create(researchPicture("small_box1_research.png"))) box->setBackgroundForState(bg, s);
    box->setTouchEnabled(false);

    const std::string& id = products[static_cast<size_t>(position)].productId;
    std::vector<int> levels;
    for (int a = 0; a < 4; ++a) {
        const float k = static_cast<float>(a);
        // The tab and the upgrade button, or the countdown in its place, all carry this tag. A
        // search by tag alone may therefore return the wrong one; the other methods walk the
        // children and check the type, and sometimes the name as well.
        const int tag = rowTag(position, a);
        const std::string name = std::to_string(position) + "_" + std::to_string(a);
        auto tab = pictureButton(researchPicture("research_tab1.png"), researchPicture("research_tab2.png"),
                                 researchPicture("research_tab3.png"));
        tab->setTag(tag);
        tab->setName("attrTab" + name);
        // Each row lies 26 percent of the box height below the one before: the tabs stand at 87.6,
        // 61.6, 35.6 and 9.6 percent.
        tab->setPosition(percentOf(size, 63, 87.6f - 26 * k));
        tab->setTouchUpInside([this](ControlButton* b) { showItemsNeededForResearch(b); });
        box->addChild(tab, 5);

        const int l = currentLevel(position, a);
        levels.push_back(l);
        // A running row is known by product id and attribute name together, as one product can
        // have several attributes.
        GameClass::ProductAttributeStat* running = nullptr;
        for (GameClass::ProductAttributeStat* s : g->attributesUnderResearch)
            if (s->productId == id && s->attribute == attributeName(a)) running = s;
        if (running) {
            // Raised now: its countdown takes the upgrade button's place.
            attributeRows.push_back(running);
            auto countdown = Label::createWithTTF(Utility::convertToTime(running->remaining), "Arial Bold", 20);
            countdown->setColor(kRowText);
            countdown->setAnchorPoint(Vec2(0, 0.5f));
            countdown->setTag(tag);
            countdown->setPosition(percentOf(size, 84, 88.11f - 26 * k));
            box->addChild(countdown, 6);
            tab->setEnabled(false);
        } else {
            // Having the items decides just the picture. The button stays enabled below the top
            // level, so a press still opens the menu that lists what is needed. Levels 0 to 9 can
            // be raised; level 10 equals kMaxLevel and cannot.
            const bool can = canUpgrade(tag) && l <= 9;
            auto up = pictureButton(researchPicture(can ? "upgrad_btn2.png" : "upgrad_btn1.png"), "", "");
            up->setTag(tag);
            up->setName("attrUpgrade" + name);
            up->setPosition(percentOf(size, 90.7f, 88.11f - 26 * k));
            up->setEnabled(l <= 9);
            up->setTouchUpInside([this](ControlButton* b) { showItemsNeededForResearch(b); });
            box->addChild(up, 6);
        }
        auto label = Label::createWithTTF(attributeName(a), "Arial", 24);
        label->setColor(kRowText);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(percentOf(size, 52.4f, 91.1f - 26.3f * k));
        box->addChild(label, 7);
        // One bar for each level reached, 3.25 percent of the width apart: level 3 puts them at
        // 50.1, 53.35 and 56.6. The cap of ten ends them at 79.35, short of the countdown at 84.
        for (int i = 0; i < l && i < kMaxLevel; ++i)
            if (auto bar = Sprite::create(researchPicture("bar_img.png"))) {
                bar->setPosition(percentOf(size, 50.1f + 3.25f * static_cast<float>(i), 83.6f - 26 * k));
                box->addChild(bar, 7);
            }
    }
    _currentAttLvlMap[position] = levels;
}

void ResearchPopup::showItemsNeededForResearch(ControlButton* button) {
    // One menu at a time: menuOpen stays set until itemsMenuGone, and it also blocks paging, so
    // the row's box is not paged away by these buttons under an open menu.
    if (!button || menuOpen) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    const int tag = button->getTag();
    // The number indexes two four-entry arrays below, so it is forced into 0..3.
    const int a = std::clamp(attributeOfTag(tag), 0, 3);
    // Keeps the pressed button from being used again while the menu is up; itemsMenuClosed enables
    // it by its tag.
    button->setEnabled(false);
    if (ControlButton* box = boxAt(positionOfTag(tag)))
        if (auto* d = dynamic_cast<Label*>(box->getChildByTag(BOX_DESCRIPTION))) {
            if (GameClass* g = game()) d->setString(g->gameText[kDescriptions[a]]);
            // The menu slides over the left of the screen: the left box's text starts past it.
            const bool leftBox = box->convertToWorldSpace(Vec2()).x < 640;
            d->setDimensions(Size(leftBox ? 420 : box->getContentSize().width, 0));
            d->setPositionX(leftBox ? 200 : 20);
            d->setVisible(true);
        }
    const float w = Director::getInstance()->getWinSize().width;
    auto menu = SlideInMenu::create();
    menu->flyTarget = Vec2(w * 0.35f, w * kMenuTargetX[a]);
    menu->initializeMenu(tag, this);
    menu->setTag(kMenuTag);
    addChild(menu, 2000);
    menuOpen = true;
}

// Enables both buttons of the row, since either may have opened the menu, and the type test passes
// over a countdown label with the same tag. It leaves menuOpen set; itemsMenuGone clears that
// separately.
void ResearchPopup::itemsMenuClosed(int tag) {
    if (ControlButton* box = boxAt(positionOfTag(tag))) {
        for (const auto& child : box->getChildren())
            if (child->getTag() == tag)
                if (auto* b = dynamic_cast<ControlButton*>(child.get())) b->setEnabled(true);
        if (Node* d = box->getChildByTag(BOX_DESCRIPTION)) d->setVisible(false);
    }
}

void ResearchPopup::itemsMenuGone() { menuOpen = false; }

// ---------------------------------------------------------------- starting research

void ResearchPopup::startResearch(ControlButton* button) {
    GameClass* g = game();
    // The handler is shared by the buttons of all boxes, so the product is found through the
    // button's parent and that box's tag.
    ControlButton* box = button ? dynamic_cast<ControlButton*>(button->getParent()) : nullptr;
    if (!g || !box) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    const int position = box->getTag();
    if (position < 0 || position >= static_cast<int>(products.size())) return;
    GameClass::Product& p = products[static_cast<size_t>(position)];

    // Asks the game-wide list, so research in another centre counts as well. The BM button stays
    // visible on a box under research, and a press on it ends here with a message instead of a
    // second payment.
    if (Utility::isBeingReserached(g->productsUnderResearch, p.productId)) {
        g->showPopUp(FEEDBACK_MESSAGE, g->gameText["research_in_progress"]);
        return;
    }
    const GameClass::CertificateStruct* cert = g->findCertificate(p.rCert);
    if (cert) {
        // Tested before the certificate is bought, so nothing is spent on one whose prerequisite
        // is not met.
        if (!g->certificatePrerequisiteMet(p.rCert)) {
            g->showPopUp(FEEDBACK_MESSAGE, g->gameText["aquire_pre_license"]);
            return;
        }
        if (!cert->unlocked) {
            // Buying the certificate is a step of its own: it returns without starting research,
            // which takes another press. If the purchase is refused the box stays as it was.
            // Otherwise the lines below turn this box into its unlocked face in place, with the
            // coin button, the coloured picture and the research price.
            if (!g->buyCertificate(p.rCert)) return;
            if (Node* n = box->getChildByTag(BOX_COIN)) n->setVisible(true);
            if (Node* n = box->getChildByTag(BOX_COIN_PRICE)) n->setVisible(true);
            if (Node* n = box->getChildByTag(BOX_MINIGAME)) n->setVisible(false);
            box->setEnabled(true);
            if (auto* m = dynamic_cast<Label*>(box->getChildByTag(BOX_MESSAGE))) m->setString(g->gameText["now_do_research"]);
            if (auto* pic = dynamic_cast<Sprite*>(box->getChildByTag(BOX_PICTURE)))
                pic->setTexture(researchPicture(Utility::removeFromString(centerType, "_rnd") + "/" + p.productImage));
            if (auto* l = dynamic_cast<Label*>(box->getChildByTag(BOX_BM_PRICE))) l->setString(std::to_string(p.rBmCost));
            nameBoxButtons(box, position);
            return;
        }
    }
    // Payment is the last step that can refuse, and each branch checks the balance before it takes
    // anything. Tags above 9 are the BM button and pay rBmCost; the coin button, tag 1, pays
    // rCost.
    if (button->getTag() > 9) {
        if (!g->hasEnoughBankMoney(p.rBmCost)) return;
        g->setPlayerBankMoney(g->getPlayerBankMoney() - p.rBmCost);
    } else {
        if (!g->hasEnoughCoins(p.rCost)) return;
        g->reducePlayerCoins(p.rCost);
    }
    g->lastResearchIndex = position;
    auto* s = new ResearchSession();
    s->productId = p.productId;
    s->counter = 0;
    s->duration = s->researchTime = p.rTime;
    s->centerType = p.researchCenter;
    s->centerUid = centerUid;
    s->boxIndex = position;
    s->speedUpCost = p.rSpeedupCost;
    s->startStamp = FacebookInterface::getTime();
    // Marks the popup's own copy; the game-wide record is the id added to productsUnderResearch
    // below.
    p.underResearch = true;
    for (int tag : {static_cast<int>(BOX_COIN), static_cast<int>(BOX_CORRECT), static_cast<int>(BOX_MESSAGE),
                    static_cast<int>(BOX_COIN_PRICE)})
        if (Node* n = box->getChildByTag(tag)) n->setVisible(false);
    if (Node* n = box->getChildByTag(BOX_COUNTDOWN)) n->setVisible(true);
    g->productsUnderResearch.push_back(p.productId);
    if (center) center->startResearchSession(s);
    else delete s;
    closePopUp();
}

bool ResearchPopup::attributeResearchOf(int tag, std::string& productId, std::string& attribute, int& level,
                                        int& time) const {
    // The level comes from what showResearchItems stored, so a row whose box has not been built
    // yields false. The attribute is tested for negative values because of tags below 100: 95
    // gives position 0, as division rounds toward zero, but attribute -5. On false the outputs
    // must not be used, as level may already have been written.
    const int position = positionOfTag(tag), a = attributeOfTag(tag);
    auto it = _currentAttLvlMap.find(position);
    if (it == _currentAttLvlMap.end() || a < 0 || a >= static_cast<int>(it->second.size()) || position < 0 ||
        position >= static_cast<int>(products.size()))
        return false;
    level = it->second[static_cast<size_t>(a)];
    if (level >= kMaxLevel) return false;
    // Stays 0 if the attribute has no row. With a row time of 60, level 0 takes 60 and level 2
    // takes 180.
    int rowTime = 0;
    if (const GameClass::ProductLevelData* d = levelDataOf(position))
        for (const auto& levels : d->attributeLevels)
            if (!levels.empty() && levels.front().attributeName == attributeName(a)) rowTime = levels.front().time;
    // The row gives the first level's time; each level after takes that much more, as its items
    // grow (L + 1 times the row's). L times it would make the first level take no time at all.
    time = (level + 1) * rowTime;
    productId = products[static_cast<size_t>(position)].productId;
    attribute = attributeName(a);
    return true;
}

// Changes nothing on screen; beginAttributeResearch does that part. A row at the top level, or one
// that was never built, is not saved.
void ResearchPopup::saveAttributeResearch(int tag) {
    GameClass* g = game();
    std::string productId, attribute;
    int level = 0, time = 0;
    if (g && attributeResearchOf(tag, productId, attribute, level, time))
        g->saveAttributeResearch(productId, attribute, level, time, centerUid);
}

void ResearchPopup::beginAttributeResearch(int tag) {
    GameClass* g = game();
    std::string productId, attribute;
    int l = 0, time = 0;
    if (!g || !attributeResearchOf(tag, productId, attribute, l, time)) return;
    const int position = positionOfTag(tag);
    if (ControlButton* box = boxAt(position)) {
        // The tab has the same tag and type as the upgrade button, so the name prefix picks out
        // the right one. If the box is not on screen this part is skipped and the research still
        // starts.
        for (const auto& child : box->getChildren())
            if (child->getTag() == tag && dynamic_cast<ControlButton*>(child.get()) &&
                child->getName().rfind("attrUpgrade", 0) == 0) {
                // The button may be the one whose press led here, so it is held until the frame is
                // over. Its position is read before removal, because child refers to an entry of
                // the list that removal changes.
                Ptr<Node> keep(child);
                releaseAfterFrame(keep.get());
                const Vec2 at = child->getPosition();
                child->removeFromParent();
                auto countdown = Label::createWithTTF(Utility::convertToTime(time), "Arial Bold", 20);
                countdown->setColor(kRowText);
                countdown->setAnchorPoint(Vec2(0, 0.5f));
                countdown->setTag(tag);
                countdown->setPosition(at);
                box->addChild(countdown, 6);
                // The loop must end here, as the list it walks has just lost one child and gained
                // another.
                break;
            }
    }
    g->setProductUpgradeData(productId, attribute, l, true, time, centerUid, true);
    // Takes the last running record as the one just started, so setProductUpgradeData has to
    // append at the end. From here update keeps the new label current.
    if (!g->attributesUnderResearch.empty()) attributeRows.push_back(g->attributesUnderResearch.back());
}

// Closes the popup even when the row had nothing to research.
void ResearchPopup::startResearch(int tag) {
    beginAttributeResearch(tag);
    closePopUp();
}

void ResearchPopup::startMiniGameFromHere() {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    GameClass* g = game();
    if (!g) return;
    // The popup closes first, so the HUD opens its own on a clear screen.
    closePopUp();
    // The HUD's own way in: the power-up popup, or its notice when no factory stands.
    if (Hud* h = objects::hud()) h->showMinigamePopup();
}

// ---------------------------------------------------------------- paging and buttons

void ResearchPopup::swipeLeft() {
    // pageIndex is the left product of the page, so 0 is the first page. A press while the strip
    // still moves is dropped, not queued.
    if (menuOpen || !strip || swipeState != 0 || pageIndex == 0) return;
    if (strip->previous()) syncWithStrip();
}

void ResearchPopup::swipeRight() {
    // The page shows pageIndex and the one after it. With 5 products, paging stops at 3, where 3
    // and 4 are in view.
    if (menuOpen || !strip || swipeState != 0 || pageIndex + 2 >= itemCount) return;
    if (strip->next()) syncWithStrip();
}

void ResearchPopup::swipeCallBack(int code) {
    if (code == 2) swipeLeft();
    else if (code == 3) swipeRight();
}

void ResearchPopup::onButtonPressed(ControlButton* sender) {
    if (!sender) return;
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    switch (sender->getTag()) {
        case TAG_PREVIOUS: swipeLeft(); return;
        case TAG_NEXT: swipeRight(); return;
        case TAG_CLOSE: closePopUp(); return;
        default: return;
    }
}

void ResearchPopup::closePopUp() {
    // Stops the countdown updates before the popup goes; the exits in this code all come through
    // here for that reason.
    unscheduleUpdate();
    close();
}

void ResearchPopup::update(float) {
    // Labels are left alone while the strip moves and are brought up to date on the first frame
    // after it rests.
    if (swipeState != 0 || (strip && strip->isMoving())) return;
    for (size_t i = attributeRows.size(); i-- > 0;) {
        const GameClass::ProductAttributeStat* r = attributeRows[i];
        for (int position = 0; position < static_cast<int>(products.size()); ++position) {
            if (products[static_cast<size_t>(position)].productId != r->productId) continue;
            ControlButton* box = boxAt(position);
            // A running row on another page has no box and is passed over; its time goes on in the
            // record r points to. These are plain pointers, so the records must live as long as
            // attributeRows holds them.
            if (!box) continue;
            for (int a = 0; a < 4; ++a) {
                if (r->attribute != attributeName(a)) continue;
                // The row's tab shares this tag, so the cast to Label picks out the countdown.
                for (const auto& child : box->getChildren())
                    if (child->getTag() == rowTag(position, a))
                        if (auto* l = dynamic_cast<Label*>(child.get()))
                            l->setString(Utility::convertToTime(std::max(r->remaining, 0)));
            }
        }
    }
    // The research running in this centre, on a box that shows it.
    if (center)
        for (int position = 0; position < static_cast<int>(products.size()); ++position)
            if (products[static_cast<size_t>(position)].underResearch)
                if (ControlButton* box = boxAt(position))
                    if (auto* l = dynamic_cast<Label*>(box->getChildByTag(BOX_COUNTDOWN)))
                        l->setString(Utility::convertToTime(std::max(center->remainingSeconds, 0)));
}
