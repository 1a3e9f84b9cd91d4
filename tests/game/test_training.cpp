// Worker training: the train-workers popup's choice of batches, the training centre's
// countdown and speed-up, the workers it credits to the factory, and a training restored from
// the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/TrainWorkersPopup.h"
#include "buildings/TrainingCenter.h"

using namespace eng;

namespace {

// Drives training through the same popup buttons a player presses, then checks the result in the
// live buildings, on the labels and in the working copy of the save. The fixture registers one
// shop entry whose numbers the tests count on: a batch takes 60 seconds and speeding it up costs
// 3. Tests place a factory with UID 101 and a centre with UID 102, and the popup is opened for
// that factory, so the factory has to stand first. Time passes only when a test steps it, which
// lets the checks fall one second before the end and exactly on it.
class TrainingTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        game->gameText["all_workers_trained"] = "No more untrained workers";
        game->gameText["tap_on_factory"] = "Tap a factory";
        game->gameText["trainworkers_title"] = "Train Workers";
        auto* rec = new GameClass::ShopTrainingCenter();
        rec->type = "tea_training";
        rec->timeToTrain = 60;
        rec->trainingSpeedUpCost = 3;
        game->shopTrainingCenters.push_back(rec);
    }

    // The popup offers the difference between the two counts: 35 assigned and 10 trained leaves 25
    // workers to train.
    Factory* factory(int assigned, int trained) {
        auto f = Factory::create();
        f->level = 1;
        Factory* b = standing(f, "tea_factory", Vec2(50, 60), CONSTRUCTED, 101);
        b->assignedWorkers = assigned;
        b->trainedWorkers = trained;
        return b;
    }
    TrainingCenter* centre() {
        return standing(TrainingCenter::create(), "tea_training", Vec2(40, 40), CONSTRUCTED, 102);
    }
    TrainWorkersPopup* openPopup() {
        game->showPopUp(TRAIN_WORKERS_POPUP, "tea_factory", 101);
        return dynamic_cast<TrainWorkersPopup*>(game->popupFor(TRAIN_WORKERS_POPUP));
    }
    // Gives null when the popup has no such child or the child is not a ControlButton. Callers use
    // the result unchecked, so a renamed button crashes the test instead of failing an
    // expectation.
    ControlButton* button(TrainWorkersPopup* p, const std::string& name) {
        return dynamic_cast<ControlButton*>(p->findByName(name));
    }
    // Each saved row comes back as one string with its columns joined by "|" and an empty column
    // written as NULL, in the order of the SELECT. Changing the column order means changing the
    // expected strings in the tests.
    std::vector<std::string> row(int uid) {
        auto rows = sqlRows(workingCopy(), "SELECT State, TraineeCount, ParentType, ParentUID, TrainedWorkers "
                                           "FROM Buildings WHERE UID = " + std::to_string(uid));
        return rows;
    }
    // Trains `batches` batches through the popup.
    TrainingCenter* startTraining(int batches) {
        TrainingCenter* c = centre();
        TrainWorkersPopup* p = openPopup();
        // ASSERT_NE cannot be used here because it expands to a plain return, which does not
        // compile in a function that returns a value. Hence the EXPECT followed by an early
        // return.
        EXPECT_NE(p, nullptr);
        if (!p) return c;
        for (int i = 0; i < batches; ++i) button(p, "trainPlus")->activate();
        button(p, "trainButton")->activate();
        stepFrames(1);
        return c;
    }
};

TEST_F(TrainingTest, ThePlusButtonStopsAtTheUntrainedWorkersAndAtFiveBatches) {
    struct Case {
        int assigned, trained, batchesAllowed;
    };
    // A batch is ten workers and only full batches count. With 35 assigned and 10 trained, 25 are
    // left, so two batches fit and 5 workers remain. With 200 and 20, 180 are left, but the limit
    // of five batches applies first and the label ends at 130/200. Nine untrained workers do not
    // make a batch.
    for (const Case& c : {Case{35, 10, 2}, Case{100, 0, 5}, Case{200, 20, 5}, Case{10, 10, 0}, Case{9, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.assigned) + " assigned, " + std::to_string(c.trained) + " trained");
        // Each case places its buildings under the same UIDs 101 and 102, so those of the previous
        // case have to go first.
        game->buildings.clear();
        kept.clear();
        factory(c.assigned, c.trained);
        centre();
        TrainWorkersPopup* p = openPopup();
        ASSERT_NE(p, nullptr);
        const int untrained = c.assigned - c.trained;
        EXPECT_EQ(p->workerNoText->getString(), std::to_string(untrained) + "/" + std::to_string(c.assigned));
        EXPECT_FALSE(button(p, "trainButton")->isEnabled());
        for (int i = 0; i < c.batchesAllowed; ++i) {
            button(p, "trainPlus")->activate();
            EXPECT_TRUE(p->fillBars[i]->isVisible());
        }
        EXPECT_EQ(p->batches, c.batchesAllowed);
        EXPECT_EQ(p->workerNoText->getString(),
                  std::to_string(untrained - 10 * c.batchesAllowed) + "/" + std::to_string(c.assigned));
        EXPECT_EQ(button(p, "trainButton")->isEnabled(), c.batchesAllowed > 0);
        // Empties the notice so that the text read below can only come from the press that
        // follows, not from an earlier case.
        if (main()->feedback->label) main()->feedback->label->setString("");
        button(p, "trainPlus")->activate();
        EXPECT_EQ(p->batches, c.batchesAllowed) << "one press too many";
        EXPECT_EQ(noticeText(), "No more untrained workers");
        // With all segments filled there is no next bar, and the index would run past the last
        // one.
        if (c.batchesAllowed < TrainWorkersPopup::kSegments) {
            EXPECT_FALSE(p->fillBars[c.batchesAllowed]->isVisible());
        }

        // Minus takes back a batch at a time; at none the train button is off again.
        for (int i = 0; i < c.batchesAllowed; ++i) button(p, "trainMinus")->activate();
        EXPECT_EQ(p->batches, 0);
        EXPECT_EQ(p->workerNoText->getString(), std::to_string(untrained) + "/" + std::to_string(c.assigned));
        EXPECT_FALSE(button(p, "trainButton")->isEnabled());
        for (Node* s : p->fillBars) EXPECT_FALSE(s->isVisible());
        button(p, "trainClose")->activate();
        stepFrames(1);
        EXPECT_FALSE(game->isPopupOpen(TRAIN_WORKERS_POPUP));
    }
}

TEST_F(TrainingTest, ABatchRunsItsTimeThenCreditsTheFactoryOnce) {
    Factory* f = factory(35, 10);
    TrainingCenter* c = startTraining(2);
    EXPECT_FALSE(game->isPopupOpen(TRAIN_WORKERS_POPUP)) << "the train button closes the popup";
    ASSERT_EQ(c->state, TRAINING_PROGRESS);
    // Two batches make 20 trainees. The row also names the factory by type and UID, which is how a
    // restored training finds whom to credit.
    EXPECT_EQ(row(102), (std::vector<std::string>{"TRAINING_PROGRESS|20|tea_factory|101|NULL"}));
    ASSERT_NE(c->trainingBubble, nullptr);
    EXPECT_EQ(c->trainingBubble->getParent(), m->world);
    EXPECT_EQ(c->trainingBubble->getLocalZOrder(), 40000001);
    EXPECT_EQ(java->callsOf("showNotification").size(), 1u);

    // Stops at 59 of the 60 seconds, so that both an early finish and a late one would show.
    stepSeconds(59);
    EXPECT_EQ(c->state, TRAINING_PROGRESS);
    EXPECT_EQ(c->trainingRemaining, 1);
    EXPECT_EQ(c->trainingLabel->getString(), "1s");
    EXPECT_EQ(f->trainedWorkers, 10);

    stepSeconds(1);
    EXPECT_EQ(c->state, CONSTRUCTED);
    EXPECT_EQ(f->trainedWorkers, 30);
    EXPECT_EQ(c->trainingBubble, nullptr);
    // Finishing clears the trainee count and the link to the factory along with the state, so the
    // saved row holds nothing that could be credited again.
    EXPECT_EQ(row(102), (std::vector<std::string>{"CONSTRUCTED|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT TrainedWorkers FROM Buildings WHERE UID = 101"), "30");

    // Runs on past the end, since a countdown that kept ticking would credit the 20 trainees a
    // second time and give 50.
    stepSeconds(5);
    EXPECT_EQ(f->trainedWorkers, 30) << "credited once";
}

TEST_F(TrainingTest, SpeedingUpCreditsAtOnceAndWithoutTheCashChangesNothing) {
    Factory* f = factory(50, 0);
    TrainingCenter* c = startTraining(3);
    ASSERT_EQ(c->state, TRAINING_PROGRESS);

    // One short of the price of 3, so the press must leave the state, the workers and the cash
    // alone.
    setMoney(0, 2, 0);
    c->trainingSpeedUpButton->activate();
    EXPECT_EQ(c->state, TRAINING_PROGRESS);
    EXPECT_EQ(f->trainedWorkers, 0);
    EXPECT_EQ(game->getPlayerBankMoney(), 2);

    setMoney(0, 10, 0);
    c->trainingSpeedUpButton->activate();
    EXPECT_EQ(f->trainedWorkers, 30) << "credited at once";
    EXPECT_EQ(game->getPlayerBankMoney(), 7);
    // Written in the same action: a restart cannot find the paid batch still running.
    EXPECT_EQ(row(102), (std::vector<std::string>{"CONSTRUCTED|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(sqlOne(workingCopy(), "SELECT TrainedWorkers FROM Buildings WHERE UID = 101"), "30");
    stepSeconds(1);
    EXPECT_EQ(c->state, CONSTRUCTED);
    EXPECT_EQ(c->trainingBubble, nullptr);
    // The bubble is recognised by its z-order among the world's children. A null pointer in the
    // centre alone would not prove that the node has left the map.
    for (const auto& child : m->world->getChildren()) EXPECT_NE(child->getLocalZOrder(), 40000001);
    stepSeconds(60);
    EXPECT_EQ(f->trainedWorkers, 30);
}

// A kill between two statements must not leave the workers credited with the batch still
// running (a restart would credit them again), nor the BM cash taken without them.
TEST_F(TrainingTest, TheEndOfATrainingKilledAtAnyStatementLeavesTheSaveAsItWas) {
    sqlExec(workingCopy(), "INSERT INTO PlayerHUD VALUES (1, 100, 0, 10, 8, 60, 40, 1)");
    game->playerBankMoney = 10;
    Factory* f = factory(40, 0);
    f->saveMeToDB();
    struct Case {
        const char* what;
        // Setup and action are separate so that only the returned action is subjected to the
        // kills; whatever prepare does is already complete by then.
        std::function<std::function<void()>()> prepare;
    };
    // The cases depend on their order and share one centre. The first starts a batch, the second
    // speeds up that same batch, and the third starts another and takes it to its last second.
    const Case cases[] = {
        {"starting a batch",
         [&] {
             TrainingCenter* c = centre();
             c->saveMeToDB();
             TrainWorkersPopup* p = openPopup();
             EXPECT_NE(p, nullptr);
             button(p, "trainPlus")->activate();
             // The popup pointer is captured by value because it is a local of prepare, which has
             // returned by the time the action runs.
             return std::function<void()>([this, p] { button(p, "trainButton")->activate(); });
         }},
        {"speeding it up",
         [&] {
             auto* c = dynamic_cast<TrainingCenter*>(game->buildings.back());
             return std::function<void()>([c] { c->speedUpPressed(); });
         }},
        {"the last second of a batch",
         [&] {
             auto* c = dynamic_cast<TrainingCenter*>(game->buildings.back());
             TrainWorkersPopup* p = openPopup();
             EXPECT_NE(p, nullptr);
             button(p, "trainPlus")->activate();
             button(p, "trainButton")->activate();
             stepSeconds(59);
             // Calls the countdown directly for one second, so the action holds the finish itself
             // and not the rest of a stepped frame.
             return std::function<void()>([c] { c->trainingProgress(1); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> action = c.prepare();
        EXPECT_GE(expectAllOrNothing(action), 2);
        // Carries the action out for good, which the next case builds on.
        action();
    }
    // Two finished batches of ten, one sped up and one run to its end. Any credit left behind by
    // the interrupted tries would push this above 20.
    EXPECT_EQ(f->trainedWorkers, 20);
}

TEST_F(TrainingTest, TappingTheCentreOnlyGivesTheHint) {
    TrainingCenter* c = centre();
    c->singleTapHadler();
    EXPECT_EQ(noticeText(), "Tap a factory");
    EXPECT_TRUE(game->openPopups().empty());
}

TEST_F(TrainingTest, ATrainingRestoredFromTheSaveGoesOnWithWhatIsLeft) {
    struct Case {
        const char* what;
        const char* elapsed;  // the platform's answer; negative for a stamp from the future
        // The 60 seconds less the elapsed time, kept between 0 and 60: 25 elapsed leaves 35, 500
        // leaves 0, and -300 counts as no time passed and leaves 60.
        int remainingAtLoad;
        // A training that ended while the game was closed still loads as running and finishes on
        // the first tick, so it needs 1 second although nothing remains.
        int secondsToFinish;
        int trainees;  // saved
        int credited;  // the factory has 40 workers
    };
    const Case cases[] = {
        {"running", "25", 35, 35, 20, 20},
        {"finished while closed", "500", 0, 1, 20, 20},
        {"stamp from the future", "-300", 60, 60, 20, 20},
        {"more trainees than the factory has workers", "25", 35, 35, 500, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the reload, because loading turns it into the remaining time. The saved stamp
        // is the same in each case; only this answer differs.
        java->elapsed = c.elapsed;
        reloadFrom(
                "INSERT INTO ShopFactories VALUES ('Tea Factory', 'tea_factory', 100, 1, 1, 10, 5, 4, 4, 60, 1, '0', "
                "60, 10, 60, 10, 5, 50, 6);"
                "INSERT INTO ShopTrainingCenters VALUES ('Tea School', 'tea_training', 100, 1, 1, 10, 5, 4, 4, 60, 1, "
                "'0', 50, 6, 60, 3);"
                "INSERT INTO LevelUpData VALUES (1, 0), (2, 100);"
                "INSERT INTO PlayerHUD VALUES (1, 500, 0, 5, 50, 60, 40, 1);"
                "INSERT INTO UniqueCounters VALUES ('allBuildingCounter', 2, 0);"
                "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, AssignedWorkers, "
                "TrainedWorkers, World) VALUES (101, 'tea_factory', 5060, 1, 'CONSTRUCTED', 0, '0', 40, 0, 0);"
                "INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, TraineeCount, "
                "ParentUID, ParentType, World) VALUES (102, 'tea_training', 4040, -1, 'TRAINING_PROGRESS', 0, "
                "'1699999000', " + std::to_string(c.trainees) + ", 101, 'tea_factory', 0)");
        ASSERT_EQ(game->buildings.size(), 2u);
        auto* f = dynamic_cast<Factory*>(game->buildings[0]);
        auto* t = dynamic_cast<TrainingCenter*>(game->buildings[1]);
        ASSERT_TRUE(f && t);
        EXPECT_EQ(t->state, TRAINING_PROGRESS);
        EXPECT_EQ(t->trainingRemaining, c.remainingAtLoad);
        // The saved count is loaded unchanged, even 500. The limit of 40 assigned workers takes
        // effect only when the factory is credited.
        EXPECT_EQ(t->traineeCount, c.trainees);
        ASSERT_NE(t->trainingBubble, nullptr);

        // For the training that finished while closed this steps zero seconds, so the checks below
        // see it just as it was loaded.
        stepSeconds(c.secondsToFinish - 1);
        EXPECT_EQ(t->state, TRAINING_PROGRESS);
        EXPECT_EQ(f->trainedWorkers, 0) << "no early finish";
        stepSeconds(1);
        EXPECT_EQ(t->state, CONSTRUCTED);
        EXPECT_EQ(f->trainedWorkers, c.credited);
        EXPECT_EQ(sqlOne(workingCopy(), "SELECT TrainedWorkers FROM Buildings WHERE UID = 101"),
                  std::to_string(c.credited));
        game->buildings.clear();
    }
}

}  // namespace
