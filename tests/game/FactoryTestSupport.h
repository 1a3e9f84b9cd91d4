/*
 * Prepares a game world in which tests can place factories, link them by road and run production
 * on them. SetUp builds on the world fixture, then fills the game's product, item and text lists
 * and keeps one factory record that factoryAt later copies onto each building. Placed buildings go
 * both into the world and into the game's building list, while sessions are only built and handed
 * back. The remaining helpers read a column of the stored buildings or load a table again, so a
 * test can compare saved state with live state.
 */
#pragma once
// A factory of the tea line on the map fixture: its shop record, two products, its material
// and its bonus items, a way to connect it to the main road, and production sessions.
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "buildings/Factory.h"
#include "buildings/FactoryActions.h"
#include "buildings/Item.h"
#include "buildings/ResearchCenter.h"
#include "buildings/TrainingCenter.h"

class FactoryFixture : public WorldFixture {
protected:
    // The base SetUp must run first, because the steps below already use the game object.
    void SetUp() override {
        WorldFixture::SetUp();
        // The built pictures when there are some, so that the screenshots show the game's own.
        if (!haveBuiltDatabase())
            for (int level = 1; level <= 5; ++level)
                writePng("images/game_assets/factory/tea_factory_" + std::to_string(level) + ".png", 384, 330,
                         fixtures::argb(60, 120, 200 - 10 * level));
        // The signature stands for two strings and an int with no result, so the handler returns
        // an empty string. The int arrives as text like the other arguments.
        eng::JavaBridge::getInstance()->registerStaticMethod(
            FBJavaLoginClassName, "showNotification", "(Ljava/lang/String;Ljava/lang/String;I)V",
            [this](const std::vector<std::string>& a) {
                notifications.push_back(a);
                return std::string();
            });
        record = factoryRecord("tea_factory", 120);
        record->upgradeCost = 8;
        record->requiredConmat = 4;
        product("green_tea_product", 100, "Green Tea", "green_tea.png");
        product("masala_chai_product", 60, "Masala Chai", "masala_chai.png");
        // Two rows carry tea_factory and Cocoa carries coffee_factory, so a selection by the tea
        // type has one row to leave out.
        game->items.push_back({"Herbal Extract", "herbal_extract", "tea_factory"});
        game->items.push_back({"Conmat", "conmat", "tea_factory"});
        game->items.push_back({"Cocoa", "cocoa", "coffee_factory"});
        for (auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
                 {"factory_action_buildhouse", "Build a house"},
                 {"factory_action_maxlevel", "At the top level"},
                 {"factory_action_notrainingcenter", "No training centre"},
                 {"factory_action_allworkerstrained", "All trained"},
                 {"trainingcenter_busy", "Centre busy"},
                 {"factory_action_nornd", "No research centre"},
                 {"factory_action_noworkers", "No workers"},
                 {"upgrade_to_assign", "Upgrade to assign more"},
                 {"prod_not_researched", "Not researched"},
                 {"production_info", "Workers make one unit each"},
             })
            game->gameText[key] = text;
    }

    // The reference points into the game's product list; finish using it before adding another
    // product, since growth of the list can move its elements.
    GameClass::Product& product(const std::string& id, float seconds, const std::string& name,
                                const std::string& image) {
        GameClass::Product p;
        p.productId = id;
        p.productName = name;
        p.productImage = image;
        p.researchCenter = "tea_rnd";
        p.pCost = 10;
        p.pBmCost = 5;
        p.pSpeedupCost = 3;
        p.pTime = seconds;
        p.pXpGain = 7;
        p.pMatCountRequired = 2;
        p.researched = true;
        game->products.push_back(p);
        return game->products.back();
    }

    // A constructed tea factory with its footprint at `anchor`, `assigned` workers in it.
    Factory* factoryAt(eng::Vec2 anchor, int uid = 101, int assigned = 3, int level = 1) {
        // Needs the record from SetUp. Give each further factory its own uid, because column looks
        // rows up by it.
        auto f = Factory::create();
        f->level = level;
        f->setBuildingType(record->type, record->rowOccupancy, record->colOccupancy, record->constructionTime,
                           record->cost);
        world->addChildAtTile(f.get(), "building", anchor);
        f->uid = uid;
        f->displayName = "Tea Factory";
        f->workerCapacity = record->workerCapacity;
        f->workersIncrement = record->workersIncrement;
        f->upgradePercent = record->upgradePercent;
        f->upgradeTime = record->upgradeTime;
        f->upgradeFactoryTo(level);
        f->assignedWorkers = assigned;
        f->setState(CONSTRUCTED);
        game->buildings.push_back(f.get());
        return f.get();
    }

    // The main road down column 50 and a road from the factory at (45, 45) to it.
    void connect() {
        // The flags mark which neighbours continue the road: y > 30 is false only at the top tile
        // and y < 60 only at the bottom one, so both ends stay open.
        for (int y = 30; y <= 60; ++y)
            world->placeRoadTile(0, y > 30, false, y < 60, false, world->getTileID(eng::Vec2(50, float(y))), false, true, 0);
        // Four tiles in row 44, one above the factory's anchor row. The tile at x = 49 meets the
        // column at 50, and x = 46 has no road before it.
        for (int x = 46; x <= 49; ++x)
            world->placeRoadTile(0, false, true, false, x > 46, world->getTileID(eng::Vec2(float(x), 44)), true, true, 0);
    }

    // Places a building of another kind with a fixed 2 by 2 footprint, finished unless the caller
    // passes a different state.
    template <class B>
    B* other(eng::Ptr<B> b, const std::string& type, eng::Vec2 tile, int uid, BuildingStates s = CONSTRUCTED) {
        b->setBuildingType(type, 2, 2, 60, 100);
        world->addChildAtTile(b.get(), "building", tile);
        b->uid = uid;
        b->displayName = type;
        b->setState(s);
        game->buildings.push_back(b.get());
        return b.get();
    }

    // The caller receives a new object that is not yet attached to the factory. Remaining time
    // equals the full time, so nothing has elapsed; seconds is independent of the product's own
    // time, which is 100 for green tea.
    ProductionSession* session(Factory* f, int seconds, const std::string& id = "green_tea_product") {
        auto* s = new ProductionSession();
        s->productId = id;
        s->factoryUid = f->uid;
        s->factoryType = f->buildingType;
        s->productionTime = s->remaining = seconds;
        s->speedUpCost = 3;
        s->xp = 7;
        s->timeStamp = std::to_string(now);
        return s;
    }

    // One column of the factory's Buildings row.
    std::string column(int uid, const std::string& name) {
        // The name is pasted into the SQL as it stands, and the fallback text tells a missing row
        // from an empty value.
        auto rows = query("SELECT " + name + " FROM Buildings WHERE UID = " + std::to_string(uid) + " AND World = 0");
        return rows.empty() ? "(no row)" : rows[0][0];
    }
    void loadTable(const std::string& table) {
        // The loading flag is up only during the call and ends false, whatever it was before.
        game->gameLoading = true;
        main->sqlHelper->openTableWithName(table);
        game->gameLoading = false;
    }

    // Change its numbers before calling factoryAt, which copies them into the building.
    GameClass::ShopFactory* record = nullptr;
    // The local notifications posted, as (title, text, seconds).
    std::vector<std::vector<std::string>> notifications;
};
