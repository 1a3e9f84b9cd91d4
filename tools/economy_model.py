#!/usr/bin/python3
"""Economy model: a free player, a few short sessions a day.

    economy_model.py --db GameData.db3 [--xml content/xml] [--days 200]
                     [--sessions 8:00,12:30,18:30,22:30] [--minutes 10]
                     [--plays 2] [--seed 1] [--check] [--quiet]

Reads the built database and the default XML start state, then plays the
game's rules forward in 10-second steps during sessions (the timers of
production, research, training, construction, upgrades and repairs run on
while the player is away, as in the game).  The player never pays real
money: BM cash comes only from the start and the three social offers.

Prints the level timeline with income per hour, the time to each unlock,
and a summary.  --check exits non-zero when a free player gets stuck: the
last level not reached within --days, a factory line never built, a
certificate never won, or a stretch of more than MAX_STALL_DAYS without a
level-up.
"""

import argparse
import os
import random
import sqlite3
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TICK = 10                # seconds per step while playing
DAY = 86400
TRAIN_CUT = 12           # seconds saved per ten trained workers
MAX_STALL_DAYS = 12      # --check: longest acceptable wait for a level
REPAIR_CONMAT = 5
CONMAT_DROP = 5
BREAK_CHANCE = 0.2
SOCIAL = ("fb", "twitter", "google")
# Tiles of a zone the player can fill: the playable 57 x 57 square less the
# main road, the starting trees and space for roads between buildings.
MAP_AREA = 1800


def load_db(path):
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    db.row_factory = sqlite3.Row

    def rows(t):
        return [dict(r) for r in db.execute("SELECT * FROM %s ORDER BY rowid" % t)]

    data = {t: rows(t) for t in (
        "LevelUpData", "UnlockTable", "XPGains", "GameValues", "InAppPurchase", "RawMaterial",
        "Product", "Items", "ShopHouses", "ShopFactories", "ShopResearchCenters",
        "ShopTrainingCenters", "ShopRecreationalStructures", "ShopProductionMaterial")}
    data["InAppPurchase"] = [list(r.values()) for r in data["InAppPurchase"]]
    db.close()
    return data


def load_start(xml_dir):
    p = ET.parse(os.path.join(xml_dir, "Player.xml")).getroot()
    hud = p.find("hud")
    start = {k: int(hud.find(k).get("value")) for k in ("level", "coins", "xp", "bm", "conmat")}
    w = hud.find("workers")
    start["workers"] = int(w.get("total"))
    start["assigned"] = int(w.get("assigned"))
    fd = p.find("factoryDetails")
    start["material"] = {e.get("type"): int(e.get("productionMaterialCount")) for e in fd.findall("factory")}
    start["certs"] = {e.get("id"): e.get("rndDone") == "1" for e in fd.findall("certId")}
    worlds = []
    for zone, name in ((0, "GameWorld.xml"), (1, "GameWorld_1.xml")):
        root = ET.parse(os.path.join(xml_dir, name)).getroot()
        for e in root.find("tiles"):
            if e.get("structureType") == "building" and "tree" not in e.get("type"):
                worlds.append((zone, e.get("type"), int(e.get("level", "1")), int(e.get("assignedWorkers", "0"))))
    start["buildings"] = worlds
    quests = []
    for name in ("Quest.xml", "Quest_2.xml"):
        root = ET.parse(os.path.join(xml_dir, name)).getroot()
        for q in root.findall("quest"):
            quests.append({"id": int(q.get("questId")), "type": int(q.get("questType")) - 1,
                           "target_id": q.get("targetId"), "target": int(q.get("target")),
                           "xp": int(q.get("xpReward")), "coins": int(q.get("coinReward")),
                           "desc": q.get("desc"), "progress": 0, "active": False,
                           "done": False, "claimed": False})
    start["quests"] = quests
    return start


def fmt_time(t):
    d, rest = divmod(int(t), DAY)
    return "day %3d %02d:%02d" % (d, rest // 3600, rest % 3600 // 60)


class Building:
    def __init__(self, kind, type_, zone, rec, ready_at):
        self.kind, self.type, self.zone, self.rec = kind, type_, zone, rec
        self.level = 1
        self.assigned = self.trained = 0
        self.state = "construct" if ready_at > 0 else "idle"
        self.t_end = ready_at
        self.batch = None      # factory: (product, units, xp); rnd: product; training: (factory, n)

    @property
    def base(self):
        return self.type.rsplit("_", 1)[0]


class Game:
    def __init__(self, data, start, args):
        self.d = data
        self.start = start
        self.args = args
        self.rng = random.Random(args.seed)
        self.t = 0
        xg = data["XPGains"][0]
        self.xp_play, self.xp_build = xg["MinigamePlay"], xg["BuildingConstruction"]
        self.xp_upgrade, self.xp_repair = xg["buildingUpgrade"], xg["buildingMaintenance"]
        self.xp_cert = xg["certiUnlockXPGain"]
        self.levels = [r["XP"] for r in data["LevelUpData"]]
        self.unlock_level = {}
        self.zone_level = 13
        for r in data["UnlockTable"]:
            if r["Type"] == "zone":
                self.zone_level = r["Level"]
            else:
                self.unlock_level[r["Id"]] = r["Level"]
        self.shop = {}
        for t in ("ShopHouses", "ShopFactories", "ShopResearchCenters", "ShopTrainingCenters",
                  "ShopRecreationalStructures"):
            for r in data[t]:
                self.shop[r["Type"]] = r
        self.products = data["Product"]
        self.by_line = {}
        for p in self.products:
            self.by_line.setdefault(p["researchCenter"][: -4], []).append(p)
        self.material = {r["AssociatedFactoryType"]: r for r in data["ShopProductionMaterial"]}
        self.items = {}
        for it in data["Items"]:
            self.items.setdefault(it["AssociatedFactory"], []).append(it["ItemId"])
        self.commodities = data["RawMaterial"]
        self.social = sum(int(r[1]) for r in data["InAppPurchase"] if r[0] in SOCIAL)

        self.coins, self.bm, self.conmat = start["coins"], start["bm"], start["conmat"]
        self.xp, self.level = start["xp"], start["level"]
        self.workers, self.assigned = start["workers"], start["assigned"]
        self.stock = dict(start["material"])
        self.inventory = {}
        self.certs = set(start["certs"])
        self.researched = {c.replace("_cert", "_product") for c, done in start["certs"].items() if done}
        self.quests = start["quests"]
        self.first_built = {}
        self.buildings = []
        for zone, type_, level, assigned in start["buildings"]:
            b = self.add_building(type_, zone, 0, initial=True)
            b.level, b.assigned = level, assigned
        # The three social offers are taken in the first session.
        self.bm += self.social
        # bookkeeping
        self.level_times = {self.level: 0}
        self.snapshots = {self.level: (self.coins, self.conmat, self.workers, 1)}
        self.xp_sources = {}
        self.cert_time = {c: (0, "start") for c in self.certs}
        self.income = 0                # net coins from production and selling
        self.income_marks = []         # (t, income, play seconds) at each level-up
        self.play_seconds = 0
        self.minigame_coins = 0
        self.quest_coins = 0
        self.stuck_since = {}
        self.refresh_quests()

    # ------------------------------------------------------------ helpers
    def add_building(self, type_, zone, build_time, initial=False):
        rec = self.shop[type_]
        kind = next(k for k in ("_factory", "_rnd", "_training", "_res", "_rc") if type_.endswith(k))
        b = Building(kind, type_, zone, rec, 0 if initial else self.t + max(1, build_time))
        self.buildings.append(b)
        if initial:
            self.on_built(b, initial=True)
        return b

    def free_area(self, zone):
        used = sum(b.rec["RowOccp"] * b.rec["ColOccp"] for b in self.buildings if b.zone == zone)
        return MAP_AREA - used

    def of(self, kind, zone=None):
        return [b for b in self.buildings if b.kind == kind and (zone is None or b.zone == zone)]

    def unlocked(self, type_):
        return self.unlock_level.get(type_, 999) <= self.level

    def zones_of(self, rec):
        return [int(z) for z in rec["AvailableInWorld"].split(",")]

    def open_zones(self):
        return [0, 1] if self.level >= self.zone_level else [0]

    def add_coins(self, delta, source=None):
        self.coins += delta
        for q in self.shown():
            if q["active"] and q["type"] == 2 and q["progress"] + delta >= 0:
                q["progress"] += delta
                if q["progress"] >= q["target"]:
                    self.complete(q)
        if source == "production":
            self.income += delta
        elif source == "minigame":
            self.minigame_coins += delta
        elif source == "quest":
            self.quest_coins += delta

    def add_xp(self, n, source="other"):
        self.xp_sources[source] = self.xp_sources.get(source, 0) + n
        self.xp += n
        while self.level < len(self.levels) and self.xp >= self.levels[self.level]:
            self.level += 1
            self.level_times[self.level] = self.t
            self.income_marks.append((self.t, self.income, self.play_seconds))
            self.snapshots[self.level] = (self.coins, self.conmat, self.workers,
                                          sum(1 for b in self.buildings if b.kind == "_factory"))

    # ------------------------------------------------------------ quests
    def shown(self):
        return [q for q in self.quests if not q["claimed"]][:5]

    def refresh_quests(self):
        for q in self.shown():
            if not q["active"] and not q["done"]:
                q["active"] = True
                if q["type"] == 0 and "_rnd" in q["target_id"] and \
                        any(b.type == q["target_id"] and b.state != "construct" for b in self.buildings):
                    self.quest_event(0, q["target_id"], 0)

    def complete(self, q):
        q["done"], q["active"] = True, False

    def quest_event(self, kind, target, amount):
        for q in self.shown():
            if q["active"] and q["type"] == kind and q["target_id"] == target:
                q["progress"] += 1 if kind == 0 else amount
                if (kind == 0 and q["progress"] == q["target"]) or (kind != 0 and q["progress"] >= q["target"]):
                    self.complete(q)
                return

    def claim_quests(self):
        for q in self.shown():
            if q["done"] and not q["claimed"]:
                q["claimed"] = True
                q["claimed_at"] = self.t
                self.add_xp(q["xp"], "quests")
                self.add_coins(q["coins"], "quest")
                self.refresh_quests()
                return True
        return False

    # ------------------------------------------------------------ buildings
    def on_built(self, b, initial=False):
        b.state = "idle"
        if b.kind == "_res" and not initial:
            self.workers += b.rec["Capacity"]
        if not initial:
            self.add_xp(self.xp_build, "construction")
            self.quest_event(0, b.type, 0)
        self.first_built.setdefault(b.type, self.t)

    def factory_rate(self, base):
        """Best coins per worker-hour of a line's researched products."""
        best = 0.0
        for p in self.by_line.get(base, []):
            if p["productId"] in self.researched:
                best = max(best, (p["pSellingCost"] - p["pCost"]) * 3600.0 / p["pTime"])
        return best

    def line_value(self, base):
        """Worth of a line before research: its first product's margin rate."""
        ps = self.by_line.get(base, [])
        return max(((p["pSellingCost"] - p["pCost"]) * 3600.0 / p["pTime"]) for p in ps) if ps else 0

    def duration(self, f, p):
        return max(1, int(p["pTime"] - (f.trained // 10) * TRAIN_CUT))

    def batch_net(self, f, p):
        mat = self.material[f.type]
        return f.assigned * (p["pSellingCost"] - p["pCost"]) - p["pMatCountRequired"] * mat["Price"]

    def has_rnd(self, f):
        return any(b.type == f.base + "_rnd" and b.zone == f.zone and b.state != "construct"
                   for b in self.buildings)

    def choose_product(self, f, session_left, gap):
        cands = [p for p in self.by_line.get(f.base, []) if p["productId"] in self.researched]
        if not cands:
            return None
        wanted = [p for p in cands if p["productId"] in self.quest_products()]
        if wanted:
            return wanted[0]
        fits = [p for p in cands if self.duration(f, p) <= session_left]
        if fits:
            return max(fits, key=lambda p: self.batch_net(f, p) / self.duration(f, p))
        away = [p for p in cands if self.duration(f, p) <= gap]
        if away:
            return max(away, key=lambda p: self.batch_net(f, p))
        return min(cands, key=lambda p: self.duration(f, p))

    def reserve(self):
        """Coins kept back to run every factory for one more batch."""
        r = 0
        for f in self.of("_factory"):
            ps = [p for p in self.by_line.get(f.base, []) if p["productId"] in self.researched]
            if ps and f.assigned:
                p = max(ps, key=lambda p: p["pCost"])
                r += p["pCost"] * f.assigned + p["pMatCountRequired"] * self.material[f.type]["Price"]
        return r

    # ------------------------------------------------------------ timers
    def advance(self):
        for b in self.buildings:
            if b.t_end and b.t_end <= self.t:
                b.t_end = 0
                if b.state == "construct":
                    self.on_built(b)
                elif b.state == "busy" and b.kind == "_factory":
                    b.state = "done"
                    p, units, xp = b.batch
                    self.add_xp(xp, "production")
                    self.quest_event(4, p["productId"], units)
                    drop = self.rng.choice(self.items.get(b.type, ["conmat"]))
                    if drop == "conmat":
                        self.conmat += CONMAT_DROP
                    else:
                        self.inventory[drop] = self.inventory.get(drop, 0) + 1
                elif b.state == "busy" and b.kind == "_rnd":
                    self.researched.add(b.batch["productId"])
                    b.state = "done"
                elif b.state == "busy" and b.kind == "_training":
                    f, n = b.batch
                    f.trained += n
                    self.quest_event(6, f.type, n)
                    b.state = "idle"
                elif b.state == "upgrading":
                    b.level += 1
                    b.state = "idle"
                elif b.state == "repair":
                    self.add_xp(self.xp_repair, "repairs")
                    b.state = "idle"

    # ------------------------------------------------------------ one step
    def step(self, session_left, gap):
        self.advance()
        if self.claim_quests():
            return
        # Collect and sell.
        for f in self.of("_factory"):
            if f.state == "done":
                p, units, _ = f.batch
                f.batch = None
                self.add_coins(units * p["pSellingCost"], "production")
                self.quest_event(5, p["productId"], units)
                f.state = "broken" if self.rng.random() < BREAK_CHANCE else "idle"
        for r in self.of("_rnd"):
            if r.state == "done":
                r.state = "idle"
        # Repairs.
        for f in self.of("_factory"):
            if f.state == "broken" and self.coins >= f.rec["MaintenanceCost"]:
                self.add_coins(-f.rec["MaintenanceCost"], "production")
                if self.conmat >= REPAIR_CONMAT:
                    self.conmat -= REPAIR_CONMAT
                f.state, f.t_end = "repair", self.t + f.rec["MaintenanceTime"]
        self.assign_workers()
        self.research()
        self.train()
        # Upgrades need an idle factory, so shop before restarting production.
        self.buy()
        self.assign_workers()
        self.produce(session_left, gap)

    def assign_workers(self):
        free = self.workers - self.assigned
        while free >= 10:
            fs = [f for f in self.of("_factory") if f.state != "construct" and f.assigned + 10 <= 10 * f.level]
            if not fs:
                return
            wanted = {q["target_id"] for q in self.shown() if q["active"] and q["type"] == 6}
            f = max(fs, key=lambda f: (f.type in wanted, self.factory_rate(f.base), self.line_value(f.base)))
            f.assigned += 10
            self.assigned += 10
            free -= 10

    def research(self):
        for r in self.of("_rnd"):
            if r.state != "idle":
                continue
            for p in self.by_line.get(r.base, []):
                pid = p["productId"]
                if pid in self.researched or any(o.batch is p for o in self.of("_rnd") if o.state == "busy"):
                    continue
                if p["rCert"] not in self.certs:
                    # A free player spends BM cash on a certificate only
                    # after a day without anything to research.
                    since = self.stuck_since.setdefault(p["rCert"], self.t)
                    if self.t - since >= DAY and self.bm >= p["rCertCost"] and not self.any_researchable(r.base):
                        self.bm -= p["rCertCost"]
                        self.certs.add(p["rCert"])
                        self.cert_time[p["rCert"]] = (self.t, "BM cash")
                    break
                if self.coins >= p["rCost"]:
                    self.add_coins(-p["rCost"], "production")
                    r.state, r.batch, r.t_end = "busy", p, self.t + p["rTime"]
                break

    def any_researchable(self, base):
        return any(p["productId"] in self.researched for p in self.by_line.get(base, []))

    def train(self):
        for tc in self.of("_training"):
            if tc.state != "idle":
                continue
            fs = [f for f in self.of("_factory") if f.base == tc.base and f.zone == tc.zone
                  and f.assigned - f.trained >= 10]
            if fs:
                f = fs[0]
                n = min(5, (f.assigned - f.trained) // 10) * 10
                tc.state, tc.batch, tc.t_end = "busy", (f, n), self.t + tc.rec["TimeToTrain"]

    def produce(self, session_left, gap):
        for f in self.of("_factory"):
            if f.state != "idle" or f.assigned == 0 or not self.has_rnd(f):
                continue
            p = self.choose_product(f, session_left, gap)
            if p is None:
                continue
            mat = self.material[f.type]
            need = p["pMatCountRequired"] - self.stock.get(f.type, 0)
            cost = p["pCost"] * f.assigned + max(0, need) * mat["Price"]
            if self.coins < cost:
                continue
            if need > 0:
                self.add_coins(-need * mat["Price"], "production")
                self.stock[f.type] = self.stock.get(f.type, 0) + need
            self.stock[f.type] -= p["pMatCountRequired"]
            self.add_coins(-p["pCost"] * f.assigned, "production")
            f.state, f.batch = "busy", (p, f.assigned, p["pXpGain"])
            f.t_end = self.t + self.duration(f, p)

    # ------------------------------------------------------------ buying
    def pay(self, rec):
        self.add_coins(-rec["Cost"])
        self.conmat -= rec["RequiredConmat"]

    def build(self, type_, zone):
        rec = self.shop[type_]
        if self.free_area(zone) < rec["RowOccp"] * rec["ColOccp"]:
            return
        self.pay(rec)
        self.add_building(type_, zone, rec["ConstructionTime"])

    def quest_products(self):
        return {q["target_id"] for q in self.shown() if q["active"] and q["type"] in (4, 5)}

    def upgrade_price(self, f):
        return f.rec["Cost"] * f.rec["UpgradeByPercent"] // 100, 5 * f.level + f.rec["RequiredConmat"]

    def candidates(self):
        """Purchases the player wants, most wanted first: (kind, what, zone, coins, conmat)."""
        out = []
        built = {(b.type, b.zone) for b in self.buildings}
        types_built = {b.type for b in self.buildings}
        for rec in self.d["ShopFactories"]:
            t = rec["Type"]
            zs = [z for z in self.zones_of(rec) if z in self.open_zones()]
            if self.unlocked(t) and t not in types_built and zs:
                out.append(("build", t, zs[0], rec["Cost"], rec["RequiredConmat"]))
                break
        for f in self.of("_factory"):
            r = f.base + "_rnd"
            if f.state != "construct" and (r, f.zone) not in built:
                out.append(("build", r, f.zone, self.shop[r]["Cost"], self.shop[r]["RequiredConmat"]))
        for q in self.shown():
            if not (q["active"] and q["type"] == 0):
                continue
            t = q["target_id"]
            rec = self.shop.get(t)
            going = sum(1 for b in self.buildings if b.type == t and b.state == "construct")
            if rec is None or q["progress"] + going >= q["target"]:
                continue
            if t.endswith("_rnd") or t.endswith("_training") or t.endswith("_factory"):
                fs = [b for b in self.of("_factory") if b.base == t.rsplit("_", 1)[0] and b.state != "construct"]
                if not fs or t.endswith("_factory") or (t, fs[0].zone) in built:
                    continue
                zone = fs[0].zone
            else:
                zs = [z for z in self.zones_of(rec) if z in self.open_zones()]
                if not self.unlocked(t) or not zs:
                    continue
                zone = zs[-1]
            out.append(("build", t, zone, rec["Cost"], rec["RequiredConmat"]))
        for q in self.shown():
            if q["active"] and q["type"] == 6:
                fs = [f for f in self.of("_factory") if f.type == q["target_id"] and f.state != "construct"]
                for f in fs:
                    t = f.base + "_training"
                    if (t, f.zone) not in built:
                        out.append(("build", t, f.zone, self.shop[t]["Cost"], self.shop[t]["RequiredConmat"]))
        free_workers = self.workers - self.assigned
        houses_building = any(b.kind == "_res" and b.state == "construct" for b in self.buildings)
        factories = [f for f in self.of("_factory") if f.state != "construct" and self.has_rnd(f)]
        free_slots = sum(10 * f.level - f.assigned for f in factories if f.state != "upgrading")
        if free_workers < 10 and not houses_building:
            h = self.best_house()
            if h:
                zs = [z for z in self.zones_of(h) if z in self.open_zones()]
                out.append(("build", h["Type"], zs[-1], h["Cost"], h["RequiredConmat"]))
        wanted = {q["target_id"] for q in self.shown() if q["active"] and q["type"] == 6}
        if free_slots < 10 or any(f.type in wanted and f.assigned == 10 * f.level for f in factories):
            ups = [f for f in factories if f.level < 5 and f.state == "idle"]
            if ups:
                f = max(ups, key=lambda f: (f.type in wanted and f.assigned == 10 * f.level,
                                            self.factory_rate(f.base)))
                price, conm = self.upgrade_price(f)
                out.append(("upgrade", f, f.zone, price, conm))
        for f in factories:
            t = f.base + "_training"
            if (t, f.zone) not in built:
                out.append(("luxury", t, f.zone, self.shop[t]["Cost"], self.shop[t]["RequiredConmat"]))
        # A rich player decorates: one of every decoration open to them.
        for rec in self.d["ShopRecreationalStructures"]:
            t = rec["Type"]
            zs = [z for z in self.zones_of(rec) if z in self.open_zones()]
            if self.unlocked(t) and zs and "tree" not in t and not any(b.type == t for b in self.buildings):
                out.append(("luxury", t, zs[-1], rec["Cost"], rec["RequiredConmat"]))
        # With every factory of the best line full, a rich player adds another.
        if factories and all(f.level == 5 for f in factories):
            best = max(factories, key=lambda f: self.factory_rate(f.base))
            n = sum(1 for f in factories if f.type == best.type)
            if n < 4:
                out.append(("luxury", best.type, best.zone, best.rec["Cost"], best.rec["RequiredConmat"]))
        return out

    def buy(self):
        for _ in range(3):
            keep = self.reserve()
            bought = False
            goal = None
            for kind, what, zone, price, conm in self.candidates():
                if kind == "luxury" and self.coins < 3 * price:
                    continue
                # While saving for the next factory line, extras wait.
                floor = keep + (0.5 * goal if goal and kind == "luxury" else 0)
                if self.coins - price >= floor and self.conmat >= conm:
                    if kind == "upgrade":
                        self.add_coins(-price)
                        self.conmat -= conm
                        self.add_xp(self.xp_upgrade, "upgrades")
                        what.state, what.t_end = "upgrading", self.t + what.rec["UpgradeTime"]
                    else:
                        if self.free_area(zone) < self.shop[what]["RowOccp"] * self.shop[what]["ColOccp"]:
                            continue
                        self.build(what, zone)
                    bought = True
                    break
                if kind == "build" and what.endswith("_factory") and goal is None:
                    goal = price
            if not bought:
                return

    def best_house(self):
        hs = [self.shop[h["Type"]] for h in self.d["ShopHouses"]
              if self.unlocked(h["Type"]) and any(z in self.open_zones() for z in self.zones_of(h))]
        if not hs:
            return None
        if self.conmat < 150:
            return min(hs, key=lambda h: (h["RequiredConmat"] / h["Capacity"], h["Cost"] / h["Capacity"]))
        return min(hs, key=lambda h: (h["Cost"] / h["Capacity"], -h["Capacity"]))

    # ------------------------------------------------------------ minigame
    def play_minigame(self):
        zone = max(self.open_zones(), key=lambda z: self.mean_spread(z))
        pool = self.commodity_pool(zone)
        if not pool:
            return
        trades = max(5, min(22, int(round(self.rng.gauss(13, 3)))))
        profit = 0
        for _ in range(trades):
            mn, mx = self.rng.choice(pool)
            profit += int(self.rng.uniform(0.3, 0.95) * (mx - mn))
        self.add_coins(profit, "minigame")
        won = [p["rCert"] for p in self.products if p["rCert"] not in self.certs and p["minigameScore"] < profit]
        for c in won:
            self.certs.add(c)
            self.cert_time[c] = (self.t, "market game")
        if won:
            self.add_xp(self.xp_cert * len(won), "certificates")
        self.add_xp(self.xp_play, "market game")

    def commodity_pool(self, zone):
        counts = {}
        for f in self.of("_factory", zone):
            if f.state != "construct":
                counts[f.type] = counts.get(f.type, 0) + 1
        pool = []
        for f in self.of("_factory", zone):
            if f.state == "construct":
                continue
            n = counts[f.type]
            for c in self.commodities:
                if c["FactoryType"] == f.type:
                    pool.append((c["MinPrice"], int(c["MaxPrice"] + c["Percent"] * (n - 1) * c["MaxPrice"] / 100.0)))
        return pool

    def mean_spread(self, zone):
        pool = self.commodity_pool(zone)
        return sum(mx - mn for mn, mx in pool) / len(pool) if pool else 0

    # ------------------------------------------------------------ run
    def run(self):
        starts = []
        for s in self.args.sessions.split(","):
            h, m = s.split(":")
            starts.append(int(h) * 3600 + int(m) * 60)
        starts.sort()
        length = self.args.minutes * 60
        first = True
        for day in range(self.args.days):
            for k, s in enumerate(starts):
                begin = day * DAY + s
                nxt = (day * DAY + starts[k + 1]) if k + 1 < len(starts) else ((day + 1) * DAY + starts[0])
                end = begin + (3 * length if first else length)
                first = False
                self.t = begin
                plays = 0
                while self.t < end:
                    if plays < self.args.plays and (self.t - begin) >= 60 * (plays + 1):
                        self.play_minigame()
                        plays += 1
                        self.t += 80
                        self.play_seconds += 80
                        continue
                    self.step(end - self.t, nxt - self.t)
                    self.t += TICK
                    self.play_seconds += TICK
                self.t = end
                self.advance()
                if self.level >= len(self.levels):
                    self.t_end = self.t
                    return
        self.t_end = self.t


def first_sale(data, start):
    """The shortest road from a new game to the first sale, by the game's own rules: research
    the line's first product, assign the starting workers, make one batch, collect, sell."""
    prod = data["Product"][0]
    line = prod["researchCenter"][: -4] + "_factory"
    workers = min(start["workers"] - start["assigned"], 10)
    researched = start["certs"].get(prod["rCert"], False)
    research = 0 if researched else prod["rTime"]
    batch = max(1, int(prod["pTime"]))
    paid = (0 if researched else prod["rCost"]) + prod["pCost"] * workers
    sold = prod["pSellingCost"] * workers
    return {"product": prod["productName"], "factory": line, "workers": workers, "research": research,
            "production": batch, "seconds": research + batch, "paid": paid, "sold": sold,
            "material": prod["pMatCountRequired"], "material_held": start["material"].get(line, 0)}


def factory_rates(data):
    """Coins per hour of one factory kept busy, at each level: its best product for ten
    workers a level, untrained and all trained, less batch, material and expected repairs."""
    material_price = {r["AssociatedFactoryType"]: r["Price"] for r in data["ShopProductionMaterial"]}
    out = []
    for rec in data["ShopFactories"]:
        line = rec["Type"]
        prods = [pr for pr in data["Product"] if pr["researchCenter"][: -4] + "_factory" == line]
        row = []
        for level in range(1, 6):
            workers = min(10 * level, rec["WorkerCapacity"] + (level - 1) * rec["WorkersIncrementBy"])
            best = []
            for trained in (0, workers):
                rate = 0
                for pr in prods:
                    seconds = max(1, int(pr["pTime"] - (trained // 10) * TRAIN_CUT))
                    net = workers * (pr["pSellingCost"] - pr["pCost"]) \
                        - pr["pMatCountRequired"] * material_price.get(line, 0) \
                        - BREAK_CHANCE * rec["MaintenanceCost"]
                    cycle = seconds + BREAK_CHANCE * rec["MaintenanceTime"]
                    rate = max(rate, net * 3600.0 / cycle)
                best.append(rate)
            row.append((workers, best[0], best[1]))
        out.append((line, row))
    return out


def report(g, quiet):
    out = []
    p = out.append
    fs = first_sale(g.d, g.start)
    p("First sale (a new game): research %s %d s, one batch of %d units %d s: sold %d s after the start"
      " of play for %d coins, %d paid (%d of %d material)." % (fs["product"], fs["research"], fs["workers"],
      fs["production"], fs["seconds"], fs["sold"], fs["paid"], fs["material"], fs["material_held"]))
    p("")
    p("One factory kept busy, coins per hour at levels 1-5 (untrained / every worker trained):")
    for line, row in factory_rates(g.d):
        p("  %-20s %s" % (line, "  ".join("%3dw %7.0f/%7.0f" % r for r in row)))
    p("")
    marks = [(0, 0, 0)] + g.income_marks
    p("Level timeline (a free player, %s sessions of %d min, %d market-game plays each):"
      % (g.args.sessions, g.args.minutes, g.args.plays))
    p("  level  reached          play h  income/h real  income/h played     coins  conmat  workers  factories  unlocks")
    unlock_at = {}
    for t, lv in g.unlock_level.items():
        unlock_at.setdefault(lv, []).append(t)
    prev = marks[0]
    for i, lv in enumerate(sorted(g.level_times)):
        t = g.level_times[lv]
        if i + 1 < len(marks):
            nt, ninc, nplay = marks[i + 1]
        else:
            p("  %5d  %s  %6.1f  %13s  %15s  %s" % (lv, fmt_time(t), g.play_seconds / 3600.0, "-", "-",
                                                   ", ".join(sorted(unlock_at.get(lv, [])))))
            break
        cur = marks[i] if i < len(marks) else prev
        span = max(1, nt - cur[0])
        played = max(1, nplay - cur[2])
        rate = (ninc - cur[1]) * 3600.0 / span
        prate = (ninc - cur[1]) * 3600.0 / played
        what = ", ".join(sorted(unlock_at.get(lv, [])))
        if lv == g.zone_level:
            what = "WEST ZONE, " + what
        co, cm, wk, nf = g.snapshots.get(lv, (0, 0, 0, 0))
        p("  %5d  %s  %6.1f  %13.0f  %15.0f  %8d  %6d  %7d  %9d  %s"
          % (lv, fmt_time(t), cur[2] / 3600.0, rate, prate, co, cm, wk, nf, what))
    p("")
    p("First built (time to each unlock being used):")
    for rec in g.d["ShopFactories"]:
        t = rec["Type"]
        when = g.first_built.get(t)
        p("  %-20s %s" % (t, fmt_time(when) if when is not None else "never"))
    p("")
    p("Certificates (time won, how):")
    for prod in g.products:
        c = prod["rCert"]
        t, how = g.cert_time.get(c, (None, "never"))
        p("  %-26s score %4d  %s  %s" % (c, prod["minigameScore"], fmt_time(t) if t is not None else "      -      ", how))
    p("")
    days = g.t_end / DAY
    p("Summary after %.1f days: level %d, %d coins, %d BM cash, %d conmat, %d workers, %d buildings."
      % (days, g.level, g.coins, g.bm, g.conmat, g.workers, len(g.buildings)))
    p("  production income %d, market game %d, quest rewards %d coins; %.0f hours played."
      % (g.income, g.minigame_coins, g.quest_coins, g.play_seconds / 3600.0))
    p("  experience by source: %s" % ", ".join("%s %d" % kv for kv in sorted(g.xp_sources.items(), key=lambda kv: -kv[1])))
    p("  quests claimed (id: day): %s" % ", ".join("%d: %.1f" % (q["id"], q["claimed_at"] / DAY)
                                                for q in g.quests if q["claimed"]))
    p("  quests claimed %d of %d; open: %s" % (sum(q["claimed"] for q in g.quests), len(g.quests),
      "; ".join("%s (%d/%d)" % (q["desc"], q["progress"], q["target"]) for q in g.shown())))
    if not quiet:
        print("\n".join(out))
    return out


def check(g):
    problems = []
    if g.level < len(g.levels):
        problems.append("level %d not reached in %d days (stopped at %d)" % (len(g.levels), g.args.days, g.level))
    for rec in g.d["ShopFactories"]:
        if rec["Type"] not in g.first_built:
            problems.append("%s never built" % rec["Type"])
    for prod in g.products:
        if prod["rCert"] not in g.certs:
            problems.append("certificate %s never won" % prod["rCert"])
    times = sorted(g.level_times.values()) + [g.t_end]
    gaps = [(b - a) / DAY for a, b in zip(times, times[1:])]
    if gaps and max(gaps) > MAX_STALL_DAYS:
        problems.append("%.1f days without a level-up" % max(gaps))
    if g.coins < 0 or g.conmat < 0:
        problems.append("negative balance")
    return problems


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--db", required=True)
    ap.add_argument("--xml", default=os.path.normpath(os.path.join(HERE, "..", "content", "xml")))
    ap.add_argument("--days", type=int, default=200)
    ap.add_argument("--sessions", default="8:00,12:30,18:30,22:30")
    ap.add_argument("--minutes", type=int, default=10)
    ap.add_argument("--plays", type=int, default=2)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args(argv)
    g = Game(load_db(args.db), load_start(args.xml), args)
    g.run()
    report(g, args.quiet)
    if args.check:
        problems = check(g)
        for pr in problems:
            print("economy_model: %s" % pr, file=sys.stderr)
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
