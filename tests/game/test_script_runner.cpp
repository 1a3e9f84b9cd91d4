// Scripted runs: which scripts are refused when they load, and that a step that cannot do
// its work fails with the reason instead of passing or doing nothing.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "ScriptRunner.h"
#include "app/StateDump.h"

namespace {

class ScriptRunnerTest : public GameFixture {
protected:
    // Steps frames as the program does; true when the script ended within `frames`.
    bool run(ScriptRunner& r, int frames) {
        // onFrame returns false once the script is over, whether it finished or failed, so a true
        // result here says nothing about success and callers ask failed() as well. False means it
        // was still going after `frames` frames.
        for (int i = 0; i < frames; ++i) {
            director->stepFrame(false);
            if (!r.onFrame()) return true;
        }
        return false;
    }
    // An empty `part` is found in any text, so a case with an empty reason must not lean on this
    // check.
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(ScriptRunnerTest, OnlyARegularFileIsReadAsAScript) {
    writeFile(tempRoot + "/ok.txt", "wait 0.5\n");
    struct Case {
        std::string path;
        bool loads;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {tempRoot + "/ok.txt", true, ""},
        {tempRoot, false, "is not a regular file"},
        {tempRoot + "/missing.txt", false, "No such file"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        std::string error;
        EXPECT_EQ(r.load(c.path, error), c.loads) << c.path;
        if (!c.loads) {
            EXPECT_TRUE(has(error, c.path)) << error;
            EXPECT_TRUE(has(error, c.reason)) << error;
        }
    }
}

TEST_F(ScriptRunnerTest, WaitsAndDragsBeyondTheLongestStepAreRefusedWithTheirLine) {
    struct Case {
        std::string script;
        std::string refusal;  // "" when the script loads
    };
    // The longest step allowed is 366 days of 86400 s, which is 31622400 s; one second more is
    // refused. At 60 frames a second, 35791395 s would be 2147483700 frames, just above the int
    // limit of 2147483647. 1e400 is beyond the range of a double.
    const std::vector<Case> cases = {
        {"# a year and a day\nwait 31622400\ndrag 1 2 3 4 31622400\n", ""},
        {"wait 1\nwait 35791395\n", "line 2: wait 35791395 s is too long"},  // its frames overflowed an int
        {"drag 10 10 200 200 35791395\n", "line 1: drag 35791395 s is too long"},
        {"wait 31622401\n", "line 1: wait"},
        {"wait 1e400\n", "line 1: '1e400' is not a number"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        std::string error;
        const bool loaded = r.loadFromString(c.script, error);
        EXPECT_EQ(loaded, c.refusal.empty()) << c.script;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(has(error, c.refusal)) << c.script << ": " << error;
        }
    }
}

TEST_F(ScriptRunnerTest, AYearLongWaitOrDragKeepsGoing) {
    const std::string dump = tempRoot + "/after.json";
    for (const std::string step : {"wait 31622400", "drag 100 100 200 200 31622400"}) {
        ScriptRunner r;
        std::string error;
        // The dump serves as a marker: its file would appear as soon as the long step gave way to
        // the next one.
        ASSERT_TRUE(r.loadFromString(step + "\ndump " + dump + "\n", error)) << error;
        // 120 frames are a tiny part of a year, so the script must still be running. A step whose
        // frame count had gone wrong could end at once.
        EXPECT_FALSE(run(r, 120)) << step << " ended: " << r.error();
        EXPECT_FALSE(r.failed()) << r.error();
        EXPECT_FALSE(std::filesystem::exists(dump)) << step << " did not hold back the next step";
    }
}

TEST_F(ScriptRunnerTest, AGameStepWithTooLongADragFailsWithTheReason) {
    ScriptRunner::registerPointCommand("drag-for-ages", 0, "drag-for-ages",
                                       [](const std::vector<std::string>&, std::vector<eng::Vec2>& points,
                                          float& seconds, std::string&) {
                                           points = {eng::Vec2(100, 100), eng::Vec2(300, 300)};
                                           // The duration is set while the step runs, where the
                                           // check at load time can't see it. The script therefore
                                           // loads, and the limit of 31622400 s has to be applied
                                           // again here.
                                           seconds = 1e9f;
                                           return true;
                                       });
    ScriptRunner r;
    std::string error;
    ASSERT_TRUE(r.loadFromString("wait 0.1\ndrag-for-ages\n", error)) << error;
    EXPECT_TRUE(run(r, 60));
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(has(r.error(), "script line 2 (drag-for-ages): ")) << r.error();
    EXPECT_TRUE(has(r.error(), "too long")) << r.error();
}

TEST_F(ScriptRunnerTest, AScreenshotOrDumpThatCannotBeWrittenFailsTheStepWithTheReason) {
    writeFile(tempRoot + "/plain", "a file, not a folder");
    struct Case {
        std::string step, reason;
    };
    // On Linux a write to /dev/full fails with ENOSPC, so it plays the part of a full disk.
    const std::string full = std::string(": ") + std::strerror(ENOSPC);
    const std::vector<Case> cases = {
        {"screenshot /dev/full", "cannot write /dev/full" + full},
        {"dump /dev/full", "cannot write /dev/full" + full},
        {"screenshot " + tempRoot + "/plain/shot.png", tempRoot + "/plain is not a folder"},
        {"dump " + tempRoot + "/plain/state.json", tempRoot + "/plain is not a folder"},
    };
    for (const Case& c : cases) {
        ScriptRunner r;
        std::string error;
        // A step that swallowed its failure would go on to quit and end the script normally;
        // failed() would then be false and the case would be caught.
        ASSERT_TRUE(r.loadFromString(c.step + "\nquit\n", error)) << error;
        EXPECT_TRUE(run(r, 5));
        EXPECT_TRUE(r.failed()) << c.step << " passed";
        EXPECT_TRUE(has(r.error(), "script line 1")) << r.error();
        EXPECT_TRUE(has(r.error(), c.reason)) << c.step << ": " << r.error();
    }
}

TEST_F(ScriptRunnerTest, TheDumpNamesWhyItCouldNotBeWritten) {
    struct Case {
        std::string path;
        int err;
    };
    // ENOENT shows that a missing folder is not created on the way, and EISDIR comes from naming
    // the folder itself as the file. The whole message is compared, so the path and the system's
    // reason must both be exact.
    const std::vector<Case> cases = {
        {"/dev/full", ENOSPC},
        {tempRoot + "/missing/state.json", ENOENT},
        {tempRoot, EISDIR},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(StateDump::writeToFile(c.path, &error)) << c.path;
        EXPECT_EQ(error, "cannot write " + c.path + ": " + std::strerror(c.err));
    }
}

}  // namespace
