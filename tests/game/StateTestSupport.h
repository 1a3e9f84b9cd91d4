#pragma once
// Small crafted databases and XML saves for the state and persistence tests.
#include <optional>
#include <utility>

#include "GameFixture.h"
#include "buildings/Building.h"

// The player-state tables, as the shipped database has them, without content.
inline const char* kStateSchema = R"(
CREATE TABLE PlayerHUD (Level INTEGER, Coins INTEGER, XP INTEGER, BMCash INTEGER, Conmat INTEGER,
                        TotalWorkers INTEGER, AssignedWorkers INTEGER, Music INTEGER);
CREATE TABLE FreeCash (FreeCashId TEXT PRIMARY KEY, Value TEXT);
CREATE TABLE Inventory (ItemId TEXT PRIMARY KEY, ItemName TEXT, ItemCount INTEGER);
CREATE TABLE ProductionMaterial (FactoryId TEXT PRIMARY KEY, ProductionMaterialCount INTEGER);
CREATE TABLE Certificates (CertId TEXT PRIMARY KEY, ResearchDone INTEGER);
CREATE TABLE ProductCurrentStats (ProductId TEXT, Attribute TEXT, Level INTEGER, Upgrading INTEGER,
                                  ResearchCenterUID INTEGER, StartTime TEXT, TotalTime INTEGER,
                                  World INTEGER DEFAULT 0);
CREATE TABLE Warehouse (ProductId TEXT PRIMARY KEY, ProductName TEXT, ProductCount INTEGER, ImageName TEXT,
                        AssociatedRnD TEXT, SellingCost INTEGER, Profit INTEGER);
CREATE TABLE Quest (Id INTEGER PRIMARY KEY, Type INTEGER, Desc TEXT, LongDesc TEXT, TargetId TEXT, Target INTEGER,
                    Status INTEGER, XPReward INTEGER, CoinReward INTEGER, Progress INTEGER, CharacterTag INTEGER,
                    World INTEGER);
CREATE TABLE UniqueCounters (Id TEXT, Count INTEGER, World INTEGER);
CREATE TABLE Buildings (UID INTEGER PRIMARY KEY, Type TEXT, TileId INTEGER, Level INTEGER, State TEXT,
                        ProgressTime INTEGER, SaveTime TEXT, AssignedWorkers INTEGER, TrainedWorkers INTEGER,
                        ProductId TEXT, ProductCount INTEGER, ProductionXP INTEGER, ProductionSpeedupCost INTEGER,
                        TraineeCount INTEGER, ParentUID INTEGER, ParentType TEXT, ResearchSpeedupCost INTEGER,
                        World INTEGER);
CREATE TABLE Roads (TileId INTEGER, Type TEXT, UID INTEGER, IsDestructible INTEGER, IsARoad INTEGER,
                    ConnectionValue INTEGER, World INTEGER);
CREATE TABLE Trees (UID INTEGER, Type TEXT, TileId INTEGER, State TEXT, ProgressTime INTEGER, SaveTime TEXT,
                    Level INTEGER, World INTEGER);
CREATE TABLE GameText (Id TEXT PRIMARY KEY, Text TEXT);
)";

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

    // A shipped database with the state tables and `extraSql` (content rows, a PlayerHUD row...).
    void makeShippedDatabase(const std::string& extraSql) {
        std::filesystem::remove(shippedCopy());
        sqlExec(shippedCopy(), kStateSchema);
        if (!extraSql.empty()) sqlExec(shippedCopy(), extraSql);
    }
    // A working copy as a running game has it, without going through the first start.
    void makeWorkingCopy(const std::string& extraSql) {
        std::filesystem::remove(workingCopy());
        sqlExec(workingCopy(), kStateSchema);
        if (!extraSql.empty()) sqlExec(workingCopy(), extraSql);
    }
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
