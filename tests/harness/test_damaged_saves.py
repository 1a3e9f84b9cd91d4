#!/usr/bin/env python3
"""The damaged-save harness's checks on made-up dumps and data folders (no game needed): each
kind of fault must be named, and a sound result must pass."""

import copy
import json
import os
import shutil
import sqlite3
import sys
import tempfile
import types
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import damaged_saves as ds  # noqa: E402

FACTS = types.SimpleNamespace(
    footprint={"cottage_res": (2, 2), "fruit_factory": (4, 4), "oak_tree_rc": (1, 1)}, max_level=40,
    max_building_level=5, tables={"PlayerHUD", "Buildings"},
    states={"FLOATING", "UNDER_CONSTRUCTION", "CONSTRUCTED", "BROKEN"})
PLAYER = {"level": 1, "xp": 20, "coins": 3350, "bmCash": 50, "conmat": 482, "totalWorkers": 20, "assignedWorkers": 0}
FRESH_PLAYER = dict(PLAYER, xp=0, coins=5000, conmat=500, totalWorkers=10)


def building(uid, btype, tile, state="CONSTRUCTED", level=-1, progress=0):
    return {"uid": uid, "type": btype, "kind": "x", "state": state, "tile": list(tile), "level": level,
            "progress": progress}


FRESH_TOWN = [building(101, "cottage_res", (54, 46)), building(102, "fruit_factory", (49, 47), level=1)]
PLAYED_TOWN = FRESH_TOWN + [building(131, "cottage_res", (55, 56)), building(132, "oak_tree_rc", (58, 60))]
ROADS = [{"tile": [50, y], "type": "1010.png"} for y in range(24, 81)]


def dump(player=PLAYER, town=PLAYED_TOWN, texts=(), step=0):
    nodes = [{"name": "feedbackLabel", "tag": -1, "rect": [0, 0, 1, 1], "enabled": True, "text": t} for t in texts]
    return {"frame": 120, "player": dict(player), "buildings": copy.deepcopy(town), "roads": copy.deepcopy(ROADS),
            "nodes": nodes, "tutorialStep": step}


# The tables the game ships, never a copy kept here.
SCHEMA = Path(__file__).resolve().parents[2] / "content" / "db" / "schema.sql"


def make_db(path, player=PLAYER, uids=(101, 102, 131, 132)):
    c = sqlite3.connect(path, isolation_level=None)
    c.executescript(SCHEMA.read_text())
    c.execute("INSERT INTO PlayerHUD VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
              tuple(player[f] for f in ("level", "coins", "xp", "bmCash", "conmat", "totalWorkers",
                                        "assignedWorkers")))
    c.executemany("INSERT INTO Buildings (UID, World) VALUES (?, 0)", [(u,) for u in uids])
    c.close()


class Sanity(unittest.TestCase):
    def problems(self, **change):
        d = dump()
        for key, value in change.items():
            target, _, field = key.partition("__")
            if target == "player":
                d["player"][field] = value
            elif target == "b131":
                next(b for b in d["buildings"] if b["uid"] == 131)[field] = value
            elif target == "step":
                d["tutorialStep"] = value
        return ds.sanity(d, FACTS)

    def test_a_sound_dump_passes(self):
        self.assertEqual(ds.sanity(dump(), FACTS), [])

    def test_economy(self):
        def with_economy(**parts):
            d = dump()
            d.update({"stock": [{"productId": "apple_juice_product", "count": 3}], "inventory": {"gear": 0},
                      "productionMaterial": {"fruit_factory": 10}})
            factory = next(b for b in d["buildings"] if b["uid"] == 102)
            factory.update(activity={"what": "production", "remaining": 30}, assignedWorkers=8, trainedWorkers=0)
            for key, value in parts.items():
                if key in ("activity", "assignedWorkers", "trainedWorkers"):
                    factory[key] = value
                else:
                    d[key] = value
            return ds.sanity(d, FACTS)

        self.assertEqual(with_economy(), [])
        self.assertEqual(with_economy(activity=None), [])
        for change in ({"activity": {"what": "production", "remaining": -1}},
                       {"activity": {"what": "dreaming", "remaining": 5}},
                       {"activity": {"what": "upgrade", "remaining": 2**31}},
                       {"assignedWorkers": -20}, {"trainedWorkers": "3"},
                       {"stock": [{"productId": "apple_juice_product", "count": 0}]},
                       {"inventory": {"gear": -7}}, {"productionMaterial": {"fruit_factory": 2**31}}):
            with self.subTest(change=change):
                self.assertTrue(with_economy(**change))

    def test_counters(self):
        for field, value in (("coins", -1), ("coins", 2**31), ("xp", "12"), ("level", 0), ("level", 41)):
            with self.subTest(field=field, value=value):
                self.assertTrue(self.problems(**{f"player__{field}": value}))
        self.assertTrue(self.problems(player__assignedWorkers=21))
        self.assertTrue(self.problems(step=-1))

    def test_buildings(self):
        for field, value in (("uid", 0), ("uid", 2**31), ("type", "flying_saucer_res"), ("state", "EXPLODING"),
                             ("level", 6), ("progress", -5), ("tile", [10, 10]), ("tile", [0, 50]),
                             ("tile", "55,56")):
            with self.subTest(field=field, value=value):
                self.assertTrue(self.problems(**{f"b131__{field}": value}))

    def test_overlaps(self):
        d = dump(town=PLAYED_TOWN + [building(140, "cottage_res", (56, 57))])
        self.assertTrue(any("shares tile (55, 56)" in p for p in ds.sanity(d, FACTS)))
        d = dump(town=PLAYED_TOWN + [building(143, "cottage_res", (50, 40))])
        self.assertTrue(any("road at (50, 40)" in p for p in ds.sanity(d, FACTS)))
        d = dump(town=PLAYED_TOWN + [building(131, "oak_tree_rc", (70, 70))])
        self.assertTrue(any("shown twice" in p for p in ds.sanity(d, FACTS)))

    def test_a_floating_building_is_not_placed(self):
        d = dump(town=PLAYED_TOWN + [building(133, "cottage_res", (50, 50), state="FLOATING")])
        self.assertEqual(ds.sanity(d, FACTS), [])


def quests(*states, count=None, shown=None):
    """A dump's quests: (id, active, completed, claimed) each, the first five uncollected offered."""
    every = [{"id": i, "type": 0, "targetId": "cottage_res", "target": 1, "progress": int(c), "active": a,
              "completed": c, "claimed": k} for i, a, c, k in states]
    offered = [q["id"] for q in every if not q["claimed"]][:5] if shown is None else shown
    waiting = sum(1 for q in every if q["id"] in offered and q["completed"] and not q["claimed"])
    return {"completedCount": waiting if count is None else count, "all": every, "shown": offered}


class QuestsAndCertificates(unittest.TestCase):
    SOUND = ((1, True, False, False), (2, False, True, False), (3, False, True, True))

    def sane(self, qs, certs=("apple_juice_cert", "fruit_jam_cert")):
        d = dump()
        d["quests"] = qs
        d["certificates"] = [{"certId": c, "unlocked": True, "researchDone": False} for c in certs]
        return ds.sanity(d, FACTS)

    def test_sanity(self):
        self.assertEqual(self.sane(quests(*self.SOUND)), [])
        # Brought in by a collection, a completed quest is not counted: fewer is allowed.
        self.assertEqual(self.sane(quests(*self.SOUND, count=0)), [])
        for what, qs, certs, words in (
                ("running and completed", quests((1, True, True, False)), (), "runs although it is completed"),
                ("running and collected", quests((1, True, True, True), shown=[]), (), "collected"),
                ("a collected one offered", quests(*self.SOUND, shown=[1, 2, 3]), (), "collected or unknown"),
                ("counted twice", quests(*self.SOUND, count=2), (), "the notice counts 2 of 1"),
                ("a certificate twice", quests(*self.SOUND), ("apple_juice_cert",) * 2, "listed twice")):
            with self.subTest(what):
                found = self.sane(qs, certs)
                self.assertTrue(any(words in p for p in found), found)

    def save(self, status, coins=PLAYER["coins"], certs=()):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, ds.DB)
        make_db(path, dict(PLAYER, coins=coins))
        c = sqlite3.connect(path, isolation_level=None)
        c.execute("INSERT INTO Quest (Id, Type, Status, Progress, CoinReward, XPReward) VALUES (1, 1, ?, 1, 300, 30)",
                  (status,))
        # Without its key, as a damaged save may hold a certificate twice.
        c.executescript("DROP TABLE Certificates; CREATE TABLE Certificates (CertId TEXT, ResearchDone INTEGER);"
                        "DROP TABLE Product; CREATE TABLE Product (productId TEXT, rCert TEXT)")
        c.executemany("INSERT INTO Certificates VALUES (?, ?)", certs)
        c.executemany("INSERT INTO Product (productId, rCert) VALUES (?, ?)",
                      [("apple_juice_product", "apple_juice_cert"), ("fruit_jam_product", "fruit_jam_cert")])
        c.close()
        return path

    def test_a_collection_stored_and_paid_once(self):
        before = dump()
        before["quests"] = quests((1, False, True, False))
        after = dump(player=dict(PLAYER, coins=PLAYER["coins"] + 300, xp=PLAYER["xp"] + 30))
        after["quests"] = quests((1, False, True, True))
        self.assertEqual(ds.check_quest("collect", before, after, self.save(3)), [])
        for what, path, d, words in (
                ("left accepted", self.save(1), after, "offers it again"),
                ("left on offer", self.save(0), after, "offers it again"),
                ("paid twice", self.save(3), dict(after, player=dict(after["player"], coins=PLAYER["coins"] + 600)),
                 "coins"),
                ("not collected", self.save(3), dict(after, quests=before["quests"]), "was not collected")):
            with self.subTest(what):
                found = ds.check_quest("collect", before, d, path)
                self.assertTrue(any(words in p for p in found), found)

    def test_an_acceptance_stored(self):
        before = dump()
        before["quests"] = quests((1, False, False, False))
        after = dump()
        after["quests"] = quests((1, True, False, False))
        self.assertEqual(ds.check_quest("accept", before, after, self.save(1)), [])
        self.assertTrue(ds.check_quest("accept", before, after, self.save(0)))
        self.assertTrue(ds.check_quest("accept", before, before, self.save(1)))

    def test_certificates_read_back_as_shown(self):
        d = dump()
        d["certificates"] = [{"certId": "apple_juice_cert", "unlocked": True, "researchDone": True}]
        # The last row of a certificate is the one a start reads.
        self.assertEqual(ds.check_certificates(d, None, self.save(0, certs=[("apple_juice_cert", 0),
                                                                            ("apple_juice_cert", 1)])), [])
        for what, certs, shown in ((("last row not researched", [("apple_juice_cert", 1), ("apple_juice_cert", 0)],
                                     "apple_juice_cert")),
                                   ("a flag that is no number", [("apple_juice_cert", "yes")], "apple_juice_cert"),
                                   ("a certificate of no product shown", [], "no_such_cert")):
            with self.subTest(what):
                d["certificates"][0]["certId"] = shown
                found = ds.check_certificates(d, None, self.save(0, certs=certs))
                self.assertTrue(any(shown in p for p in found), found)


class Outcomes(unittest.TestCase):
    def setUp(self):
        self.vdir = tempfile.mkdtemp(prefix="damaged-saves-test.")
        self.data = os.path.join(self.vdir, "data")
        os.makedirs(os.path.join(self.vdir, "out"))
        os.makedirs(os.path.join(self.vdir, "input"))
        os.makedirs(self.data)
        self.input = os.path.join(self.vdir, "input", ds.DB)
        ds.write_bytes(self.input, b"this is not a database\n")
        self.refs = {"fresh": dump(FRESH_PLAYER, FRESH_TOWN), "played": {"base": {
            "dump": dump(), "tables": {"PlayerHUD": 1, "Buildings": 4},
            "rows": {}}}}

    def tearDown(self):
        shutil.rmtree(self.vdir)

    def variant(self, **kw):
        v = ds.Variant("v", "test", "a test", None, **kw)
        v.info = {"inputs": {"": self.input}, "tables": {"PlayerHUD": 1, "Buildings": 4}}
        return v

    def judge(self, v, d, status=0, output="", hung=False):
        ds.write_json(os.path.join(self.vdir, "out", "after.json"), d)
        return ds.evaluate(v, self.vdir, (status, output, hung, {}), self.refs, FACTS)

    def set_aside(self, content):
        ds.write_bytes(os.path.join(self.data, ds.DB + ".damaged"), content)
        make_db(os.path.join(self.data, ds.DB), FRESH_PLAYER, (101, 102))

    def test_kept_aside_unchanged_with_a_notice_passes(self):
        self.set_aside(b"this is not a database\n")
        self.assertEqual(self.judge(self.variant(expect={"aside"}), dump(FRESH_PLAYER, FRESH_TOWN, ["Saved game damaged"])),
                         ("aside", []))

    def test_a_changed_copy_aside_fails(self):
        self.set_aside(b"this is not a database!\n")
        outcome, problems = self.judge(self.variant(expect={"aside"}), dump(FRESH_PLAYER, FRESH_TOWN, ["damaged"]))
        self.assertTrue(any("equals the damaged input" in p for p in problems), problems)

    def test_no_notice_fails(self):
        self.set_aside(b"this is not a database\n")
        outcome, problems = self.judge(self.variant(expect={"aside"}), dump(FRESH_PLAYER, FRESH_TOWN))
        self.assertTrue(any("notice" in p for p in problems), problems)

    def test_a_new_game_must_look_new(self):
        self.set_aside(b"this is not a database\n")
        outcome, problems = self.judge(self.variant(expect={"aside"}), dump(texts=["damaged"]))
        self.assertTrue(any("new game" in p for p in problems), problems)

    def test_crash_hang_and_sanitizer(self):
        v = self.variant()
        self.assertEqual(self.judge(v, dump(), status=-11)[0], "crash")
        self.assertEqual(self.judge(v, dump(), output="==1==ERROR: AddressSanitizer: heap-use-after-free")[0],
                         "crash")
        self.assertEqual(self.judge(v, dump(), output="x.cpp:3:5: runtime error: signed integer overflow")[0],
                         "crash")
        self.assertEqual(self.judge(v, dump(), status=None, hung=True)[0], "hang")

    def test_a_used_save_keeps_the_progress(self):
        make_db(os.path.join(self.data, ds.DB))
        v = self.variant(touched={"Buildings"}, lost={131})
        self.assertEqual(self.judge(v, dump()), ("used", []))
        town = [b for b in PLAYED_TOWN if b["uid"] != 132]
        outcome, problems = self.judge(v, dump(town=town))
        self.assertTrue(any("building 132" in p for p in problems), problems)

    def test_a_used_save_holds_what_is_shown(self):
        make_db(os.path.join(self.data, ds.DB), dict(PLAYER, coins=1))
        outcome, problems = self.judge(self.variant(), dump())
        self.assertTrue(any("the save holds" in p for p in problems), problems)

    def test_used_when_only_aside_is_allowed(self):
        make_db(os.path.join(self.data, ds.DB))
        outcome, problems = self.judge(self.variant(expect={"aside"}), dump())
        self.assertEqual(outcome, "used")
        self.assertTrue(any("expected aside" in p for p in problems), problems)

    def test_the_save_gone(self):
        self.assertEqual(self.judge(self.variant(), dump())[0], "lost")

    def test_files_outside_the_data_folder(self):
        make_db(os.path.join(self.data, ds.DB))
        ds.make_outside(self.vdir)
        v = self.variant(evil=True)
        v.info["outside"] = ds.snapshot(os.path.join(self.vdir, "outside"))
        self.assertEqual(self.judge(v, dump()), ("used", []))
        sqlite3.connect(ds.evil_path(self.vdir), isolation_level=None).execute("CREATE TABLE t (x)").connection.close()
        outcome, problems = self.judge(v, dump())
        self.assertTrue(any("outside the data folder" in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
