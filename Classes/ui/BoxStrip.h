#pragma once
// The paging strip of the popups: a row of boxes inside a swipe strip that moves by one step
// with a 0.2 s slide. A move is refused while one runs and at either end.
//
// Two-box form (shop, production popup, research screen): two boxes of a list at rest, at
// x = firstX + slot * step (slots 0 and 1). A move builds the entering box through the maker
// at slot 2 (next) or -1 (previous), slides all three by one step and removes the one that left.
//
//     strip = BoxStrip::create();
//     strip->setTwoBoxLayout(430, 420, 300);            // firstX, step, y
//     strip->setBoxMaker([this](int index, int slot) { return makeBox(index); });
//     strip->showItems(itemCount);                       // boxes 0 and 1
//     strip->next();                                     // false when refused
//     strip->setOnMoved([this] { pageIndex = strip->pageIndex(); });
//
// Whole-page form (warehouse): the owner builds every box where it stands (page p shifted by
// p * pageWidth) and adds it; a move slides every box by one page width.
//
//     strip->setPages(pageCount, 820);
//     strip->addBox(box);
//     strip->next();
#include <functional>
#include <vector>

#include "ui/XTLayer.h"

class BoxStrip : public XTLayer {
public:
    // Builds the box of list entry `index` for `slot`; the strip places and adds it. Null
    // when there is nothing to show, which refuses the move.
    using BoxMaker = std::function<eng::Ptr<eng::Node>(int index, int slot)>;
    enum MoveState { AT_REST = 0, MOVING_NEXT = 1, MOVING_PREVIOUS = 2 };
    static constexpr float kMoveSeconds = 0.2f;
    static constexpr int kBoxZ = 10;

    static eng::Ptr<BoxStrip> create();
    BoxStrip();

    // ---- two-box form
    void setTwoBoxLayout(float firstX, float step, float y);
    void setBoxMaker(BoxMaker maker) { maker_ = std::move(maker); }
    // Forgets what is shown and builds the first two boxes of a list of `count`.
    void showItems(int count);
    // The same from entry `first` (kept so that both boxes are entries of the list).
    void showItems(int count, int first);
    float slotX(int slot) const { return firstX_ + step_ * static_cast<float>(slot); }

    // ---- whole-page form
    void setPages(int pageCount, float pageWidth);
    void addBox(eng::Node* box, int z = kBoxZ);

    // ---- both
    bool next();
    bool previous();
    // Stops a move, removes every box, back to the first page.
    void clear();
    // The first list index shown (two-box form) or the page shown (whole-page form).
    int pageIndex() const { return pageIndex_; }
    MoveState moveState() const { return state_; }
    bool isMoving() const { return state_ != AT_REST; }
    // Left to right in the two-box form; in the order added in the whole-page form.
    const std::vector<eng::Node*>& boxes() const { return boxes_; }
    // After a move has ended and the box that left is gone.
    void setOnMoved(std::function<void()> fn) { onMoved_ = std::move(fn); }

private:
    bool wholePage() const { return pageWidth_ > 0; }
    void place(eng::Node* box, int slot);
    void slide(float dx);
    void finishMove();

    BoxMaker maker_;
    std::function<void()> onMoved_;
    std::vector<eng::Node*> boxes_;
    std::vector<eng::Vec2> targets_;
    float firstX_ = 0, step_ = 0, y_ = 0;
    int itemCount_ = 0;
    int pageCount_ = 0;
    float pageWidth_ = 0;
    int pageIndex_ = 0;
    MoveState state_ = AT_REST;
};
