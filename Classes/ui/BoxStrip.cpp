/*
 * Moves a row of boxes one step at a time and keeps the index of the first entry or page in view.
 * next() and previous() check the ends, add an entering box in the two-box form, and hand over to
 * slide(), whose timed action calls finishMove() to settle the positions, change the index and
 * drop the box that left. boxes_ and targets_ run in parallel during a move, and state_ refuses a
 * second move until the first has ended.
 */
#include "ui/BoxStrip.h"

#include <algorithm>

#include "eng/Action.h"

using namespace eng;

namespace {
constexpr int kSlideTag = 0x5b0;  // a box's slide
constexpr int kMoveTag = 0x5b1;   // the strip's end of a move
}  // namespace

Ptr<BoxStrip> BoxStrip::create() { return make<BoxStrip>(); }

BoxStrip::BoxStrip() { setName("boxStrip"); }

void BoxStrip::setTwoBoxLayout(float firstX, float step, float y) {
    firstX_ = firstX;
    step_ = step;
    y_ = y;
    // A zero width makes wholePage() false, so a strip that was given pages before goes back to
    // two-box moves.
    pageWidth_ = 0;
}

void BoxStrip::setPages(int pageCount, float pageWidth) {
    pageCount_ = pageCount;
    pageWidth_ = pageWidth;
}

void BoxStrip::place(Node* box, int slot) {
    box->setPosition(slotX(slot), y_);
    addChild(box, kBoxZ);
}

void BoxStrip::showItems(int count) { showItems(count, 0); }

void BoxStrip::showItems(int count, int first) {
    clear();
    itemCount_ = count;
    // With 5 entries, first = 4 becomes min(4, 3) = 3, so entries 3 and 4 show. With one entry,
    // count - 2 is -1 and the max lifts it to 0.
    pageIndex_ = std::max(0, std::min(first, count - 2));
    if (!maker_) return;
    for (int i = 0; i < 2 && pageIndex_ + i < count; ++i) {
        Ptr<Node> box = maker_(pageIndex_ + i, i);
        if (!box) continue;
        place(box, i);
        boxes_.push_back(box);
    }
}

void BoxStrip::addBox(Node* box, int z) {
    if (!box) return;
    addChild(box, z);
    boxes_.push_back(box);
}

void BoxStrip::clear() {
    // A pending end of a move would otherwise still call finishMove(), reporting a move that was
    // dropped or cutting short a new one.
    stopActionByTag(kMoveTag);
    for (Node* b : boxes_) b->removeFromParent();
    boxes_.clear();
    targets_.clear();
    pageIndex_ = 0;
    state_ = AT_REST;
}

bool BoxStrip::next() {
    if (state_ != AT_REST) return false;
    if (wholePage()) {
        if (pageIndex_ + 1 >= pageCount_) return false;
    } else {
        // The last start index is itemCount_ - 2: with 5 entries a move from 3 is refused, since 3
        // + 2 reaches the count.
        if (pageIndex_ + 2 >= itemCount_ || boxes_.size() != 2 || !maker_) return false;
        Ptr<Node> entering = maker_(pageIndex_ + 2, 2);
        if (!entering) return false;
        place(entering, 2);
        boxes_.push_back(entering);
    }
    state_ = MOVING_NEXT;
    slide(wholePage() ? -pageWidth_ : -step_);
    return true;
}

bool BoxStrip::previous() {
    if (state_ != AT_REST || pageIndex_ <= 0) return false;
    if (!wholePage()) {
        if (boxes_.size() != 2 || !maker_) return false;
        Ptr<Node> entering = maker_(pageIndex_ - 1, -1);
        if (!entering) return false;
        place(entering, -1);
        // The front place keeps the boxes in left-to-right order, so finishMove() can drop the one
        // at the back.
        boxes_.insert(boxes_.begin(), entering);
    }
    state_ = MOVING_PREVIOUS;
    slide(wholePage() ? pageWidth_ : step_);
    return true;
}

void BoxStrip::slide(float dx) {
    targets_.clear();
    for (Node* b : boxes_) {
        const Vec2 to(b->getPosition().x + dx, b->getPosition().y);
        targets_.push_back(to);
        b->stopActionByTag(kSlideTag);
        auto move = MoveTo::create(kMoveSeconds, to);
        move->setTag(kSlideTag);
        b->runAction(move);
    }
    // The strip ends the move itself, so that a page without boxes still turns.
    auto end = Sequence::create(DelayTime::create(kMoveSeconds), CallFunc::create([this] { finishMove(); }));
    end->setTag(kMoveTag);
    runAction(end);
}

void BoxStrip::finishMove() {
    // onMoved_ may let go of the strip's last other reference, so it is held until the callback
    // returns.
    Ptr<BoxStrip> keep(this);
    // Every box ends exactly on its place, whichever action of the frame ran first.
    for (size_t i = 0; i < boxes_.size() && i < targets_.size(); ++i) {
        boxes_[i]->stopActionByTag(kSlideTag);
        boxes_[i]->setPosition(targets_[i]);
    }
    targets_.clear();
    if (state_ == MOVING_NEXT) {
        ++pageIndex_;
        if (!wholePage() && !boxes_.empty()) {
            Node* gone = boxes_.front();
            boxes_.erase(boxes_.begin());
            gone->removeFromParent();
        }
    } else if (state_ == MOVING_PREVIOUS) {
        --pageIndex_;
        if (!wholePage() && !boxes_.empty()) {
            Node* gone = boxes_.back();
            boxes_.pop_back();
            gone->removeFromParent();
        }
    }
    // Set before the callback, so that onMoved_ can already start the next move.
    state_ = AT_REST;
    if (onMoved_) onMoved_();
}
