#!/usr/bin/python3
"""Build the shipped game database GameData.db3 from the text sources.

    build_db.py [--out FILE] [--content DIR] [--pictures]

The sources are content/db/schema.sql (every table) and one tab-separated
file per table in content/db/tables/ (header row = column names, "\\N" =
NULL).  Rows are inserted in file order, which is the order the game reads
them in.  After loading, the content is checked for consistency, and the
default XML files in content/xml/ are checked against it; any SQL error or
failed check stops the build with a non-zero exit and the database is not
written.  The same sources always give a byte-identical file.

--pictures prints every picture file name the rows reference and exits.
"""

import argparse
import os
import sqlite3
import sys
import tempfile
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CONTENT = os.path.normpath(os.path.join(HERE, "..", "content"))

KINDS = {  # shop table -> the type ending it requires
    "ShopHouses": "_res",
    "ShopFactories": "_factory",
    "ShopResearchCenters": "_rnd",
    "ShopTrainingCenters": "_training",
    "ShopRecreationalStructures": "_rc",
}
KIND_MARKERS = ("_factory", "_rnd", "_training", "_res", "_rc")
FACTORY_LINES = ("fruit_factory", "snack_factory", "textile_factory", "tea_factory",
                 "coffee_factory", "rubber_factory", "nut_factory", "artifacts_factory",
                 "jewellery_factory", "dairy_factory", "detergent_factory")
ATTRIBUTES = ("Quality", "Shelf Life", "Packaging", "Taste")
# Tables the first-start transfer fills (or play fills); they ship empty.
EMPTY_TABLES = ("PlayerHUD", "FreeCash", "ProductionMaterial", "Certificates", "Warehouse",
                "Quest", "UniqueCounters", "Buildings", "Roads", "Trees")
CONTENT_TABLES = ("LevelUpData", "UnlockTable", "XPGains", "GameValues", "InAppPurchase", "RawMaterial",
                  "Product", "ProductUpgrade", "Items", "ShopHouses", "ShopFactories",
                  "ShopResearchCenters", "ShopTrainingCenters", "ShopRecreationalStructures",
                  "ShopProductionMaterial", "Tutorial", "GameText", "Inventory", "ProductCurrentStats")
# Texts of these tables turn their first "#" into an apostrophe when loaded.
HASH_TABLES = ("GameText", "Tutorial")
# What the store credits per pack position (codes 10-13 and 50-53).
BM_PACKS = ("30", "90", "150", "250")
COIN_PACKS = ("1000", "3000", "5000", "10000")
# Texts the game glues straight to a number or a name: their edge blank
# is part of the text (an editor that trims lines would break them).
GLUED_TEXTS = {"demolision_cost": "end", "demolition_msg": "end",
               "minigame_earn_1": "end", "minigame_earn_2": "start"}
ZONE_LEVEL = 13
MIN_LEVELS = 40
FOOTPRINT_AREAS = (1, 2, 3, 4, 8, 16)  # areas with a placement patch picture
PLAYABLE = (24, 80)
MAIN_ROAD_X = 50
MAP_HEIGHT = 100
STATES = ("FLOATING", "UNDER_CONSTRUCTION", "CONSTRUCTED", "BROKEN", "MOVABLE",
          "TRAINING_PROGRESS", "PRODUCTION_PROGRESS", "PRODUCTION_COMPLETED",
          "RESEARCH_PROGRESS", "RESEARCH_COMPLETED", "UPGRADING", "MAINTENANCE_PROGRESS")


class ContentError(Exception):
    pass


class Checker:
    def __init__(self):
        self.errors = []

    def fail(self, msg):
        self.errors.append(msg)

    def expect(self, cond, msg):
        if not cond:
            self.fail(msg)
        return cond


# ------------------------------------------------------------------ loading

def table_columns(db):
    cols = {}
    for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"):
        cols[name] = [(r[1], (r[2] or "").upper()) for r in db.execute("PRAGMA table_info(%s)" % name)]
    return cols


def parse_value(text, decl, where):
    if text == "\\N":
        return None
    if "INT" in decl:
        try:
            return int(text, 10)
        except ValueError:
            raise ContentError("%s: %r is not a whole number" % (where, text))
    if "\\" in text:
        raise ContentError("%s: backslash in %r (only \\N, for NULL, is understood)" % (where, text))
    return text


def read_tsv(path, columns):
    """Rows of one table file as lists in the table's column order."""
    decl = dict(columns)
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise ContentError("%s: no header row" % path)
    header = lines[0].split("\t")
    names = [c for c, _ in columns]
    if sorted(header) != sorted(names) or len(set(header)) != len(header):
        raise ContentError("%s: header %s does not list the columns %s" % (path, header, names))
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        if "\r" in line:
            raise ContentError("%s:%d: carriage return" % (path, n))
        fields = line.split("\t")
        if len(fields) != len(header):
            raise ContentError("%s:%d: %d fields, expected %d" % (path, n, len(fields), len(header)))
        byname = {h: parse_value(v, decl[h], "%s:%d column %s" % (path, n, h))
                  for h, v in zip(header, fields)}
        rows.append([byname[c] for c in names])
    return rows


def load(db, content):
    schema = os.path.join(content, "db", "schema.sql")
    with open(schema, encoding="utf-8") as f:
        db.executescript(f.read())
    cols = table_columns(db)
    tdir = os.path.join(content, "db", "tables")
    db.execute("BEGIN")
    for fname in sorted(os.listdir(tdir)):
        if not fname.endswith(".tsv"):
            continue
        table = fname[:-4]
        if table not in cols:
            raise ContentError("%s: no table %s in the schema" % (fname, table))
        rows = read_tsv(os.path.join(tdir, fname), cols[table])
        names = [c for c, _ in cols[table]]
        sql = "INSERT INTO %s (%s) VALUES (%s)" % (table, ",".join(names), ",".join("?" * len(names)))
        try:
            db.executemany(sql, rows)
        except sqlite3.Error as e:
            raise ContentError("%s: %s" % (fname, e))
    db.execute("COMMIT")
    for t in CONTENT_TABLES:
        n = db.execute("SELECT COUNT(*) FROM %s" % t).fetchone()[0]
        if n == 0:
            raise ContentError("content table %s has no rows (tables/%s.tsv)" % (t, t))
    return cols


def rows(db, table):
    cur = db.execute("SELECT * FROM %s ORDER BY rowid" % table)
    names = [d[0] for d in cur.description]
    return [dict(zip(names, r)) for r in cur.fetchall()]


# ------------------------------------------------------------------ checks

def zones_of(text):
    return text.split(",")


def check_texts(c, db, cols):
    for table, columns in cols.items():
        for name, decl in columns:
            if "TEXT" not in decl:
                continue
            for (v,) in db.execute("SELECT %s FROM %s" % (name, table)):
                if v is None:
                    continue
                c.expect("'" not in v, "%s.%s %r: write an apostrophe as #" % (table, name, v))
                if table in HASH_TABLES:
                    c.expect(v.count("#") <= 1,
                             "%s.%s %r: only the first # becomes an apostrophe" % (table, name, v))
                else:
                    c.expect("#" not in v, "%s.%s %r: # is shown as it is here" % (table, name, v))


def check_shop(c, db):
    types = {}
    for table, ending in KINDS.items():
        for r in rows(db, table):
            t = r["Type"]
            c.expect(t.endswith(ending), "%s: %s does not end in %s" % (table, t, ending))
            others = [m for m in KIND_MARKERS if m in t and m != ending]
            c.expect(not others, "%s: %s also contains %s" % (table, t, others))
            c.expect(t not in types, "type %s in %s and %s" % (t, types.get(t), table))
            if "tree" in t:
                c.expect(table == "ShopRecreationalStructures",
                         "%s: only trees may contain 'tree' in their type (%s)" % (table, t))
            types[t] = table
            zs = zones_of(r["AvailableInWorld"])
            c.expect(zs and all(z in ("0", "1") for z in zs) and len(set(zs)) == len(zs),
                     "%s %s: AvailableInWorld %r" % (table, t, r["AvailableInWorld"]))
            area = r["RowOccp"] * r["ColOccp"]
            c.expect(area in FOOTPRINT_AREAS, "%s %s: footprint %dx%d has no patch picture"
                     % (table, t, r["RowOccp"], r["ColOccp"]))
            for col in ("Cost", "BMCost", "RequiredConmat", "ConstructionTime"):
                c.expect(r[col] >= 0, "%s %s: negative %s" % (table, t, col))
            c.expect(0 <= r["ResaleByPercent"] <= 100, "%s %s: ResaleByPercent" % (table, t))
    for table in list(KINDS) + ["ShopProductionMaterial"]:
        for z in ("0", "1"):
            n = sum(1 for r in rows(db, table) if z in zones_of(r["AvailableInWorld"]))
            c.expect(n >= 2, "%s: %d entries in zone %s, the shop shows two boxes" % (table, n, z))
    for r in rows(db, "ShopFactories"):
        c.expect((r["RowOccp"], r["ColOccp"]) == (4, 4), "%s: the road test needs 4x4" % r["Type"])
        c.expect(r["WorkerCapacity"] == 10 and r["WorkersIncrementBy"] == 10,
                 "%s: a factory takes ten workers per level" % r["Type"])
        c.expect(r["UpgradeTime"] > 0 and r["MaintenanceTime"] > 0, "%s: times" % r["Type"])
    for r in rows(db, "ShopResearchCenters"):
        c.expect((r["RowOccp"], r["ColOccp"]) == (4, 4), "%s: the road test needs 4x4" % r["Type"])
    for r in rows(db, "ShopTrainingCenters"):
        c.expect(r["TimeToTrain"] > 0, "%s: TimeToTrain" % r["Type"])
    return types


def check_lines(c, db):
    factories = rows(db, "ShopFactories")
    ftypes = [r["Type"] for r in factories]
    fzones = {r["Type"]: r["AvailableInWorld"] for r in factories}
    for f in FACTORY_LINES:
        c.expect(f in ftypes, "factory line %s missing" % f)
    rnd = {r["Type"]: r for r in rows(db, "ShopResearchCenters")}
    trn = {r["Type"]: r for r in rows(db, "ShopTrainingCenters")}
    for f in ftypes:
        base = f[: -len("_factory")]
        for table, t in (("ShopResearchCenters", base + "_rnd"), ("ShopTrainingCenters", base + "_training")):
            other = rnd if table == "ShopResearchCenters" else trn
            if c.expect(t in other, "%s: no %s in %s" % (f, t, table)):
                c.expect(other[t]["AvailableInWorld"] == fzones[f],
                         "%s is sold in other zones than %s" % (t, f))
    for t in list(rnd) + list(trn):
        base = t.rsplit("_", 1)[0]
        c.expect(base + "_factory" in ftypes, "%s has no factory" % t)
    # The shop pairs research and training boxes with the factory at the
    # same index of the zone's list.
    for z in ("0", "1"):
        def seq(table, ending):
            return [r["Type"][: -len(ending)] for r in rows(db, table) if z in zones_of(r["AvailableInWorld"])]
        f, r_, t_ = seq("ShopFactories", "_factory"), seq("ShopResearchCenters", "_rnd"), seq("ShopTrainingCenters", "_training")
        c.expect(f == r_ == t_, "zone %s: factory, research and training lists differ in order" % z)
    mats = rows(db, "ShopProductionMaterial")
    for f in ftypes:
        m = [r for r in mats if r["AssociatedFactoryType"] == f]
        if c.expect(len(m) == 1, "%s: %d production materials" % (f, len(m))):
            c.expect(m[0]["AvailableInWorld"] == fzones[f], "%s: material zones differ" % f)
            c.expect(m[0]["Price"] > 0, "%s: material price" % f)
    for m in mats:
        c.expect(m["AssociatedFactoryType"] in ftypes, "material %s: no factory" % m["MaterialId"])
    # Commodities: three consecutive rows per factory type.
    raw = rows(db, "RawMaterial")
    for f in ftypes:
        idx = [k for k, r in enumerate(raw) if r["FactoryType"] == f]
        c.expect(len(idx) == 3 and idx == list(range(idx[0], idx[0] + 3)) if idx else False,
                 "%s: needs three consecutive commodities, has rows %s" % (f, idx))
    for r in raw:
        c.expect(r["FactoryType"] in ftypes, "commodity %s: no factory" % r["Name"])
        c.expect(0 < r["MinPrice"] < r["MaxPrice"], "commodity %s: prices" % r["Name"])
        c.expect(r["PriceIncRate"] > 0 and r["Percent"] >= 0, "commodity %s: rate" % r["Name"])
        c.expect(r["ImageName"].endswith(".png"), "commodity %s: picture" % r["Name"])
    return ftypes


def check_products(c, db, ftypes):
    prods = rows(db, "Product")
    rnds = {r["Type"] for r in rows(db, "ShopResearchCenters")}
    seen_rc = []
    last_score = None
    for p in prods:
        pid = p["productId"]
        if not c.expect(pid.endswith("_product"), "%s: product ids end in _product" % pid):
            continue
        base = pid[: -len("_product")]
        c.expect(p["rCert"] == base + "_cert", "%s: certificate must be %s_cert" % (pid, base))
        c.expect(p["productImage"] == base + ".png", "%s: picture must be %s.png" % (pid, base))
        rc = p["researchCenter"]
        c.expect(rc in rnds, "%s: research centre %s missing" % (pid, rc))
        c.expect(rc.endswith("_rnd") and rc[: -4] + "_factory" in ftypes,
                 "%s: no factory for %s" % (pid, rc))
        if seen_rc and seen_rc[-1] != rc:
            c.expect(rc not in seen_rc, "%s: the products of %s are not consecutive" % (pid, rc))
        seen_rc.append(rc)
        # The longest training cut is five batches of ten workers, 60 s.
        c.expect(p["pTime"] >= 120, "%s: pTime below 120 s" % pid)
        for col in ("rCost", "rTime", "pCost", "pSellingCost", "pMatCountRequired", "pXpGain"):
            c.expect(p[col] > 0, "%s: %s must be positive" % (pid, col))
        c.expect(p["pSellingCost"] > p["pCost"], "%s: sells for less than it costs" % pid)
        if last_score is not None:
            c.expect(p["minigameScore"] > last_score, "%s: minigame scores must rise in catalogue order" % pid)
        last_score = p["minigameScore"]
    for f in ftypes:
        n = sum(1 for p in prods if p["researchCenter"] == f[: -len("_factory")] + "_rnd")
        c.expect(n >= 2, "%s: %d products, needs two or more" % (f, n))
    return prods


def check_items(c, db, ftypes, prods):
    items = rows(db, "Items")
    research = {}
    conmat = []
    for it in items:
        c.expect(it["AssociatedFactory"] in ftypes, "item %s: factory %s missing" % (it["ItemId"], it["AssociatedFactory"]))
        if it["ItemId"] == "conmat":
            conmat.append(it["AssociatedFactory"])
        else:
            c.expect(it["ItemId"] not in research, "item %s listed twice" % it["ItemId"])
            research[it["ItemId"]] = it
    c.expect(len(conmat) == len(set(conmat)), "conmat listed twice for one factory")
    inv = rows(db, "Inventory")
    c.expect(sorted(r["ItemId"] for r in inv) == sorted(research),
             "Inventory must have one row per research item")
    for r in inv:
        c.expect(r["ItemCount"] is not None and r["ItemCount"] >= 0, "Inventory %s: count" % r["ItemId"])
        if r["ItemId"] in research:
            c.expect(r["ItemName"] == research[r["ItemId"]]["ItemName"], "Inventory %s: name" % r["ItemId"])
    # ProductUpgrade: one group of the four attributes per product, in
    # Product order; the research screen pairs group i with product i.
    up = rows(db, "ProductUpgrade")
    expect_rows = [(p["productId"], a) for p in prods for a in ATTRIBUTES]
    got = [(r["ProductId"], r["AttributeName"]) for r in up]
    c.expect(got == expect_rows, "ProductUpgrade: rows must be one group of %s per product in Product order"
             % (ATTRIBUTES,))
    for r in up:
        where = "ProductUpgrade %s/%s" % (r["ProductId"], r["AttributeName"])
        c.expect(r["Level"] == 1 and r["Time"] > 0, "%s: Level 1 and a positive Time" % where)
        n_items = 0
        gap = False
        for k in range(1, 6):
            item, count = r["ReqItem%d" % k], r["ReqItem%dCount" % k]
            if item in (None, ""):
                c.expect(count is None, "%s: ReqItem%dCount without an item" % (where, k))
                gap = True
                continue
            c.expect(not gap, "%s: ReqItem%d after an empty slot" % (where, k))
            c.expect(item in research, "%s: research item %s missing" % (where, item))
            c.expect(count is not None and count > 0, "%s: ReqItem%dCount" % (where, k))
            n_items += 1
        c.expect(n_items >= 1, "%s: needs at least one research item" % where)
    stats = rows(db, "ProductCurrentStats")
    c.expect(sorted((r["ProductId"], r["Attribute"]) for r in stats) == sorted(expect_rows),
             "ProductCurrentStats must have one row per product and attribute")
    for r in stats:
        c.expect(r["Level"] == 0 and r["Upgrading"] == 0 and r["StartTime"] == "0",
                 "ProductCurrentStats %s/%s: starts at level 0, idle" % (r["ProductId"], r["Attribute"]))
    return research


def check_levels(c, db, types):
    lv = rows(db, "LevelUpData")
    levels = [r["Level"] for r in lv]
    c.expect(levels == list(range(1, len(levels) + 1)), "LevelUpData: levels must run 1, 2, 3, ...")
    c.expect(len(levels) >= MIN_LEVELS, "LevelUpData: %d levels, needs %d" % (len(levels), MIN_LEVELS))
    xps = [r["XP"] for r in lv]
    c.expect(xps and xps[0] == 0, "LevelUpData: level 1 starts at 0 XP")
    c.expect(all(a < b for a, b in zip(xps, xps[1:])), "LevelUpData: XP must rise")
    unlocked = {}
    factory_levels = set()
    zone_rows = 0
    for r in rows(db, "UnlockTable"):
        where = "UnlockTable level %s %s %s" % (r["Level"], r["Type"], r["Id"])
        c.expect(1 <= r["Level"] <= len(levels), "%s: no such level" % where)
        kind = r["Type"]
        if kind == "zone":
            zone_rows += 1
            c.expect(r["Level"] == ZONE_LEVEL, "%s: the second zone opens at %d" % (where, ZONE_LEVEL))
            continue
        table = {"factory": "ShopFactories", "house": "ShopHouses",
                 "recreationalStructure": "ShopRecreationalStructures"}.get(kind)
        if not c.expect(table is not None, "%s: unknown type" % where):
            continue
        c.expect(types.get(r["Id"]) == table, "%s: %s is not in %s" % (where, r["Id"], table))
        c.expect(r["Id"] not in unlocked, "%s: already unlocked at level %s" % (where, unlocked.get(r["Id"])))
        unlocked[r["Id"]] = r["Level"]
        if kind == "factory":
            c.expect(r["Level"] not in factory_levels, "%s: one factory per level" % where)
            factory_levels.add(r["Level"])
    c.expect(zone_rows == 1, "UnlockTable: needs exactly one zone row")
    for t, table in types.items():
        if table in ("ShopFactories", "ShopHouses", "ShopRecreationalStructures"):
            c.expect(t in unlocked, "%s is never unlocked" % t)
    # Entries sold only in the second zone open with it.
    for table in ("ShopFactories", "ShopHouses", "ShopRecreationalStructures"):
        for r in rows(db, table):
            if r["AvailableInWorld"] == "1" and r["Type"] in unlocked:
                c.expect(unlocked[r["Type"]] >= ZONE_LEVEL, "%s unlocks before its zone opens" % r["Type"])
    c.expect(unlocked.get("fruit_factory") == 1, "the first factory line must be open at level 1")
    return unlocked


def check_singletons(c, db):
    for t in ("XPGains", "GameValues"):
        n = db.execute("SELECT COUNT(*) FROM %s" % t).fetchone()[0]
        c.expect(n == 1, "%s: needs exactly one row, has %d" % (t, n))
    gv = rows(db, "GameValues")
    if gv:
        for k, v in gv[0].items():
            c.expect(v > 0, "GameValues.%s must be positive" % k)
    inapp = [list(r) for r in db.execute("SELECT * FROM InAppPurchase ORDER BY rowid")]
    mon = [r[1] for r in inapp if r[0] == "mon"]
    coins = [r[1] for r in inapp if r[0] == "coins"]
    c.expect(tuple(mon) == BM_PACKS, "InAppPurchase: BM packs must show %s (the store credits)" % (BM_PACKS,))
    c.expect(tuple(coins) == COIN_PACKS, "InAppPurchase: coin packs must show %s" % (COIN_PACKS,))
    for kind in ("fb", "twitter", "google"):
        r = [x for x in inapp if x[0] == kind]
        if c.expect(len(r) == 1, "InAppPurchase: needs one %s row" % kind):
            c.expect(r[0][1].isdigit(), "InAppPurchase %s: reward must be a number" % kind)
    for r in inapp:
        c.expect(r[0] in ("mon", "coins", "fb", "twitter", "google"), "InAppPurchase: unknown kind %s" % r[0])


def check_text_keys(c, db, content):
    keys_path = os.path.join(content, "db", "gametext_keys.txt")
    with open(keys_path, encoding="utf-8") as f:
        keys = [k.strip() for k in f if k.strip() and not k.startswith("#")]
    c.expect(len(keys) == len(set(keys)), "gametext_keys.txt lists a key twice")
    texts = {r["Id"]: r["Text"] for r in rows(db, "GameText")}
    for k in keys:
        c.expect(k in texts and texts[k].strip(), "GameText: key %s missing or empty" % k)
    for k in texts:
        c.expect(k in keys, "GameText: key %s is not in gametext_keys.txt" % k)
    for k, edge in GLUED_TEXTS.items():
        t = texts.get(k, "")
        ok = t.endswith(" ") if edge == "end" else t.startswith(" ")
        c.expect(ok, "GameText %s: the text must %s with a blank, the game appends to it" % (k, edge))
    tut = rows(db, "Tutorial")
    steps = [r["Step"] for r in tut]
    c.expect(steps == list(range(len(steps))) and len(steps) >= 40,
             "Tutorial: texts 0 to 39 at least, in step order")
    for r in tut:
        c.expect(r["Text"].strip() != "", "Tutorial text %s is empty" % r["Step"])


def check_empty(c, db):
    for t in EMPTY_TABLES:
        n = db.execute("SELECT COUNT(*) FROM %s" % t).fetchone()[0]
        c.expect(n == 0, "%s ships empty (the first-start transfer fills it), has %d rows" % (t, n))


# ------------------------------------------------------------ default XML

def tile_xy(tile_id):
    return tile_id // MAP_HEIGHT, tile_id % MAP_HEIGHT


def check_xml(c, db, content):
    xdir = os.path.join(content, "xml")
    shop = {}
    for table in KINDS:
        for r in rows(db, table):
            shop[r["Type"]] = r
    prods = {p["productId"]: p for p in rows(db, "Product")}
    certs = {p["rCert"] for p in prods.values()}
    ftypes = [r["Type"] for r in rows(db, "ShopFactories")]

    def parse(name):
        path = os.path.join(xdir, name)
        try:
            return ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            c.fail("%s: %s" % (name, e))
            return None

    for name in ("LevelUpData.xml", "Products.xml", "Shop.xml", "Tutorial.xml", "GameText.xml",
                 "ProductInfo.xml", "Items.xml", "Inventory.xml"):
        parse(name)

    player = parse("Player.xml")
    if player is not None:
        hud = player.find("hud")
        if c.expect(hud is not None, "Player.xml: no hud"):
            for k in ("level", "coins", "xp", "bm", "conmat", "music"):
                e = hud.find(k)
                c.expect(e is not None and e.get("value", "").isdigit(), "Player.xml: hud/%s value" % k)
            w = hud.find("workers")
            c.expect(w is not None and w.get("total", "").isdigit() and w.get("assigned", "").isdigit()
                     and int(w.get("assigned")) <= int(w.get("total")), "Player.xml: hud/workers")
        for k in ("tutorialInProgress", "facebookLiked", "twitterFollowing", "googleShared"):
            e = player.find(k)
            c.expect(e is not None and e.get("value") is not None, "Player.xml: %s value" % k)
        fd = player.find("factoryDetails")
        if c.expect(fd is not None, "Player.xml: no factoryDetails"):
            kids = list(fd)
            nf = 0
            while nf < len(kids) and kids[nf].tag == "factory":
                nf += 1
            factories = [e.get("type") for e in kids[:nf]]
            # The game only updates these rows, so every factory type needs one.
            c.expect(sorted(factories) == sorted(ftypes), "Player.xml: one factory element per factory type")
            for e in kids[:nf]:
                c.expect(e.get("productionMaterialCount", "").isdigit(), "Player.xml: material of %s" % e.get("type"))
            for e in kids[nf:]:
                c.expect(e.tag == "certId", "Player.xml: %s after the certificates" % e.tag)
                c.expect(e.get("id") in certs, "Player.xml: certificate %s missing" % e.get("id"))
                c.expect(e.get("rndDone") in ("0", "1"), "Player.xml: rndDone of %s" % e.get("id"))

    uids = {}
    for zone, name in ((0, "GameWorld.xml"), (1, "GameWorld_1.xml")):
        world = parse(name)
        if world is None:
            continue
        c.expect(world.find("uniquecounters") is not None, "%s: no uniquecounters" % name)
        tiles = world.find("tiles")
        if not c.expect(tiles is not None, "%s: no tiles" % name):
            continue
        occupied = {}
        roads = {}
        zone_uids = []
        for e in tiles:
            st, t = e.get("structureType"), e.get("type", "")
            if not c.expect(e.get("id", "").isdigit(), "%s: %s has tile id %r" % (name, t, e.get("id"))):
                continue
            tid = int(e.get("id"))
            x, y = tile_xy(tid)
            c.expect(PLAYABLE[0] <= x <= PLAYABLE[1] and PLAYABLE[0] <= y <= PLAYABLE[1],
                     "%s: %s at tile %d is off the playable area" % (name, t, tid))
            if st == "road":
                c.expect((len(t) == 8 and t.endswith(".png") and set(t[:4]) <= {"0", "1"}) or t == "0000",
                         "%s: road type %s" % (name, t))
                roads[(x, y)] = e
                c.expect(tid not in occupied, "%s: road on occupied tile %d" % (name, tid))
                occupied[tid] = "road"
                continue
            if not c.expect(st == "building", "%s: structureType %s" % (name, st)):
                continue
            r = shop.get(t)
            if not c.expect(r is not None, "%s: %s is not in the shop" % (name, t)):
                continue
            c.expect(str(zone) in zones_of(r["AvailableInWorld"]), "%s: %s is not sold in this zone" % (name, t))
            c.expect(e.get("state") in STATES, "%s: state %s" % (name, e.get("state")))
            uid = e.get("uid", "")
            c.expect(uid.isdigit(), "%s: uid %s" % (name, uid))
            zone_uids.append(int(uid) if uid.isdigit() else -1)
            for i in range(r["RowOccp"]):
                for j in range(r["ColOccp"]):
                    ft = (x - i) * MAP_HEIGHT + (y - j)
                    fx, fy = x - i, y - j
                    c.expect(PLAYABLE[0] <= fx <= PLAYABLE[1] and PLAYABLE[0] <= fy <= PLAYABLE[1],
                             "%s: %s reaches off the playable area" % (name, t))
                    c.expect(ft not in occupied, "%s: %s overlaps %s at tile %d" % (name, t, occupied.get(ft), ft))
                    occupied[ft] = t
            if e.get("productID"):
                c.expect(e.get("productID") in prods, "%s: product %s missing" % (name, e.get("productID")))
        # Main road: every tile of column 50 across the playable area.
        for y in range(PLAYABLE[0], PLAYABLE[1] + 1):
            c.expect((MAIN_ROAD_X, y) in roads, "%s: main road missing at y=%d" % (name, y))
        for (x, y), e in roads.items():
            flags = "".join("1" if n in roads else "0" for n in ((x, y - 1), (x + 1, y), (x, y + 1), (x - 1, y)))
            want = "0000" if flags == "0000" else flags + ".png"
            c.expect(e.get("type") == want, "%s: road at %d,%d should be %s" % (name, x, y, want))
            if x == MAIN_ROAD_X:
                c.expect(e.get("isDestructible") == "0", "%s: the main road must not be removable" % name)
        # New buildings get counter + 101 where the counter starts at the
        # number of placed objects; starting uids must be exactly those below.
        c.expect(sorted(zone_uids) == list(range(101, 101 + len(zone_uids))),
                 "%s: uids must be 101..%d" % (name, 100 + len(zone_uids)))
        uids[zone] = zone_uids
        for e in tiles:
            t = e.get("type", "")
            if e.get("structureType") == "building" and (t.endswith("_factory") or t.endswith("_rnd")) \
                    and e.get("id", "").isdigit():
                x, y = tile_xy(int(e.get("id")))
                ring = [(x - i, y + 1) for i in range(4)] + [(x - i, y - 4) for i in range(4)] + \
                       [(x - 4, y - i) for i in range(4)] + [(x + 1, y - i) for i in range(4)]
                c.expect(any(p in roads for p in ring), "%s: %s has no road beside it" % (name, t))
    if 0 in uids and 1 in uids:
        c.expect(len(uids[0]) == len(uids[1]),
                 "both zones must start with as many objects, so new uids never meet a starting tree's")

    qids = set()
    for zone, name in ((0, "Quest.xml"), (1, "Quest_2.xml")):
        root = parse(name)
        if root is None:
            continue
        quests = root.findall("quest")
        c.expect(quests, "%s: no quests" % name)
        for q in quests:
            qid = q.get("questId", "")
            where = "%s quest %s" % (name, qid)
            c.expect(qid.isdigit() and qid not in qids, "%s: ids must be unique numbers" % where)
            qids.add(qid)
            qt = q.get("questType", "")
            c.expect(qt in ("1", "3", "5", "6", "7"), "%s: type %s (no event advances 2; 4 reloads as done)" % (where, qt))
            for k in ("target", "status", "xpReward", "coinReward", "progress", "characterTag"):
                c.expect(q.get(k, "").isdigit(), "%s: %s" % (where, k))
            c.expect(q.get("status") == "0" and q.get("progress") == "0", "%s: starts offered" % where)
            c.expect(q.get("characterTag") in ("51", "52", "53", "54", "56", "57", "58"), "%s: characterTag" % where)
            for k in ("desc", "longDesc"):
                c.expect(q.get(k, "").strip() != "" and "#" not in q.get(k, ""), "%s: %s" % (where, k))
            tgt = q.get("targetId", "")
            if qt == "1":
                c.expect(tgt in shop, "%s: building %s missing" % (where, tgt))
            elif qt in ("5", "6"):
                c.expect(tgt in prods, "%s: product %s missing" % (where, tgt))
            elif qt == "7":
                c.expect(tgt in ftypes, "%s: factory %s missing" % (where, tgt))
            if qt != "3":
                c.expect(int(q.get("target", "0")) > 0, "%s: target" % where)


def check_all(db, content, cols):
    c = Checker()
    check_texts(c, db, cols)
    types = check_shop(c, db)
    ftypes = check_lines(c, db)
    prods = check_products(c, db, ftypes)
    check_items(c, db, ftypes, prods)
    check_levels(c, db, types)
    check_singletons(c, db)
    check_text_keys(c, db, content)
    check_empty(c, db)
    check_xml(c, db, content)
    return c.errors


# -------------------------------------------------------------- pictures

def pictures(db):
    """(role, file) for every picture the rows name.

    Buildings: the shop type id + ".png" in the kind's folder (factories
    add "_" and the level 1-5); each also has a "_flip" twin.  Products and
    certificates: the line's folder (the research centre type less "_rnd")
    and productImage; the research screen also asks for a "_grey" twin.
    """
    out = []
    folders = {"ShopHouses": "res", "ShopFactories": "factory", "ShopResearchCenters": "rnd",
               "ShopTrainingCenters": "training", "ShopRecreationalStructures": "rc"}
    for table, folder in folders.items():
        for r in rows(db, table):
            t = r["Type"]
            names = ["%s_%d" % (t, lv) for lv in range(1, 6)] if table == "ShopFactories" else [t]
            for n in names:
                out.append(("building", "%s/%s.png" % (folder, n)))
                out.append(("building", "%s/%s_flip.png" % (folder, n)))
    for r in rows(db, "ShopProductionMaterial"):
        out.append(("material", "%s.png" % r["MaterialId"]))
        out.append(("material", "%s_lock.png" % r["MaterialId"]))
    for p in rows(db, "Product"):
        line = p["researchCenter"][: -len("_rnd")]
        out.append(("product", "%s/%s" % (line, p["productImage"])))
        out.append(("product", "%s/%s" % (line, p["productImage"].replace(".png", "_grey.png"))))
    for r in rows(db, "RawMaterial"):
        out.append(("commodity", r["ImageName"]))
    for it in rows(db, "Items"):
        if it["ItemId"] != "conmat":
            out.append(("item", "%s.png" % it["ItemId"]))
    return out


# ------------------------------------------------------------------ main

def build(content, out):
    fd, tmp = tempfile.mkstemp(prefix=".GameData.", suffix=".db3", dir=os.path.dirname(out) or ".")
    os.close(fd)
    os.unlink(tmp)
    try:
        db = sqlite3.connect(tmp, isolation_level=None)
        db.execute("PRAGMA page_size = 4096")
        db.execute("PRAGMA journal_mode = DELETE")
        cols = load(db, content)
        errors = check_all(db, content, cols)
        if errors:
            raise ContentError("%d content error(s):\n  %s" % (len(errors), "\n  ".join(errors)))
        db.execute("VACUUM")
        db.close()
        os.replace(tmp, out)
    except BaseException:
        try:
            db.close()
        except Exception:
            pass
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--content", default=DEFAULT_CONTENT, help="content folder (db/ and xml/)")
    ap.add_argument("--out", default=None, help="database file to write")
    ap.add_argument("--pictures", action="store_true", help="list the pictures the rows name")
    args = ap.parse_args(argv)
    try:
        if args.pictures:
            db = sqlite3.connect(":memory:", isolation_level=None)
            load(db, args.content)
            print("\n".join("%s\t%s" % rp for rp in pictures(db)))
            return 0
        if not args.out:
            ap.error("--out is required")
        os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
        build(args.content, args.out)
    except (ContentError, sqlite3.Error, OSError) as e:
        print("build_db: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
