#!/usr/bin/env python3
"""The kill -9 harness: plays scripted runs of state-changing actions, kills the game with
SIGKILL at a random moment, and checks what the save kept.

Every script step is followed by a `dump` into a numbered file, so the last complete dump
says which steps had completed before the kill. An uninterrupted reference run of the same
script tells what the step in flight would have led to. After each kill:

- the save passes `PRAGMA integrity_check`;
- the game starts again on it, and what it shows equals the save's rows;
- what the last complete dump showed is in the save, unless the step in flight changes it;
  a state that is neither before nor after the step in flight is half an action;
- an interrupted first start left either a complete starting state or nothing.

Usage: kill9.py --kills 20 --seed 1 --workers 2 (SMOKESTACK_BINARY, SMOKESTACK_ASSET_DIR).
Replay single kills with --seed S --cycle N (the failing cycles print the command).
New actions go in ACTIONS and into a scenario in SCENARIOS; see docs/harnesses.md.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Optional

DB_NAME = "GameData.db3"
FRAME_RATE = 60
MAIN_ROAD_COLUMN = 50
# States whose progress is a running timer, restored from the start stamp.
TIMED_STATES = {"UNDER_CONSTRUCTION", "MAINTENANCE_PROGRESS", "PRODUCTION_PROGRESS", "RESEARCH_PROGRESS",
                "TRAINING_PROGRESS", "UPGRADING"}
# The harness estimates the game clock from below (its launch + frames / 60: the game reads the
# clock later, after loading its libraries) and the game keeps whole seconds, so a timer kept by
# its stamp may read up to this much less than the dump did on a loaded machine.
PROGRESS_SLACK = 5
COUNTERS = {"level": "Level", "xp": "XP", "coins": "Coins", "bmCash": "BMCash", "conmat": "Conmat",
            "totalWorkers": "TotalWorkers", "assignedWorkers": "AssignedWorkers"}
# The FreeCash row that keeps what a floating purchase cost.
FLOATING_PURCHASE = "floatingPurchase"
# Tables the first start fills from the default XML files.
TRANSFER_TABLES = ["PlayerHUD", "FreeCash", "ProductionMaterial", "Certificates", "Quest", "UniqueCounters",
                   "Buildings", "Roads", "Trees"]
# The economy's tables: shipped with their rows (Inventory, ProductCurrentStats) or filled by play.
ECONOMY_TABLES = ["Warehouse", "Inventory", "ProductCurrentStats"]
# Timers whose dumped `progress` is not the seconds run: their progress is judged by `remaining`.
REMAINING_STATES = {"PRODUCTION_PROGRESS", "RESEARCH_PROGRESS", "TRAINING_PROGRESS"}
RESTART_SCRIPT = ["press playButton", "wait 2"]
FIRST_SHARE = 0.3
ECONOMY_SHARE = 0.5  # of the cycles that are not first starts
QUEST_SHARE = 0.2  # of the cycles that are not first starts
MINIGAME_SHARE = 0.2  # of the cycles that are not first starts nor quest cycles
MINIGAME_SEED = 7
ANY_MOMENT_SHARE = 0.4
BANK_SHARE = 0.15  # of the cycles that are not first starts, drawn apart from the shares above

CATEGORIES = [("integrity", "integrity failures"), ("start", "failed starts"), ("mismatch", "dump/save mismatches"),
              ("lost", "completed actions lost"), ("half", "half actions")]


# ================================================================ what a dump and a save hold

def tile_of(tile_id):
    return None if tile_id is None else (int(tile_id) // 100, int(tile_id) % 100)


def is_factory(btype):
    return (btype or "").endswith("_factory")


def building_value(btype, state, tile, level, workers=None):
    """What must persist of a building: a floating or dragged one has no tile yet; a factory
    keeps its level and its assigned and trained workers."""
    if state in ("FLOATING", "MOVABLE"):
        tile = None
    if state == "MOVABLE":
        state = "CONSTRUCTED"
    if not is_factory(btype):
        level = workers = None
    return (btype, state, tile, level, workers)


def dump_buildings(d):
    return {b["uid"]: building_value(b["type"], b["state"], tuple(b["tile"]), b["level"],
                                     (b.get("assignedWorkers", 0), b.get("trainedWorkers", 0)))
            for b in d["buildings"]}


def dump_activities(d):
    return {b["uid"]: b.get("activity") for b in d["buildings"]}


def quest_status(active, claimed):
    """The stored Status of a quest: 1 accepted, 3 collected, 0 offered (or completed, waiting)."""
    return 1 if active else (3 if claimed else 0)


def dump_quests(d):
    """{quest id: (status, progress)}, leaving out quests still as shipped (offered, no progress)."""
    out = {}
    for q in (d.get("quests") or {}).get("all") or []:
        v = (quest_status(q.get("active"), q.get("claimed")), q.get("progress", 0))
        if v != (0, 0):
            out[q["id"]] = v
    return out


def dump_economy(d):
    """What the player holds beyond the counters, family by family: {family: {key: value}}.
    A product, item or material not listed is none of it; a certificate not listed is not researched;
    a quest not listed is offered with no progress."""
    return {
        "stock": {s["productId"]: s["count"] for s in d.get("stock") or []},
        "inventory": {k: v for k, v in (d.get("inventory") or {}).items() if v},
        "material": {k: v for k, v in (d.get("productionMaterial") or {}).items() if v},
        "certificate": {c["certId"]: True for c in d.get("certificates") or [] if c.get("researchDone")},
        "unlocked certificate": {c["certId"]: True for c in d.get("certificates") or [] if c.get("unlocked")},
        "attribute research": {b["uid"]: True for b in d["buildings"]
                               if (b.get("activity") or {}).get("what") == "attributeResearch"},
        "quest": dump_quests(d),
        # The first-run tutorial's step, stored as each step is entered.
        "tutorial": {} if d.get("tutorialStep") is None else {"step": d["tutorialStep"]},
    }


def dump_progress(d):
    return {b["uid"]: b["progress"] for b in d["buildings"]}


def as_int(v, default=0):
    try:
        return int(v)
    except (TypeError, ValueError):
        return default


def dump_roads(d):
    return sorted((tuple(r["tile"]), r["type"]) for r in d["roads"])


def loaded(d):
    return d is not None and d.get("player") is not None


@dataclass
class Save:
    tables: dict  # table name -> list of row dicts; absent when the table is missing

    def rows(self, table):
        return self.tables.get(table, [])

    def has_game(self):
        return "PlayerHUD" in self.tables

    def counters(self):
        hud = self.rows("PlayerHUD")
        return {k: hud[0][col] for k, col in COUNTERS.items()} if len(hud) == 1 else None

    def zone_rows(self, zone):
        """Buildings and trees of a zone: the dump lists both as buildings."""
        return [dict(r, _table=t) for t in ("Buildings", "Trees") for r in self.rows(t) if r.get("World") == zone]

    def buildings(self, zone):
        out, problems = {}, []
        for r in self.zone_rows(zone):
            if not r.get("Type"):
                problems.append(f"zone {zone}: {r['_table']} row uid {r.get('UID')} has only its id, no type")
                continue
            if r["UID"] in out:
                problems.append(f"zone {zone}: two rows for uid {r['UID']}")
            level = int(r["Level"]) if r.get("Level") is not None else None
            workers = (as_int(r.get("AssignedWorkers")), as_int(r.get("TrainedWorkers")))
            out[r["UID"]] = building_value(r["Type"], r["State"], tile_of(r["TileId"]), level, workers)
            problems += self.unrestorable(zone, r)
        return out, problems

    @staticmethod
    def unrestorable(zone, r):
        """A busy row that lacks what its state needs: the game would load it idle, and the batch,
        the research or the training would be gone."""
        state, what = r.get("State"), f"zone {zone}: {r['_table']} row uid {r['UID']} ({r.get('State')})"
        if state in ("PRODUCTION_PROGRESS", "PRODUCTION_COMPLETED", "RESEARCH_PROGRESS") and not r.get("ProductId"):
            return [f"{what} has no product"]
        if state == "PRODUCTION_COMPLETED" and as_int(r.get("ProductCount")) <= 0:
            return [f"{what} holds {r.get('ProductCount')} units to collect"]
        if state == "TRAINING_PROGRESS" and as_int(r.get("TraineeCount")) <= 0:
            return [f"{what} trains {r.get('TraineeCount')} workers"]
        return []

    def economy(self, zone):
        """The same families as dump_economy, from the rows."""
        def counts(table, key, col):
            return {r.get(key): as_int(r.get(col)) for r in self.rows(table) if as_int(r.get(col))}
        return {
            "stock": counts("Warehouse", "ProductId", "ProductCount"),
            "inventory": counts("Inventory", "ItemId", "ItemCount"),
            "material": counts("ProductionMaterial", "FactoryId", "ProductionMaterialCount"),
            "certificate": {r.get("CertId"): True for r in self.rows("Certificates") if as_int(r.get("ResearchDone"))},
            # A certificate has its row once unlocked (the minigame unlocks them).
            "unlocked certificate": {r.get("CertId"): True for r in self.rows("Certificates")},
            "attribute research": {as_int(r.get("ResearchCenterUID")): True for r in self.rows("ProductCurrentStats")
                                   if as_int(r.get("Upgrading")) and as_int(r.get("World")) == zone},
            "quest": self.quests(),
            "tutorial": {"step": as_int(r.get("Value")) for r in self.rows("FreeCash")
                         if r.get("FreeCashId") == "tutorialInProgress"},
        }

    def quests(self):
        """The same as dump_quests, from the rows: any Status but 0 and 1 loads as collected."""
        out = {}
        for r in self.rows("Quest"):
            s = as_int(r.get("Status"))
            v = (s if s in (0, 1) else 3, as_int(r.get("Progress")))
            if v != (0, 0):
                out[r.get("Id")] = v
        return out

    def roads(self, zone):
        return sorted((tile_of(r["TileId"]), r["Type"]) for r in self.rows("Roads") if r.get("World") == zone)


def read_save(path):
    """(Save or None, integrity error or None). A missing file is no save and no error."""
    if not path.exists():
        return None, None
    try:
        con = sqlite3.connect(f"file:{path}?mode=rw", uri=True, timeout=10)
        try:
            con.row_factory = sqlite3.Row
            check = [r[0] for r in con.execute("PRAGMA integrity_check")]
            if check != ["ok"]:
                return None, "integrity_check: " + "; ".join(check[:5])
            names = {r[0] for r in con.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
            tables = {t: [dict(r) for r in con.execute(f'SELECT * FROM "{t}"')]
                      for t in TRANSFER_TABLES + ECONOMY_TABLES if t in names}
            return Save(tables), None
        finally:
            con.close()
    except sqlite3.DatabaseError as e:
        return None, f"cannot read the save: {e}"


# ================================================================ the steps table

@dataclass
class Action:
    """A player action: its script steps, and what the uninterrupted run must show after it.

    verify(before, after, catalogue) returns None or what is wrong; `after` is None for an
    action that ends the program. The kill checks need nothing per action: they compare the
    save with the dumps before and after the step in flight. A `unit` action is judged whole:
    a kill between its steps must leave the save as before its first step or as after its last
    (a speed-up paid at the tap and finished at the timer's next tick)."""
    name: str
    steps: list
    verify: Optional[Callable] = None
    unit: bool = False


def new_buildings(before, after):
    old = {b["uid"] for b in before["buildings"]}
    return [b for b in after["buildings"] if b["uid"] not in old]


def find(d, pred):
    return [b for b in d["buildings"] if pred(b)]


def expect(cond, message):
    return None if cond else message


def verify_play(before, after, cat):
    return expect(loaded(after) and after["zone"] == 0 and not after["menuShowing"], "the game did not load")


def verify_buy(before, after, cat):
    house = cat["cottage_res"]
    added = new_buildings(before, after)
    return expect(len(added) == 1 and added[0]["type"] == "cottage_res" and added[0]["state"] == "FLOATING"
                  and after["player"]["coins"] == before["player"]["coins"] - house["Cost"]
                  and after["player"]["conmat"] == before["player"]["conmat"] - house["RequiredConmat"]
                  and after["modes"]["construction"], f"no floating house for {house['Cost']} coins")


def verify_buy_bm(before, after, cat):
    house = cat["cottage_res"]
    added = new_buildings(before, after)
    return expect(len(added) == 1 and added[0]["type"] == "cottage_res" and added[0]["state"] == "FLOATING"
                  and after["player"]["bmCash"] == before["player"]["bmCash"] - house["BMCost"]
                  and after["player"]["coins"] == before["player"]["coins"]
                  and after["player"]["conmat"] == before["player"]["conmat"] - house["RequiredConmat"]
                  and after["modes"]["construction"], f"no floating house for {house['BMCost']} BM cash")


def cancel_purchase(how, currency):
    """The floating cottage taken back, by the cancel button or the Back key: what it cost, back."""
    def verify(before, after, cat):
        house = cat["cottage_res"]
        floated = [b["uid"] for b in before["buildings"] if b["state"] == "FLOATING"]
        price = {"coins": house["Cost"], "bmCash": house["BMCost"]}[currency]
        other = "bmCash" if currency == "coins" else "coins"
        p, q = before["player"], after["player"]
        return expect(len(floated) == 1 and not any(b["uid"] in floated for b in after["buildings"])
                      and q[currency] == p[currency] + price and q[other] == p[other]
                      and q["conmat"] == p["conmat"] + house["RequiredConmat"] and not after["modes"]["construction"]
                      and after["hudMode"] == 0, f"cancelling did not give back {price} {currency}")
    steps = ["press cancelPlacementButton", "wait 0.3"] if how == "button" else ["key back", "wait 0.3"]
    return Action(f"cancel purchase ({how})", steps, verify)


def place(x, y):
    def verify(before, after, cat):
        moved = [b for b in after["buildings"] if b["tile"] == [x, y] and b["state"] == "UNDER_CONSTRUCTION"
                 and any(o["uid"] == b["uid"] and o["state"] == "FLOATING" for o in before["buildings"])]
        return expect(moved and not after["modes"]["construction"], f"nothing placed at ({x}, {y})")
    return Action(f"place at ({x}, {y})", [f"drag-tile 50 50 {x} {y} 0.6", "wait 0.2", "press doneButton", "wait 0.5"],
                  verify)


def verify_built(before, after, cat):
    sites = find(before, lambda b: b["state"] == "UNDER_CONSTRUCTION")
    done = [b for b in sites if any(a["uid"] == b["uid"] and a["state"] == "CONSTRUCTED" for a in after["buildings"])]
    return expect(sites and len(done) == len(sites)
                  and after["player"]["xp"] == before["player"]["xp"] + cat["xp"]["BuildingConstruction"] * len(sites),
                  "the construction did not finish with its experience")


def verify_speed_up(before, after, cat):
    sites = find(before, lambda b: b["state"] == "UNDER_CONSTRUCTION")
    return expect(len(sites) == 1 and find(after, lambda b: b["uid"] == sites[0]["uid"] and b["state"] == "CONSTRUCTED")
                  and after["player"]["bmCash"] == before["player"]["bmCash"] - cat["cottage_res"]["ConstSpeedupCost"],
                  "the speed-up did not finish the site for its price")


def road(y, x1, x2):
    steps = ["press editButton", "wait 0.2", "press roadButton", "wait 0.2", f"tap-tile {x1} {y}", "wait 0.2",
             f"tap-tile {x2} {y}", "wait 0.2", "press doneButton", "wait 0.2", "press doneButton", "wait 0.2"]

    def verify(before, after, cat):
        tiles = [r["tile"] for r in after["roads"]]
        return expect(all([x, y] in tiles for x in range(x1, x2 + 1)) and not after["modes"]["edit"],
                      f"no road from ({x1}, {y}) to ({x2}, {y})")
    return Action(f"road ({x1}..{x2}, {y})", steps, verify)


def move(src, dst):
    steps = ["press editButton", "wait 0.2", "press moveButton", "wait 0.2",
             f"drag-tile {src[0]} {src[1]} {dst[0]} {dst[1]} 0.6", "wait 0.2",
             "press doneButton", "wait 0.2", "press doneButton", "wait 0.2"]

    def verify(before, after, cat):
        was = find(before, lambda b: b["tile"] == list(src) and b["kind"] != "rc")
        return expect(len(was) == 1 and find(after, lambda b: b["uid"] == was[0]["uid"] and b["tile"] == list(dst)
                                             and b["state"] == "CONSTRUCTED") and not after["modes"]["edit"],
                      f"the building at {src} did not move to {dst}")
    return Action(f"move {src} to {dst}", steps, verify)


def verify_repair(before, after, cat):
    factory = cat["fruit_factory"]
    broken = find(before, lambda b: b["state"] == "BROKEN")
    return expect(len(broken) == 1 and find(after, lambda b: b["uid"] == broken[0]["uid"] and b["state"] == "CONSTRUCTED")
                  and after["player"]["coins"] == before["player"]["coins"] - factory["MaintenanceCost"]
                  and after["player"]["xp"] == before["player"]["xp"] + cat["xp"]["buildingMaintenance"],
                  "the broken factory was not repaired for its maintenance cost")


def demolish(x, y, btype):
    steps = ["press editButton", "wait 0.2", "press demolishButton", "wait 0.2", f"tap-tile {x} {y}", "wait 0.3",
             "press confirmButton", "wait 0.5", "press doneButton", "wait 0.2", "press doneButton", "wait 0.2"]

    def verify(before, after, cat):
        was = find(before, lambda b: b["type"] == btype)
        if len(was) != 1:
            return f"no single {btype} to demolish"
        rec = cat[btype]
        refund = rec["Cost"] * rec["ResaleByPercent"] // 100
        return expect(not find(after, lambda b: b["uid"] == was[0]["uid"])
                      and len(after["buildings"]) == len(before["buildings"]) - 1
                      and after["player"]["coins"] == before["player"]["coins"] + refund and not after["modes"]["edit"],
                      f"the {btype} was not demolished for {refund} coins")
    return Action(f"demolish {btype}", steps, verify)


def zone(button, target):
    def verify(before, after, cat):
        return expect(loaded(after) and after["zone"] == target, f"not in zone {target}")
    return Action(f"zone {target}", [f"press {button}", "wait 2"], verify)


def tutorial_next(step):
    """The Next button of a tutorial page: the step after it is on screen."""
    def verify(before, after, cat):
        return expect(before["tutorialStep"] == step and after["tutorialStep"] == step + 1,
                      f"tutorial step {before['tutorialStep']} -> {after['tutorialStep']}, not {step} -> {step + 1}")
    return Action(f"tutorial next {step}", [f"press tutorialNext{step}", "wait 0.3"], verify)


def verify_tutorial_built(before, after, cat):
    return expect(before["tutorialStep"] == 3 and after["tutorialStep"] == 4,
                  f"tutorial step {before['tutorialStep']} -> {after['tutorialStep']}: the builders did not finish")


def verify_quit(before, after, cat):
    return None if after is None else "the quit button did not end the game"


# ---------------------------------------------------------------- the economy
# The starting town's fruit factory (anchor (49, 47), tapped at (47, 45)), its research centre
# (anchor (49, 53), tapped at (47, 51)) and the training centre make_economy adds.
FACTORY_TAP, CENTRE_TAP = "tap-tile 47 45", "tap-tile 47 51"
PRODUCT = "apple_juice_product"


def one(d, btype):
    got = find(d, lambda b: b["type"] == btype)
    return got[0] if len(got) == 1 else None


def stock_of(d, product):
    return dump_economy(d)["stock"].get(product, 0)


def verify_start_research(before, after, cat):
    p = cat["products"][PRODUCT]
    rnd = one(after, "fruit_rnd")
    return expect(rnd and rnd["state"] == "RESEARCH_PROGRESS" and (rnd["activity"] or {}).get("what") == "research"
                  and after["player"]["coins"] == before["player"]["coins"] - p["rCost"] and not after["popups"],
                  f"apple juice is not under research for {p['rCost']} coins")


def verify_researched(before, after, cat):
    rnd = one(after, "fruit_rnd")
    return expect(rnd and rnd["state"] == "CONSTRUCTED" and not after["popups"]
                  and dump_economy(after)["certificate"].get(cat["products"][PRODUCT]["rCert"]),
                  "the research did not end with apple juice researched")


def verify_assign(before, after, cat):
    f = one(after, "fruit_factory")
    cap = cat["fruit_factory"]["WorkerCapacity"]
    return expect(f and f["assignedWorkers"] == cap and after["player"]["assignedWorkers"] == cap and not after["popups"],
                  f"the factory does not have its {cap} workers")


def verify_produce(before, after, cat):
    p = cat["products"][PRODUCT]
    f = one(after, "fruit_factory")
    workers = f["assignedWorkers"] if f else 0
    mat = dump_economy
    return expect(f and f["state"] == "PRODUCTION_PROGRESS" and (f["activity"] or {}).get("what") == "production"
                  and after["player"]["coins"] == before["player"]["coins"] - p["pCost"] * workers
                  and mat(after)["material"].get("fruit_factory", 0)
                  == mat(before)["material"].get("fruit_factory", 0) - p["pMatCountRequired"],
                  f"no batch for {p['pCost']} coins a worker and {p['pMatCountRequired']} material")


def verify_produced(before, after, cat):
    f = one(after, "fruit_factory")
    return expect(f and f["state"] == "PRODUCTION_COMPLETED" and after["player"]["xp"] > before["player"]["xp"],
                  "the batch did not finish with its experience")


def verify_production_speed_up(before, after, cat):
    f = one(after, "fruit_factory")
    return expect(f and f["state"] == "PRODUCTION_COMPLETED"
                  and after["player"]["bmCash"] == before["player"]["bmCash"] - cat["products"][PRODUCT]["pSpeedupCost"],
                  "the speed-up did not finish the batch for its price")


def verify_collect(before, after, cat):
    f = one(after, "fruit_factory")
    workers = f["assignedWorkers"] if f else 0
    return expect(f and f["state"] in ("CONSTRUCTED", "BROKEN")
                  and stock_of(after, PRODUCT) == stock_of(before, PRODUCT) + workers,
                  f"the batch of {workers} did not go into the warehouse")


def verify_sell(before, after, cat):
    n = stock_of(before, PRODUCT)
    price = cat["products"][PRODUCT]["pSellingCost"]
    return expect(n and stock_of(after, PRODUCT) == 0 and not after["popups"]
                  and after["player"]["coins"] == before["player"]["coins"] + n * price,
                  f"the {n} units were not sold for {price} coins each")


def verify_train(before, after, cat):
    t = one(after, "fruit_training")
    return expect(t and t["state"] == "TRAINING_PROGRESS" and (t["activity"] or {}).get("what") == "training"
                  and not after["popups"], "the training centre is not training")


def verify_trained(before, after, cat):
    t, f, was = one(after, "fruit_training"), one(after, "fruit_factory"), one(before, "fruit_factory")
    return expect(t and t["state"] == "CONSTRUCTED" and f and f["trainedWorkers"] == was["trainedWorkers"] + 10,
                  "the training did not end with ten trained workers")


def verify_upgrade(before, after, cat):
    rec = cat["fruit_factory"]
    f = one(after, "fruit_factory")
    price = rec["Cost"] * rec["UpgradeByPercent"] // 100
    return expect(f and f["state"] == "UPGRADING" and (f["activity"] or {}).get("what") == "upgrade"
                  and after["player"]["coins"] == before["player"]["coins"] - price and not after["popups"],
                  f"the factory is not upgrading for {price} coins")


def verify_upgraded(before, after, cat):
    f, was = one(after, "fruit_factory"), one(before, "fruit_factory")
    return expect(f and f["state"] == "CONSTRUCTED" and f["level"] == was["level"] + 1, "the factory did not go up a level")


def verify_upgrade_speed_up(before, after, cat):
    price = cat["fruit_factory"]["UpgradeBMCost"]
    return expect(not verify_upgraded(before, after, cat) and after["player"]["bmCash"] == before["player"]["bmCash"] - price,
                  f"the speed-up did not finish the upgrade for {price} BM cash")


# ---------------------------------------------------------------- the quest screens
# The list offers the first five uncollected quests in table order: row k is the k-th of them.

def quest_of(d, qid):
    got = [q for q in (d.get("quests") or {}).get("all") or [] if q["id"] == qid]
    return got[0] if got else None


def accept_quest(row, qid):
    """Opens the list, the quest of that row, and accepts it."""
    def verify(before, after, cat):
        q, was = quest_of(after, qid), quest_of(before, qid)
        return expect(was and not was["active"] and q and q["active"] and not q["completed"] and not after["popups"]
                      and after["player"] == before["player"], f"quest {qid} (row {row}) was not accepted")
    return Action(f"accept quest {qid}", ["press questButton", "wait 0.5", f"press questRow{row}", "wait 0.5",
                                          "press questAccept", "wait 0.5"], verify)


def collect_quest(row, qid):
    """Opens the list and collects the completed quest of that row."""
    def verify(before, after, cat):
        rec = cat["quests"][qid]
        q, was = quest_of(after, qid), quest_of(before, qid)
        return expect(was and was["completed"] and not was["claimed"] and q and q["claimed"]
                      and qid not in after["quests"]["shown"] and not after["popups"]
                      and after["player"]["coins"] == before["player"]["coins"] + rec["CoinReward"]
                      and after["player"]["xp"] == before["player"]["xp"] + rec["XPReward"],
                      f"quest {qid} (row {row}) was not collected for {rec['CoinReward']} coins and "
                      f"{rec['XPReward']} XP")
    return Action(f"collect quest {qid}", ["press questButton", "wait 0.5", f"press questCollect{row}", "wait 0.5"],
                  verify)


def verify_quest_built(before, after, cat):
    q = quest_of(after, 1)
    return expect(not verify_speed_up(before, after, cat) and q and q["completed"] and not q["active"]
                  and after["quests"]["completedCount"] == before["quests"]["completedCount"] + 1,
                  "the speed-up did not finish the house and with it quest 1")


# ---------------------------------------------------------------- the minigame
# A seeded play: its pieces pop in the same cells at the same frames every run, as long as the
# taps are the same. The taps are planned in advance from probe runs (plan_minigame).

def board(d):
    """What the play shows, piece by piece: enough to tell a run that went another way."""
    m = d.get("minigame")
    if not m:
        return None
    return (m["phase"], m["profit"], tuple((c["image"], tuple(c["cell"]), c["bought"], c["sold"])
                                           for c in m["commodities"]))


def piece(d, image, cell):
    got = [c for c in ((d.get("minigame") or {}).get("commodities") or [])
           if c["image"] == image and c["cell"] == list(cell) and not c["sold"]]
    return got[0] if got else None


def verify_powerup_popup(before, after, cat):
    return expect(after["popups"] == ["POWERUP_POPUP"] and not after.get("minigame"), "the power-up popup is not open")


def verify_play_started(before, after, cat):
    m = after.get("minigame") or {}
    return expect(m.get("phase") == "running" and after["hudMode"] == 1 and not after["popups"]
                  and after["player"]["coins"] == before["player"]["coins"], "the play did not start for nothing")


def buy(image, cell, wait):
    def verify(before, after, cat):
        c, was = piece(after, image, cell), piece(before, image, cell)
        spent = before["player"]["coins"] - after["player"]["coins"]
        return expect(c and c["bought"] and not (was or {}).get("bought") and 0 < spent <= max(c["price"], 1) * 2,
                      f"the {image} at {cell} was not bought")
    return Action(f"buy {image} at {tuple(cell)}", ([f"wait {wait:.3f}"] if wait > 0 else [])
                  + [f"tap {cell_pos(cell)}", "wait 0.1"], verify)


def sell(image, cell, wait):
    def verify(before, after, cat):
        was = piece(before, image, cell)
        gained = after["player"]["coins"] - before["player"]["coins"]
        return expect(was and was["bought"] and piece(after, image, cell) is None and gained > 0
                      and after["minigame"]["profit"] >= before["minigame"]["profit"],
                      f"the {image} at {cell} was not sold")
    return Action(f"sell {image} at {tuple(cell)}", ([f"wait {wait:.3f}"] if wait > 0 else [])
                  + [f"tap {cell_pos(cell)}", "wait 0.1"], verify)


CELL_POS = {}  # cell -> "x y", from the probes' dumps


def cell_pos(cell):
    return CELL_POS[tuple(cell)]


def verify_play_ended(before, after, cat):
    m = after.get("minigame") or {}
    won = [c["certId"] for c in after.get("certificates") or [] if c["unlocked"]
           and not any(o["certId"] == c["certId"] and o["unlocked"] for o in before.get("certificates") or [])]
    return expect(m.get("phase") == "ended" and after["popups"] == ["CERT_UNLOCK_POPUP"] and won
                  and sorted(won) == sorted(m.get("unlockedCertificates") or [])
                  and after["player"]["xp"] == before["player"]["xp"] + cat["xp"]["certiUnlockXPGain"] * len(won),
                  "the play did not end with a certificate won and its experience")


def verify_minigame_closed(before, after, cat):
    # Closing a play past the tutorial pays its experience.
    played = dict(before["player"], xp=before["player"]["xp"] + cat["xp"]["MinigamePlay"])
    return expect(not after.get("minigame") and after["hudMode"] == 0 and not after["popups"]
                  and after["player"] == played, "the certificate popup's OK did not close the play for its experience")


def plan_minigame(h):
    """The play's actions: buy a piece when it pops (at its lowest price) and sell it at its
    highest, until the profit wins a certificate; then buy one more and keep it (it is lost
    with its coins when the play ends), wait the play out, close the result. Each round probes
    a run of the actions so far with a dump every quarter of a second."""
    prefix = [ACTIONS["play"], ACTIONS["open power-up popup"], ACTIONS["start minigame"]]
    start = h.starts["minigame"]
    unlocked = {r["CertId"] for r in start.rows("Certificates")}
    goal = min(p["minigameScore"] for p in h.cat["products"].values() if p["rCert"] not in unlocked)
    actions = list(prefix)
    step, probe_n = 0.25, 48
    taken = set()
    for round_no in range(12):
        steps = [t for a in actions for t in a.steps]
        folder = h.work / f"minigame-probe-{round_no}"
        data = h.work / f"minigame-probe-{round_no}-data"
        shutil.copytree(h.bases["minigame"], data)
        run = run_game(h, steps + [f"wait {step}"] * probe_n, data, folder, h.work / f"minigame-probe-{round_no}.log")
        dumps = load_dumps(folder, len(steps) + probe_n)
        if run.rc != 0 or len(dumps) < len(steps) + 2:
            h.fail_setup(f"the minigame probe {round_no} failed (status {run.rc})", run.log)
        now, later = dumps[len(steps) - 1], dumps[len(steps):]
        for d in later:
            for c in (d.get("minigame") or {}).get("commodities") or []:
                CELL_POS[tuple(c["cell"])] = f"{c['pos'][0]:g} {c['pos'][1]:g}"
        profit = (now.get("minigame") or {}).get("profit", 0)
        done = profit > goal
        # A piece that pops within the probe: bought in the dump it first shows, sold (unless kept)
        # at its highest price before it starts leaving.
        choice = None
        for i, d in enumerate(later):
            for c in (d.get("minigame") or {}).get("commodities") or []:
                if c["bought"] or c["leaving"] or (c["image"], tuple(c["cell"])) in taken:
                    continue
                if i > 0 and piece(later[i - 1], c["image"], c["cell"]):
                    continue  # not new here
                span = [(j, piece(e, c["image"], c["cell"])) for j, e in enumerate(later[i:], i)]
                span = [(j, x) for j, x in span if x]
                run_on = []
                for j, x in span:
                    if x["leaving"]:
                        break
                    run_on.append((j, x))
                if len(run_on) < 4:
                    continue
                best_j, best = max(run_on[2:], key=lambda jx: jx[1]["price"])
                if done or best["price"] > c["price"]:
                    choice = (i, c, best_j)
                    break
            if choice:
                break
        if not choice:
            h.fail_setup(f"the seeded play offers nothing to buy in round {round_no} (profit {profit} of {goal})")
        i, c, j = choice
        taken.add((c["image"], tuple(c["cell"])))
        actions.append(buy(c["image"], c["cell"], step * (i + 1)))
        if done:  # the last one is kept
            left = later[i]["minigame"]["timeLeft"]
            break
        # The tap and its wait took a few frames of the time until the sale.
        actions.append(sell(c["image"], c["cell"], step * (j - i) - 0.1 - 2 / FRAME_RATE))
    else:
        h.fail_setup("the seeded play did not reach a certificate's profit")
    # The end falls in a short step, so that kills aimed at it land near it.
    actions += [Action("wait minigame", [f"wait {max(0.5, left - 1.5):g}", "wait 3"], verify_play_ended),
                ACTIONS["close minigame"], ACTIONS["quit"]]
    return Scenario("minigame", False, actions)


ACTIONS = {
    "play": Action("play", ["press playButton", "wait 2"], verify_play),
    "buy house": Action("buy house", ["press shopButton", "wait 0.5", "press coinBuyButton1", "wait 0.5"], verify_buy),
    "buy house (BM cash)": Action("buy house (BM cash)", ["press shopButton", "wait 0.5", "press bmBuyButton1",
                                                          "wait 0.5"], verify_buy_bm),
    "wait construction": Action("wait construction", ["wait 20", "wait 41"], verify_built),
    "speed up": Action("speed up", ["press speedUpButton", "wait 0.3"], verify_speed_up),
    # The icon stands on the roof, under the HUD's top bar, which now takes taps first: pan down.
    "repair": Action("repair", ["drag 640 400 640 250 0.4", "wait 0.2", "press repairIcon", "wait 0.3", "press repairButton", "wait 0.3", "wait 20", "wait 37"],
                     verify_repair),
    "quit": Action("quit", ["key back", "wait 0.3", "press quitButton"], verify_quit),
    # Each timer is waited out in two steps, so that kills land in its middle.
    "start research": Action("start research", [CENTRE_TAP, "wait 0.5", "press researchCoinButton0", "wait 0.5"],
                             verify_start_research),
    "wait research": Action("wait research", ["wait 30", "wait 31", CENTRE_TAP, "wait 0.5", "press researchClose",
                                              "wait 0.5"], verify_researched),
    "assign workers": Action("assign workers", [FACTORY_TAP, "wait 0.5", "press ringAssign", "wait 0.5",
                                                "press assignPlusButton", "wait 0.2", "press assignButton", "wait 0.5"],
                             verify_assign),
    "start production": Action("start production", [FACTORY_TAP, "wait 0.5", "press ringProduction", "wait 0.5",
                                                    "press coinButton0", "wait 0.5"], verify_produce),
    "wait production": Action("wait production", ["wait 60", "wait 61"], verify_produced),
    "speed up production": Action("speed up production", ["press productionSpeedUpButton", "wait 1.2"],
                                  verify_production_speed_up, unit=True),
    "collect": Action("collect", [FACTORY_TAP, "wait 1"], verify_collect),
    "sell": Action("sell", ["press warehouseButton", "wait 0.5", "press sellButton0", "wait 0.5", "press closeButton",
                            "wait 0.5"], verify_sell),
    "train workers": Action("train workers", [FACTORY_TAP, "wait 0.5", "press ringTrain", "wait 0.5", "press trainPlus",
                                              "wait 0.2", "press trainButton", "wait 0.5"], verify_train),
    "wait training": Action("wait training", ["wait 300", "wait 301"], verify_trained),
    "upgrade": Action("upgrade", [FACTORY_TAP, "wait 0.5", "press ringUpgrade", "wait 0.5", "press upgradeButton",
                                  "wait 0.5"], verify_upgrade),
    "wait upgrade": Action("wait upgrade", ["wait 150", "wait 151"], verify_upgraded),
    "speed up upgrade": Action("speed up upgrade", ["wait 20", "press upgradeSpeedUpButton", "wait 0.5"],
                               verify_upgrade_speed_up),
    # The minigame, from the HUD's button: the power-up popup, a seeded play started without
    # power-ups (the countdown waited out), and after the planned taps the certificate popup's OK.
    "open power-up popup": Action("open power-up popup", ["press minigameButton", "wait 0.5"], verify_powerup_popup),
    "start minigame": Action("start minigame", [f"seed {MINIGAME_SEED}", "press powerUpPlay", "wait 4"],
                             verify_play_started),
    "close minigame": Action("close minigame", ["press certUnlockOk", "wait 0.5"], verify_minigame_closed),
}


def act(name):
    return ACTIONS[name]


# ---------------------------------------------------------------- the bank
# The desktop store confirms a purchase within the press's frame in headless runs; the credit
# lands a frame or two later. Kills just after the confirmation must find the pack credited
# once or not at all, and once the crediting frame has ended, credited.

def verify_bank_open(before, after, cat):
    return expect(after["popups"] == ["BANK_POPUP"], "the bank is not open")


def bought(counter, amount):
    def verify(before, after, cat):
        return expect(after["player"][counter] == before["player"][counter] + amount
                      and after["popups"] == ["BANK_POPUP"], f"the pack did not bring {amount} {counter}")
    return verify


def verify_nothing_bought(before, after, cat):
    return expect(after["player"] == before["player"], "a press within the lock bought again")


def verify_offer_paid(before, after, cat):
    return expect(after["player"]["bmCash"] == before["player"]["bmCash"] + cat["rewards"]["twitter"],
                  "the Twitter offer did not pay its reward")


def verify_bank_closed(before, after, cat):
    return expect(not after["popups"], "the bank did not close")


def verify_video(before, after, cat):
    return expect(after["player"]["bmCash"] == before["player"]["bmCash"] + 2, "the reward video did not pay 2 BM cash")


BANK_ACTIONS = [
    Action("open bank", ["press BMMoneyIAPButton", "wait 0.5"], verify_bank_open),
    Action("buy 90 BM cash", ["press bankPack11", "wait 0.05", "wait 0.5"], bought("bmCash", 90)),
    Action("press again within the lock", ["press bankPack11", "wait 0.5"], verify_nothing_bought),
    Action("wait the lock", ["wait 3"]),
    Action("buy 5000 coins", ["press bankPack52", "wait 0.05", "wait 0.5"], bought("coins", 5000)),
    Action("take the Twitter offer", ["press bankTwitterButton", "wait 0.3"], verify_offer_paid),
    Action("take it again", ["press bankTwitterButton", "wait 0.3"], verify_nothing_bought),
    Action("close bank", ["press bankClose", "wait 0.3"], verify_bank_closed),
    Action("watch the video", ["press ysoldeButton", "wait 0.3", "press videoButton", "wait 0.05", "wait 0.5"],
           verify_video),
]


def freecash_problems(save, ref_dumps, scenario):
    """The bank scenario's BM cash only grows, so the save's balance tells whether the Twitter
    offer had been taken: its FreeCash flag must say the same, or a restart pays it again (or
    never shows it paid)."""
    hud = save.counters() if save is not None else None
    if hud is None:
        return []
    at = 0
    paid_at = None
    for a in scenario.actions:
        at += len(a.steps)
        if a.name == "take the Twitter offer":
            paid_at = at - 1
    if paid_at is None or paid_at >= len(ref_dumps):
        return []
    after = ref_dumps[paid_at]["player"]["bmCash"]
    flag = {r.get("FreeCashId"): str(r.get("Value")) for r in save.rows("FreeCash")}.get("twitterFollowing")
    taken = hud["bmCash"] >= after
    if taken and flag != "1":
        return [Problem("half", f"the Twitter offer is paid (BM cash {hud['bmCash']}) but its flag is {flag}: "
                        "the next start pays it again")]
    if not taken and flag == "1":
        return [Problem("half", f"the Twitter offer's flag is set but BM cash is {hud['bmCash']}, "
                        f"short of the {after} it pays to")]
    return []


@dataclass
class Scenario:
    name: str
    fresh: bool  # starts from an empty data folder: a first start
    actions: list
    steps: list = field(default_factory=list)  # [(action name, script step)]
    # More judgement of a save for this scenario alone: (save, reference dumps, scenario) -> problems.
    extra: Optional[Callable] = None

    def __post_init__(self):
        self.steps = [(a.name, s) for a in self.actions for s in a.steps]
        self.units = []
        at = 0
        for a in self.actions:
            if a.unit:
                self.units.append((at, at + len(a.steps) - 1))
            at += len(a.steps)

    def unit_span(self, step):
        """(first, last) step whose dumps bound the step in flight: the step itself, or its unit action."""
        for first, last in self.units:
            if first <= step <= last:
                return first, last
        return step, step


# The town of a new player, a broken factory and a level that opens the west zone (see make_base).
SCENARIOS = {
    # A first start goes into the tutorial: its pages in turn, step 3 ending by itself after its
    # builders and smoke (waited out in two steps), then away in the middle of it.
    "first": Scenario("first", True, [
        act("play"), tutorial_next(0), tutorial_next(1), tutorial_next(2),
        Action("tutorial builders", ["wait 1.5", "wait 1.5"], verify_tutorial_built), tutorial_next(4),
        act("quit")]),
    "play": Scenario("play", False, [
        act("play"), act("buy house"), cancel_purchase("button", "coins"), act("buy house (BM cash)"),
        cancel_purchase("key", "bmCash"), act("buy house"), place(55, 56), act("wait construction"),
        act("buy house"), place(56, 60), act("speed up"),
        road(58, 51, 53), move((55, 56), (58, 62)),
        # The zones' rows share ids; the broken factory is reloaded on the way back.
        zone("westzoneButton", 1), act("buy house"), place(55, 56), zone("eastzoneButton", 0),
        act("repair"), demolish(48, 46, "fruit_factory"), act("quit")]),
    # A new player's town and a training centre (see make_economy): research, produce, sell,
    # train, produce again with a speed-up, upgrade twice (waited out, then sped up).
    # A new player's town past the tutorial with quest 2 done (see make_quests): accept quest 1
    # (build a cottage), build one with a speed-up, which completes it, collect both, accept the next.
    "quests": Scenario("quests", False, [
        act("play"), accept_quest(0, 1), act("buy house"), place(55, 56),
        Action("speed up (quest 1 done)", ["press speedUpButton", "wait 0.3"], verify_quest_built),
        collect_quest(0, 1), collect_quest(0, 2), accept_quest(0, 3), act("quit")]),
    # A new player's town past the tutorial (see make_bank): packs bought through the desktop
    # store, one pressed again within its lock, a social offer taken twice, the reward video.
    "bank": Scenario("bank", False, [act("play")] + BANK_ACTIONS + [act("quit")], extra=freecash_problems),
    "economy": Scenario("economy", False, [
        act("play"), act("start research"), act("wait research"), act("assign workers"), act("start production"),
        act("wait production"), act("collect"), act("sell"), act("train workers"), act("wait training"),
        act("start production"), act("speed up production"), act("collect"), act("upgrade"), act("wait upgrade"),
        act("upgrade"), act("speed up upgrade"), act("quit")]),
}


def catalogue(assets):
    db = sqlite3.connect(f"file:{Path(assets) / 'XML' / DB_NAME}?mode=ro", uri=True)
    db.row_factory = sqlite3.Row
    cat = {}
    for table in ("ShopHouses", "ShopFactories"):
        for r in db.execute(f"SELECT * FROM {table}"):
            cat[r["Type"]] = dict(r)
    cat["xp"] = dict(db.execute("SELECT * FROM XPGains").fetchone())
    cat["products"] = {r["productId"]: dict(r) for r in db.execute("SELECT * FROM Product")}
    cat["rewards"] = {r["Kind"]: int(r["Amount"]) for r in db.execute("SELECT * FROM InAppPurchase")
                      if r["Kind"] in ("fb", "twitter", "google")}
    db.close()
    return cat


# ================================================================ running the game

@dataclass
class Run:
    rc: Optional[int]
    killed: bool
    elapsed: float
    launched: float  # epoch seconds just before the launch
    log: Path


def script_text(steps, dump_dir):
    lines = []
    for i, step in enumerate(steps):
        lines += [step, f"dump {dump_dir}/{i:03d}.json"]
    return "\n".join(lines + ["quit"]) + "\n"


@dataclass
class KillPlan:
    """SIGKILL `delay` seconds after the launch, or `delay` seconds into step `step` (counted
    from the moment its previous step's dump is written)."""
    delay: float
    step: Optional[int] = None

    def describe(self):
        if self.step is None:
            return f"{self.delay:.3f} s after the launch"
        return f"{self.delay * 1000:.2f} ms into step {self.step}"


def sleep_until(deadline):
    # Sleeping is coarse; the last millisecond is waited out.
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return
        time.sleep(left - 0.001 if left > 0.002 else 0)


def run_game(ctx, steps, data_dir, dump_dir, log, kill=None, timeout=120.0):
    dump_dir.mkdir(parents=True, exist_ok=True)
    script = dump_dir / "script.txt"
    script.write_text(script_text(steps, dump_dir))
    cmd = [ctx.binary, "--headless", "--script", str(script), "--data-dir", str(data_dir), "--assets", ctx.assets]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    # A kill inside a step waits on the dump before it: written into a pipe, it holds the game
    # until the harness has read it, so the step starts when the harness says.
    fifo = dump_dir / f"{kill.step - 1:03d}.json" if kill is not None and kill.step else None
    if fifo is not None:
        os.mkfifo(fifo)
    fired = threading.Event()
    with open(log, "wb") as out:
        launched = time.time()
        t0 = time.monotonic()
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, env=env)

        def fire(deadline):
            sleep_until(deadline)
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
                fired.set()

        def through_pipe():
            with open(fifo, "rb") as f:
                text = f.read()
            if text and proc.poll() is None:
                fire(time.monotonic() + kill.delay)
            tmp = fifo.with_suffix(".tmp")
            tmp.write_bytes(text)
            os.replace(tmp, fifo)

        try:
            if kill is not None:
                killer = threading.Thread(target=through_pipe if fifo else lambda: fire(t0 + kill.delay),
                                          daemon=True)
                killer.start()
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            pass
        finally:  # a game left blocked on its pipe would wait for ever
            if proc.poll() is None:
                proc.send_signal(signal.SIGKILL)
                proc.wait()
        elapsed = time.monotonic() - t0
        if fifo is not None and fifo.is_fifo():
            try:  # the game ended before the pipe: let the reader go
                os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
        if kill is not None:
            killer.join()
    killed = fired.is_set()
    return Run(None if killed else proc.returncode, killed, elapsed, launched, log)


def load_dumps(dump_dir, count):
    """The complete dumps in order, up to the first missing or cut one."""
    out = []
    for i in range(count):
        try:
            out.append(json.loads((dump_dir / f"{i:03d}.json").read_text()))
        except (OSError, ValueError):
            break
    return out


# ================================================================ the checks after a kill

@dataclass
class Problem:
    category: str
    message: str


class Checker:
    def __init__(self, scenario, ref_dumps, start, dumps, launched):
        self.scen = scenario
        self.ref = ref_dumps
        self.start = start  # the save the scenario starts from (the reference first start for "first")
        self.dumps = dumps  # complete dumps of the killed run
        self.launched = launched
        self.problems = []
        k = len(dumps) - 1
        self.k = k
        # The step in flight, or the whole action when its steps are one unit for the player.
        first, self.after = scenario.unit_span(k + 1)
        self.in_flight = "the step in flight" if first == self.after else \
            f"the action in flight (steps {first}..{self.after}, judged whole)"
        known = [d for d in dumps[:max(first, 0)] if loaded(d)]
        if not known and not scenario.fresh:
            # Killed before the town loaded: what it shows once loaded is the save it started from.
            known = [next(d for d in ref_dumps if loaded(d))]
        self.known = known
        nxt = ref_dumps[self.after] if self.after < len(ref_dumps) else None
        self.next = nxt if loaded(nxt) else None

    def add(self, category, message):
        self.problems.append(Problem(category, message))

    # ---------------------------------------------------------------- committed roads

    @staticmethod
    def committed_roads(history, i):
        """The roads saved as of dump i: the last dump in its zone outside edit mode."""
        z = history[i]["zone"]
        for j in range(i, -1, -1):
            d = history[j]
            if loaded(d) and d["zone"] == z and not d["modes"]["edit"]:
                return dump_roads(d)
        return None

    def run(self, save):
        if save is None or not save.has_game() or not save.rows("PlayerHUD"):
            self.check_no_game(save)
            return self.problems
        self.check_start_tables(save)
        if not self.known:
            self.check_fresh_start_rows(save)
            return self.problems
        self.check_against_dumps(save)
        return self.problems

    # ---------------------------------------------------------------- first start

    def check_no_game(self, save):
        if not self.scen.fresh:
            self.add("lost", "the save has no player any more (PlayerHUD is empty or missing)")
            return
        if self.known:
            self.add("lost", "the first start had completed (the town was on screen) but the save has no player")
        if save is not None:
            left = [t for t in TRANSFER_TABLES if save.rows(t)]
            if left:
                self.add("half", "PlayerHUD is empty but the first start already wrote "
                         + ", ".join(f"{t} ({len(save.rows(t))} rows)" for t in left)
                         + ": the next start transfers them again")

    def check_start_tables(self, save):
        """The rows the first start writes and play never removes."""
        cat = "half" if self.scen.fresh else "lost"
        hud = save.rows("PlayerHUD")
        if len(hud) != 1:
            self.add(cat, f"PlayerHUD has {len(hud)} rows")
        keyed = {"Quest": ("Id",), "FreeCash": ("FreeCashId",), "ProductionMaterial": ("FactoryId",),
                 "UniqueCounters": ("Id", "World")}
        # The record of a floating purchase comes and goes with it (check_floating_purchase).
        def kept(table, rows):
            return [r for r in rows if table != "FreeCash" or r.get("FreeCashId") != FLOATING_PURCHASE]
        for table, key in keyed.items():
            self.same_rows(cat, table, key, kept(table, self.start.rows(table)), kept(table, save.rows(table)))
        self.check_floating_purchase(save)
        certs = {r["CertId"] for r in save.rows("Certificates")}
        lacking = {r["CertId"] for r in self.start.rows("Certificates")} - certs
        if lacking:
            self.add(cat, f"Certificates lack {sorted(lacking)}")
        # A zone no dump has shown yet is as the scenario started; the others are compared with the dumps.
        seen = {d["zone"] for d in self.known}
        zones = {r["World"] for t in ("Roads", "Trees", "Buildings") for r in self.start.rows(t)}
        for z in sorted(zones - seen):
            want, have = self.start.roads(z), save.roads(z)
            if want != have:
                self.add(cat, f"zone {z} roads: {len(have)} pieces where the starting state has {len(want)}"
                         + main_road_note(want, have))
            for table, key in (("Trees", ("UID", "Type", "TileId", "State")), ("Buildings", ("UID", "Type", "TileId", "State"))):
                self.same_rows(cat, f"zone {z} {table}", key, [r for r in self.start.rows(table) if r["World"] == z],
                               [r for r in save.rows(table) if r["World"] == z])

    def check_floating_purchase(self, save):
        """A bought building still floating keeps what it was paid with in its FreeCash row, written
        with the building: a cancel after a restart gives back that. The row names the floating
        building, and is gone once nothing floats."""
        rows = [r for r in save.rows("FreeCash") if r.get("FreeCashId") == FLOATING_PURCHASE]
        floating = sorted((r["UID"], r["World"]) for r in save.rows("Buildings") if r.get("State") == "FLOATING")
        named = None
        if rows:
            parts = str(rows[0].get("Value")).split(",")
            named = (int(parts[0]), int(parts[1])) if len(parts) == 5 and all(p.isdigit() for p in parts) else parts
        if floating and [named] != floating:
            self.add("half", f"floating building {floating} saved with the purchase record {named}: "
                     "a cancel would not give back what it cost")
        elif not floating and named is not None:
            self.add("half", f"a purchase record {named} with nothing floating")

    def same_rows(self, cat, what, key, want_rows, have_rows):
        want = sorted((tuple(r[c] for c in key) for r in want_rows), key=str)
        have = sorted((tuple(r[c] for c in key) for r in have_rows), key=str)
        if want == have:
            return
        missing = [w for w in want if w not in have]
        extra = [h for h in have if h not in want]
        detail = []
        if missing:
            shown = ", ".join(map(str, missing[:3])) + (", …" if len(missing) > 3 else "")
            detail.append(f"{len(missing)} missing: {shown}")
        if extra:
            detail.append(f"{len(extra)} unexpected")
        if not detail:
            detail.append("duplicates")
        self.add(cat, f"{what}: {len(have)} rows where the starting state has {len(want)} ({'; '.join(detail)})")

    def check_fresh_start_rows(self, save):
        if not self.scen.fresh:
            return
        want, have = self.start.counters(), save.counters()
        if have is not None and want != have:
            self.add("half", f"the first start's counters are {have}, a completed first start gives {want}")

    # ---------------------------------------------------------------- the dumps

    def check_against_dumps(self, save):
        last, nxt = self.known[-1], self.next
        old, new = [], []  # what the step in flight changes: still as before it, or as after it

        def item(label, before, after, have, earlier=()):
            if before == after:
                if have != before:
                    self.add("lost", f"{label}: the save has {fmt(have)}, the last dump showed {fmt(before)}"
                             + (" (an earlier state)" if have in earlier else ""))
            elif have == before:
                old.append(label)
            elif have == after:
                new.append(label)
            else:
                self.add("half", f"{label}: the save has {fmt(have)}, neither {fmt(before)} before "
                         f"nor {fmt(after)} after the step in flight")

        have = save.counters()
        if have is not None:
            for key in COUNTERS:
                before = last["player"][key]
                item(key, before, nxt["player"][key] if nxt else before, have[key],
                     [d["player"][key] for d in self.known])

        # Stock, items, material, certificates: a sale paid with its row still there, a batch
        # collected into the warehouse with the factory still full, show as half.
        z_last = last["zone"]
        before_e = dump_economy(last)
        after_e = dump_economy(nxt) if nxt else before_e
        have_e = save.economy(z_last)
        for family in before_e:
            if family == "attribute research" and nxt is not None and nxt["zone"] != z_last:
                after_e[family] = before_e[family]
            b, a, h = before_e[family], after_e[family], have_e[family]
            for key in sorted(set(b) | set(a) | set(h), key=str):
                item(f"{family} {key}", b.get(key), a.get(key), h.get(key),
                     [dump_economy(d)[family].get(key) for d in self.known])

        history = self.dumps if any(loaded(d) for d in self.dumps) else self.known
        for z in sorted({d["zone"] for d in self.known} | ({nxt["zone"]} if nxt else set())):
            before_d = next((d for d in reversed(self.known) if d["zone"] == z), None)
            after_d = nxt if nxt is not None and nxt["zone"] == z else None
            if before_d is None:
                # First shown by the step in flight: until then it was as the scenario started.
                before_b, _ = self.start.buildings(z)
                before_r = self.start.roads(z)
            else:
                before_b = dump_buildings(before_d)
                before_r = self.committed_roads(history, history.index(before_d))
            after_b = dump_buildings(after_d) if after_d else before_b
            after_r = self.committed_roads(self.ref, self.after) if after_d else before_r

            have_b, bad = save.buildings(z)
            for p in bad:
                self.add("half", p)
            earlier = {}
            for d in self.known:
                if d["zone"] == z:
                    for u, v in dump_buildings(d).items():
                        earlier.setdefault(u, []).append(v)
            for uid in sorted(set(before_b) | set(after_b) | set(have_b)):
                b, h = before_b.get(uid), have_b.get(uid)
                item(f"zone {z} building {uid}", b, after_b.get(uid), h, earlier.get(uid, []))
                if before_d is not None and h is not None and b is not None and h[1] == b[1] and h[1] in TIMED_STATES:
                    self.check_progress(save, z, uid, before_d, history)

            # Roads are saved when edit mode ends: compared with the last dump outside it.
            have_r = save.roads(z)
            shown = [dump_roads(d) for d in (before_d, after_d) if d is not None]
            if have_r == before_r == after_r:
                continue
            if before_r == after_r:
                if have_r not in shown:  # pieces of an edit in progress saved early lose nothing
                    self.road_problem(z, before_r, have_r, history)
            elif have_r == before_r:
                old.append(f"zone {z} roads")
            elif have_r == after_r:
                new.append(f"zone {z} roads")
            elif have_r not in shown:
                self.add("half", f"zone {z} roads: {len(have_r)} pieces saved, neither the {len(before_r)} before "
                         f"nor the {len(after_r)} after the step in flight" + main_road_note(before_r, have_r))

        if old and new:
            self.add("half", f"{self.in_flight} is half saved: {', '.join(new)} as after it, "
                     f"{', '.join(old)} as before it")

    def road_problem(self, z, want, have, history):
        earlier = [self.committed_roads(history, i) for i, d in enumerate(history) if loaded(d) and d["zone"] == z]
        missing = sorted(set(want) - set(have))
        extra = sorted(set(have) - set(want))
        detail = (f"zone {z} roads: {len(have)} pieces saved where the last dump outside edit mode showed "
                  f"{len(want)} (missing {fmt_tiles(missing)}, extra {fmt_tiles(extra)})" + main_road_note(want, have))
        if have in earlier:
            self.add("lost", detail + "; the save holds an earlier road network")
        else:
            self.add("half", detail)

    @staticmethod
    def seconds_run(uid, d, history):
        """At least how long the timer of building uid had run in dump d. Production, research and
        training count down in `remaining` (a speed-up cuts it at once): they had run at least
        the frames from the first dump that showed the same timer to d."""
        b = next(x for x in d["buildings"] if x["uid"] == uid)
        if b["state"] not in REMAINING_STATES:
            return dump_progress(d).get(uid, 0)
        what = (b.get("activity") or {}).get("what")
        left = (b.get("activity") or {}).get("remaining")
        first = d
        for e in reversed(history[:history.index(d)] if d in history else []):
            if not loaded(e) or e["zone"] != d["zone"]:
                break
            o = next((x for x in e["buildings"] if x["uid"] == uid), None)
            act = (o or {}).get("activity") or {}
            if o is None or o["state"] != b["state"] or act.get("what") != what or left is None \
                    or act.get("remaining", -1) < left:
                break  # another timer, or none
            first, left = e, act["remaining"]
        return (d["frame"] - first["frame"]) // FRAME_RATE

    def check_progress(self, save, z, uid, d, history=()):
        row = next((r for r in save.zone_rows(z) if r["UID"] == uid and r.get("Type")), None)
        if row is None:
            return
        shown = self.seconds_run(uid, d, list(history))
        stamp = str(row.get("SaveTime") or "0")
        if row["_table"] == "Buildings" and stamp.isdigit() and stamp != "0":
            clock = self.launched + d["frame"] / FRAME_RATE
            kept = clock - int(stamp)
        else:
            kept = int(row.get("ProgressTime") or 0)
        if kept < shown - PROGRESS_SLACK:
            self.add("lost", f"zone {z} building {uid} ({row['State']}): the save keeps {kept:.0f} s of progress, "
                     f"the last dump showed {shown} s")


def fmt(v):
    if v is None:
        return "nothing"
    if isinstance(v, tuple) and len(v) == 2:
        return f"status {v[0]}, progress {v[1]}"
    if isinstance(v, tuple) and len(v) == 5:
        t, w = v[2], v[4]
        return f"{v[0]} {v[1]}" + (f" at {t}" if t else "") + (f" level {v[3]}" if v[3] is not None else "") \
            + (f" with {w[0]} workers, {w[1]} trained" if w else "")
    return str(v)


def fmt_tiles(pieces, limit=8):
    tiles = [p[0] for p in pieces]
    text = ", ".join(f"{t}" for t in tiles[:limit])
    return (text + f", … ({len(tiles)})" if len(tiles) > limit else text) or "none"


def main_road_note(want, have):
    have_tiles = {p[0] for p in have}
    cut = sorted(p[0] for p in want if p[0][0] == MAIN_ROAD_COLUMN and p[0] not in have_tiles)
    if not cut:
        return ""
    return f"; main road cut: {len(cut)} pieces of column {MAIN_ROAD_COLUMN} missing, {cut[0]}..{cut[-1]}"


def compare_shown_and_saved(d, save):
    """The restarted game shows exactly what the save holds."""
    out = []
    if save is None:
        return ["no save after the restart"]
    have = save.counters()
    shown = {k: d["player"][k] for k in COUNTERS}
    if have != shown:
        out.append(f"counters shown {shown}, saved {have}")
    z = d["zone"]
    saved_b, _ = save.buildings(z)
    shown_b = dump_buildings(d)
    for uid in sorted(set(saved_b) | set(shown_b)):
        if saved_b.get(uid) != shown_b.get(uid):
            out.append(f"zone {z} building {uid}: shown {fmt(shown_b.get(uid))}, saved {fmt(saved_b.get(uid))}")
    saved_r, shown_r = save.roads(z), dump_roads(d)
    if saved_r != shown_r:
        out.append(f"zone {z} roads: {len(shown_r)} shown, {len(saved_r)} saved (shown only "
                   f"{fmt_tiles(sorted(set(shown_r) - set(saved_r)))}, saved only {fmt_tiles(sorted(set(saved_r) - set(shown_r)))})")
    saved_e, shown_e = save.economy(z), dump_economy(d)
    for family in shown_e:
        for key in sorted(set(saved_e[family]) | set(shown_e[family]), key=str):
            if saved_e[family].get(key) != shown_e[family].get(key):
                out.append(f"{family} {key}: shown {fmt(shown_e[family].get(key))}, saved {fmt(saved_e[family].get(key))}")
    return out


def diverged(run_dumps, ref_dumps):
    """The first step where the killed run showed something else than the reference run."""
    def key(d):
        if not loaded(d):
            return None
        return (d["zone"], d["player"], sorted(dump_buildings(d).items(), key=str), dump_roads(d), d["modes"],
                dump_economy(d), board(d))
    for i, d in enumerate(run_dumps):
        if i >= len(ref_dumps) or key(d) != key(ref_dumps[i]):
            return i
    return None


# ================================================================ cycles

@dataclass
class CycleResult:
    index: int
    kind: str
    plan: KillPlan
    killed: bool
    where: str = ""
    problems: list = field(default_factory=list)
    folder: Optional[Path] = None


class Harness:
    def __init__(self, args):
        self.binary = args.binary
        self.assets = args.assets
        self.seed = args.seed
        self.args = args
        self.work = Path(args.work) if args.work else Path(tempfile.mkdtemp(prefix="smokestack-kill9.",
                                                                            dir=default_work_root()))
        self.work.mkdir(parents=True, exist_ok=True)
        self.cat = catalogue(self.assets)
        self.refs = {}
        self.durations = {}
        self.step_ends = {}
        self.clean = {}
        self.starts = {}
        self.bases = {}
        # The minigame's scenario is planned from probe runs (prepare).
        self.scenarios = dict(SCENARIOS)
        self.kinds = []

    def fail_setup(self, message, log=None):
        print(f"kill9: setup failed: {message}" + (f" (log {log})" if log else ""), file=sys.stderr)
        sys.exit(2)

    # ---------------------------------------------------------------- uninterrupted runs

    def make_base(self):
        """A clean first start, then a broken factory and the level that opens the west zone."""
        data = self.work / "start"
        run = run_game(self, RESTART_SCRIPT, data, self.work / "start-dumps", self.work / "start.log")
        first, err = read_save(data / DB_NAME)
        if run.rc != 0 or first is None:
            self.fail_setup(f"the first start failed ({err or run.rc})", run.log)
        base = self.work / "base"
        shutil.copytree(data, base)
        db = sqlite3.connect(base / DB_NAME)
        zone_level = db.execute("SELECT Level FROM UnlockTable WHERE Type = 'zone'").fetchone()[0]
        xp = db.execute("SELECT XP FROM LevelUpData WHERE Level = ?", (zone_level,)).fetchone()[0]
        db.execute("UPDATE PlayerHUD SET Level = ?, XP = ?", (zone_level, xp))
        # Past the tutorial, whose pages would hold the HUD and the map.
        db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
        if db.execute("UPDATE Buildings SET State = 'BROKEN' WHERE Type = 'fruit_factory' AND World = 0").rowcount != 1:
            self.fail_setup("the starting town has no fruit factory to break")
        db.commit()
        db.close()
        self.bases["play"] = base
        self.starts["first"] = first
        self.starts["play"], _ = read_save(base / DB_NAME)
        self.make_economy(data)
        self.make_bank(data)

    def make_bank(self, data):
        """The clean first start past the tutorial, whose pages would hold the HUD's buttons."""
        base = self.work / "bank-base"
        shutil.copytree(data, base)
        db = sqlite3.connect(base / DB_NAME)
        db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
        db.commit()
        db.close()
        self.bases["bank"] = base
        self.starts["bank"], _ = read_save(base / DB_NAME)

    def make_economy(self, data):
        """The clean first start past the tutorial with a fruit training centre (uid 150) beside
        the factory."""
        base = self.work / "economy-base"
        shutil.copytree(data, base)
        db = sqlite3.connect(base / DB_NAME)
        db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
        db.execute("INSERT INTO Buildings (UID, Type, TileId, Level, State, ProgressTime, SaveTime, AssignedWorkers, "
                   "TrainedWorkers, TraineeCount, World) VALUES (150, 'fruit_training', 6570, -1, 'CONSTRUCTED', 0, "
                   "'0', 0, 0, 0, 0)")
        db.commit()
        db.close()
        self.bases["economy"] = base
        self.starts["economy"], _ = read_save(base / DB_NAME)
        self.make_quests(data)

    def make_quests(self, data):
        """The clean first start past the tutorial (whose pages hold the quest list), quest 2 done
        and waiting for collection; the quests' rewards go into the catalogue."""
        base = self.work / "quests-base"
        shutil.copytree(data, base)
        db = sqlite3.connect(base / DB_NAME)
        db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
        if db.execute("UPDATE Quest SET Progress = Target WHERE Id = 2 AND Status = 0").rowcount != 1:
            self.fail_setup("the starting quests have no quest 2 on offer")
        db.commit()
        db.row_factory = sqlite3.Row
        self.cat["quests"] = {r["Id"]: dict(r) for r in db.execute("SELECT * FROM Quest")}
        db.close()
        self.bases["quests"] = base
        self.starts["quests"], _ = read_save(base / DB_NAME)
        self.make_minigame(data)

    def make_minigame(self, data):
        """The clean first start past the tutorial, which would take the play over with its pages."""
        base = self.work / "minigame-base"
        shutil.copytree(data, base)
        db = sqlite3.connect(base / DB_NAME)
        db.execute("UPDATE FreeCash SET Value = '40' WHERE FreeCashId = 'tutorialInProgress'")
        db.commit()
        db.close()
        self.bases["minigame"] = base
        self.starts["minigame"], _ = read_save(base / DB_NAME)

    def reference(self, name):
        scen = self.scenarios[name]
        data = self.work / f"ref-{name}" / "data"
        if scen.fresh:
            data.mkdir(parents=True)
        else:
            shutil.copytree(self.bases[name], data)
        dumps_dir = self.work / f"ref-{name}" / "dumps"
        run = run_game(self, [t for _, t in scen.steps], data, dumps_dir, self.work / f"ref-{name}.log")
        if run.rc != 0:
            self.fail_setup(f"the uninterrupted '{name}' run failed with status {run.rc}", run.log)
        dumps = load_dumps(dumps_dir, len(scen.steps))
        # Every step but one that ends the program leaves its dump.
        if len(dumps) != len(scen.steps) - 1:
            self.fail_setup(f"the '{name}' run left {len(dumps)} dumps for {len(scen.steps)} steps", run.log)
        at = 0
        for a in scen.actions:
            before = dumps[at - 1] if at else None
            at += len(a.steps)
            after = dumps[at - 1] if at - 1 < len(dumps) else None
            why = a.verify(before, after, self.cat) if a.verify else None
            if why:
                self.fail_setup(f"'{name}' action '{a.name}': {why}", run.log)
        self.refs[name] = dumps
        self.durations[name] = run.elapsed
        save, err = read_save(data / DB_NAME)
        self.clean[name] = [Problem("integrity", err)] if err else (save, run.launched)
        # When each step ended, from launch: a kill can aim at any step, short or long.
        ends = [(dumps_dir / f"{i:03d}.json").stat().st_mtime - run.launched for i in range(len(dumps))]
        self.step_ends[name] = [max(0.0, e) for e in ends] + [run.elapsed]

    def clean_run_problems(self):
        """The uninterrupted runs end with the quit button: their saves hold what they showed last."""
        out = []
        for name, got in self.clean.items():
            if isinstance(got, list):
                out += [(name, p) for p in got]
                continue
            save, launched = got
            dumps = self.refs[name]
            scen = self.scenarios[name]
            checker = Checker(scen, dumps, self.starts[name], dumps, launched)
            out += [(name, p) for p in checker.run(save)]
            if scen.extra:
                out += [(name, p) for p in scen.extra(save, dumps, scen)]
        return out

    def prepare(self):
        fresh = [n for n, s in self.scenarios.items() if s.fresh]
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, self.args.workers)) as pool:
            jobs = [pool.submit(self.make_base)] + [pool.submit(self.reference, n) for n in fresh]
            for j in jobs:
                j.result()
            planned = pool.submit(plan_minigame, self)
            jobs = [pool.submit(self.reference, n) for n in self.scenarios if n not in fresh]
            self.scenarios["minigame"] = planned.result()
            jobs.append(pool.submit(self.reference, "minigame"))
            for j in jobs:
                j.result()
        self.kinds = self.cycle_kinds(max(self.args.cycle or [self.args.kills - 1]) + 1)

    # ---------------------------------------------------------------- one kill

    def cycle_kinds(self, count):
        """Each cycle's scenario, and for a kill aimed inside a step the action it is aimed at:
        the scenario's actions are taken in turn (in an order drawn from the seed), so a pass of
        a few kills per action hits every one, quick or long."""
        orders, taken, out = {}, {}, []
        for i in range(count):
            rng = random.Random(f"{self.seed}:{i}")
            kind = "first" if rng.random() < self.args.first_share else (
                "quests" if rng.random() < self.args.quest_share else
                "minigame" if rng.random() < self.args.minigame_share else
                "economy" if rng.random() < self.args.economy_share else "play")
            if kind != "first" and random.Random(f"{self.seed}:{i}:bank").random() < self.args.bank_share:
                kind = "bank"
            if self.args.scenario:
                kind = self.args.scenario
            if rng.random() < ANY_MOMENT_SHARE:
                out.append((kind, None))
                continue
            if kind not in orders:
                orders[kind] = list(range(len(self.scenarios[kind].actions)))
                random.Random(f"{self.seed}:{kind}").shuffle(orders[kind])
            n = taken.get(kind, 0)
            taken[kind] = n + 1
            out.append((kind, orders[kind][n % len(orders[kind])]))
        return out

    def kill_plan(self, rng, kind, action):
        """A kill at any moment from the launch (action None), or at a moment inside a step of the
        action, chosen at random among its steps, so quick steps are hit as often as long ones."""
        ends = self.step_ends[kind]
        if action is None:
            return KillPlan(rng.uniform(0.0, ends[-1]))
        scen = self.scenarios[kind]
        first = sum(len(a.steps) for a in scen.actions[:action])
        s = min(first + rng.randrange(len(scen.actions[action].steps)), len(ends) - 1)
        start = ends[s - 1] if s else 0.0
        delay = rng.uniform(0.0, max(0.0, ends[s] - start))
        return KillPlan(delay, s) if s else KillPlan(delay)

    def cycle(self, i):
        result = self.kill_and_check(i)
        if not result.problems and not self.args.keep and result.folder.exists():
            shutil.rmtree(result.folder)
            result.folder = None
        return result

    def kill_and_check(self, i):
        rng = random.Random(f"{self.seed}:{i}:moment")
        kind, action = self.kinds[i]
        scen = self.scenarios[kind]
        folder = self.work / f"cycle-{i:04d}"
        plan = self.kill_plan(rng, kind, action)
        result = CycleResult(i, kind, plan, False, folder=folder)
        for _ in range(4):
            if folder.exists():
                shutil.rmtree(folder)
            data = folder / "data"
            if scen.fresh:
                data.mkdir(parents=True)
            else:
                shutil.copytree(self.bases[kind], data)
            run = run_game(self, [t for _, t in scen.steps], data, folder / "dumps", folder / "killed.log", kill=plan)
            if run.killed:
                break
            # It ended before the kill (the machine is faster now): kill earlier.
            plan = KillPlan(rng.uniform(0.0, run.elapsed))
            result.plan = plan
        result.killed = run.killed
        if not run.killed:
            return result
        dumps = load_dumps(folder / "dumps", len(scen.steps))
        k = len(dumps) - 1
        nxt = scen.steps[k + 1] if k + 1 < len(scen.steps) else ("", "(after the last step)")
        result.where = (f"after step {k} ({scen.steps[k][0]}: {scen.steps[k][1]})" if k >= 0 else "before the first dump") \
            + f", in step {k + 1} ({nxt[0]}: {nxt[1]})"
        # Kept as the kill left it, before anything opens it.
        kept = folder / "killed-save"
        kept.mkdir()
        for f in data.glob(DB_NAME + "*"):
            shutil.copy2(f, kept / f.name)

        problems = result.problems
        at = diverged(dumps, self.refs[kind])
        if at is not None:
            problems.append(Problem("harness", f"the run showed something else than the reference run at step {at}"))
            return result
        save, err = read_save(data / DB_NAME)
        if err:
            problems.append(Problem("integrity", err))
        else:
            problems += Checker(scen, self.refs[kind], self.starts[kind], dumps, run.launched).run(save)
            if scen.extra:
                problems += scen.extra(save, self.refs[kind], scen)

        again = run_game(self, RESTART_SCRIPT, data, folder / "restart", folder / "restart.log",
                         timeout=self.args.restart_timeout)
        shown = load_dumps(folder / "restart", len(RESTART_SCRIPT))
        if again.rc != 0 or len(shown) != len(RESTART_SCRIPT) or not loaded(shown[-1]):
            problems.append(Problem("start", f"the game did not start again (status {again.rc}, "
                                    f"{len(shown)} of {len(RESTART_SCRIPT)} dumps, log {again.log})"))
        elif shown[-1].get("minigame") or shown[-1].get("hudMode") == 1:
            problems.append(Problem("start", f"the game started again into the minigame (HUD mode "
                                    f"{shown[-1].get('hudMode')}, {board(shown[-1])})"))
        else:
            after, err = read_save(data / DB_NAME)
            for m in ([err] if err else compare_shown_and_saved(shown[-1], after)):
                problems.append(Problem("mismatch", "after the restart: " + m))
        return result


def default_work_root():
    """A RAM disk when there is room on one: the game commits every statement with an fsync,
    which on a busy disk makes the runs many times slower without changing what a kill leaves."""
    shm = Path("/dev/shm")
    try:
        if shm.is_dir() and os.access(shm, os.W_OK) and shutil.disk_usage(shm).free > (1 << 30):
            return str(shm)
    except OSError:
        pass
    return None


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--kills", type=int, default=20, help="how many kill cycles (default 20)")
    p.add_argument("--seed", type=int, default=None, help="seed of the kill moments (default: random, printed)")
    p.add_argument("--workers", type=int, default=min(4, os.cpu_count() or 1), help="cycles run in parallel")
    p.add_argument("--cycle", type=int, action="append", help="run only this cycle of the seed (repeatable)")
    p.add_argument("--first-share", type=float, default=FIRST_SHARE, help="share of cycles that are first starts")
    p.add_argument("--quest-share", type=float, default=QUEST_SHARE,
                   help="share of the cycles that are not first starts that play the quest screens")
    p.add_argument("--minigame-share", type=float, default=MINIGAME_SHARE,
                   help="share of the rest that play the minigame")
    p.add_argument("--economy-share", type=float, default=ECONOMY_SHARE,
                   help="share of the rest that play the economy (the others play the town)")
    p.add_argument("--bank-share", type=float, default=BANK_SHARE,
                   help="share of the cycles that are not first starts that play the bank")
    p.add_argument("--scenario", choices=sorted(SCENARIOS) + ["minigame"],
                   help="every cycle plays this scenario (the shares are ignored)")
    p.add_argument("--restart-timeout", type=float, default=60.0, help="seconds the restart may take")
    p.add_argument("--binary", default=os.environ.get("SMOKESTACK_BINARY"), help="the game (SMOKESTACK_BINARY)")
    p.add_argument("--assets", default=os.environ.get("SMOKESTACK_ASSET_DIR"), help="assets (SMOKESTACK_ASSET_DIR)")
    p.add_argument("--work", help="folder for the runs (default: a new folder in /dev/shm or the temp folder)")
    p.add_argument("--keep", action="store_true", help="keep every cycle's folder, not only the failing ones")
    p.add_argument("--verbose", "-v", action="store_true", help="print where every kill landed")
    p.add_argument("--keep-failures", type=int, default=20, help="failing cycles whose folders are kept")
    args = p.parse_args(argv)
    if not args.binary or not args.assets:
        p.error("give --binary and --assets, or set SMOKESTACK_BINARY and SMOKESTACK_ASSET_DIR")
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1, 1_000_000)
    return args


_HARNESS = None


def _init_worker(harness):
    global _HARNESS
    _HARNESS = harness


def _run_cycle(i):
    return _HARNESS.cycle(i)


def main(argv=None):
    args = parse_args(argv)
    started = time.monotonic()
    h = Harness(args)
    print(f"kill9: seed {args.seed}, {args.kills} kills, {args.workers} workers, work folder {h.work}", flush=True)
    h.prepare()
    print("kill9: reference runs " + ", ".join(f"{n} {h.durations[n]:.1f} s" for n in h.scenarios), flush=True)
    clean = h.clean_run_problems()
    for name, p in clean:
        print(f"FAILED uninterrupted '{name}' run, after its quit: {p.category}: {p.message}")
    cycles = args.cycle or list(range(args.kills))
    # Processes, not threads: a kill aimed inside a step of a millisecond must not wait for
    # another cycle's checks to let go of the interpreter.
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.workers), initializer=_init_worker,
                                                initargs=(h,)) as pool:
        results = list(pool.map(_run_cycle, cycles))
    kept = 0
    for r in results:
        if r.problems and r.folder is not None and not args.keep:
            kept += 1
            if kept > args.keep_failures:
                shutil.rmtree(r.folder, ignore_errors=True)
                r.folder = None

    counts = {c: 0 for c, _ in CATEGORIES}
    harness_faults = 0
    for r in results:
        cats = {p.category for p in r.problems}
        for c in cats:
            if c in counts:
                counts[c] += 1
        harness_faults += "harness" in cats
        if args.verbose and not r.problems:
            print(f"ok cycle {r.index} [{r.kind}] killed {r.plan.describe()}, {r.where}")
        if r.problems:
            print(f"\nFAILED cycle {r.index} [{r.kind}] killed {r.plan.describe()}, {r.where}")
            for p in r.problems:
                print(f"  {p.category}: {p.message}")
            share = f" --first-share {args.first_share}" if args.first_share != FIRST_SHARE else ""
            share += f" --quest-share {args.quest_share}" if args.quest_share != QUEST_SHARE else ""
            share += f" --minigame-share {args.minigame_share}" if args.minigame_share != MINIGAME_SHARE else ""
            share += f" --economy-share {args.economy_share}" if args.economy_share != ECONOMY_SHARE else ""
            share += f" --bank-share {args.bank_share}" if args.bank_share != BANK_SHARE else ""
            share += f" --scenario {args.scenario}" if args.scenario else ""
            print(f"  replay: {sys.argv[0]} --seed {args.seed}{share} --cycle {r.index}"
                  + (f"   (files: {r.folder})" if r.folder else ""))
    kills = sum(r.killed for r in results)
    unkilled = len(results) - kills
    summary = f"kill9: seed {args.seed}: kills {kills}, " + ", ".join(f"{label} {counts[c]}" for c, label in CATEGORIES)
    if clean:
        summary += f", problems of the uninterrupted runs {len(clean)}"
    if harness_faults:
        summary += f", harness faults {harness_faults}"
    if unkilled:
        summary += f", runs that ended before their kill {unkilled}"
    print("\n" + summary + f" ({time.monotonic() - started:.1f} s)")
    failed = any(counts.values()) or harness_faults or clean
    if not failed and not args.keep:
        shutil.rmtree(h.work, ignore_errors=True)
    elif failed:
        print(f"kill9: files kept in {h.work}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
