#pragma once
// Small crafted databases and XML saves for the state and persistence tests.
#include <optional>
#include <utility>

#include "../support/TestDatabase.h"
#include "GameFixture.h"
#include "buildings/Building.h"

using Column = std::pair<std::string, std::optional<std::string>>;

// Hands one row to a row handler as SQLite would (parallel texts, null for NULL).
template <class Owner>
void feedRow(Owner* owner, void (Owner::*handler)(int, char**, char**), const std::vector<Column>& columns) {
    std::vector<std::string> names, values;
    for (const auto& [n, v] : columns) {
        names.push_back(n);
        values.push_back(v.value_or(""));
    }
    std::vector<char*> nameP, valueP;
    for (size_t i = 0; i < columns.size(); ++i) {
        nameP.push_back(names[i].data());
        valueP.push_back(columns[i].second ? values[i].data() : nullptr);
    }
    (owner->*handler)(static_cast<int>(columns.size()), valueP.data(), nameP.data());
}

class StateFixture : public GameFixture {
protected:
    std::string shippedCopy() const { return extraAssets + "XML/GameData.db3"; }

    // A shipped database with every table and `extraSql` (content rows, a PlayerHUD row...).
    void makeShippedDatabase(const std::string& extraSql) { ASSERT_TRUE(testdb::makeDatabase(shippedCopy(), extraSql)); }
    // A working copy as a running game has it, without going through the first start.
    void makeWorkingCopy(const std::string& extraSql) { ASSERT_TRUE(testdb::makeDatabase(workingCopy(), extraSql)); }
    void writeDefaultXml(const std::string& name, const std::string& text) { writeFile(extraAssets + "XML/" + name, text); }
    void writePlayerXml(const std::string& name, const std::string& text) { writeFile(writableDir + name, text); }

    // A building standing on the map of the current zone.
    Building* placeBuilding(const std::string& type, int uid) {
        auto b = eng::make<Building>();
        b->buildingType = type;
        b->uid = uid;
        keptBuildings.push_back(b);
        main()->game->buildings.push_back(b.get());
        return b.get();
    }
    std::vector<eng::Ptr<Building>> keptBuildings;

    void TearDown() override {
        if (MainClass::hasInstance() && main()->game) main()->game->buildings.clear();
        keptBuildings.clear();
        GameFixture::TearDown();
    }
};

inline const char* kPlayerXml = R"(<?xml version="1.0"?>
<player>
  <hud>
    <level value="3"/><coins value="1200"/><xp value="260"/><bm value="15"/><conmat value="40"/><music value="0"/>
    <workers total="12" assigned="4"/>
  </hud>
  <tutorialInProgress value="40"/>
  <facebookLiked value="1"/>
  <twitterFollowing value="0"/>
  <googleShared value="1"/>
  <factoryDetails>
    <factory type="fruit_factory" productionMaterialCount="7"/>
    <factory type="tea_factory" productionMaterialCount="0"/>
    <certId id="apple_cert" rndDone="1"/>
    <certId id="pear_cert" rndDone="0"/>
  </factoryDetails>
</player>
)";
