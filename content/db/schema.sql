-- GameData.db3: every table the game reads or writes.
-- The game reads every value as text; the declared types only decide how
-- SQLite stores a value (INTEGER affinity turns '-1' written by the XML
-- transfer back into a number).
-- "SELECT * from <table>" returns rows in insertion order, which is the
-- order of the row files: catalogue order, level order and the order of
-- the ProductUpgrade groups all depend on it.

------------------------------------------------------------------ content

CREATE TABLE LevelUpData (
    Level INTEGER PRIMARY KEY,
    XP    INTEGER NOT NULL
);

CREATE TABLE UnlockTable (
    Level INTEGER NOT NULL,
    Type  TEXT    NOT NULL,
    Id    TEXT    NOT NULL
);

CREATE TABLE XPGains (
    MinigamePlay         INTEGER NOT NULL,
    MinigamePerScore     INTEGER NOT NULL,
    BuildingConstruction INTEGER NOT NULL,
    buildingUpgrade      INTEGER NOT NULL,
    buildingMaintenance  INTEGER NOT NULL,
    certiUnlockXPGain    INTEGER NOT NULL
);

CREATE TABLE GameValues (
    miniGamePlayTime     INTEGER NOT NULL,
    commodityPopInterval INTEGER NOT NULL,
    powerUpPopInterval   INTEGER NOT NULL,
    timeGain             INTEGER NOT NULL,
    powerUpStayTime      INTEGER NOT NULL
);

-- Read by position: kind, amount, default price.
CREATE TABLE InAppPurchase (
    Kind         TEXT NOT NULL,
    Amount       TEXT NOT NULL,
    DefaultPrice TEXT NOT NULL
);

-- Each factory type's three commodities come in consecutive rows.
CREATE TABLE RawMaterial (
    FactoryType  TEXT    NOT NULL,
    Name         TEXT    PRIMARY KEY,
    ImageName    TEXT    NOT NULL,
    MinPrice     INTEGER NOT NULL,
    MaxPrice     INTEGER NOT NULL,
    PriceIncRate INTEGER NOT NULL,
    Percent      INTEGER NOT NULL
);

CREATE TABLE Product (
    productId         TEXT PRIMARY KEY,
    productName       TEXT    NOT NULL,
    productImage      TEXT    NOT NULL,
    researchCenter    TEXT    NOT NULL,
    rCost             INTEGER NOT NULL,
    rBmCost           INTEGER NOT NULL,
    rCertCost         INTEGER NOT NULL,
    rSpeedupCost      INTEGER NOT NULL,
    rTime             INTEGER NOT NULL,
    rXpGain           INTEGER NOT NULL,
    rCert             TEXT    NOT NULL UNIQUE,
    pCost             INTEGER NOT NULL,
    pBmCost           INTEGER NOT NULL,
    pSellingCost      INTEGER NOT NULL,
    pSpeedupCost      INTEGER NOT NULL,
    pTime             INTEGER NOT NULL,
    pTimeReduction    INTEGER NOT NULL,
    pGain             INTEGER NOT NULL,
    pXpGain           INTEGER NOT NULL,
    pMatCountRequired INTEGER NOT NULL,
    minigameScore     INTEGER NOT NULL
);

-- One group of four rows (Quality, Shelf Life, Packaging, Taste) per
-- product, in Product order.  Each count column follows its item column.
CREATE TABLE ProductUpgrade (
    ProductId      TEXT    NOT NULL,
    AttributeName  TEXT    NOT NULL,
    Level          INTEGER NOT NULL,
    Time           INTEGER NOT NULL,
    ReqItem1       TEXT,
    ReqItem1Count  INTEGER,
    ReqItem2       TEXT,
    ReqItem2Count  INTEGER,
    ReqItem3       TEXT,
    ReqItem3Count  INTEGER,
    ReqItem4       TEXT,
    ReqItem4Count  INTEGER,
    ReqItem5       TEXT,
    ReqItem5Count  INTEGER
);

-- "conmat" appears once per factory type: a finished batch may drop it.
CREATE TABLE Items (
    ItemId            TEXT NOT NULL,
    ItemName          TEXT NOT NULL,
    AssociatedFactory TEXT NOT NULL,
    PRIMARY KEY (ItemId, AssociatedFactory)
);

CREATE TABLE ShopHouses (
    DisplayName      TEXT    NOT NULL,
    Type             TEXT    PRIMARY KEY,
    Cost             INTEGER NOT NULL,
    BMCost           INTEGER NOT NULL,
    RequiredConmat   INTEGER NOT NULL,
    ResaleByPercent  INTEGER NOT NULL,
    XPGain           INTEGER NOT NULL,
    RowOccp          INTEGER NOT NULL,
    ColOccp          INTEGER NOT NULL,
    ConstructionTime INTEGER NOT NULL,
    ConstSpeedupCost INTEGER NOT NULL,
    AvailableInWorld TEXT    NOT NULL,
    Capacity         INTEGER NOT NULL
);

CREATE TABLE ShopFactories (
    DisplayName        TEXT    NOT NULL,
    Type               TEXT    PRIMARY KEY,
    Cost               INTEGER NOT NULL,
    BMCost             INTEGER NOT NULL,
    RequiredConmat     INTEGER NOT NULL,
    ResaleByPercent    INTEGER NOT NULL,
    XPGain             INTEGER NOT NULL,
    RowOccp            INTEGER NOT NULL,
    ColOccp            INTEGER NOT NULL,
    ConstructionTime   INTEGER NOT NULL,
    CostSpeedupCost    INTEGER NOT NULL,
    AvailableInWorld   TEXT    NOT NULL,
    WorkerCapacity     INTEGER NOT NULL,
    WorkersIncrementBy INTEGER NOT NULL,
    UpgradeTime        INTEGER NOT NULL,
    UpgradeByPercent   INTEGER NOT NULL,
    UpgradeBMCost      INTEGER NOT NULL,
    MaintenanceCost    INTEGER NOT NULL,
    MaintenanceTime    INTEGER NOT NULL
);

-- Same order and zones as ShopFactories: the shop pairs the boxes by index.
CREATE TABLE ShopResearchCenters (
    DisplayName      TEXT    NOT NULL,
    Type             TEXT    PRIMARY KEY,
    Cost             INTEGER NOT NULL,
    BMCost           INTEGER NOT NULL,
    RequiredConmat   INTEGER NOT NULL,
    ResaleByPercent  INTEGER NOT NULL,
    XPGain           INTEGER NOT NULL,
    RowOccp          INTEGER NOT NULL,
    ColOccp          INTEGER NOT NULL,
    ConstructionTime INTEGER NOT NULL,
    ConstSpeedupCost INTEGER NOT NULL,
    AvailableInWorld TEXT    NOT NULL,
    MaintenanceCost  INTEGER NOT NULL,
    MaintenanceTime  INTEGER NOT NULL
);

CREATE TABLE ShopTrainingCenters (
    DisplayName      TEXT    NOT NULL,
    Type             TEXT    PRIMARY KEY,
    Cost             INTEGER NOT NULL,
    BMCost           INTEGER NOT NULL,
    RequiredConmat   INTEGER NOT NULL,
    ResaleByPercent  INTEGER NOT NULL,
    XPGain           INTEGER NOT NULL,
    RowOccp          INTEGER NOT NULL,
    ColOccp          INTEGER NOT NULL,
    ConstructionTime INTEGER NOT NULL,
    ConstSpeedupCost INTEGER NOT NULL,
    AvailableInWorld TEXT    NOT NULL,
    MaintenanceCost  INTEGER NOT NULL,
    MaintenanceTime  INTEGER NOT NULL,
    TimeToTrain      INTEGER NOT NULL,
    SpeedupCost      INTEGER NOT NULL
);

CREATE TABLE ShopRecreationalStructures (
    DisplayName      TEXT    NOT NULL,
    Type             TEXT    PRIMARY KEY,
    Cost             INTEGER NOT NULL,
    BMCost           INTEGER NOT NULL,
    RequiredConmat   INTEGER NOT NULL,
    ResaleByPercent  INTEGER NOT NULL,
    XPGain           INTEGER NOT NULL,
    RowOccp          INTEGER NOT NULL,
    ColOccp          INTEGER NOT NULL,
    ConstructionTime INTEGER NOT NULL,
    ConstSpeedupTime INTEGER NOT NULL,
    AvailableInWorld TEXT    NOT NULL,
    MaintenanceCost  INTEGER NOT NULL,
    MaintenanceTime  INTEGER NOT NULL
);

CREATE TABLE ShopProductionMaterial (
    DisplayName           TEXT    NOT NULL,
    MaterialId            TEXT    PRIMARY KEY,
    Price                 INTEGER NOT NULL,
    BMCost                INTEGER NOT NULL,
    RequiredConmat        INTEGER NOT NULL,
    AssociatedFactoryType TEXT    NOT NULL UNIQUE,
    AvailableInWorld      TEXT    NOT NULL
);

CREATE TABLE Tutorial (
    Step INTEGER PRIMARY KEY,
    Text TEXT NOT NULL
);

CREATE TABLE GameText (
    Id   TEXT PRIMARY KEY,
    Text TEXT NOT NULL
);

------------------------------------------------------------- player state
-- "PlayerHUD" ships empty: on the first start the empty table makes the
-- game transfer the default XML files, which fill it and the tables marked
-- "filled by the transfer" below.

CREATE TABLE PlayerHUD (
    Level           INTEGER,
    Coins           INTEGER,
    XP              INTEGER,
    BMCash          INTEGER,
    Conmat          INTEGER,
    TotalWorkers    INTEGER,
    AssignedWorkers INTEGER,
    Music           INTEGER
);

-- Filled by the transfer.
CREATE TABLE FreeCash (
    FreeCashId TEXT PRIMARY KEY,
    Value      TEXT
);

-- Shipped with one row per research item; read by position (id, -, count).
CREATE TABLE Inventory (
    ItemId    TEXT PRIMARY KEY,
    ItemName  TEXT,
    ItemCount INTEGER
);

-- Filled by the transfer.
CREATE TABLE ProductionMaterial (
    FactoryId               TEXT PRIMARY KEY,
    ProductionMaterialCount INTEGER
);

-- Filled by the transfer.
CREATE TABLE Certificates (
    CertId       TEXT PRIMARY KEY,
    ResearchDone INTEGER
);

-- Shipped with one row per product and attribute.
CREATE TABLE ProductCurrentStats (
    ProductId         TEXT    NOT NULL,
    Attribute         TEXT    NOT NULL,
    Level             INTEGER,
    Upgrading         INTEGER,
    ResearchCenterUID INTEGER,
    StartTime         TEXT,
    TotalTime         INTEGER,
    -- The research centre's zone: uids restart in each zone.
    World             INTEGER DEFAULT 0,
    PRIMARY KEY (ProductId, Attribute)
);

CREATE TABLE Warehouse (
    ProductId     TEXT PRIMARY KEY,
    ProductName   TEXT,
    ProductCount  INTEGER,
    ImageName     TEXT,
    AssociatedRnD TEXT,
    SellingCost   INTEGER,
    Profit        INTEGER
);

-- Filled by the transfer from "Quest.xml" and "Quest_2.xml".
CREATE TABLE Quest (
    Id           INTEGER PRIMARY KEY,
    Type         INTEGER,
    Desc         TEXT,
    LongDesc     TEXT,
    TargetId     TEXT,
    Target       INTEGER,
    Status       INTEGER,
    XPReward     INTEGER,
    CoinReward   INTEGER,
    Progress     INTEGER,
    CharacterTag INTEGER,
    World        INTEGER
);

-- Filled by the transfer: one "allBuildingCounter" row per zone.
CREATE TABLE UniqueCounters (
    Id    TEXT    NOT NULL,
    Count INTEGER,
    World INTEGER NOT NULL,
    PRIMARY KEY (Id, World)
);

-- Filled by the transfer and by play.
CREATE TABLE Buildings (
    UID                   INTEGER,
    Type                  TEXT,
    TileId                INTEGER,
    Level                 INTEGER,
    State                 TEXT,
    ProgressTime          INTEGER,
    SaveTime              TEXT,
    AssignedWorkers       INTEGER,
    TrainedWorkers        INTEGER,
    ProductId             TEXT,
    ProductCount          INTEGER,
    ProductionXP          INTEGER,
    ProductionSpeedupCost INTEGER,
    TraineeCount          INTEGER,
    ParentUID             INTEGER,
    ParentType            TEXT,
    ResearchSpeedupCost   INTEGER,
    World                 INTEGER,
    -- ids restart at 101 in each zone
    PRIMARY KEY (UID, World)
);

-- Filled by the transfer; rewritten per zone when edit mode ends.
CREATE TABLE Roads (
    TileId          INTEGER,
    Type            TEXT,
    UID             INTEGER,
    IsDestructible  INTEGER,
    IsARoad         INTEGER,
    ConnectionValue INTEGER,
    World           INTEGER
);

-- Filled by the transfer; the game only deletes from it.
CREATE TABLE Trees (
    UID          INTEGER,
    Type         TEXT,
    TileId       INTEGER,
    State        TEXT,
    ProgressTime INTEGER,
    SaveTime     TEXT,
    Level        INTEGER,
    World        INTEGER
);
