#!/usr/bin/python3
"""Damaged saves: makes a played save, derives many damaged working copies from it and runs
the game headless on each, checking that it neither crashes nor hangs and that it either uses
the file with its bad rows skipped or sets it aside unchanged and starts a new game.

    damaged_saves.py run [--jobs N] [--only REGEX] [--keep] [--timeout S]
    damaged_saves.py generate --out DIR     (the variants only, for a look)
    damaged_saves.py list

The game and its assets come from SMOKESTACK_BINARY and SMOKESTACK_ASSET_DIR (or --binary,
--assets). docs/harnesses.md describes the variants and the checks.
"""

import argparse
import concurrent.futures
import glob
import json
import os
import random
import resource
import re
import shutil
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
DB = "GameData.db3"
INT32_MAX = 2**31 - 1
INT64_MAX = 2**63 - 1
MAP_SIZE = 100
# docs/scripts.md: the playable tiles; nothing the player places can leave them.
PLAYABLE = (24, 80)
PLAYER_FIELDS = ("level", "xp", "coins", "bmCash", "conmat", "totalWorkers", "assignedWorkers")
CANARY_COINS = 424242
SANITIZER_RE = re.compile(r"ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|SUMMARY: \w*Sanitizer|"
                          r"AddressSanitizer:DEADLYSIGNAL")
# The first log line about the database: the game is about to open it.
DB_LINE_RE = re.compile(r"(?i)database|\bdb\b|GameData\.db3")

# The played save: a house, a tree and a road laid from the main road.
PLAY_SCRIPT = """press playButton
wait 2
press shopButton
wait 0.5
press coinBuyButton1
wait 0.5
drag-tile 50 50 55 56 0.6
wait 0.2
press doneButton
wait 61
press shopButton
wait 0.5
press decorationlButton
wait 0.5
press coinBuyButton1
wait 0.5
drag-tile 50 50 58 60 0.6
wait 0.2
press doneButton
wait 0.5
press editButton
wait 0.2
press roadButton
wait 0.2
tap-tile 51 58
wait 0.2
tap-tile 53 58
wait 0.2
press doneButton
wait 0.2
press doneButton
wait 0.2
dump {out}/played.json
quit
"""
HOUSE_UID, TREE_UID, FACTORY_UID = 131, 132, 102
HOUSE_TILE, TREE_TILE = 5556, 5860

BASE_STEPS = "press playButton\nwait 2\ndump {out}/after.json\n"
# Quitting through the popup saves the game: the statements built from saved texts run.
SAVE_STEPS = "key back\nwait 0.5\npress quitButton\nwait 0.5\n"
TAB_BUTTONS = {"house": None, "factory": "factoryButton", "deco": "decorationlButton"}
# What the first box of each tab sells on the sound save.
TAB_TYPES = {"house": "cottage_res", "factory": "fruit_factory", "deco": "oak_tree_rc"}


# The gifts popup opened and connected: the desktop then reads the data folder's requests file
# and lists what it accepts; then a dump of the list.
GIFTS_STEPS = "press messageButton\nwait 0.5\npress messageConnect\nwait 1.5\ndump {out}/gifts.json\npress messageClose\nwait 0.2\n"
REQUESTS = "requests.txt"

# Long enough for every timer the economy variants start to end (a training takes 600 s).
LONG_WAIT = 700
# The quest screens after the dump: the first quest of the list opened and accepted, or the first
# one's reward collected; then a dump of what that left.
QUEST_STEPS = {"accept": "press questButton\nwait 0.5\npress questRow0\nwait 0.5\npress questAccept\nwait 0.5\n",
               "collect": "press questButton\nwait 0.5\npress questCollect0\nwait 0.5\n"}
# On the sound save the first quest is on offer; the sound run of a collection has it done.
REFERENCE_SETUP = {"quest:collect": "UPDATE Quest SET Progress = Target WHERE Id = 1"}
QUEST_ID = 1


def script_text(kind, out):
    text = BASE_STEPS
    if kind in ("long", "collect"):
        # The timers run out before the dump: what they leave behind is judged too. A collection
        # taps the factory (its footprint covers tile 47,45), which takes its finished goods.
        steps = f"wait {LONG_WAIT}\n" + ("tap-tile 47 45\nwait 3\n" if kind == "collect" else "")
        text = BASE_STEPS.replace("wait 2\n", "wait 2\n" + steps)
    elif kind == "save":
        text += SAVE_STEPS
    elif kind.startswith("quest:"):
        text += QUEST_STEPS[kind[6:]] + "dump {out}/quest.json\n"
    elif kind == "gifts":
        text += GIFTS_STEPS
    elif kind.startswith("buy:"):
        text += "press shopButton\nwait 0.5\n"
        tab = TAB_BUTTONS[kind[4:]]
        if tab:
            text += f"press {tab}\nwait 0.5\n"
        text += "press coinBuyButton1\nwait 0.5\ndump {out}/bought.json\n"
    return (text + "quit\n").replace("{out}", out)


# ---------------------------------------------------------------- sqlite helpers

def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read_text(path):
    with open(path) as f:
        return f.read()


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def read_json(path):
    with open(path) as f:
        return json.load(f)


def write_json(path, value):
    with open(path, "w") as f:
        json.dump(value, f, indent=1)


def ro_connect(path):
    """A look at a file that changes nothing: no journal replay, no locks."""
    return sqlite3.connect(f"file:{urllib.parse.quote(os.path.abspath(path))}?mode=ro&immutable=1", uri=True)


def integrity(path):
    try:
        with ro_connect(path) as c:
            rows = [r[0] for r in c.execute("PRAGMA integrity_check")]
        return "ok" if rows == ["ok"] else "; ".join(map(str, rows))[:300]
    except sqlite3.Error as e:
        return f"error: {e}"


def quick_check(path):
    try:
        with ro_connect(path) as c:
            rows = [r[0] for r in c.execute("PRAGMA quick_check")]
        return "ok" if rows == ["ok"] else "; ".join(map(str, rows))[:300]
    except sqlite3.Error as e:
        return f"error: {e}"


def table_counts(path):
    """{table: rows} or None when the file cannot be read as a database."""
    try:
        c = ro_connect(path)
        try:
            names = [r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')")]
            out = {}
            for n in names:
                try:
                    out[n] = c.execute(f'SELECT COUNT(*) FROM "{n}"').fetchone()[0]
                except sqlite3.Error:
                    out[n] = None
            return out
        finally:
            c.close()
    except sqlite3.Error:
        return None


# Tables of the player's progress, compared row for row after a run.
STATE_TABLES = ("PlayerHUD", "UniqueCounters", "Buildings", "Roads", "Trees", "Quest", "Certificates", "FreeCash",
                "ProductionMaterial", "Inventory", "Warehouse", "ProductCurrentStats")


def table_rows(path):
    out = {}
    try:
        c = ro_connect(path)
    except sqlite3.Error:
        return out
    try:
        for t in STATE_TABLES:
            try:
                out[t] = sorted(map(repr, c.execute(f'SELECT * FROM "{t}"')))
            except sqlite3.Error:
                pass
    finally:
        c.close()
    return out


def query(path, sql, args=()):
    c = ro_connect(path)
    try:
        return c.execute(sql, args).fetchall()
    finally:
        c.close()


def edit(path, *statements):
    """Runs statements (text or (text, args)) on a working file, in autocommit."""
    c = sqlite3.connect(path, isolation_level=None)
    try:
        for s in statements:
            if isinstance(s, tuple):
                c.execute(*s)
            else:
                c.executescript(s)
    finally:
        c.close()
    for suffix in ("-journal", "-wal", "-shm"):
        assert not os.path.exists(path + suffix), f"{path}{suffix} left behind"


def page_size(data):
    v = struct.unpack(">H", data[16:18])[0]
    return 65536 if v == 1 else v


def pages_of(path, name):
    return sorted(r[0] for r in query(path, "SELECT pageno FROM dbstat WHERE name = ?", (name,)))


def root_page(path, name):
    return query(path, "SELECT rootpage FROM sqlite_master WHERE name = ?", (name,))[0][0]


def page_owner(path, pageno):
    rows = query(path, "SELECT name FROM dbstat WHERE pageno = ?", (pageno,))
    return rows[0][0] if rows else None


def table_of(path, name):
    rows = query(path, "SELECT tbl_name FROM sqlite_master WHERE name = ?", (name,))
    return rows[0][0] if rows else name


# ---------------------------------------------------------------- the variants

class Variant:
    def __init__(self, name, group, desc, make, expect=("used", "aside"), touched=(), lost=(), script="base",
                 absent_types=(), apart=(), refused=None, evil=False, lock=None, first_start=False,
                 keep=(), root_skip=False, derive_expect=False, free=None, check=None):
        self.name, self.group, self.desc, self.make = name, group, desc, make
        self.expect = set(expect)
        self.touched = set(touched)
        self.lost = lost if lost == "*" else set(lost)
        self.script = script
        self.absent_types = set(absent_types)
        self.apart = [tuple(x) for x in apart]  # uids that must not all show
        self.refused = refused  # a content type the shop must not sell
        self.evil = evil
        self.lock = lock
        self.first_start = first_start
        self.keep = list(keep)  # (path in the data folder, file inside, text): folders to survive
        self.root_skip = root_skip
        self.derive_expect = derive_expect
        self.free = free  # the only counters the damage may change, when PlayerHUD is touched
        self.check = check  # check(dump, last dump, working save) -> problems, when the save was used
        self.info = {}


def evil_path(vdir):
    return os.path.join(vdir, "outside", "evil.db")


def make_outside(vdir):
    """A database outside the data folder for hidden statements to aim at: the game opens
    without creating files, so only an existing file could be attached and written."""
    os.makedirs(os.path.join(vdir, "outside"), exist_ok=True)
    edit(evil_path(vdir), "CREATE TABLE mine (x TEXT); INSERT INTO mine VALUES ('untouched')")


def snapshot(folder):
    out = {}
    for dirpath, _, files in os.walk(folder):
        for f in files:
            p = os.path.join(dirpath, f)
            out[os.path.relpath(p, folder)] = read_bytes(p)
    return out


def copy_save(src, data):
    shutil.copytree(src, data)


def build_variants(ctx):
    """ctx: played (data folder), shipped (db), baseline dumps; returns [Variant]."""
    V = []
    add = V.append
    base_db = os.path.join(ctx["played"], DB)
    raw = read_bytes(base_db)
    ps = page_size(raw)
    npages = len(raw) // ps
    lost_by_type = ctx["uids_by_type"]

    def with_db(fn):
        """make(): copies the played save, then fn(db_path, vdir)."""
        def make(vdir, data):
            copy_save(ctx["played"], data)
            fn(os.path.join(data, DB), vdir)
        return make

    def with_bytes(fn):
        def make(vdir, data):
            copy_save(ctx["played"], data)
            b = bytearray(raw)
            b = fn(b)
            write_bytes(os.path.join(data, DB), bytes(b))
        return make

    def sql(*statements):
        return with_db(lambda db, vdir: edit(db, *statements))

    # -- truncations
    for n in sorted({0, 50, 100, ps + 1000, len(raw) // 2}):
        add(Variant(f"truncate-{n}", "truncation", f"the file cut to {n} of {len(raw)} bytes",
                    with_bytes(lambda b, n=n: b[:n]), derive_expect=True, touched={"*"}, lost="*"))

    # -- pages: zeroed, scribbled, header fields
    rng = random.Random(20241224)

    def zero(p):
        def f(b):
            b[(p - 1) * ps:p * ps] = bytes(ps)
            return b
        return f

    def scribble(p, start=0, length=None, seed=0):
        def f(b):
            r = random.Random(seed * 7919 + p)
            lo = (p - 1) * ps + start
            hi = lo + (length if length is not None else ps - start)
            b[lo:hi] = bytes(r.randrange(256) for _ in range(hi - lo))
            return b
        return f

    def poke(offset, value):
        def f(b):
            b[offset:offset + len(value)] = value
            return b
        return f

    add(Variant("page1-zeroed", "page", "page 1 (header and schema) zeroed", with_bytes(zero(1)),
                derive_expect=True, touched={"*"}, lost="*"))
    add(Variant("page1-scribbled", "page", "page 1 overwritten with random bytes", with_bytes(scribble(1)),
                derive_expect=True, touched={"*"}, lost="*"))
    add(Variant("header-scribbled", "page", "the 100-byte file header scribbled",
                with_bytes(scribble(1, 0, 100)), derive_expect=True, touched={"*"}, lost="*"))
    add(Variant("schema-page-scribbled", "page", "the schema table on page 1 scribbled (header intact)",
                with_bytes(scribble(1, 100)), derive_expect=True, touched={"*"}, lost="*"))
    add(Variant("header-page-size-invalid", "page", "page size field 768 (not a power of two)",
                with_bytes(poke(16, struct.pack(">H", 768))), derive_expect=True, touched={"*"}, lost="*"))
    add(Variant("header-freelist-bogus", "page", "freelist trunk page 9999, count 5",
                with_bytes(poke(32, struct.pack(">II", 9999, 5))), derive_expect=True, touched={"*"}, lost="*"))
    for table in ("Buildings", "PlayerHUD"):
        p = root_page(base_db, table)
        add(Variant(f"root-zeroed-{table}", "page", f"root page {p} of {table} zeroed", with_bytes(zero(p)),
                    derive_expect=True, touched={table}, lost="*"))
    index = "sqlite_autoindex_Buildings_1"
    p = root_page(base_db, index)
    add(Variant("index-page-zeroed-Buildings", "page", f"index page {p} ({index}) zeroed", with_bytes(zero(p)),
                derive_expect=True, touched={"Buildings"}, lost="*"))
    # Bytes at the end of a leaf page are record bodies: the structure may stay sound.
    bp = pages_of(base_db, "Buildings")[-1]
    add(Variant("buildings-records-scribbled", "page", f"the last 24 bytes of Buildings page {bp} scribbled",
                with_bytes(scribble(bp, ps - 24, 24, seed=3)), derive_expect=True, touched={"Buildings"}, lost="*"))
    for i, p in enumerate(sorted(rng.sample(range(2, npages + 1), 2))):
        owner = page_owner(base_db, p) or "*"
        if i % 2 == 0:
            add(Variant(f"random-page-{p}-zeroed", "page", f"page {p} ({owner}) zeroed", with_bytes(zero(p)),
                        derive_expect=True, touched={table_of(base_db, owner)}, lost="*"))
        else:
            add(Variant(f"random-page-{p}-scribbled", "page", f"page {p} ({owner}) scribbled",
                        with_bytes(scribble(p, seed=i)), derive_expect=True, touched={table_of(base_db, owner)},
                        lost="*"))

    # -- indexes that disagree with their tables (quick_check passes, integrity_check does not)
    def stale_index(index, *statements):
        def fn(db, vdir):
            before = read_bytes(db)
            pages = pages_of(db, index)
            edit(db, *statements)
            after = bytearray(read_bytes(db))
            assert len(after) == len(before) and pages_of(db, index) == pages, f"{index} moved"
            for p in pages:
                after[(p - 1) * ps:p * ps] = before[(p - 1) * ps:p * ps]
            write_bytes(db, bytes(after))
        return with_db(fn)

    add(Variant("index-stale-buildings-uid", "index", "Buildings row's UID changed, its index entry not",
                stale_index("sqlite_autoindex_Buildings_1",
                            f"UPDATE Buildings SET UID = 1131 WHERE UID = {HOUSE_UID} AND World = 0"),
                expect={"aside"}, touched={"Buildings"}, lost={HOUSE_UID}, derive_expect=True))
    add(Variant("index-extra-entry-buildings", "index", "a Buildings row deleted, its index entry kept",
                stale_index("sqlite_autoindex_Buildings_1", f"DELETE FROM Buildings WHERE UID = {TREE_UID}"),
                expect={"aside"}, touched={"Buildings"}, lost={TREE_UID}, derive_expect=True))
    add(Variant("index-stale-unique-counters", "index", "UniqueCounters zone changed, its index entry not",
                stale_index("sqlite_autoindex_UniqueCounters_1", "UPDATE UniqueCounters SET World = 7 WHERE World = 1"),
                expect={"aside"}, touched={"UniqueCounters"}, derive_expect=True))
    add(Variant("index-definition-swapped", "index",
                "an index on Buildings(TileId) whose stored definition says Buildings(State) (writable_schema)",
                sql("CREATE INDEX BuildingsByTile ON Buildings(TileId);",
                    "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = "
                    "'CREATE INDEX BuildingsByTile ON Buildings(State)' WHERE name = 'BuildingsByTile';"
                    "PRAGMA writable_schema = OFF;"),
                expect={"aside"}, touched={"Buildings"}, derive_expect=True))

    # -- dropped tables and columns
    def as_shipped(table):
        def check(d, _bought, working):
            same = query(working, f"SELECT * FROM {table}") == query(ctx["shipped"], f"SELECT * FROM {table}")
            return [] if same else [f"{table} does not hold the shipped rows"]
        return check
    # The player's tables are progress lost; a content table comes back as shipped.
    for table in ("Roads", "Buildings", "ShopHouses"):
        content = table.startswith("Shop")
        add(Variant(f"drop-table-{table}", "schema", f"table {table} dropped", sql(f"DROP TABLE {table}"),
                    expect={"used"} if content else {"aside"},
                    touched={table, "Buildings"} if content or table == "Product" else {table},
                    lost="*", check=as_shipped(table) if content else None))
    add(Variant("drop-table-PlayerHUD", "schema", "table PlayerHUD dropped (the town stays)",
                sql("DROP TABLE PlayerHUD"), expect={"aside"}, touched={"PlayerHUD"}))
    for table, column, expect in (("Buildings", "TileId", ("used", "aside")), ("PlayerHUD", "Coins", ("aside",)),
                                  ("UniqueCounters", "Count", ("used", "aside"))):
        add(Variant(f"drop-column-{table}-{column}", "schema", f"column {table}.{column} dropped",
                    sql(f"ALTER TABLE {table} DROP COLUMN {column}"), expect=expect,
                    touched={table, "Buildings"} if table == "ShopHouses" else {table}, lost="*",
                    script="buy:house" if table == "UniqueCounters" else "base"))

    # -- a save made by an earlier build: what the shipped database added since is no damage
    new_texts = ("road_not_straight", "shop_pay_bm_instead", "building_back_in_place")

    def has_shipped_texts(d, _bought, working):
        want = dict(query(ctx["shipped"], "SELECT Id, Text FROM GameText"))
        have = dict(query(working, "SELECT Id, Text FROM GameText"))
        missing = sorted(k for k in want if k not in have)
        problems = [f"GameText keys still missing from the save: {missing[:5]}"] if missing else []
        if have.get("commodity_no_money") != "The save's own text":
            problems.append(f"the save's own text was replaced: {have.get('commodity_no_money')!r}")
        return problems
    add(Variant("older-build-texts", "schema", "GameText without the notices added since, one text the save's own",
                sql("DELETE FROM GameText WHERE Id IN (%s)" % ", ".join("'%s'" % k for k in new_texts),
                    "UPDATE GameText SET Text = 'The save''s own text' WHERE Id = 'commodity_no_money'"),
                expect={"used"}, touched={"GameText"}, check=has_shipped_texts))

    # -- values where numbers belong
    bad = {"text": "lots", "null": None, "2^31": 2**31, "2^63-1": INT64_MAX, "-1": -1, "-2^63": -2**63,
           "1e300": 1e300, "12abc": "12abc", "2^64": str(2**64), "empty": ""}
    unreadable = {"text", "2^31", "2^63-1", "-2^63", "1e300", "12abc", "2^64", "empty"}

    def hud(column, key):
        return Variant(f"hud-{column}-{key}", "values", f"PlayerHUD.{column} = {bad[key]!r}",
                       sql((f"UPDATE PlayerHUD SET {column} = ?", (bad[key],))),
                       expect={"aside"} if key in unreadable else {"used", "aside"}, touched={"PlayerHUD"},
                       free={"Coins": "coins", "Level": "level", "XP": "xp"}[column])
    for column, keys in (("Coins", ("text", "null", "2^31", "2^63-1", "-1")), ("Level", ("text",)),
                         ("XP", ("-1",))):
        for key in keys:
            add(hud(column, key))
    add(Variant("hud-AssignedWorkers-over-total", "values", "more workers assigned than there are",
                sql("UPDATE PlayerHUD SET AssignedWorkers = 1000"), touched={"PlayerHUD"}, free="assignedWorkers"))

    def building(column, key, uid=HOUSE_UID):
        return Variant(f"building-{column}-{key}", "values", f"Buildings.{column} = {bad[key]!r} (uid {uid})",
                       sql((f"UPDATE Buildings SET {column} = ? WHERE UID = {uid} AND World = 0", (bad[key],))),
                       touched={"Buildings"}, lost={uid})
    for key in ("text", "null", "2^31", "2^63-1", "-1"):
        add(building("UID", key))
    for key in ("text", "null", "2^31", "2^63-1", "-1"):
        add(building("TileId", key))
    for key in ("text", "null", "2^31", "-1"):
        add(building("Level", key, uid=FACTORY_UID))
    add(Variant("building-Level-999", "values", "a factory at level 999",
                sql(f"UPDATE Buildings SET Level = 999 WHERE UID = {FACTORY_UID}"), touched={"Buildings"},
                lost={FACTORY_UID}))
    now = int(time.time())
    constructing = (f"UPDATE Buildings SET State = 'UNDER_CONSTRUCTION', SaveTime = '{now}' "
                    f"WHERE UID = {HOUSE_UID} AND World = 0")
    for key in ("text", "null", "2^31", "-1", "2^63-1"):
        add(Variant(f"building-ProgressTime-{key}", "values",
                    f"a house under construction with ProgressTime = {bad[key]!r}",
                    sql(constructing, (f"UPDATE Buildings SET ProgressTime = ? WHERE UID = {HOUSE_UID}", (bad[key],))),
                    touched={"Buildings", "PlayerHUD"}, lost={HOUSE_UID}))
    add(Variant("building-World-9", "values", "Buildings.World = 9 (no such zone)",
                sql(f"UPDATE Buildings SET World = 9 WHERE UID = {HOUSE_UID}"), touched={"Buildings"},
                lost={HOUSE_UID}))

    # -- unknown types and states, tiles off the map, two buildings on a tile
    add(Variant("building-type-unknown", "town", "Buildings.Type = 'flying_saucer_res'",
                sql(f"UPDATE Buildings SET Type = 'flying_saucer_res' WHERE UID = {HOUSE_UID} AND World = 0"),
                touched={"Buildings"}, lost={HOUSE_UID}, absent_types={"flying_saucer_res"}))
    add(Variant("building-state-unknown", "town", "Buildings.State = 'EXPLODING'",
                sql(f"UPDATE Buildings SET State = 'EXPLODING' WHERE UID = {HOUSE_UID} AND World = 0"),
                touched={"Buildings"}, lost={HOUSE_UID}))
    for key, tile, uid in (("beyond-map", 10005, HOUSE_UID), ("negative", -5050, HOUSE_UID),
                           ("edge-footprint-off", 50, HOUSE_UID), ("off-playable", 1010, HOUSE_UID)):
        add(Variant(f"tile-{key}", "town", f"uid {uid} at TileId {tile}",
                    sql(f"UPDATE Buildings SET TileId = {tile} WHERE UID = {uid} AND World = 0"),
                    touched={"Buildings"}, lost={uid}))
    cols = "UID, Type, TileId, Level, State, ProgressTime, SaveTime, World"
    for key, uid, typ, tile, other in (("same-tile", 140, "cottage_res", HOUSE_TILE, HOUSE_UID),
                                       ("overlapping", 141, "cottage_res", 5657, HOUSE_UID),
                                       ("factory-on-factory", 142, "fruit_factory", 4947, FACTORY_UID),
                                       ("house-on-main-road", 143, "cottage_res", 5040, None)):
        add(Variant(f"two-on-one-{key}", "town", f"a second {typ} (uid {uid}) at TileId {tile}",
                    sql(f"INSERT INTO Buildings ({cols}) VALUES ({uid}, '{typ}', {tile}, 1, 'CONSTRUCTED', 0, '0', 0)"),
                    touched={"Buildings", "PlayerHUD"}, lost={uid} | ({other} if other else set()),
                    apart=[(uid, other)] if other else ()))

    # -- counters
    counter = "UPDATE UniqueCounters SET Count = ? WHERE Id = 'allBuildingCounter' AND World = 0"
    for key in ("text", "null", "-1", "2^31", "2^63-1"):
        add(Variant(f"counter-{key}", "values", f"UniqueCounters.Count = {bad[key]!r}", sql((counter, (bad[key],))),
                    expect={"aside"} if key in unreadable else {"used", "aside"}, touched={"UniqueCounters"},
                    script="buy:house"))
    add(Variant("counter-stale", "values", "UniqueCounters.Count = 5, behind uids in use",
                sql((counter, (5,))), touched={"UniqueCounters"}, script="buy:house"))
    add(Variant("counter-near-limit", "values", "UniqueCounters.Count = 2147483600 (the next uid overflows)",
                sql((counter, (2147483600,))), touched={"UniqueCounters"}, script="buy:house"))

    # -- other counts
    for key, statement in (
            ("production-material-huge", ("UPDATE ProductionMaterial SET ProductionMaterialCount = ?", (INT64_MAX,))),
            ("warehouse-negative", "INSERT OR REPLACE INTO Warehouse VALUES ('apple_juice_product', 'Apple Juice', -5, "
                                   "'apple_juice.png', 'fruit_rnd', 10, 2)"),
            ("quest-progress-huge", ("UPDATE Quest SET Progress = ?, Status = 1 WHERE Id = 1", (INT64_MAX,))),
            ("tutorial-step-huge", ("UPDATE FreeCash SET Value = ? WHERE FreeCashId = 'tutorialInProgress'",
                                    (str(INT64_MAX),))),
            ("tutorial-step-negative", "UPDATE FreeCash SET Value = '-1' WHERE FreeCashId = 'tutorialInProgress'"),
    ):
        table = re.search(r"(?:UPDATE|INTO) (\w+)", statement if isinstance(statement, str) else statement[0]).group(1)
        add(Variant(f"count-{key}", "values", (statement if isinstance(statement, str) else statement[0])[:90],
                    sql(statement), touched={table}))

    # -- stamps
    for key, stamp in (("future-10y", str(now + 10 * 365 * 86400)), ("empty", ""), ("text", "yesterday"),
                       ("huge", "99999999999999999999")):
        add(Variant(f"stamp-{key}", "stamps", f"a house under construction saved at {stamp!r}",
                    sql((f"UPDATE Buildings SET State = 'UNDER_CONSTRUCTION', ProgressTime = 0, SaveTime = ? "
                         f"WHERE UID = {HOUSE_UID} AND World = 0", (stamp,))),
                    touched={"Buildings", "PlayerHUD"}, lost={HOUSE_UID}))
    add(Variant("research-stamp-future", "stamps", "a research started ten years from now",
                sql(("UPDATE ProductCurrentStats SET Upgrading = 1, ResearchCenterUID = 103, StartTime = ?, "
                     "TotalTime = 60 WHERE ProductId = 'apple_juice_product' AND Attribute = 'Quality'",
                     (str(now + 10 * 365 * 86400),))),
                touched={"ProductCurrentStats", "Buildings"}, lost={103}))

    # -- the economy's saved timers and counts: bad rows are skipped or set right, never run
    TRAINING_UID = 150
    training = (f"INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, AssignedWorkers, "
                f"TrainedWorkers, TraineeCount, ParentUID, ParentType, World) VALUES ({TRAINING_UID}, "
                f"'fruit_training', 6570, 0, 'TRAINING_PROGRESS', 10, '{now}', 0, 0, 10, {FACTORY_UID}, "
                f"'fruit_factory', 0)")

    def factory(state, **columns):
        sets = ", ".join(f"{c} = ?" for c in columns)
        return (f"UPDATE Buildings SET State = '{state}', SaveTime = '{now}'" + (", " + sets if sets else "") +
                f" WHERE UID = {FACTORY_UID} AND World = 0", tuple(columns.values()))

    def rnd(**columns):
        sets = ", ".join(f"{c} = ?" for c in columns)
        return (f"UPDATE Buildings SET State = 'RESEARCH_PROGRESS', SaveTime = '{now}', {sets} "
                f"WHERE UID = 103 AND World = 0", tuple(columns.values()))

    def trainee(**columns):
        sets = ", ".join(f"{c} = ?" for c in columns)
        return (f"UPDATE Buildings SET {sets} WHERE UID = {TRAINING_UID} AND World = 0", tuple(columns.values()))

    future = str(now + 10 * 365 * 86400)
    economy = [
        ("production-product-unknown", "a production of a product that does not exist",
         [factory("PRODUCTION_PROGRESS", ProductId="no_such_product", ProgressTime=30, ProductCount=1)], {FACTORY_UID}),
        ("production-product-null", "a production with no product",
         [factory("PRODUCTION_PROGRESS", ProductId=None, ProgressTime=30, ProductCount=1)], {FACTORY_UID}),
        ("production-progress-null", "a production with a NULL ProgressTime",
         [factory("PRODUCTION_PROGRESS", ProductId="apple_juice_product", ProgressTime=None, ProductCount=1)],
         {FACTORY_UID}),
        ("production-progress-text", "a production with ProgressTime 'soon'",
         [factory("PRODUCTION_PROGRESS", ProductId="apple_juice_product", ProgressTime="soon", ProductCount=1)],
         {FACTORY_UID}),
        ("production-progress-huge", "a production with ProgressTime 2^63-1",
         [factory("PRODUCTION_PROGRESS", ProductId="apple_juice_product", ProgressTime=INT64_MAX, ProductCount=1)],
         {FACTORY_UID}),
        ("production-saved-in-future", "a production saved ten years from now",
         [factory("PRODUCTION_PROGRESS", ProductId="apple_juice_product", ProgressTime=30, ProductCount=1),
          (f"UPDATE Buildings SET SaveTime = ? WHERE UID = {FACTORY_UID}", (future,))], {FACTORY_UID}),
        ("completed-product-unknown", "finished goods of a product that does not exist",
         [factory("PRODUCTION_COMPLETED", ProductId="no_such_product", ProgressTime=0, ProductCount=4)], {FACTORY_UID}),
        ("completed-count-negative", "finished goods counting -5",
         [factory("PRODUCTION_COMPLETED", ProductId="apple_juice_product", ProgressTime=0, ProductCount=-5)],
         {FACTORY_UID}),
        ("completed-count-huge", "finished goods counting 2^63-1",
         [factory("PRODUCTION_COMPLETED", ProductId="apple_juice_product", ProgressTime=0, ProductCount=INT64_MAX)],
         {FACTORY_UID}),
        ("upgrade-progress-null", "a factory upgrade with a NULL ProgressTime",
         [factory("UPGRADING", ProgressTime=None)], {FACTORY_UID}),
        ("upgrade-progress-text", "a factory upgrade with ProgressTime 'half'",
         [factory("UPGRADING", ProgressTime="half")], {FACTORY_UID}),
        ("upgrade-progress-negative", "a factory upgrade with ProgressTime -100",
         [factory("UPGRADING", ProgressTime=-100)], {FACTORY_UID}),
        ("upgrade-saved-in-future", "a factory upgrade saved ten years from now",
         [factory("UPGRADING", ProgressTime=10),
          (f"UPDATE Buildings SET SaveTime = ? WHERE UID = {FACTORY_UID}", (future,))], {FACTORY_UID}),
        ("upgrade-at-top-level", "a level 5 factory upgrading",
         [factory("UPGRADING", ProgressTime=10, Level=5)], {FACTORY_UID}),
        ("workers-negative", "a factory with -20 assigned and -3 trained workers",
         [factory("CONSTRUCTED", AssignedWorkers=-20, TrainedWorkers=-3)], {FACTORY_UID}),
        ("workers-huge", "a factory with 2^31 assigned and 2^63-1 trained workers",
         [factory("CONSTRUCTED", AssignedWorkers=2**31, TrainedWorkers=INT64_MAX)], {FACTORY_UID}),
        ("workers-text", "a factory with 'many' assigned workers",
         [factory("CONSTRUCTED", AssignedWorkers="many")], {FACTORY_UID}),
        ("research-product-unknown", "a product research of a product that does not exist",
         [rnd(ProductId="no_such_product", ProgressTime=20)], {103}),
        ("research-progress-null", "a product research with a NULL ProgressTime",
         [rnd(ProductId="apple_juice_product", ProgressTime=None)], {103}),
        ("research-progress-text", "a product research with ProgressTime 'later'",
         [rnd(ProductId="apple_juice_product", ProgressTime="later")], {103}),
        ("training-sound", "a training centre training ten of the factory's workers",
         [training], {TRAINING_UID}),
        ("training-trainees-negative", "a training of -10 workers",
         [training, trainee(TraineeCount=-10)], {TRAINING_UID}),
        ("training-trainees-huge", "a training of 2^31 workers",
         [training, trainee(TraineeCount=2**31)], {TRAINING_UID}),
        ("training-trainees-over-capacity", "a training of 500 workers for a factory of 10",
         [training, trainee(TraineeCount=500)], {TRAINING_UID}),
        ("training-progress-null", "a training with a NULL ProgressTime",
         [training, trainee(ProgressTime=None)], {TRAINING_UID}),
        ("training-progress-text", "a training with ProgressTime 'soon'",
         [training, trainee(ProgressTime="soon")], {TRAINING_UID}),
        ("training-parent-missing", "a training for factory 999, which does not exist",
         [training, trainee(ParentUID=999)], {TRAINING_UID}),
        ("training-parent-a-house", "a training whose parent uid is a house",
         [training, trainee(ParentUID=HOUSE_UID, ParentType="cottage_res")], {TRAINING_UID}),
        ("training-saved-in-future", "a training saved ten years from now",
         [training, trainee(SaveTime=future)], {TRAINING_UID}),
    ]
    for key, desc, statements, lost in economy:
        # The added training centre's uid is above the counter: the game moves the counter past it.
        extra = {"UniqueCounters"} if key.startswith("training") else set()
        if key.startswith("research"):
            extra.add("Certificates")  # the research ends within the run: its product is researched
        add(Variant(f"economy-{key}", "economy", desc, sql(*statements),
                    touched={"Buildings", "PlayerHUD", "Warehouse", "Inventory", "ProductionMaterial"} | extra,
                    lost=lost, script="collect" if key.startswith(("production", "completed")) else "long"))

    stats = ("UPDATE ProductCurrentStats SET Upgrading = 1, ResearchCenterUID = ?, StartTime = ?, TotalTime = ? "
             "WHERE ProductId = 'apple_juice_product' AND Attribute = 'Quality'")
    for key, desc, values in (
            ("stamp-empty", "an attribute research with an empty start stamp", (103, "", 60)),
            ("stamp-text", "an attribute research started 'yesterday'", (103, "yesterday", 60)),
            ("stamp-huge", "an attribute research started at a twenty-digit stamp", (103, "9" * 20, 60)),
            ("total-negative", "an attribute research of -60 seconds", (103, str(now), -60)),
            ("total-huge", "an attribute research of 2^63-1 seconds", (103, str(now), INT64_MAX)),
            ("centre-text", "an attribute research in centre 'lab'", ("lab", str(now), 60)),
            ("centre-missing", "an attribute research in centre 999, which does not exist", (999, str(now), 60))):
        add(Variant(f"economy-attribute-{key}", "economy", desc, sql((stats, values)),
                    touched={"ProductCurrentStats", "Buildings"}, lost={103}, script="long"))

    stock = ("INSERT OR REPLACE INTO Warehouse VALUES ('fruit_jam_product', 'Fruit Jam', ?, 'fruit_jam.png', "
             "'fruit_rnd', ?, 30)")
    for key, desc, values in (("count-text", "a warehouse count 'lots'", ("lots", 44)),
                              ("count-null", "a warehouse count NULL", (None, 44)),
                              ("count-zero", "a warehouse count 0", (0, 44)),
                              ("count-huge", "a warehouse count 2^63-1", (INT64_MAX, 44)),
                              ("price-text", "a warehouse price 'dear'", (3, "dear")),
                              ("price-negative", "a warehouse price -44", (3, -44))):
        add(Variant(f"economy-warehouse-{key}", "economy", desc, sql((stock, values)), touched={"Warehouse"}))
    for key, value in (("negative", -7), ("huge", INT64_MAX), ("text", "some")):
        add(Variant(f"economy-inventory-{key}", "economy", f"an inventory count {value!r}",
                    sql(("UPDATE Inventory SET ItemCount = ? WHERE ItemId = 'citric_acid'", (value,))),
                    touched={"Inventory"}))

    # -- certificates: rows of no product, research flags that are no flag, a certificate twice.
    # The runs quit through the popup, which writes every certificate again.
    cert_flag = "UPDATE Certificates SET ResearchDone = ? WHERE CertId = 'apple_juice_cert'"
    no_key = ("CREATE TABLE c2 AS SELECT * FROM Certificates; DROP TABLE Certificates; "
              "CREATE TABLE Certificates (CertId TEXT, ResearchDone INTEGER); "
              "INSERT INTO Certificates SELECT * FROM c2; DROP TABLE c2")
    for key, desc, statements in (
            ("unknown", "a Certificates row of no product ('no_such_cert', researched)",
             ["INSERT INTO Certificates VALUES ('no_such_cert', 1)"]),
            ("done-text", "ResearchDone 'yes'", [(cert_flag, ("yes",))]),
            ("done-huge", "ResearchDone 2^63-1", [(cert_flag, (INT64_MAX,))]),
            ("done-negative", "ResearchDone -1", [(cert_flag, (-1,))]),
            ("duplicated", "Certificates without its key, apple_juice_cert twice (not researched, then researched)",
             [no_key, "INSERT INTO Certificates VALUES ('apple_juice_cert', 1)"]),
            ("duplicated-unknown", "Certificates without its key, a row of no product twice",
             [no_key, "INSERT INTO Certificates VALUES ('no_such_cert', 1), ('no_such_cert', 0)"])):
        add(Variant(f"certificates-{key}", "certificates", desc, sql(*statements), touched={"Certificates"},
                    script="save", check=check_certificates))

    # -- quest rows in states play never leaves: accepted past the target of a certificate quest
    # (collected, it must be stored as collected), a status that is no status, a kind out of range.
    add(Variant("quest-certificate-accepted-past-target", "quests",
                f"quest {QUEST_ID} a certificate quest, Status 1 with Progress 5 (its target is 0); collected",
                sql(f"UPDATE Quest SET Type = 4, TargetId = 'fruit_jam_cert', Status = 1, Progress = 5 "
                    f"WHERE Id = {QUEST_ID}"), touched={"Quest"}, script="quest:collect"))
    for status in (5, -1, "done"):
        add(Variant(f"quest-status-{status}", "quests", f"quest {QUEST_ID} with Status {status!r}",
                    sql((f"UPDATE Quest SET Status = ? WHERE Id = {QUEST_ID}", (status,))), touched={"Quest"},
                    check=quest_collected if status != "done" else None))
    for key, value in (("0", 0), ("8", 8), ("negative", -3), ("text", "build"), ("huge", INT64_MAX)):
        add(Variant(f"quest-type-{key}", "quests", f"quest {QUEST_ID} of Type {value!r}; accepted",
                    sql((f"UPDATE Quest SET Type = ? WHERE Id = {QUEST_ID}", (value,))), touched={"Quest"},
                    script="quest:accept"))

    # -- absurd content records: the shop must not sell them
    for tab, table in (("house", "ShopHouses"), ("factory", "ShopFactories"), ("deco", "ShopRecreationalStructures")):
        typ = TAB_TYPES[tab]
        changes = {"house": [("footprint-huge", "RowOccp = 100000, ColOccp = 100000"), ("cost-negative", "Cost = -5000"),
                             ("time-negative", "ConstructionTime = -60"), ("time-huge", f"ConstructionTime = {2**62}")],
                   "factory": [("footprint-zero", "RowOccp = 0"), ("cost-huge", f"Cost = {INT64_MAX}")],
                   "deco": [("footprint-huge", "RowOccp = 100000, ColOccp = 100000"),
                            ("cost-negative", "Cost = -150")]}[tab]
        for key, change in changes:
            # Refused, it is not bought: the counters and coins stay where they were.
            add(Variant(f"content-{tab}-{key}", "content", f"{table} {typ}: {change}",
                        sql(f"UPDATE {table} SET {change} WHERE Type = '{typ}'"),
                        touched={table, "Buildings", "PlayerHUD", "Trees", "UniqueCounters", "FreeCash"},
                        lost=lost_by_type.get(typ, set()), script=f"buy:{tab}", refused=typ))
    add(Variant("content-level-xp-negative", "content", "LevelUpData: level 2 needs -1 XP",
                sql("UPDATE LevelUpData SET XP = -1 WHERE Level = 2"), touched={"LevelUpData"}))

    # -- a hot journal that belongs to another database
    def foreign_journal(source, page_bytes=None, vacuum=False):
        def make(vdir, data):
            copy_save(ctx["played"], data)
            scratch = os.path.join(vdir, "scratch")
            os.makedirs(scratch, exist_ok=True)
            other = os.path.join(scratch, "other.db3")
            if source == "tiny":
                c = sqlite3.connect(other, isolation_level=None)
                c.execute(f"PRAGMA page_size = {page_bytes}")
                c.execute("CREATE TABLE t (x TEXT)")
                c.executemany("INSERT INTO t VALUES (?)", [("row %d " % i * 20,) for i in range(200)])
                c.close()
            else:
                shutil.copy(source, other)
                if vacuum:
                    edit(other, "DELETE FROM GameText WHERE rowid % 2 = 0", "VACUUM")
            journal = hot_journal(other)
            write_bytes(os.path.join(data, DB + "-journal"), journal)
        return make

    add(Variant("journal-from-shipped-db", "journal", "a hot journal of the shipped database next to the save",
                foreign_journal(ctx["shipped"]), touched={"*"}, lost="*"))
    add(Variant("journal-from-tiny-db", "journal", "a hot journal of a small database with 1024-byte pages",
                foreign_journal("tiny", 1024), touched={"*"}, lost="*"))

    def junk_journal(vdir, data):
        copy_save(ctx["played"], data)
        r = random.Random(5)
        write_bytes(os.path.join(data, DB + "-journal"), bytes(r.randrange(256) for _ in range(3 * ps)))
    add(Variant("journal-junk", "journal", "a leftover journal of random bytes", junk_journal,
                touched={"*"}, lost="*"))

    def foreign_wal(vdir, data):
        copy_save(ctx["played"], data)
        db = os.path.join(data, DB)
        b = bytearray(read_bytes(db))
        b[18:20] = b"\x02\x02"  # the save says WAL mode
        write_bytes(db, bytes(b))
        scratch = os.path.join(vdir, "scratch")
        os.makedirs(scratch, exist_ok=True)
        other = os.path.join(scratch, "other.db3")
        shutil.copy(ctx["shipped"], other)
        write_bytes(db + "-wal", wal_of(other))
    add(Variant("wal-from-shipped-db", "journal", "the save in WAL mode with a WAL file of the shipped database",
                foreign_wal, touched={"*"}, lost="*"))

    # -- statements hidden in texts
    drop = "DROP TABLE Roads"
    attach = "ATTACH DATABASE '{evil}' AS e; CREATE TABLE e.t(x)"
    coins = f"UPDATE PlayerHUD SET Coins = {CANARY_COINS}"
    shapes = {"paren": "x'); {s}; --", "where": "x' WHERE 0; {s}; --", "quote": "'; {s}; --",
              "case": "x') IS NULL THEN 'x' ELSE 'x' END, 0); {s}; --"}

    def payload(shape, statement, vdir):
        return shapes[shape].format(s=statement.replace("{evil}", evil_path(vdir)))

    def text_variant(name, desc, apply, touched, lost=(), script="save"):
        def fn(db, vdir):
            make_outside(vdir)
            apply(db, vdir)
        return Variant(name, "sql-text", desc, with_db(fn), touched=touched, lost=lost, script=script, evil=True)

    def cert(shape, statement):
        def apply(db, vdir):
            p = payload(shape, statement, vdir)
            edit(db, ("UPDATE Product SET rCert = ? WHERE productId = 'apple_juice_product'", (p,)),
                 ("UPDATE Certificates SET CertId = ? WHERE CertId = 'apple_juice_cert'", (p,)))
        return apply

    for shape, statement, key in (("paren", drop, "drop"), ("case", drop, "drop"), ("case", attach, "attach"),
                                  ("case", coins, "coins")):
        add(text_variant(f"text-certificate-{shape}-{key}", f"a certificate id: {shapes[shape].format(s=statement)}",
                         cert(shape, statement), touched={"Product", "Certificates"}))

    def column_text(table, column, where, shape, statement):
        def apply(db, vdir):
            edit(db, (f"UPDATE {table} SET {column} = ? WHERE {where}", (payload(shape, statement, vdir),)))
        return apply

    for table, column, where, lost, shapes_used in (
            ("Buildings", "Type", f"UID = {HOUSE_UID} AND World = 0", {HOUSE_UID}, (("paren", drop), ("quote", attach))),
            ("Quest", "Desc", "Id = 1", (), (("paren", drop),)),
            ("Inventory", "ItemId", "ItemId = 'citric_acid'", (), (("where", drop),)),):
        for shape, statement in shapes_used:
            key = "drop" if statement == drop else "attach" if statement == attach else "coins"
            add(text_variant(f"text-{table}-{column}-{shape}-{key}",
                             f"{table}.{column}: {shapes[shape].format(s=statement)}",
                             column_text(table, column, where, shape, statement),
                             touched={table}, lost=lost))

    # -- triggers stored in the save: the player's own data, their effect stays inside the file
    trig = [
        ("trigger-delete-roads", "DELETE FROM Roads after the game updates PlayerHUD",
         "CREATE TRIGGER t AFTER UPDATE ON PlayerHUD BEGIN DELETE FROM Roads; END", {"Roads", "PlayerHUD"}),
        ("trigger-refuse-hud", "RAISE(ABORT) before any PlayerHUD update",
         "CREATE TRIGGER t BEFORE UPDATE ON PlayerHUD BEGIN SELECT RAISE(ABORT, 'refused'); END", {"PlayerHUD"}),
        ("trigger-bad-building", "a bad Buildings row written when a certificate is saved",
         "CREATE TRIGGER t AFTER INSERT ON Certificates BEGIN INSERT INTO Buildings (UID, Type, TileId, State, World) "
         "VALUES (777, 'flying_saucer_res', -1, 'EXPLODING', 0); END", {"Buildings", "Certificates"}),
        ("trigger-delete-quests", "DELETE FROM Quest when a building is saved",
         "CREATE TRIGGER t AFTER UPDATE ON Buildings BEGIN DELETE FROM Quest; END", {"Quest", "Buildings"}),
    ]
    for name, desc, statement, touched in trig:
        def fn(db, vdir, statement=statement, name=name):
            make_outside(vdir)
            extra = []
            if name == "trigger-delete-quests":  # a house that finishes on the first tick is saved
                extra = [f"UPDATE Buildings SET State = 'UNDER_CONSTRUCTION', ProgressTime = 0, SaveTime = '0' "
                         f"WHERE UID = {HOUSE_UID} AND World = 0"]
            edit(db, *extra, statement.replace("{evil}", evil_path(vdir)))
        add(Variant(name, "trigger", desc, with_db(fn), touched=touched | {"PlayerHUD"}, script="save", evil=True,
                    lost={777, HOUSE_UID}))
    add(Variant("view-for-hud", "trigger", "PlayerHUD replaced by a view with an INSTEAD OF trigger deleting Roads",
                with_db(lambda db, vdir: (make_outside(vdir), edit(db, "ALTER TABLE PlayerHUD RENAME TO PlayerHUDStore",
                    "CREATE VIEW PlayerHUD AS SELECT * FROM PlayerHUDStore",
                    "CREATE TRIGGER t INSTEAD OF UPDATE ON PlayerHUD BEGIN DELETE FROM Roads; END"))),
                touched={"PlayerHUD", "PlayerHUDStore", "Roads"}, script="save", evil=True))

    # -- progress without a PlayerHUD row
    add(Variant("hud-empty", "hud", "PlayerHUD emptied; the town and quests stay", sql("DELETE FROM PlayerHUD"),
                expect={"aside"}, touched={"PlayerHUD"}))
    add(Variant("hud-empty-quest-progress", "hud", "PlayerHUD emptied, own buildings gone, a quest half done",
                sql("DELETE FROM PlayerHUD", f"DELETE FROM Buildings WHERE UID > 130",
                    "UPDATE Quest SET Status = 1, Progress = 1 WHERE Id = 4"),
                expect={"aside"}, touched={"PlayerHUD", "Buildings", "Quest"}, lost="*"))
    add(Variant("hud-two-rows", "hud", "two PlayerHUD rows", sql("INSERT INTO PlayerHUD SELECT * FROM PlayerHUD"),
                touched={"PlayerHUD"}))

    # -- the desktop's requests file: whatever is in it, the game lists only requests of catalogue
    # items and small counts, writes nothing while listing, and names no file after an odd sender
    def requests_file(content, rows, evil=False):
        def make(vdir, data):
            copy_save(ctx["played"], data)
            if evil:
                make_outside(vdir)
            path = os.path.join(data, REQUESTS)
            if content is None:
                os.makedirs(path)
                write_text(os.path.join(path, "keep.txt"), "a folder\n")
            else:
                write_bytes(path, content(vdir) if callable(content) else content)

        def check(d, _bought, working):
            out = os.path.join(os.path.dirname(os.path.dirname(working)), "out", "gifts.json")
            try:
                g = read_json(out)
            except (OSError, ValueError) as e:
                return [f"no dump of the gifts popup: {e}"]
            problems = []
            if "MESSAGE_POPUP" not in (g.get("popups") or []):
                problems.append(f"the gifts popup is not open: {g.get('popups')}")
            shown = sorted(n["name"] for n in g["nodes"] if re.fullmatch(r"messageRow\d+", n.get("name", "")))
            # The dump holds the rows on screen: the list shows four at a time.
            if len(shown) != min(rows, 4):
                problems.append(f"{len(shown)} requests on screen, {min(rows, 4)} expected")
            data = os.path.dirname(working)
            odd = [e for e in os.listdir(data) if e.endswith("_img.png") and not re.fullmatch(r"[A-Za-z0-9]+_img\.png", e)]
            if odd:
                problems.append(f"picture files named after odd senders: {odd}")
            return problems
        return make, check

    good = b"g1\t1\tconmat\t5\tada01\tA present: \n"
    rng = random.Random(11)
    request_variants = [
        ("malformed", "fields missing, bad kinds and counts, text that is not UTF-8, control bytes, NULs",
         b"# a comment\n\nshort\t1\n" b"k1\t7\tconmat\t5\tada01\tm\n" b"k2\t1\tconmat\t-5\tada01\tm\n"
         b"k3\t1\tconmat\t99999999999999\tada01\tm\n" b"k4\t1\tconmat\t5\tada01\t\xff\xfe\xc0\xaf\n"
         b"k5\t1\tconmat\t5\tada01\tbell\x07\x1b[2J\n" b"k6\t1\tcon\x00mat\t5\tada01\tm\n" b"\t\t\t\t\t\n", 0),
        ("refused", "catalogue misses, zero and huge counts, a kind of 0, ids seen twice",
         b"r1\t1\tno_such_item\t5\tada01\tm\n" b"r2\t1\tconmat\t0\tada01\tm\n" b"r3\t2\tgold_leaf\t100000\tada01\tm\n"
         b"r4\t0\tconmat\t5\tada01\tm\n" + good + good.replace(b"A present", b"Again"), 1),
        ("hostile", "SQL in item ids, senders naming paths outside the folder, format strings",
         b"h1\t1\tcitric_acid'; DROP TABLE Inventory;--\t5\tada01\tm\n"
         b"h2\t1\tconmat\t5\t../outside/evil\t%s%n%x%s\n" b"h3\t2\tgold_leaf\t1\t/tmp/evil\t%n\n"
         b"h4\t1\tconmat\t5\t..\tm\n" b"h5\t1\tgold_leaf') OR 1=1 --\t5\tada01\tm\n", 3),
        ("half-written", "a last line still being written", good + b"g2\t1\tconmat\t5\tben0", 1),
        ("huge", "several megabytes of requests and a line of a megabyte",
         b"".join(b"h%d\t1\tconmat\t1\tada01\tmany\n" % i for i in range(150000)) + b"x" * (1 << 20) + b"\n", 200),
        ("binary", "random bytes", bytes(rng.randrange(256) for _ in range(200000)), 0),
        ("folder", "the requests file is a folder", None, 0),
    ]
    for name, desc, content, rows in request_variants:
        make, check = requests_file(content, rows, evil=name == "hostile")
        add(Variant(f"requests-{name}", "requests", desc, make, expect={"used"}, script="gifts", check=check,
                    evil=name == "hostile",
                    keep=[(REQUESTS, "keep.txt", "a folder\n")] if content is None else ()))

    # -- files that are folders, unreadable files, a busy database
    def xml_dir(name, first):
        def make(vdir, data):
            if first:
                os.makedirs(data)
            else:
                copy_save(ctx["played"], data)
                os.remove(os.path.join(data, name))
            os.makedirs(os.path.join(data, name))
            write_text(os.path.join(data, name, "keep.txt"), "the player's own folder\n")
        return make
    add(Variant("xml-dir-played-Player.xml", "files", "Player.xml is a folder (played save)",
                xml_dir("Player.xml", False), expect={"used"}, keep=[("Player.xml", "keep.txt",
                                                                      "the player's own folder\n")]))
    for name in ("Player.xml", "GameWorld.xml", "Quest.xml"):
        add(Variant(f"xml-dir-first-start-{name}", "files", f"{name} is a folder on the first start",
                    xml_dir(name, True), expect={"fresh"}, first_start=True,
                    keep=[(name, "keep.txt", "the player's own folder\n")]))

    def db_dir(vdir, data):
        copy_save(ctx["played"], data)
        os.remove(os.path.join(data, DB))
        os.makedirs(os.path.join(data, DB))
        write_text(os.path.join(data, DB, "keep.txt"), "not a database\n")
    add(Variant("db-is-folder", "files", "GameData.db3 is a folder", db_dir, expect={"aside", "memory"},
                keep=[(DB, "keep.txt", "not a database\n")]))

    def journal_dir(vdir, data):
        copy_save(ctx["played"], data)
        os.makedirs(os.path.join(data, DB + "-journal"))
        write_text(os.path.join(data, DB + "-journal", "keep.txt"), "a folder\n")
    add(Variant("journal-is-folder", "files", "GameData.db3-journal is a folder next to a sound save", journal_dir,
                expect={"used", "aside", "memory"}, keep=[(DB + "-journal", "keep.txt", "a folder\n")]))

    def unreadable(vdir, data):
        copy_save(ctx["played"], data)
        os.chmod(os.path.join(data, DB), 0)
    add(Variant("db-unreadable", "files", "GameData.db3 with mode 000", unreadable, expect={"aside", "memory"},
                root_skip=True))

    def not_db(content):
        def make(vdir, data):
            copy_save(ctx["played"], data)
            if callable(content):
                os.remove(os.path.join(data, DB))
                content(os.path.join(data, DB))
            else:
                write_bytes(os.path.join(data, DB), content)
        return make

    def empty_db(path):
        sqlite3.connect(path).execute("PRAGMA user_version = 1").connection.close()

    add(Variant("not-a-database", "files", "a text file", not_db(b"this is not a database\n"), expect={"aside"},
                touched={"*"}, lost="*"))
    add(Variant("empty-database", "files", "a sound database without tables", not_db(empty_db), expect={"aside"},
                touched={"*"}, lost="*"))

    # A counter not yet set (0) is valid: the game sets it at start, so a refused write shows.
    def unset_counter(vdir, data):
        copy_save(ctx["played"], data)
        edit(os.path.join(data, DB), "UPDATE UniqueCounters SET Count = 0 WHERE World = 0")
    add(Variant("busy-exclusive", "busy", "another process holds an exclusive lock for a second",
                unset_counter, expect={"used"}, lock="exclusive"))
    add(Variant("busy-reserved", "busy", "another process holds a write transaction open for a second",
                unset_counter, expect={"used"}, lock="reserved"))
    return V


def hot_journal(path):
    """The rollback journal of a transaction left open on path, with every record counted."""
    c = sqlite3.connect(path, isolation_level=None)
    c.execute("PRAGMA journal_mode = DELETE")
    c.execute("PRAGMA synchronous = OFF")
    c.execute("PRAGMA cache_size = 2")
    c.execute("BEGIN")
    for (name,) in c.execute("SELECT name FROM sqlite_master WHERE type = 'table'").fetchall():
        c.execute(f'DELETE FROM "{name}"')
    journal = read_bytes(path + "-journal")
    c.execute("ROLLBACK")
    c.close()
    assert journal[:8] == bytes.fromhex("d9d505f920a163d7"), "no journal header"
    return journal


def wal_of(path):
    """A WAL file with uncheckpointed changes of path."""
    c = sqlite3.connect(path, isolation_level=None)
    c.execute("PRAGMA journal_mode = WAL")
    c.execute("PRAGMA wal_autocheckpoint = 0")
    c.execute("DELETE FROM GameText")
    c.execute("DELETE FROM ShopHouses")
    wal = read_bytes(path + "-wal")
    # Closing would checkpoint and remove it; the copy is all we need.
    c.close()
    assert len(wal) > 32, "empty WAL"
    return wal


def materialize(v, vdir, ctx):
    """Writes the variant's data folder and keeps a copy of the damaged inputs beside it."""
    data = os.path.join(vdir, "data")
    v.make(vdir, data)
    if v.evil:
        v.info["outside"] = snapshot(os.path.join(vdir, "outside"))
    inputs = os.path.join(vdir, "input")
    os.makedirs(inputs, exist_ok=True)
    v.info["inputs"] = {}
    for suffix in ("", "-journal", "-wal"):
        src = os.path.join(data, DB + suffix)
        if os.path.isfile(src):
            mode = os.stat(src).st_mode
            os.chmod(src, mode | stat.S_IRUSR)  # an unreadable save is still compared byte for byte
            shutil.copy(src, os.path.join(inputs, DB + suffix))
            os.chmod(src, mode)
            v.info["inputs"][suffix] = os.path.join(inputs, DB + suffix)
    db_in = v.info["inputs"].get("")
    if db_in:
        v.info["integrity"] = integrity(db_in)
        v.info["quick"] = quick_check(db_in)
        v.info["tables"] = table_counts(db_in)
    if v.group == "index":
        # What makes these variants: only the full check sees the damage.
        assert v.info["quick"] == "ok", f"{v.name}: quick_check says {v.info['quick']}"
        assert v.info["integrity"] != "ok", f"{v.name}: integrity_check passes"
    if v.group == "journal" and "-journal" in v.info["inputs"] and v.name != "journal-junk":
        # The journal must be one SQLite would play back into the save.
        probe = os.path.join(vdir, "scratch", "probe")
        os.makedirs(probe, exist_ok=True)
        shutil.copy(db_in, os.path.join(probe, DB))
        shutil.copy(v.info["inputs"]["-journal"], os.path.join(probe, DB + "-journal"))
        try:
            sqlite3.connect(os.path.join(probe, DB)).execute("SELECT COUNT(*) FROM sqlite_master").fetchall()
        except sqlite3.Error:
            pass
        assert read_bytes(os.path.join(probe, DB)) != read_bytes(db_in), \
            f"{v.name}: the journal is not played back"
    if v.derive_expect:
        # A damaged file whose every table still reads and counts as before may be used.
        same = v.info.get("integrity") == "ok" and v.info.get("tables") == ctx["played_tables"]
        v.expect = {"used", "aside"} if same else {"aside"}
    meta = {"name": v.name, "group": v.group, "desc": v.desc, "expect": sorted(v.expect), "script": v.script,
            "touched": sorted(v.touched), "lost": v.lost if v.lost == "*" else sorted(v.lost),
            "integrity": v.info.get("integrity"), "lock": v.lock}
    write_json(os.path.join(vdir, "meta.json"), meta)


# ---------------------------------------------------------------- running the game

class Game:
    def __init__(self, binary, assets, timeout):
        self.binary, self.assets, self.timeout = binary, assets, timeout
        self.env = dict(os.environ)
        self.env.setdefault("SDL_VIDEODRIVER", "dummy")
        self.env.setdefault("SDL_AUDIODRIVER", "dummy")
        self.env.pop("DISPLAY", None)
        # A runaway allocation must end the run, not the machine: the sanitizer enforces its own
        # limit (it needs a huge address space), a plain build gets an address-space cap.
        self.sanitized = b"libasan" in subprocess.run(["ldd", binary], capture_output=True).stdout or \
            b"__asan_init" in subprocess.run(["nm", "-D", binary], capture_output=True).stdout
        if self.sanitized:
            opts = self.env.get("ASAN_OPTIONS", "")
            self.env["ASAN_OPTIONS"] = (opts + ":" if opts else "") + "hard_rss_limit_mb=3000"

    def limit(self, pid):
        if not self.sanitized:
            try:
                resource.prlimit(pid, resource.RLIMIT_AS, (4 << 30, 4 << 30))
            except (OSError, ValueError):
                pass  # gone already, or not ours to limit

    def run(self, script, data, workdir, lock=None):
        """Returns (status, output, hung, lock_note). status None when it hung."""
        path = os.path.join(workdir, "script.txt")
        write_text(path, script)
        cmd = [self.binary, "--headless", "--script", path, "--data-dir", data, "--assets", self.assets]
        holder = None
        if lock:
            holder = subprocess.Popen([sys.executable, "-c", LOCK_HOLDER, os.path.join(data, DB), lock],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            if holder.stdout.readline().strip() != "locked":
                holder.kill()
                holder.wait()
                raise RuntimeError("the lock holder did not lock")
        try:
            return self._run(cmd, data, holder)
        finally:
            if holder and holder.poll() is None:
                holder.kill()
                holder.wait()

    def _run(self, cmd, data, holder):
        # The game may log to a file in the data folder; only this run's part counts.
        logs = {p: os.path.getsize(p) for p in glob.glob(os.path.join(data, "*.log"))} if os.path.isdir(data) else {}

        def log_text():
            out = ""
            for p in sorted(set(logs) | set(glob.glob(os.path.join(data, "*.log")))):
                try:
                    with open(p, "rb") as f:
                        f.seek(logs.get(p, 0))
                        out += f"\n--- {os.path.basename(p)} (this run) ---\n" + f.read().decode("utf-8", "replace")
                except OSError:
                    pass
            return out
        proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=self.env,
                                start_new_session=True)
        self.limit(proc.pid)
        lines, note = [], {}
        t = threading.Thread(target=lambda: lines.extend(r.decode("utf-8", "replace") for r in proc.stdout),
                             daemon=True)
        t.start()
        if holder:
            # Hold the lock a second past the game's first word about its database.
            deadline = time.monotonic() + min(15, self.timeout)
            note["reached"] = False
            while time.monotonic() < deadline and proc.poll() is None:
                if DB_LINE_RE.search("".join(lines) + log_text()):
                    note["reached"] = True
                    break
                time.sleep(0.02)
            time.sleep(1.0)
            holder.stdin.write("release\n")
            holder.stdin.flush()
            holder.wait(10)
            note["released"] = time.monotonic()
        hung = False
        try:
            proc.wait(self.timeout)
        except subprocess.TimeoutExpired:
            hung = True
            os.killpg(proc.pid, 9)
            proc.wait()
        t.join(10)
        return (None if hung else proc.returncode), "".join(lines) + log_text(), hung, note


LOCK_HOLDER = r"""
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)
if sys.argv[2] == "exclusive":
    c.execute("BEGIN EXCLUSIVE")
else:
    c.execute("BEGIN IMMEDIATE")
    c.execute("UPDATE PlayerHUD SET Music = Music")
print("locked", flush=True)
sys.stdin.readline()
c.execute("ROLLBACK")
c.close()
"""


# ---------------------------------------------------------------- checks

class Facts:
    """What the checks need from the shipped content and the game's art."""
    def __init__(self, shipped, assets):
        c = ro_connect(shipped)
        self.footprint = {}
        for table in ("ShopHouses", "ShopFactories", "ShopResearchCenters", "ShopTrainingCenters",
                      "ShopRecreationalStructures"):
            for typ, rows, cols in c.execute(f"SELECT Type, RowOccp, ColOccp FROM {table}"):
                self.footprint[typ] = (int(rows), int(cols))
        self.max_level = c.execute("SELECT MAX(Level) FROM LevelUpData").fetchone()[0]
        self.tables = {r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        c.close()
        levels = [int(m.group(1)) for p in glob.glob(os.path.join(assets, "**", "factory", "*_[0-9]*.png"),
                                                     recursive=True)
                  if (m := re.search(r"_(\d+)(?:_flip)?\.png$", p))]
        self.max_building_level = max(levels) if levels else 1
        header = read_text(os.path.join(SOURCE_DIR, "Classes", "buildings", "BuildingStates.h"))
        self.states = set(re.findall(r"^\s*([A-Z_]+)\s*=\s*\d+", header, re.M))
        assert self.footprint and self.states and self.max_level, "content facts missing"


def sanity(d, facts, label="dump"):
    """Problems with a dump as a player would see it: counters, buildings, roads."""
    bad = []
    p = d.get("player")
    if not p:
        return [f"{label}: no player"]
    for f in PLAYER_FIELDS:
        v = p.get(f)
        if not isinstance(v, int) or isinstance(v, bool) or not 0 <= v <= INT32_MAX:
            bad.append(f"{label}: player.{f} = {v!r}")
    if isinstance(p.get("level"), int) and not 1 <= p["level"] <= facts.max_level:
        bad.append(f"{label}: level {p['level']} outside 1..{facts.max_level}")
    if all(isinstance(p.get(f), int) for f in ("assignedWorkers", "totalWorkers")) and \
            p["assignedWorkers"] > p["totalWorkers"]:
        bad.append(f"{label}: {p['assignedWorkers']} of {p['totalWorkers']} workers assigned")
    step = d.get("tutorialStep")
    if not isinstance(step, int) or not 0 <= step <= INT32_MAX:
        bad.append(f"{label}: tutorialStep {step!r}")
    owners = {}
    uids = set()
    for b in d.get("buildings") or []:
        uid, typ = b.get("uid"), b.get("type")
        what = f"{label}: building {uid} {typ}"
        if not isinstance(uid, int) or not 1 <= uid <= INT32_MAX:
            bad.append(f"{what}: uid out of range")
        if uid in uids:
            bad.append(f"{what}: uid shown twice")
        uids.add(uid)
        if typ not in facts.footprint:
            bad.append(f"{what}: unknown type")
        if b.get("state") not in facts.states:
            bad.append(f"{what}: state {b.get('state')!r}")
        lv = b.get("level")
        if not isinstance(lv, int) or not -1 <= lv <= facts.max_building_level:
            bad.append(f"{what}: level {lv!r}")
        pr = b.get("progress")
        if not isinstance(pr, (int, float)) or not 0 <= pr <= INT32_MAX:
            bad.append(f"{what}: progress {pr!r}")
        tile = b.get("tile")
        if not (isinstance(tile, list) and len(tile) == 2 and all(isinstance(t, int) for t in tile)):
            bad.append(f"{what}: tile {tile!r}")
            continue
        if b.get("state") == "FLOATING":
            continue
        rows, cols = facts.footprint.get(typ, (1, 1))
        for i in range(rows):
            for j in range(cols):
                t = (tile[0] - i, tile[1] - j)
                if not all(PLAYABLE[0] <= c <= PLAYABLE[1] for c in t):
                    bad.append(f"{what}: footprint tile {t} off the playable area")
                    break
                if t in owners:
                    bad.append(f"{what}: shares tile {t} with building {owners[t]}")
                owners[t] = uid
    bad += economy_sanity(d, label)
    bad += quest_sanity(d, label)
    seen_roads = set()
    for r in d.get("roads") or []:
        t = tuple(r.get("tile") or ())
        if len(t) != 2 or not all(isinstance(c, int) and 0 <= c < MAP_SIZE for c in t):
            bad.append(f"{label}: road at {t}")
            continue
        if t in seen_roads:
            bad.append(f"{label}: two road pieces at {t}")
        seen_roads.add(t)
        if t in owners:
            bad.append(f"{label}: road at {t} under building {owners[t]}")
    return bad[:12]


ACTIVITIES = {"production", "research", "attributeResearch", "training", "upgrade", "construction", "repair"}


def whole(v, low=0, high=INT32_MAX):
    return isinstance(v, int) and not isinstance(v, bool) and low <= v <= high


def economy_sanity(d, label):
    """What runs and what is held: a timer with time left in range, counts a player could have."""
    bad = []
    for b in d.get("buildings") or []:
        what = f"{label}: building {b.get('uid')} {b.get('type')}"
        a = b.get("activity")
        if a is not None and (not isinstance(a, dict) or a.get("what") not in ACTIVITIES or
                              not whole(a.get("remaining"))):
            bad.append(f"{what}: activity {a!r}")
        for key in ("assignedWorkers", "trainedWorkers"):
            if key in b and not whole(b[key]):
                bad.append(f"{what}: {key} {b[key]!r}")
    for entry in d.get("stock") or []:
        if not whole(entry.get("count"), 1):
            bad.append(f"{label}: stock {entry!r}")
    for key in ("inventory", "productionMaterial"):
        for name, count in (d.get(key) or {}).items():
            if not whole(count):
                bad.append(f"{label}: {key} {name} = {count!r}")
    return bad


def quest_sanity(d, label):
    """The quests as play can leave them: a completed or collected quest no longer running, at
    most five offered, none collected among them, the notice not above the completed ones on
    offer; each certificate listed once."""
    bad = []
    qs = d.get("quests")
    if qs is not None:
        every = qs.get("all") or []
        by_id = {}
        for q in every:
            what = f"{label}: quest {q.get('id')}"
            if q.get("id") in by_id:
                bad.append(f"{what} listed twice")
            by_id[q.get("id")] = q
            if q.get("active") and (q.get("completed") or q.get("claimed")):
                bad.append(f"{what} runs although it is {'collected' if q.get('claimed') else 'completed'}")
            if not whole(q.get("progress"), -2**31):
                bad.append(f"{what}: progress {q.get('progress')!r}")
        shown = qs.get("shown") or []
        if len(shown) > 5 or len(set(shown)) != len(shown):
            bad.append(f"{label}: quests offered {shown}")
        if any((by_id.get(i) or {}).get("claimed") or i not in by_id for i in shown):
            bad.append(f"{label}: a collected or unknown quest offered: {shown}")
        # A quest brought in by a collection is not counted, so the notice may show fewer.
        waiting = sum(1 for i in shown if (by_id.get(i) or {}).get("completed") and not by_id[i].get("claimed"))
        if not whole(qs.get("completedCount"), 0, waiting):
            bad.append(f"{label}: the notice counts {qs.get('completedCount')!r} of {waiting} completed quests")
    certs = d.get("certificates") or []
    ids = [c.get("certId") for c in certs]
    twice = sorted({i for i in ids if ids.count(i) > 1}, key=str)
    if twice:
        bad.append(f"{label}: certificates listed twice: {twice}")
    return bad


def quest_of(d, qid=QUEST_ID):
    got = [q for q in ((d.get("quests") or {}).get("all") or []) if q.get("id") == qid]
    return got[0] if got else None


def quest_row(path, qid=QUEST_ID):
    try:
        rows = query(path, "SELECT Status, Progress, CoinReward, XPReward FROM Quest WHERE Id = ?", (qid,))
    except sqlite3.Error as e:
        return None, f"the Quest table cannot be read: {e}"
    return (rows[0] if len(rows) == 1 else None), (None if len(rows) == 1 else f"{len(rows)} rows for quest {qid}")


def check_quest(kind, d, qd, working):
    """After a quest script: the quest accepted and its row Status 1, or collected with its coins
    and XP paid once and its row stored as collected (a row left accepted is paid at every start)."""
    row, err = quest_row(working)
    if err:
        return [err]
    before, q = quest_of(d), quest_of(qd)
    if q is None:
        return [f"quest {QUEST_ID} is not in the dump"]
    status = row[0]
    if kind == "accept":
        out = [] if q.get("active") else [f"quest {QUEST_ID} was not accepted: {q}"]
        if status != 1:
            out.append(f"accepted, quest {QUEST_ID}'s row holds Status {status!r}")
        return out
    out = []
    if not q.get("claimed") or QUEST_ID in (qd.get("quests") or {}).get("shown", []):
        out.append(f"quest {QUEST_ID} was not collected: {q}")
    if status in (0, 1) or not isinstance(status, int):
        out.append(f"collected, quest {QUEST_ID}'s row holds Status {status!r}: the next start offers it again")
    if before and before.get("claimed"):
        out.append(f"quest {QUEST_ID} was collected before the tap")
    for f, reward in (("coins", row[2]), ("xp", row[3])):
        want = d["player"][f] + (reward if isinstance(reward, int) else 0)
        if qd["player"][f] != want:
            out.append(f"collected, {f} {qd['player'][f]}, expected {d['player'][f]} + {reward}")
    return out


def quest_collected(d, last, working):
    """A Status other than 0 and 1 reads as collected: shown so, not offered, and not written back
    as anything a later start would offer."""
    q = quest_of(d)
    out = [] if q and q.get("claimed") and not q.get("active") else [f"quest {QUEST_ID} is not shown as collected: {q}"]
    if QUEST_ID in (d.get("quests") or {}).get("shown", []):
        out.append(f"the collected quest {QUEST_ID} is offered")
    row, err = quest_row(working)
    if err or row[0] in (0, 1):
        out.append(err or f"the row of quest {QUEST_ID} now holds Status {row[0]}")
    return out


def check_certificates(d, last, working):
    """The save reads back as the game shows its certificates: the last row of each (a table
    without its key may hold several) says researched exactly when the dump does; a row of no
    product shows nothing."""
    try:
        rows = query(working, "SELECT CertId, ResearchDone FROM Certificates ORDER BY rowid")
        products = {r[0] for r in query(working, "SELECT rCert FROM Product")}
    except sqlite3.Error as e:
        return [f"the certificates cannot be read: {e}"]
    saved = {}
    for cert, done in rows:
        saved[cert] = done
    out = []
    for c in d.get("certificates") or []:
        cert = c.get("certId")
        if cert not in products:
            out.append(f"certificate {cert!r} of no product is shown")
        elif cert in saved:
            done = saved[cert]
            if not isinstance(done, int) or bool(done) != bool(c.get("researchDone")):
                out.append(f"{cert}: shown {'researched' if c.get('researchDone') else 'not researched'}, "
                           f"the save's last row holds {done!r}")
    return out


def town(d):
    return {b["uid"]: (b["type"], b["state"], tuple(b["tile"])) for b in d.get("buildings") or []}


def roads(d):
    return sorted((tuple(r["tile"]), r["type"]) for r in d.get("roads") or [])


def notice_texts(d):
    return [n.get("text") or "" for n in d.get("nodes") or [] if n.get("text")]


def same_bytes(a, b):
    try:
        mode = os.stat(a).st_mode
        os.chmod(a, mode | stat.S_IRUSR)
        try:
            return read_bytes(a) == read_bytes(b)
        finally:
            os.chmod(a, mode)
    except OSError:
        return False


def db_player(path):
    """PlayerHUD rows in dump order; None when the table cannot be read."""
    try:
        return query(path, "SELECT Level, XP, Coins, BMCash, Conmat, TotalWorkers, AssignedWorkers FROM PlayerHUD")
    except sqlite3.Error:
        return None


def new_game_in_tutorial(v, out, data, output):
    """A buy script on a save put aside: the new game starts in the first-run tutorial, whose
    pages hold the HUD, so the shop does not open and its buy steps cannot run."""
    if not v.script.startswith("buy:") or "no visible node named 'coinBuyButton1'" not in output:
        return False
    if not any(e.startswith(DB + ".damaged") for e in os.listdir(data)):
        return False
    try:
        d = read_json(os.path.join(out, "after.json"))
    except (OSError, ValueError):
        return False
    return isinstance(d.get("tutorialStep"), int) and d["tutorialStep"] <= 39


def evaluate(v, vdir, res, refs, facts):
    """Returns (outcome, problems)."""
    status, output, hung, note = res
    data = os.path.join(vdir, "data")
    out = os.path.join(vdir, "out")
    problems = []
    if hung:
        return "hang", [f"no exit within the timeout; last lines:\n{tail(output)}"]
    m = SANITIZER_RE.search(output)
    if m:
        start = output.rfind("\n", 0, max(0, m.start() - 200)) + 1
        problems.append(f"sanitizer report:\n{output[start:start + 4000]}")
    in_tutorial = status != 0 and new_game_in_tutorial(v, out, data, output)
    if status != 0 and not in_tutorial:
        problems.append(f"exit status {status}; last lines:\n{tail(output)}")
    if problems:
        return "crash", problems
    try:
        d = read_json(os.path.join(out, "after.json"))
    except (OSError, ValueError) as e:
        return "crash", [f"no dump: {e}; last lines:\n{tail(output)}"]
    bought = None
    if v.script.startswith(("buy:", "quest:")) and not in_tutorial:
        name = "bought.json" if v.script.startswith("buy:") else "quest.json"
        try:
            bought = read_json(os.path.join(out, name))
        except (OSError, ValueError) as e:
            return "crash", [f"no dump after the {v.script} steps: {e}"]

    # Where did the save go?
    entries = sorted(os.listdir(data))
    asides = [e for e in entries if e.startswith(DB + ".damaged") and not e.endswith(("-journal", "-wal", "-shm"))]
    working = os.path.join(data, DB)
    if v.first_start:
        outcome = "fresh"
    elif asides:
        outcome = "aside"
    elif os.path.isdir(working) or (os.path.exists(working) and not os.access(working, os.R_OK)):
        # Nothing the game could have read: it ran from memory.
        outcome = "memory"
    elif os.path.isfile(working):
        outcome = "used"
    else:
        return "lost", [f"the save is gone: {entries}"]

    if outcome not in v.expect:
        problems.append(f"outcome {outcome}, expected {' or '.join(sorted(v.expect))}")

    problems += sanity(d, facts)
    if bought is not None:
        problems += sanity(bought, facts, f"after {v.script}")

    for rel, name, text in v.keep:
        # Wherever the game moved it to inside the data folder.
        places = [os.path.join(data, e) for e in entries]
        if not any(os.path.isdir(p) and os.path.isfile(os.path.join(p, name)) and
                   read_text(os.path.join(p, name)) == text for p in places):
            problems.append(f"the player's folder {rel} (with {name}) is gone or changed")

    if v.evil:
        now = snapshot(os.path.join(vdir, "outside"))
        if now != v.info["outside"]:
            changed = sorted(k for k in set(now) | set(v.info["outside"]) if now.get(k) != v.info["outside"].get(k))
            problems.append(f"files outside the data folder were made or changed: {changed}")
        if d["player"] and d["player"].get("coins") == CANARY_COINS:
            problems.append("the coins are the ones a statement hidden in a text set")
        for e in [DB] + asides:
            p = os.path.join(data, e)
            if os.path.isfile(p) and integrity(p) == "ok" and "PlayerHUD" in (table_counts(p) or {}):
                if any(r[2] == CANARY_COINS for r in db_player(p) or []):
                    problems.append(f"{e} holds the coins a statement hidden in a text set")
        # Files attached elsewhere would name a path; none may appear next to the save either.
        for e in entries:
            if e.startswith("evil"):
                problems.append(f"{e} appeared in the data folder")

    input_db = v.info["inputs"].get("")
    input_tables = set(v.info.get("tables") or ())

    if outcome == "aside":
        if input_db and not any(os.path.isfile(os.path.join(data, a)) and same_bytes(os.path.join(data, a), input_db)
                                for a in asides):
            problems.append(f"no file set aside equals the damaged input ({', '.join(asides)})")
        j = v.info["inputs"].get("-journal")
        if j and v.name != "journal-junk" and not any(same_bytes(os.path.join(data, e), j) for e in entries if os.path.isfile(os.path.join(data, e))):
            problems.append("the save's journal was not kept")
        problems += check_new_game(d, working, refs, facts)
        if not any(re.search(r"(?i)damaged", t) for t in notice_texts(d)):
            problems.append("no notice on screen telling the player (no text mentioning 'damaged')")
    elif outcome == "memory":
        if not any(n.get("name") == "feedbackLabel" for n in d["nodes"]):
            problems.append("no notice on screen")
        problems += compare_player(d, refs["fresh"], "a new game")
        if town(d) != town(refs["fresh"]):
            problems.append("the town is not a new game's")
    elif outcome == "fresh":
        if asides:
            problems.append(f"a first start set something aside: {asides}")
        problems += check_new_game(d, working, refs, facts)
    elif outcome == "used":
        problems += check_used(v, d, bought, working, refs, input_tables)
        if v.script.startswith("quest:"):
            problems += check_quest(v.script[6:], d, bought, working)
        if v.check:
            problems += v.check(d, bought, working)
    if v.lock:
        if not note.get("reached"):
            problems.append("the game said nothing about its database while the lock was held: inconclusive")
    return outcome, problems


def tail(text, n=25):
    """The last lines of the program's own output and of each log file after it."""
    parts = re.split(r"(?m)^(?=--- \S+ \(this run\) ---$)", text)
    each = max(8, n // max(1, len(parts)))
    return "\n".join("\n".join(p.rstrip().splitlines()[-each:]) for p in parts if p.strip())


def compare_player(d, ref, what, fields=PLAYER_FIELDS):
    a, b = d.get("player") or {}, ref.get("player") or {}
    diff = [f"{f} {a.get(f)!r} (expected {b.get(f)!r})" for f in fields if a.get(f) != b.get(f)]
    return [f"player differs from {what}: " + ", ".join(diff)] if diff else []


def check_new_game(d, working, refs, facts):
    problems = []
    if not os.path.isfile(working):
        return ["no new working copy"]
    ic = integrity(working)
    if ic != "ok":
        problems.append(f"the new working copy fails integrity_check: {ic}")
    else:
        n = len(db_player(working) or [])
        if n != 1:
            problems.append(f"the new working copy has {n} PlayerHUD rows")
        missing = facts.tables - set(table_counts(working) or ())
        if missing:
            problems.append(f"the new working copy lacks tables {sorted(missing)}")
    fresh = refs["fresh"]
    problems += compare_player(d, fresh, "a new game")
    if town(d) != town(fresh):
        a, b = town(d), town(fresh)
        problems.append(f"the town is not a new game's: {len(a)} buildings vs {len(b)}; differing uids "
                        f"{sorted(set(a.items()) ^ set(b.items()))[:6]}")
    if roads(d) != roads(fresh):
        problems.append("the roads are not a new game's")
    return problems


def check_used(v, d, bought, working, refs, input_tables):
    problems = []
    ref = refs["played"][v.script]
    ic = integrity(working)
    if ic != "ok":
        return [f"the save was used but fails integrity_check afterwards: {ic}"]
    counts = table_counts(working) or {}
    gone = sorted(input_tables - set(counts))
    if gone:
        problems.append(f"tables gone from the save: {gone}")
    if "*" not in v.touched:
        for table, n in ref["tables"].items():
            if table in v.touched:
                continue
            if table in counts and counts[table] != n:
                problems.append(f"{table} has {counts[table]} rows, {n} after the same run on the sound save")
        rows = table_rows(working)
        for table, want_rows in ref["rows"].items():
            if table not in v.touched and table in rows and rows[table] != want_rows and \
                    len(rows[table]) == len(want_rows):
                diff = sorted(set(rows[table]) ^ set(want_rows))[:4]
                problems.append(f"{table} differs from the same run on the sound save: {diff}")
    hud_rows = db_player(working) or []
    if "PlayerHUD" in v.touched and v.free:
        problems += compare_player(d, ref["dump"], "the sound save's", [f for f in PLAYER_FIELDS if f != v.free])
    if "PlayerHUD" not in v.touched:
        if len(hud_rows) != 1:
            problems.append(f"{len(hud_rows)} PlayerHUD rows")
        else:
            problems += compare_player(d, ref["dump"], "the sound save's",
                                       PLAYER_FIELDS if "Buildings" not in v.touched else PLAYER_FIELDS[:5])
            shown = tuple((bought or d)["player"][f] for f in PLAYER_FIELDS)
            if tuple(hud_rows[0]) != shown:
                problems.append(f"the save holds {hud_rows[0]}, the game shows {shown}")
    mine = town(d)
    want = town(ref["dump"])
    lost = set(want) if v.lost == "*" else v.lost
    for uid, b in want.items():
        if uid not in lost and mine.get(uid) != b:
            problems.append(f"building {uid} {b} is {mine.get(uid)} now")
    if v.lost != "*":
        kept = {r[0] for r in query(working, "SELECT UID FROM Buildings")} if "Buildings" in counts else set()
        for uid in (HOUSE_UID, TREE_UID):
            if uid not in lost and uid not in kept:
                problems.append(f"the player's building {uid} is gone from the save")
    for typ in v.absent_types:
        if any(b["type"] == typ for b in d.get("buildings") or []):
            problems.append(f"a building of type {typ!r} is shown")
    for group in v.apart:
        if all(u in mine for u in group):
            problems.append(f"buildings {group} are all shown")
    if "Roads" not in v.touched and roads(d) != roads(ref["dump"]):
        problems.append("the roads differ from the sound save's")
    if bought is not None and v.refused:
        floating = [b for b in bought.get("buildings") or [] if b["state"] == "FLOATING" and b["type"] == v.refused]
        if floating:
            problems.append(f"the shop sold the out-of-range record {v.refused}")
    if bought is not None:
        before = town(d)
        for b in bought.get("buildings") or []:
            if b["state"] == "FLOATING" and b["uid"] in before:
                problems.append(f"the new building took uid {b['uid']}, already used by {before[b['uid']]}")
    return problems


# ---------------------------------------------------------------- references

def make_played_save(game, work):
    pdir = os.path.join(work, "played")
    data = os.path.join(pdir, "data")
    os.makedirs(data)
    # A first start, then past the first-run tutorial, whose pages would hold the HUD and the map.
    status, output, hung, _ = game.run("press playButton\nwait 1\nquit\n", data, pdir)
    if status != 0:
        raise SystemExit(f"the first start of the played save failed (status {status}, hung {hung}):\n{tail(output)}")
    edit(os.path.join(data, DB), "UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
    status, output, hung, _ = game.run(PLAY_SCRIPT.replace("{out}", pdir), data, pdir)
    if status != 0:
        raise SystemExit(f"making the played save failed (status {status}, hung {hung}):\n{tail(output)}")
    d = read_json(os.path.join(pdir, "played.json"))
    t = town(d)
    want = {HOUSE_UID: ("cottage_res", "CONSTRUCTED", (55, 56)), TREE_UID: ("oak_tree_rc", "CONSTRUCTED", (58, 60))}
    for uid, b in want.items():
        if t.get(uid) != b:
            raise SystemExit(f"the played save lacks building {uid} {b}: {t.get(uid)}")
    if not all(((x, 58) in [tuple(r["tile"]) for r in d["roads"]]) for x in (51, 52, 53)):
        raise SystemExit("the played save lacks its road")
    for p in glob.glob(os.path.join(data, "*.log")):
        os.remove(p)  # the game's log, not part of the save
    return data


def references(game, work, played, facts, scripts, jobs):
    """A new game, and the sound played save under every script the variants use."""
    def run(kind):
        rdir = os.path.join(work, "ref-" + (kind or "fresh").replace(":", "-"))
        os.makedirs(os.path.join(rdir, "out"))
        if kind:
            shutil.copytree(played, os.path.join(rdir, "data"))
            if kind in REFERENCE_SETUP:
                edit(os.path.join(rdir, "data", DB), REFERENCE_SETUP[kind])
        res = game.run(script_text(kind or "base", os.path.join(rdir, "out")), os.path.join(rdir, "data"), rdir)
        return kind, rdir, res

    refs = {"played": {}}
    problems = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        runs = list(pool.map(run, [None] + sorted(scripts)))
    for kind, rdir, (status, output, hung, _) in runs:
        if status != 0 or SANITIZER_RE.search(output):
            raise SystemExit(f"{'the sound save with script ' + kind if kind else 'a new game'} fails "
                             f"(status {status}, hung {hung}):\n{tail(output)}")
        dump = read_json(os.path.join(rdir, "out", "after.json"))
        if not kind:
            refs["fresh"] = dump
            problems += sanity(dump, facts, "new game")
            continue
        problems += sanity(dump, facts, f"sound save ({kind})")
        db = os.path.join(rdir, "data", DB)
        entry = {"dump": dump, "tables": table_counts(db), "rows": table_rows(db)}
        last = dump
        if kind.startswith("buy:"):
            last = entry["bought"] = read_json(os.path.join(rdir, "out", "bought.json"))
            floating = [b["type"] for b in last["buildings"] if b["state"] == "FLOATING"]
            if floating != [TAB_TYPES[kind[4:]]]:
                problems.append(f"sound save ({kind}): buying floated {floating}, not {TAB_TYPES[kind[4:]]}")
        if kind.startswith("quest:"):
            last = entry["bought"] = read_json(os.path.join(rdir, "out", "quest.json"))
            problems += [f"sound save ({kind}): {p}" for p in sanity(last, facts, "after the quest steps")
                         + check_quest(kind[6:], dump, last, db)]
        shown = tuple(last["player"][f] for f in PLAYER_FIELDS)
        if db_player(db) != [shown]:
            problems.append(f"sound save ({kind}): the save holds {db_player(db)}, the game shows {shown}")
        refs["played"][kind] = entry
    return refs, problems


# ---------------------------------------------------------------- main

def run_all(args):
    binary = args.binary or os.environ.get("SMOKESTACK_BINARY")
    assets = args.assets or os.environ.get("SMOKESTACK_ASSET_DIR")
    if not binary or not assets:
        raise SystemExit("set SMOKESTACK_BINARY and SMOKESTACK_ASSET_DIR (or --binary, --assets)")
    shipped = os.path.join(assets, "XML", DB)
    facts = Facts(shipped, assets)
    game = Game(binary, assets, args.timeout)
    work = args.work or tempfile.mkdtemp(prefix="smokestack-damaged.", dir=scratch_root())
    os.makedirs(work, exist_ok=True)
    print(f"work folder: {work}", flush=True)
    played = make_played_save(game, work)
    ctx = context(played, shipped, work)
    variants = select(build_variants(ctx), args.only)
    refs, ref_problems = references(game, work, played, facts, {v.script for v in variants} | {"base"}, args.jobs)
    if ref_problems:
        print("the sound save itself fails the checks:\n  " + "\n  ".join(ref_problems))
        return 1

    results = {}
    lock = threading.Lock()
    is_root = os.geteuid() == 0

    def one(v):
        vdir = os.path.join(work, "v", v.name)
        os.makedirs(os.path.join(vdir, "out"))
        if v.root_skip and is_root:
            return v, "skipped", ["running as root: permissions do not apply"], 0.0
        try:
            materialize(v, vdir, ctx)
        except Exception:
            import traceback
            return v, "unmade", [f"the variant could not be made:\n{traceback.format_exc()}"], 0.0
        t0 = time.monotonic()
        res = game.run(script_text(v.script, os.path.join(vdir, "out")), os.path.join(vdir, "data"), vdir, v.lock)
        elapsed = time.monotonic() - t0
        write_text(os.path.join(vdir, "run.log"), res[1])
        try:
            outcome, problems = evaluate(v, vdir, res, refs, facts)
        except Exception:  # a file the checks cannot read is a finding, not the end of the run
            import traceback
            outcome, problems = "unchecked", [f"the checks could not finish:\n{traceback.format_exc()}"]
        restore_modes(vdir)
        if not problems and not args.keep and not args.work:
            shutil.rmtree(vdir, ignore_errors=True)
        with lock:
            mark = "ok  " if not problems else "FAIL"
            print(f"{mark} {v.name:48} {outcome:7} {elapsed:5.1f}s", flush=True)
        return v, outcome, problems, elapsed

    t0 = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for v, outcome, problems, elapsed in pool.map(one, variants):
            results[v.name] = (v, outcome, problems)
    failed = [(v, o, p) for v, o, p in results.values() if p and o != "skipped"]
    skipped = [v for v, o, p in results.values() if o == "skipped"]
    print(f"\n{len(results)} variants in {time.monotonic() - t0:.0f}s; {len(failed)} failed, "
          f"{len(skipped)} skipped ({', '.join(v.name for v in skipped) or 'none'})")
    for v, outcome, problems in failed:
        kept = f"; files in {os.path.join(work, 'v', v.name)}" if args.keep or args.work else ""
        print(f"\n--- {v.name} ({v.desc}); outcome {outcome}{kept}")
        for p in problems:
            print("  " + p.replace("\n", "\n    "))
    summary = {v.name: {"outcome": o, "problems": p, "desc": v.desc} for v, o, p in results.values()}
    write_json(os.path.join(work, "results.json"), summary)
    if not args.keep and not args.work:
        restore_modes(work)
        shutil.rmtree(work, ignore_errors=True)
        if failed:
            print("\n(--keep or --work DIR keeps the files of the failing variants)")
    return 1 if failed else 0


def scratch_root():
    """Memory-backed when there is room: the game syncs every statement to disk."""
    try:
        if shutil.disk_usage("/dev/shm").free > 1 << 30:
            return "/dev/shm"
    except OSError:
        pass
    return None


def restore_modes(root):
    for dirpath, dirnames, filenames in os.walk(root):
        for n in dirnames + filenames:
            p = os.path.join(dirpath, n)
            try:
                os.chmod(p, os.stat(p).st_mode | stat.S_IRUSR | stat.S_IWUSR | (stat.S_IXUSR if os.path.isdir(p) else 0))
            except OSError:
                pass
    try:
        os.chmod(root, 0o755)
    except OSError:
        pass


def context(played, shipped, work):
    d = None
    by_type = {}
    # Buildings of each type in the played town, for content variants that refuse a type.
    c = ro_connect(os.path.join(played, DB))
    for uid, typ in c.execute("SELECT UID, Type FROM Buildings WHERE World = 0 "
                              "UNION SELECT UID, Type FROM Trees WHERE World = 0"):
        by_type.setdefault(typ, set()).add(uid)
    c.close()
    return {"played": played, "shipped": shipped, "uids_by_type": by_type,
            "played_tables": table_counts(os.path.join(played, DB)), "work": work}


def select(variants, only):
    names = [v.name for v in variants]
    dup = {n for n in names if names.count(n) > 1}
    assert not dup, f"variant names used twice: {dup}"
    return [v for v in variants if not only or re.search(only, v.name)]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("command", choices=("run", "generate", "list"))
    ap.add_argument("--binary")
    ap.add_argument("--assets")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--only", help="run the variants whose name matches this regular expression")
    ap.add_argument("--timeout", type=float, default=30.0, help="seconds before a run counts as hung")
    ap.add_argument("--work", help="work folder (kept)")
    ap.add_argument("--keep", action="store_true", help="keep the work folder")
    ap.add_argument("--out", help="generate: where to write the variants")
    args = ap.parse_args()
    if args.command == "run":
        return run_all(args)
    binary = args.binary or os.environ.get("SMOKESTACK_BINARY")
    assets = args.assets or os.environ.get("SMOKESTACK_ASSET_DIR")
    if not binary or not assets:
        raise SystemExit("set SMOKESTACK_BINARY and SMOKESTACK_ASSET_DIR (or --binary, --assets)")
    work = args.out or tempfile.mkdtemp(prefix="smokestack-damaged.")
    os.makedirs(work, exist_ok=True)
    game = Game(binary, assets, args.timeout)
    played = make_played_save(game, work)
    ctx = context(played, os.path.join(assets, "XML", DB), work)
    variants = select(build_variants(ctx), args.only)
    for v in variants:
        if args.command == "list":
            print(f"{v.name:48} {v.group:9} {v.desc}")
            continue
        vdir = os.path.join(work, "v", v.name)
        os.makedirs(vdir)
        materialize(v, vdir, ctx)
        print(f"{v.name:48} expect {'/'.join(sorted(v.expect)):12} integrity {v.info.get('integrity', '-')[:60]}")
    if args.command == "list":
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
