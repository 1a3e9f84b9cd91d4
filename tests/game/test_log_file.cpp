// The log file in the data folder: bounded by rotation, and on disk line by line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "LogFile.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own temporary folder and a log path inside it. The file at that path does not
// exist until a test opens a LogFile on it, and TearDown removes the folder with whatever rotation
// left there.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testdirs::makeTempFolder("smokestack-logfile");
        path = dir + "/smokestack.log";
    }
    void TearDown() override {
        testdirs::removeFolder(dir);
    }
    // Lines come back without their newline. A file that does not exist gives an empty vector,
    // since the first getline on the unopened stream fails.
    static std::vector<std::string> lines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    std::string dir, path;
};

TEST_F(LogFileTest, RotatesIntoOneOlderFileAndKeepsTheNewestLinesInOrder) {
    LogFile log;
    std::string error;
    // With its newline a line takes 7 or 8 bytes, so the 40 lines come to 10 * 7 + 30 * 8 = 310
    // bytes. That is more than two files of 100 bytes can hold, so the oldest lines have to be
    // dropped.
    ASSERT_TRUE(log.open(path, 100, error)) << error;
    std::vector<std::string> written;
    for (int i = 0; i < 40; ++i) {
        written.push_back("line " + std::to_string(i));
        log.write(written.back());
    }
    ASSERT_TRUE(fs::exists(path + ".1"));
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_LE(fs::file_size(path), 100u);
    EXPECT_LE(fs::file_size(path + ".1"), 100u);
    // The older file followed by the current one: an unbroken run ending with the last line.
    std::vector<std::string> kept = lines(path + ".1");
    for (auto& l : lines(path)) kept.push_back(l);
    ASSERT_GE(kept.size(), 10u);
    // Comparing with a tail of the same length allows old lines to be lost but no gap, repeat or
    // swap among those kept.
    std::vector<std::string> tail(written.end() - static_cast<long>(kept.size()), written.end());
    EXPECT_EQ(kept, tail);
}

TEST_F(LogFileTest, AppendsToTheFileOfTheLastRunAndRotatesItWhenFull) {
    {
        LogFile first;
        std::string error;
        ASSERT_TRUE(first.open(path, 1000, error)) << error;
        first.write("from the last run");
    }
    LogFile second;
    std::string error;
    ASSERT_TRUE(second.open(path, 1000, error)) << error;
    second.write("from this run");
    EXPECT_EQ(lines(path), (std::vector<std::string>{"from the last run", "from this run"}));

    LogFile small;
    // The file now holds 18 + 14 = 32 bytes, already over this limit of 20, so the next write has
    // to move it aside before adding its own line.
    ASSERT_TRUE(small.open(path, 20, error)) << error;
    small.write("next");
    EXPECT_EQ(lines(path + ".1"), (std::vector<std::string>{"from the last run", "from this run"}));
    EXPECT_EQ(lines(path), (std::vector<std::string>{"next"}));
}

TEST_F(LogFileTest, LinesAreOnDiskWhenTheProcessIsKilled) {
    // The kill has to hit a separate process. SIGKILL cannot be caught, so no destructor or stream
    // flush runs in the child, and the parent finds just what had already left the child's own
    // buffers.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LogFile log;
        std::string error;
        // _exit leaves without running the exit handlers copied from the parent test process.
        // Codes 3 and 4 end the child normally, so the WIFSIGNALED check below fails and prints
        // the status.
        if (!log.open(path, LogFile::kDefaultMaxBytes, error)) _exit(3);
        log.write("Running query: SELECT 1");
        log.write("the last line before the kill");
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(lines(path), (std::vector<std::string>{"Running query: SELECT 1", "the last line before the kill"}));
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedGivesTheReason) {
    LogFile log;
    std::string error;
    // Opening does not create the folders above the file. The error has to carry both the full
    // path and the system's text for the cause.
    EXPECT_FALSE(log.open(dir + "/no/such/folder/smokestack.log", 1000, error));
    EXPECT_NE(error.find(dir + "/no/such/folder/smokestack.log"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    log.write("nowhere to go");  // must not crash
    EXPECT_FALSE(log.isOpen());
}

}  // namespace
