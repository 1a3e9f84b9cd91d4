#pragma once
// Shared set-up for tests that run game objects without a window: a headless director,
// the built assets on the search paths, a fresh writable folder per test, the engine's log
// captured, and a stand-in clock for the Java side's time stamps.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "../support/TempFolder.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "effects/Feedback.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/JavaBridge.h"
#include "eng/Log.h"
#include "eng/WorkScope.h"
#include "persistence/CoreXMLParser.h"
#include "persistence/DataTransfer.h"
#include "persistence/SQLHelper.h"
#include "platform/FacebookInterface.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"
#include "ui/Hud.h"
#include "world/World.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tempRoot = testdirs::makeTempFolder("smokestack-test");
        writableDir = tempRoot + "/data/";
        extraAssets = tempRoot + "/assets/";
        std::filesystem::create_directories(extraAssets + "XML");

        director = eng::Director::getInstance();
        director->setBackend(eng::createHeadlessBackend());
        director->setDesignResolutionSize(1280, 720);
        director->setAnimationInterval(1.0 / 60);
        useSearchPaths();
        eng::FileUtils::getInstance()->setWritablePath(writableDir);

        eng::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
        Utility::isMusicOn = true;
        installClock();
    }

    void TearDown() override {
        shutDownGame();
        eng::Director::destroyInstance();
        eng::JavaBridge::getInstance()->clear();
        eng::setLogSink(nullptr);
        testdirs::removeFolder(tempRoot);
    }

    // ---- assets ----
    static std::string assetDir() {
        const char* dir = std::getenv("SMOKESTACK_ASSET_DIR");
        return dir ? dir : "";
    }
    // Files put under extraAssets (e.g. "XML/GameData.db3") are found before the built ones.
    void useSearchPaths() {
        std::vector<std::string> paths{extraAssets};
        if (!assetDir().empty()) {
            paths.push_back(assetDir());
            paths.push_back(assetDir() + "/art_assets/1280x720_v3/Resources");
        }
        eng::FileUtils::getInstance()->setSearchPaths(paths);
    }
    bool haveBuiltDatabase() const {
        return !assetDir().empty() && std::filesystem::exists(assetDir() + "/XML/GameData.db3");
    }

    // ---- the Java side's clock: epoch seconds the test sets ----
    void installClock() {
        auto* bridge = eng::JavaBridge::getInstance();
        bridge->registerStaticMethod(FBJavaLoginClassName, "getCurrentTime", "()Ljava/lang/String;",
                                     [this](const std::vector<std::string>&) { return std::to_string(now); });
        bridge->registerStaticMethod(FBJavaLoginClassName, "timeElapsedSince", "(Ljava/lang/String;)Ljava/lang/String;",
                                     [this](const std::vector<std::string>& a) {
                                         long long stamp = a.empty() ? 0 : std::atoll(a[0].c_str());
                                         return std::to_string(stamp > 0 && now > stamp ? now - stamp : 0);
                                     });
    }
    long long now = 1700000000;
    eng::Director* director = nullptr;

    // ---- the game's long-lived objects, made the way MainClass::initGame makes them ----
    // Stops before loading, so a test can change the files first; call load() to go on.
    GameClass* bootGame() {
        MainClass* m = MainClass::getInstance();
        eng::Director::getInstance()->runWithScene(m);
        GameComposition parts;
        parts.clouds = false;
        parts.notices = true;  // before loading, so the load's notices show at once
        return m->composeGame(parts);
    }
    GameClass* startGame() {
        GameClass* g = bootGame();
        g->parseGameData();
        return g;
    }
    // Ends the process's game objects, as quitting does; files stay.
    void shutDownGame() {
        if (MainClass::hasInstance()) {
            eng::Director::getInstance()->runWithScene(nullptr);
            MainClass::destroyInstance();
        }
        CoreXMLParser::destroyInstance();
    }
    GameClass* restartGame() {
        shutDownGame();
        return startGame();
    }
    MainClass* main() { return MainClass::getInstance(); }
    // Runs the menu as the program does (Play then builds the game for real).
    MainClass* launch() {
        MainClass* m = MainClass::getInstance();
        m->initialize();
        eng::Director::getInstance()->runWithScene(m);
        return m;
    }
    void stepSeconds(double s) { stepFrames(static_cast<int>(s * 60 + 0.5)); }
    void stepFrames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->stepFrame(false);
    }
    std::string noticeText() {
        Feedback* f = main()->feedback;
        return f && f->label ? f->label->getString() : std::string();
    }

    // ---- log ----
    std::vector<std::string> logSnapshot() {
        std::lock_guard<std::mutex> lock(logMutex);
        return logLines;
    }
    bool logged(const std::string& part) {
        for (const auto& l : logSnapshot())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clearLog() {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.clear();
    }

    // ---- files and databases ----
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void writeFile(const std::string& path, const std::string& data) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << data;
    }
    // Runs SQL on a database file (created when missing); fails the test on an error.
    static void sqlExec(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
        std::string message = err ? err : "";
        sqlite3_free(err);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
    }
    // Every row of a query, each value as text ("NULL" for SQL NULL), joined by "|".
    static std::vector<std::string> sqlRows(const std::string& path, const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << path;
            return rows;
        }
        auto collect = [](void* out, int argc, char** argv, char**) {
            std::string row;
            for (int i = 0; i < argc; ++i) row += (i ? "|" : "") + std::string(argv[i] ? argv[i] : "NULL");
            static_cast<std::vector<std::string>*>(out)->push_back(row);
            return 0;
        };
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), collect, &rows, &err) != SQLITE_OK) ADD_FAILURE() << (err ? err : "") << "\n" << sql;
        sqlite3_free(err);
        sqlite3_close(db);
        return rows;
    }
    static std::string sqlOne(const std::string& path, const std::string& sql) {
        auto rows = sqlRows(path, sql);
        return rows.empty() ? std::string("<no row>") : rows.front();
    }
    std::string workingCopy() const { return writableDir + "GameData.db3"; }

    // ---- all or nothing ----
    // Every row of every table, sorted, as one text. Opened for writing, as the game opens it,
    // so that a journal a killed process left behind is rolled back first.
    static std::string saveSnapshot(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return "<cannot open>";
        }
        std::vector<std::string> tables;
        auto names = [](void* out, int, char** argv, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(argv[0] ? argv[0] : "");
            return 0;
        };
        sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", names, &tables, nullptr);
        std::string out;
        for (const std::string& t : tables) {
            std::vector<std::string> rows;
            auto collect = [](void* o, int argc, char** argv, char**) {
                std::string row;
                for (int i = 0; i < argc; ++i) row += (i ? "|" : "") + std::string(argv[i] ? argv[i] : "NULL");
                static_cast<std::vector<std::string>*>(o)->push_back(row);
                return 0;
            };
            sqlite3_exec(db, ("SELECT * FROM \"" + t + "\"").c_str(), collect, &rows, nullptr);
            std::sort(rows.begin(), rows.end());
            out += "[" + t + "]\n";
            for (const auto& r : rows) out += r + "\n";
        }
        sqlite3_close(db);
        return out;
    }

    // Runs `action` as one unit of work (as one tap is) in a child process that is killed just
    // before its k-th statement (the commit counts), for k = 1, 1 + stride, ... up to the last.
    // After every kill the save must hold exactly what it held before the action. Returns the
    // number of statements the whole action runs; the action itself is not run here.
    int expectAllOrNothing(const std::function<void()>& action, int stride = 1) {
        MainClass::installWorkHooks();
        const std::string before = saveSnapshot(workingCopy());
        const std::string bytes = readFile(workingCopy());
        auto runChild = [&](int stopAt, int fd) {
            pid_t pid = fork();
            if (pid != 0) return pid;
            int count = 0;
            SQLHelper::beforeStatement = [&](const std::string&) {
                if (++count == stopAt) _exit(0);  // as a kill would: no clean-up, no commit
            };
            {
                eng::WorkScope unit;
                action();
            }
            if (fd >= 0 && write(fd, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) _exit(2);
            _exit(0);
        };
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "no pipe";
            return 0;
        }
        pid_t counter = runChild(-1, fds[1]);
        close(fds[1]);
        int statements = 0;
        if (read(fds[0], &statements, sizeof statements) != static_cast<ssize_t>(sizeof statements)) statements = 0;
        close(fds[0]);
        int status = 0;
        waitpid(counter, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the action did not run to its end";
        EXPECT_NE(saveSnapshot(workingCopy()), before) << "the action changed nothing";
        writeFile(workingCopy(), bytes);  // that run committed: each kill starts from the save as it was
        for (int k = 1; k <= statements; k = (k == statements) ? k + 1 : std::min(k + stride, statements)) {
            pid_t pid = runChild(k, -1);
            waitpid(pid, &status, 0);
            EXPECT_EQ(saveSnapshot(workingCopy()), before) << "killed before statement " << k << " of " << statements;
        }
        return statements;
    }

    std::string tempRoot, writableDir, extraAssets;

private:
    std::mutex logMutex;
    std::vector<std::string> logLines;
};
