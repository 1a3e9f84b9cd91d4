#pragma once
// Buildings on a bare game: the scene, a game-state object, a quest manager and a plain map
// layer, with a database copied into the writable folder. No zone is loaded, so each test
// places exactly the buildings it talks about.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "../support/TestDatabase.h"
#include "GameFixture.h"
#include "app/MainClass.h"
#include "app/Utility.h"
#include "buildings/Building.h"
#include "effects/Feedback.h"
#include "eng/Audio.h"
#include "eng/FileUtils.h"
#include "eng/Layer.h"
#include "persistence/SQLHelper.h"
#include "quests/QuestManager.h"
#include "state/GameClass.h"

class BuildingFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        main = launch();
        // An empty game database with every table, where the game keeps its working copy.
        ASSERT_TRUE(testdb::makeDatabase(main->sqlHelper->workingCopyPath()));
        beforeComposing();
        game = main->composeGame(composition());
        auto layer = eng::Layer::create();
        layer->setName("testMap");
        main->addChild(layer, Z_MAP);
        map = layer;
        Utility::isMusicOn = true;
        game->constructionXP = 25;
        game->maintenanceXP = 7;
        game->gameText["commodity_no_money"] = "Not enough money";
        game->gameText["house_demolish"] = "Houses stay";
        game->gameText["rnd_demolish"] = "Research centres stay";
        game->gameText["demolision_cost"] = "You get back ";
    }

    // The state objects and the notice layer; the buildings stand on a plain layer of our own.
    virtual GameComposition composition() const {
        GameComposition parts;
        parts.world = false;
        parts.clouds = false;
        parts.hud = false;
        parts.notices = true;
        return parts;
    }
    // Files and rows that the composed parts read, once the database is there.
    virtual void beforeComposing() {}

    // A shop record for the kind of `type`, owned by the game's list.
    template <class Record>
    Record* addShopRecord(std::vector<Record*>& list, const std::string& type, int rows, int cols, int time,
                          int cost) {
        auto* r = new Record();
        r->type = type;
        r->displayName = type;
        r->rowOccupancy = rows;
        r->colOccupancy = cols;
        r->constructionTime = time;
        r->cost = cost;
        r->speedUpCost = 4;
        r->resalePercent = 30;
        r->maintenanceCost = 50;
        r->maintenanceTime = 6;
        list.push_back(r);
        return r;
    }

    // Puts a building on the map at `tile` the way a purchase does (without the World's
    // screen placement) and registers it with the game.
    template <class B>
    B* place(eng::Ptr<B> b, const std::string& type, int rows, int cols, int time, int cost, eng::Vec2 tile,
             int uid) {
        b->setBuildingType(type, rows, cols, time, cost);
        map->addChild(b.get(), 10);
        b->setAnchorTile(tile);
        b->uid = uid;
        b->displayName = type;
        game->buildings.push_back(b.get());
        return b.get();
    }

    // Rows of the working copy.
    std::vector<std::vector<std::string>> query(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open(main->sqlHelper->workingCopyPath().c_str(), &db) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << main->sqlHelper->workingCopyPath();
            sqlite3_close(db);
            return rows;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db) << " in " << sql;
            sqlite3_close(db);
            return rows;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }

    void sqliteExec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(main->sqlHelper->workingCopyPath().c_str(), &db), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    std::string noticeText() const {
        return main->feedback && main->feedback->label ? main->feedback->label->getString() : std::string();
    }

    MainClass* main = nullptr;
    GameClass* game = nullptr;
    eng::Layer* map = nullptr;
};
