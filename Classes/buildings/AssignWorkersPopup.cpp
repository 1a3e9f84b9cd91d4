/*
 * Lets the player choose how many free workers to send to one factory and then books them.
 * getCurrentWorkersCount() must come first, as it stores the type and uid by which the factory is
 * found. The plus and minus buttons change just the local group count and its display; the game
 * and the factory are touched when assignWorkers() runs.
 */
#include "buildings/AssignWorkersPopup.h"

#include "app/Utility.h"
#include "buildings/Factory.h"

using namespace eng;

Ptr<AssignWorkersPopup> AssignWorkersPopup::create() { return make<AssignWorkersPopup>(); }

AssignWorkersPopup::AssignWorkersPopup() : ModalPopup(ASSIGN_WORKERS_POPUP, "assignWorkersPopup") {}

// Ties the layout's node names to the fields. The bars are bound in order, so fillBars[groups] is
// the next one to light up.
std::vector<ModalPopup::Member> AssignWorkersPopup::members() {
    std::vector<Member> out{member("mainLayer", mainLayer), member("dummyLayer", dummyLayer),
                            member("fillBarLayer", fillBarLayer), member("noText", noText),
                            member("titalText", titalText)};
    static const char* const names[kSegments] = {"fillBar_1", "fillBar_2", "fillBar_3", "fillBar_4", "fillBar_5",
                                                 "fillBar_6", "fillBar_7", "fillBar_8", "fillBar_9", "fillBar_10"};
    for (int i = 0; i < kSegments; ++i) out.push_back(member(names[i], fillBars[i]));
    return out;
}

void AssignWorkersPopup::onLoaded() {
    if (GameClass* g = game())
        if (titalText) titalText->setString(g->gameText["assignworkers_title"]);
    if (noText) noText->setString("0");
    for (Node* s : fillBars)
        if (s) s->setVisible(false);
}

// Looked up again on each call instead of being kept, so a factory that is gone gives null and not
// a stale pointer. A building of another class gives null too.
Factory* AssignWorkersPopup::factory() const {
    return dynamic_cast<Factory*>(Utility::getInstance()->getHandleToBuilding(factoryType, factoryUid));
}

void AssignWorkersPopup::getCurrentWorkersCount(const std::string& type, int uid) {
    factoryType = type;
    factoryUid = uid;
    if (Factory* f = factory()) {
        factoryLevel = f->level;
        displayName = f->displayName;
    }
}

void AssignWorkersPopup::plusButtonPressed() {
    GameClass* g = game();
    Factory* f = factory();
    if (!g || !f) return;
    if (g->getAvailableWorkers() < kGroup * (groups + 1)) {
        g->showPopUp(FEEDBACK_MESSAGE, "Not enough free workers");
        return;
    }
    // Level 2 with 10 workers: the first group gives 10 + 10 <= 20 and passes, the second gives 20
    // + 10 > 20 and is refused. Testing kSegments first keeps the index below inside the array.
    if (groups != kSegments && kGroup * (groups + 1) + f->assignedWorkers <= kGroup * f->level) {
        if (fillBars[groups]) fillBars[groups]->setVisible(true);
        ++groups;
        if (noText) noText->setString(std::to_string(kGroup * groups));
        return;
    }
    g->showPopUp(FEEDBACK_MESSAGE, g->gameText["upgrade_to_assign"]);
}

void AssignWorkersPopup::minusButtonPressed() {
    if (groups <= 0) return;
    // Count down first: the last lit bar has index groups - 1.
    --groups;
    if (fillBars[groups]) fillBars[groups]->setVisible(false);
    if (noText) noText->setString(std::to_string(kGroup * groups));
}

void AssignWorkersPopup::assignWorkers() {
    GameClass* g = game();
    Factory* f = factory();
    const int n = kGroup * groups;
    if (!g || !f || n <= 0) return;
    // The game's counters first: it refuses when the free workers went meanwhile.
    if (!g->assignWorkers(n)) return;
    f->assignedWorkers += n;
    f->saveMeToDB();
}

void AssignWorkersPopup::onButtonPressed(ControlButton* sender) {
    Utility::getInstance()->playSound(Utility::SOUND_BUTTON);
    // Plus and minus return and leave the popup open; assigning, closing and a null sender go on
    // to closePopUp().
    switch (sender ? sender->getTag() : TAG_CLOSE) {
        case TAG_PLUS: plusButtonPressed(); return;
        case TAG_MINUS: minusButtonPressed(); return;
        case TAG_ASSIGN: assignWorkers(); break;
        default: break;
    }
    closePopUp();
}

void AssignWorkersPopup::closePopUp() { close(); }
