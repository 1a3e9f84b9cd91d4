/*
 * Copies an XML save into the database, one method for each kind of data. Each method finds the
 * helper, makes its file current in the shared CoreXMLParser, walks the nodes it wants and hands
 * every row to insertData as text. World and quest files also stamp their rows with a world number
 * taken from the file name. The methods only add rows and do not look for earlier ones, so a
 * second run would insert everything again; SQLHelper::checkIfTableIsEmpty runs them together in
 * one transaction, only when PlayerHUD has no row.
 */
#include "persistence/DataTransfer.h"

#include <utility>
#include <vector>

#include "app/MainClass.h"
#include "app/Utility.h"
#include "persistence/CoreXMLParser.h"
#include "persistence/SQLHelper.h"

using Strings = std::vector<std::string>;

namespace {
// A missing attribute, or one asked of an empty node, reads as an empty string, so callers need no
// check of their own.
std::string attr(const pugi::xml_node& n, const char* name) { return n.attribute(name).value(); }

// Text between tags is a node too; the loops use this to pass over it.
bool isElement(const pugi::xml_node& n) { return n.type() == pugi::node_element; }

// Buildings columns by the attribute that fills them; other attributes are skipped.
const std::pair<const char*, const char*> kBuildingColumns[] = {
    {"id", "TileId"},
    {"type", "Type"},
    {"uid", "UID"},
    {"level", "Level"},
    {"state", "State"},
    {"progressTime", "ProgressTime"},
    {"saveTime", "SaveTime"},
    {"assignedWorkers", "AssignedWorkers"},
    {"trainedWorkers", "TrainedWorkers"},
    {"productionSpeedupCost", "ProductionSpeedupCost"},
    {"productID", "ProductId"},
    {"productCount", "ProductCount"},
    {"productionXP", "ProductionXP"},
    {"traineeCount", "TraineeCount"},
    {"parentType", "ParentType"},
    {"parentUID", "ParentUID"},
    {"researchSpeedupCost", "ResearchSpeedupCost"},
};

// The match is exact, case included: "id" gives TileId while "Id" gives null, which tells the
// caller to skip the attribute.
const char* columnFor(const char* attribute) {
    for (const auto& [a, column] : kBuildingColumns)
        if (std::string(a) == attribute) return column;
    return nullptr;
}
}  // namespace

DataTransfer::DataTransfer(SQLHelper* sql) : sql_(sql) {}
DataTransfer::~DataTransfer() = default;

// The helper given to the constructor wins over MainClass's. Null means there is no database to
// write to, and each transfer then returns before reading any file.
SQLHelper* DataTransfer::sql() const {
    if (sql_) return sql_;
    return MainClass::hasInstance() ? MainClass::getInstance()->sqlHelper : nullptr;
}

void DataTransfer::transferHUDData() {
    SQLHelper* db = sql();
    if (!db) return;
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile("Player.xml");
    pugi::xml_node hud = xml->getChildWithName("hud");
    // Most figures sit in a child's value attribute: a coins element with value 250 gives "250".
    // The two worker counts are attributes of a single workers element, hence the separate reads
    // below.
    auto value = [&](const char* child) { return attr(hud.child(child), "value"); };
    pugi::xml_node workers = hud.child("workers");
    // This row is what checkIfTableIsEmpty counts to tell whether the transfer is done: committed
    // without the others, it would keep the rest from being transferred at the next start.
    db->insertData("PlayerHUD", {"Level", "Coins", "XP", "BMCash", "Conmat", "TotalWorkers", "AssignedWorkers", "Music"},
                   {value("level"), value("coins"), value("xp"), value("bm"), value("conmat"), attr(workers, "total"),
                    attr(workers, "assigned"), value("music")},
                   "HUD");
}

void DataTransfer::transferProductionMaterialData() {
    SQLHelper* db = sql();
    if (!db) return;
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile("Player.xml");
    // Takes the run of factory elements that opens factoryDetails; the first node of another name
    // ends it. With two factories followed by a certId, two rows are written.
    for (pugi::xml_node n = xml->getChildWithName("factoryDetails").first_child();
         n && std::string(n.name()) == "factory"; n = n.next_sibling()) {
        db->insertData("ProductionMaterial", {"FactoryId", "ProductionMaterialCount"},
                       {attr(n, "type"), attr(n, "productionMaterialCount")}, "ProductionMaterial");
    }
}

void DataTransfer::transferFreeCashData() {
    SQLHelper* db = sql();
    if (!db) return;
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile("Player.xml");
    // A row is written even for an id the file lacks, with an empty value: SQLHelper later changes
    // FreeCash rows by UPDATE, which does nothing when there is no row.
    for (const char* id : {"tutorialInProgress", "facebookLiked", "twitterFollowing", "googleShared"})
        db->insertData("FreeCash", {"FreeCashId", "Value"}, {id, attr(xml->getChildWithName(id), "value")},
                       "FreeCash");
}

void DataTransfer::transferCertData() {
    SQLHelper* db = sql();
    if (!db) return;
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile("Player.xml");
    // Starts at the first certId, past the factories before it, and then takes every later element
    // whatever its name.
    for (pugi::xml_node n = xml->getChildWithName("factoryDetails").child("certId"); n; n = n.next_sibling()) {
        if (!isElement(n)) continue;
        db->insertData("Certificates", {"CertId", "ResearchDone"}, {attr(n, "id"), attr(n, "rndDone")}, "Cert");
    }
}

void DataTransfer::transferWorldData(const std::string& file) {
    SQLHelper* db = sql();
    if (!db) return;
    const std::string world = file == "GameWorld.xml" ? "0" : "1";
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile(file);
    // The row must exist because the counter is later changed by UPDATE. Starting at 0 is enough:
    // openTableWithName raises it past the ids in use. With a highest uid of 150 and fewer than 50
    // buildings it becomes 50, and the next building gets 50 + 101 = 151.
    db->insertData("UniqueCounters", {"Id", "Count", "World"}, {"allBuildingCounter", "0", world}, "Counter");

    pugi::xml_node tiles = xml->getChildWithName("tiles");
    for (pugi::xml_node n = tiles.first_child(); n; n = n.next_sibling()) {
        if (!isElement(n)) continue;
        if (Utility::existsInString(attr(n, "type"), "tree") >= 0)
            db->insertData("Trees", {"TileId", "Type", "UID", "Level", "State", "ProgressTime", "SaveTime", "World"},
                           {attr(n, "id"), attr(n, "type"), attr(n, "uid"), attr(n, "level"), attr(n, "state"),
                            attr(n, "progressTime"), attr(n, "saveTime"), world},
                           "Tree");
    }
    for (pugi::xml_node n = tiles.first_child(); n; n = n.next_sibling()) {
        if (!isElement(n) || attr(n, "structureType") != "road") continue;
        db->insertData("Roads", {"TileId", "Type", "UID", "IsDestructible", "IsARoad", "ConnectionValue", "World"},
                       {attr(n, "id"), attr(n, "type"), attr(n, "uid"), attr(n, "isDestructible"), attr(n, "isARoad"),
                        attr(n, "connectionValue"), world},
                       "Road");
    }
    for (pugi::xml_node n = tiles.first_child(); n; n = n.next_sibling()) {
        if (!isElement(n) || attr(n, "structureType") != "building") continue;
        // Already stored by the first pass, which goes by type alone; without this line a tree
        // marked as a building would land in both tables.
        if (Utility::existsInString(attr(n, "type"), "tree") >= 0) continue;
        // Filled in step, so index i names a column in one and its value in the other. Only
        // attributes the tile has are listed; for the rest the database applies the column's
        // default.
        Strings columns, values;
        bool productionWithoutProduct = false;
        for (pugi::xml_attribute a : n.attributes()) {
            const char* column = columnFor(a.name());
            if (!column) continue;
            std::string v = a.value();
            // A negative amount is stored as zero: "-20" becomes "0".
            if (std::string(column) == "ProductionXP" && Utility::convertStringToInt(v) < 0) v = "0";
            if (std::string(column) == "ProductId" && v.empty()) {
                // Only the state read so far counts: a state after the product id is not looked at.
                for (size_t i = 0; i < columns.size(); ++i)
                    if (columns[i] == "State" && (values[i] == "PRODUCTION_COMPLETED" || values[i] == "PRODUCTION_PROGRESS"))
                        productionWithoutProduct = true;
            }
            columns.push_back(column);
            values.push_back(v);
        }
        // Done after the whole tile is read, since the times and the count may follow the product
        // id. A tile with state PRODUCTION_PROGRESS, then an empty productID, then progressTime 40
        // is stored as CONSTRUCTED with ProgressTime 0.
        if (productionWithoutProduct) {
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i] == "ProgressTime" || columns[i] == "SaveTime" || columns[i] == "ProductCount") values[i] = "0";
                if (columns[i] == "State") values[i] = "CONSTRUCTED";
            }
        }
        columns.push_back("World");
        values.push_back(world);
        db->insertData("Buildings", columns, values, "Building");
    }
}

void DataTransfer::transferQuestData(const std::string& file) {
    SQLHelper* db = sql();
    if (!db) return;
    // Any name but Quest.xml counts as world 1, so a further quest file would need its own number
    // here.
    const std::string world = file == "Quest.xml" ? "0" : "1";
    CoreXMLParser* xml = CoreXMLParser::getInstance();
    xml->parseFile(file);
    for (pugi::xml_node n = xml->getChildWithName("quest"); n; n = n.next_sibling()) {
        if (!isElement(n)) continue;
        db->insertData("Quest",
                       {"Id", "Type", "Desc", "LongDesc", "TargetId", "Target", "Status", "XPReward", "CoinReward",
                        "Progress", "CharacterTag", "World"},
                       {attr(n, "questId"), attr(n, "questType"), Utility::escapeSplChars(attr(n, "desc")),
                        Utility::escapeSplChars(attr(n, "longDesc")), attr(n, "targetId"), attr(n, "target"),
                        attr(n, "status"), attr(n, "xpReward"), attr(n, "coinReward"), attr(n, "progress"),
                        attr(n, "characterTag"), world},
                       "Quest");
    }
}
