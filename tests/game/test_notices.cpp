// The one-line notice's timing, the Back key and the quit question, the minigame's result
// box and the drifting clouds.
#include "HudTestSupport.h"
#include "effects/MoneyEarnedPopup.h"
#include "effects/QuitPopup.h"
#include "eng/SceneReader.h"
#include "minigame/MiniGame.h"

using namespace eng;

// ---------------------------------------------------------------- the notice

TEST_F(HudFixture, ANoticeFadesInOverFiveFramesHoldsTwoSecondsThenRisesAndGoes) {
    Feedback* fb = main()->feedback;
    fb->showFeedback("Not enough coins");
    // The Ptr keeps the label alive after the notice drops it; the last checks read its parent and
    // height when fb->label is already null.
    Ptr<Label> label(fb->label);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_EQ(label->getPosition(), Vec2(640, 360));
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    EXPECT_EQ(label->getLocalZOrder(), 100);

    // Each frame adds 60, and the fifth is cut short at the top: 240 + 60 would be 300, so it ends
    // at 255.
    const int fadeIn[] = {60, 120, 180, 240, 255};
    for (int expected : fadeIn) {
        stepFrames(1);
        EXPECT_EQ(label->getOpacity(), expected);
    }
    // Fully visible from the fifth frame, for two seconds.
    stepFrames(120);
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_EQ(label->getPositionY(), 360);
    // Then one unit up and four less opaque a frame; 62 frames later it is gone.
    stepFrames(61);
    EXPECT_EQ(fb->label, label.get());
    EXPECT_EQ(label->getPositionY(), 360 + 61);
    // 255 - 244 leaves 11, so the label is still there. Four less would be 7: the notice goes on
    // its 62nd rising frame without waiting for opacity 0.
    EXPECT_EQ(label->getOpacity(), 255 - 4 * 61);
    stepFrames(1);
    EXPECT_EQ(fb->label, nullptr);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(label->getPositionY(), 360 + 62);
}

TEST_F(HudFixture, ASecondNoticeReplacesTheFirstAtOnceFromTransparent) {
    Feedback* fb = main()->feedback;
    fb->showFeedback("first");
    stepFrames(130);  // the first is already holding
    Ptr<Label> first(fb->label);
    fb->showFeedback("second");
    // No frame has run since the second call, so the first label must be taken off inside
    // showFeedback itself.
    EXPECT_EQ(first->getParent(), nullptr);
    ASSERT_NE(fb->label, nullptr);
    EXPECT_EQ(fb->label->getString(), "second");
    EXPECT_EQ(fb->label->getOpacity(), 0);
    size_t labels = 0;
    for (auto& c : fb->getChildren()) labels += dynamic_cast<Label*>(c.get()) ? 1 : 0;
    EXPECT_EQ(labels, 1u);
    stepFrames(1);
    EXPECT_EQ(fb->label->getOpacity(), 60);
    // The first notice's timers went with it: the second holds its own full two seconds.
    stepFrames(4 + 120);
    // 1 + 4 frames of fading in and 120 of holding: this is the last frame before the second
    // notice starts to rise and dim.
    EXPECT_EQ(fb->label->getOpacity(), 255);
}

TEST_F(HudFixture, ANoticeThroughTheDispatcherLeavesNoPopupRecorded) {
    game->showPopUp(SHOP_POPUP);
    ASSERT_EQ(game->currentPopup, SHOP_POPUP);
    game->showPopUp(FEEDBACK_MESSAGE, "hello");
    // A notice resets currentPopup although the shop is still up. To learn whether a popup is
    // open, ask isPopupOpen; currentPopup does not tell.
    EXPECT_EQ(game->currentPopup, NO_POPUP);
    EXPECT_EQ(noticeText(), "hello");
    EXPECT_TRUE(game->isPopupOpen(SHOP_POPUP));
}

// The plate behind the text: around it with room to spare, on screen between the HUD's top
// bar and its bottom buttons, however long the text.
TEST_F(HudFixture, TheNoticesPlateFitsItsTextShortOrLong) {
    const std::string longText =
        "You do not have any workers assigned in this factory, so it cannot start producing until "
        "you assign some from the houses of the town and come back to it";
    const struct {
        const char* what;
        std::string text;
        // True where the text has to be broken to fit the width. The two-line case brings its own
        // line break, so it is not marked.
        bool wraps;
    } cases[] = {
        {"one word", "OK", false},
        {"a refusal", "Roads run straight: tap a tile in the same row or column.", false},
        {"two lines", "Not enough coins\nNot enough construction material", false},
        {"longer than the screen", longText, true},
    };
    Feedback* fb = main()->feedback;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fb->showFeedback(c.text);
        ASSERT_TRUE(fb->label && fb->plate);
        EXPECT_EQ(fb->label->getString(), c.text);
        const Rect text = fb->label->getWorldBoundingBox();
        const Rect plate = fb->plate->getWorldBoundingBox();
        EXPECT_GE(text.getMinX() - plate.getMinX(), Feedback::kPadX - 1);
        EXPECT_GE(plate.getMaxX() - text.getMaxX(), Feedback::kPadX - 1);
        EXPECT_GE(text.getMinY() - plate.getMinY(), Feedback::kPadY - 1);
        EXPECT_GE(plate.getMaxY() - text.getMaxY(), Feedback::kPadY - 1);
        EXPECT_LE(text.size.width, Feedback::kMaxTextWidth + 1);
        // Clear of the bottom buttons (up to 110) and the top bar (from 641), even risen.
        EXPECT_GE(plate.getMinX(), 0);
        EXPECT_LE(plate.getMaxX(), 1280);
        EXPECT_GE(plate.getMinY(), 110);
        // 62 is the whole rise of a notice, so at rest the top of the plate may stand no higher
        // than 641 - 62 = 579.
        EXPECT_LE(plate.getMaxY() + 62, 641);
        if (c.wraps) {
            // The width is capped, so a long text can only grow in height; more than 36 units
            // shows that it was wrapped and not cut to one line.
            EXPECT_GT(text.size.height, 24 * 1.5f);
        }
    }
}

TEST_F(HudFixture, ThePlateMovesAndFadesWithItsText) {
    Feedback* fb = main()->feedback;
    fb->showFeedback("Not enough coins");
    Ptr<Node> plate(fb->plate);
    EXPECT_EQ(plate->getOpacity(), 0);
    stepFrames(2);
    EXPECT_EQ(plate->getOpacity(), 120);
    // With the two frames above, this ends the fade-in and the hold and goes 30 frames into the
    // rise. Text and plate should both be at height 390 with opacity 255 - 120 = 135.
    stepFrames(3 + 120 + 30);
    EXPECT_EQ(plate->getOpacity(), fb->label->getOpacity());
    EXPECT_EQ(plate->getPosition(), fb->label->getPosition());
    EXPECT_EQ(plate->getPositionY(), 360 + 30);
    // 30 + 32 makes the 62 rising frames, after which label and plate must both be off the layer.
    stepFrames(32);
    EXPECT_EQ(fb->plate, nullptr);
    EXPECT_EQ(plate->getParent(), nullptr);
    EXPECT_TRUE(fb->getChildren().empty());
}

// A notice from an earlier tap goes when a popup opens; one shown in the same frame as the
// popup (it tells why the popup opened) stays, and so does one over a popup already open.
TEST_F(HudFixture, APopupOpeningRemovesANoticeLeftFromEarlier) {
    const struct {
        const char* what;
        // Frames run between the notice and the popup; 0 puts both calls in one frame, which is
        // what lets the notice stay.
        int framesBetween;
        bool shopOpenBefore;
        bool kept;
    } cases[] = {
        {"shown a frame before", 1, false, false},
        {"still holding", 60, false, false},
        {"shown in the same frame", 0, false, true},
        {"the popup was already open", 60, true, true},
    };
    Feedback* fb = main()->feedback;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened ahead of the notice, so that the second showPopUp finds the shop already up and
        // does not count as an opening.
        if (c.shopOpenBefore) game->showPopUp(SHOP_POPUP);
        game->showPopUp(FEEDBACK_MESSAGE, "Houses cannot be demolished.");
        stepFrames(c.framesBetween);
        game->showPopUp(SHOP_POPUP);
        ASSERT_TRUE(game->isPopupOpen(SHOP_POPUP));
        EXPECT_EQ(fb->label != nullptr, c.kept);
        EXPECT_EQ(fb->plate != nullptr, c.kept);
        EXPECT_EQ(fb->getChildren().empty(), !c.kept);
        if (c.kept) {
            // It goes on as a notice does.
            stepFrames(5 + 120 + 62);
            // 187 frames are a full notice life, counted here from the popup call. A kept notice
            // must still run out by itself, whatever its age was then.
            EXPECT_EQ(fb->label, nullptr);
        }
        // Set by hand because showing a notice clears currentPopup. The assert below makes sure
        // the next case does not start with the shop open.
        game->currentPopup = SHOP_POPUP;
        game->hidePopUp();
        ASSERT_FALSE(game->isPopupOpen(SHOP_POPUP));
        // Longer than the 187 frames a notice lasts, so nothing of this one reaches the next case.
        stepFrames(200);
    }
}

// ---------------------------------------------------------------- the Back key and the quit question

namespace {
// Gives null when the question is not open, so the tests look it up afresh after each action
// instead of keeping a pointer that closing may leave dangling.
QuitPopup* quitPopup(GameClass* g) { return dynamic_cast<QuitPopup*>(g->popupFor(QUIT_POPUP)); }
// Searches depth first, the root before its children, and returns the first button with the tag.
// Nodes of other types are passed over even if their tag matches. Null means no such button, which
// the quit test relies on for tag 7.
ControlButton* buttonTagged(Node* root, int tag) {
    if (auto* b = dynamic_cast<ControlButton*>(root); b && b->getTag() == tag) return b;
    for (auto& c : root->getChildren())
        if (ControlButton* found = buttonTagged(c.get(), tag)) return found;
    return nullptr;
}
}  // namespace

TEST_F(HudFixture, TheBackKeyAsksOverEverythingAndASecondPressStays) {
    director->getTouchDispatcher()->dispatchBackKey();
    EXPECT_TRUE(logged("backkey pressed"));
    QuitPopup* q = quitPopup(game);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getParent(), m);
    EXPECT_EQ(q->getLocalZOrder(), 200);
    // Back over the question is its stay button: no second question, no quitting.
    director->getTouchDispatcher()->dispatchBackKey();
    EXPECT_EQ(quitPopup(game), nullptr);
    EXPECT_FALSE(director->isQuitting());
}

TEST_F(HudFixture, TheQuitButtonsRateStayOrSaveAndLeave) {
    struct Case {
        int tag;
        bool stillOpen, urlOpened, quitting;
    };
    // The quit case has to stay last: it leaves the director quitting and the loop does not reset
    // that, so a case after it that expects false would fail.
    for (const Case& c : {Case{QuitPopup::TAG_RATE, true, true, false}, Case{QuitPopup::TAG_STAY, false, false, false},
                          Case{7, true, false, false}, Case{QuitPopup::TAG_QUIT, true, false, true}}) {
        // Calls and log lines pile up across cases; without clearing both, the link opened by the
        // rate case would also count for the stay case.
        java->clearCalls();
        clearLog();
        game->showPopUp(QUIT_POPUP);
        QuitPopup* q = quitPopup(game);
        ASSERT_NE(q, nullptr) << c.tag;
        ControlButton* b = buttonTagged(q, c.tag);
        if (b) {
            tapAt(centreOf(b));
        } else {
            // The box has no button with this tag, so a bare one goes straight to the handler, to
            // show that an unknown tag closes nothing, opens no link and does not quit.
            auto stray = ControlButton::create(nullptr);
            stray->setTag(c.tag);
            q->onButtonPressed(stray);
        }
        EXPECT_EQ(quitPopup(game) != nullptr, c.stillOpen) << c.tag;
        auto urls = java->callsOf("openURL");
        EXPECT_EQ(!urls.empty(), c.urlOpened) << c.tag;
        if (c.urlOpened) {
            // Matched in percent-encoded form, where %3D is an equals sign; a link carrying the
            // same text unencoded would not match.
            EXPECT_NE(urls[0].args[0].find("utm_source%3Dquitpopup"), std::string::npos);
        }
        EXPECT_EQ(director->isQuitting(), c.quitting) << c.tag;
        if (c.quitting) {
            EXPECT_TRUE(logged("savegame called"));
        }
    }
}

TEST_F(HudFixture, TheQuitQuestionFreezesAMinigameUntilTheyStay) {
    m->initMiniGame(PowerUps{});
    ASSERT_NE(m->miniGame, nullptr);
    EXPECT_FALSE(m->miniGame->paused);
    director->getTouchDispatcher()->dispatchBackKey();
    // The key press alone must pause the play, as no frame runs between it and this check.
    EXPECT_TRUE(m->miniGame->paused);
    tapAt(centreOf(buttonTagged(quitPopup(game), QuitPopup::TAG_STAY)));
    EXPECT_EQ(quitPopup(game), nullptr);
    EXPECT_FALSE(m->miniGame->paused);
}

TEST_F(HudFixture, TheQuitQuestionClosesItselfEvenAfterANoticeResetTheDispatcher) {
    game->showPopUp(QUIT_POPUP);
    game->showPopUp(FEEDBACK_MESSAGE, "meanwhile");
    ASSERT_EQ(game->currentPopup, NO_POPUP);
    // With currentPopup already at NO_POPUP, the question cannot depend on it to know what to
    // close; hidePopup has to remove its own box.
    quitPopup(game)->hidePopup();
    EXPECT_EQ(quitPopup(game), nullptr);
}

// ---------------------------------------------------------------- the minigame's result

TEST_F(HudFixture, TheResultBoxSitsOnTheMinigameAndItsOkEndsThePlay) {
    // The box hangs on the minigame as its child, so with no play running there is nothing to hold
    // it and the request must make none.
    game->showPopUp(MONEY_EARNED_POPUP, "no play, no box");
    EXPECT_EQ(game->popupFor(MONEY_EARNED_POPUP), nullptr);

    m->initMiniGame(PowerUps{});
    ASSERT_EQ(hud->mode, Hud::MODE_MINIGAME);
    game->showPopUp(MONEY_EARNED_POPUP, "You earned 500 coins");
    auto* box = dynamic_cast<MoneyEarnedPopup*>(game->popupFor(MONEY_EARNED_POPUP));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), m->miniGame);
    EXPECT_EQ(box->label->getString(), "You earned 500 coins");
    EXPECT_EQ(box->okButton->getTag(), 3);
    EXPECT_EQ(box->okButton->getTitleForState(ControlState::Normal), "OK");

    // The box takes every touch: the HUD's edit button under it stays unpressed.
    hud->changeHud(Hud::MODE_NORMAL);
    // The HUD is put in normal mode for this tap only, so that the edit button is what lies under
    // the box. Minigame mode is set again afterwards, or the closing check for MODE_NORMAL would
    // prove nothing.
    tapAt(centreOf(hud->button("editButton")));
    EXPECT_FALSE(game->isEditModeEnabled());
    hud->changeHud(Hud::MODE_MINIGAME);

    // OK takes down the minigame and the box with it, so `box` must not be used after this tap.
    tapAt(centreOf(box->okButton));
    EXPECT_EQ(m->miniGame, nullptr);
    EXPECT_EQ(game->popupFor(MONEY_EARNED_POPUP), nullptr);
    EXPECT_EQ(hud->mode, Hud::MODE_NORMAL);
}

// ---------------------------------------------------------------- clouds

TEST_F(HudFixture, CloudsAlternateTheirSpeedsAndComeBackToWhereTheyStarted) {
    Clouds* c = m->clouds;
    ASSERT_EQ(c->clouds.size(), 10u) << "cloud.png is missing";
    for (size_t group = 0; group < 2; ++group)
        for (size_t i = 1; i < 5; ++i) {
            // Neighbours are compared within a group of five only: i starts at 1, so the fifth
            // cloud is never held against the sixth.
            const auto& a = c->clouds[group * 5 + i - 1];
            const auto& b = c->clouds[group * 5 + i];
            EXPECT_NE(a.speed, b.speed) << group << "/" << i;
            EXPECT_TRUE(b.speed == 0.3f || b.speed == 0.6f) << b.speed;
        }
    for (int i = 1; i <= 5; ++i) {
        // The first group starts in a column at x -1300, from y 632 to 1720. The second is spread
        // along x from -1072 to 640, with y anywhere from 1820 up to 2820.
        EXPECT_EQ(c->clouds[i - 1].start, Vec2(-1300, 360 + i * 272.f));
        EXPECT_FLOAT_EQ(c->clouds[4 + i].start.x, -1500 + i * 428.f);
        EXPECT_GE(c->clouds[4 + i].start.y, 1820);
        EXPECT_LT(c->clouds[4 + i].start.y, 2820);
    }
    // A fast cloud of the second group leaves through the right edge first.
    const Clouds::Cloud* fast = nullptr;
    for (size_t i = 5; i < 10; ++i)
        if (c->clouds[i].speed == 0.6f) fast = &c->clouds[i];
    ASSERT_NE(fast, nullptr);
    Vec2 last = fast->sprite->getPosition();
    bool wrapped = false;
    // The limit leaves room to spare: at 1.2 a frame, even a start at x -1072 needs about 3210
    // frames to reach 2780. By then y has dropped some 1926, so from 1820 or higher it is still
    // above -1000.
    for (int frame = 0; frame < 4000 && !wrapped; ++frame) {
        stepFrames(1);
        const Vec2 now = fast->sprite->getPosition();
        // A drifting cloud only gains x, so a smaller x means it was put back.
        if (now.x < last.x) {
            wrapped = true;
            // The position beyond the edge is never seen, because the cloud is back at its start
            // within the same frame. It is worked out from the last one seen, adding 1.2 to x and
            // taking 0.6 from y.
            EXPECT_GT(last.x + 1.2f, 2780);
            EXPECT_GT(last.y - 0.6f, -1000);
            EXPECT_EQ(now, fast->start);
        }
        last = now;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(HudFixture, TheCloudFileHidesItsMainLayerAndTheCloudsTakeNoTouch) {
    Clouds* c = m->clouds;
    ASSERT_NE(c->mainLayer, nullptr) << "cloud_animation.ccbi was not read";
    EXPECT_FALSE(c->mainLayer->isVisible());
    EXPECT_EQ(c->getLocalZOrder(), 8);
    EXPECT_TRUE(c->isTouchEnabled());
    EXPECT_EQ(c->getTouchPriority(), 1);
    Touch t(1, Vec2(640, 360));
    // The layer listens for touches but does not claim them, so they stay free for whatever else
    // is listening.
    EXPECT_FALSE(c->onTouchBegan(&t));
}
