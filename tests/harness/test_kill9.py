#!/usr/bin/env python3
"""The kill -9 harness's judgement of a save, on made-up dumps and saves (no game needed):
each kind of damage must be named in its category, and an intact save must pass."""

import copy
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # no cache folder in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import kill9  # noqa: E402

LAUNCHED = 1_700_000_000.0
MAIN_ROAD = [((50, y), "1010.png") for y in range(24, 81)]
SIDE_ROAD = [((x, 58), "0101.png") for x in (51, 52, 53)]


def player(**kw):
    p = {"level": 13, "xp": 17000, "coins": 5000, "bmCash": 50, "conmat": 500, "totalWorkers": 10,
         "assignedWorkers": 0}
    p.update(kw)
    return p


def building(uid, btype, state, tile, progress=0, level=-1, activity=None, workers=(0, 0)):
    kind = "factory" if btype.endswith("_factory") else btype.rsplit("_", 1)[1]
    b = {"uid": uid, "type": btype, "kind": kind, "state": state, "tile": list(tile), "level": level,
         "progress": progress, "activity": activity}
    if kind == "factory":
        b["assignedWorkers"], b["trainedWorkers"] = workers
    return b


TOWN = [building(101, "cottage_res", "CONSTRUCTED", (54, 46)),
        building(102, "fruit_factory", "BROKEN", (49, 47), level=1),
        building(104, "oak_tree_rc", "CONSTRUCTED", (59, 78))]


def quest(qid, target, progress=0, active=False, claimed=False):
    return {"id": qid, "type": 0, "targetId": "cottage_res", "target": target, "progress": progress, "active": active,
            "completed": progress >= target and not claimed, "claimed": claimed}


# Quest 1 on offer, quest 2 done and waiting for its reward, quest 3 on offer.
QUESTS = [quest(1, 1), quest(2, 20, progress=20), quest(3, 20)]


def dump(frame=120, zone=0, buildings=TOWN, roads=MAIN_ROAD, edit=False, stock=(), inventory=None, material=None,
         researched=(), quests=QUESTS, unlocked=(), tutorial=40, **counters):
    shown = [q["id"] for q in quests if not q["claimed"]][:5]
    return {"quests": {"completedCount": sum(q["completed"] for q in quests), "all": copy.deepcopy(list(quests)),
                       "shown": shown},
            "frame": frame, "menuShowing": False, "zone": zone, "player": player(**counters),
            "tutorialStep": tutorial,
            "modes": {"edit": edit, "move": False, "demolish": False, "flip": False, "road": False,
                      "construction": False},
            "buildings": copy.deepcopy(list(buildings)),
            "roads": [{"tile": list(t), "type": ty} for t, ty in roads],
            "stock": [{"productId": k, "count": n} for k, n in stock],
            "inventory": dict({"citric_acid": 0, "spice_blend": 0}, **(inventory or {})),
            "productionMaterial": dict({"fruit_factory": 10, "snack_factory": 0}, **(material or {})),
            "certificates": [{"certId": c, "unlocked": c in researched or c in unlocked or c == "apple_juice_cert",
                              "researchDone": c in researched} for c in ("apple_juice_cert", "fruit_jam_cert")]}


MENU = {"frame": 1, "menuShowing": True, "zone": None, "player": None, "modes": None, "buildings": [], "roads": []}


def save_of(d, zone=0, extra_buildings=(), roads=None, hud=None, stamps=None, other_zone_roads=MAIN_ROAD):
    """The save that holds exactly what dump d shows (trees in Trees, the rest in Buildings)."""
    stamps = stamps or {}
    buildings, trees = [], []
    for b in d["buildings"]:
        row = {"UID": b["uid"], "Type": b["type"], "TileId": b["tile"][0] * 100 + b["tile"][1],
               "Level": b["level"] if b["kind"] == "factory" else 1, "State": b["state"], "ProgressTime": 0,
               "SaveTime": stamps.get(b["uid"], "0"), "World": zone,
               "AssignedWorkers": b.get("assignedWorkers"), "TrainedWorkers": b.get("trainedWorkers"),
               "ProductId": None, "ProductCount": None, "TraineeCount": None}
        if b["state"] in ("PRODUCTION_PROGRESS", "PRODUCTION_COMPLETED", "RESEARCH_PROGRESS"):
            row["ProductId"], row["ProductCount"] = "apple_juice_product", b.get("assignedWorkers")
        if b["state"] == "TRAINING_PROGRESS":
            row["TraineeCount"] = 10
        (trees if b["kind"] == "rc" else buildings).append(row)
    buildings += list(extra_buildings)
    roads = dump_roads_rows(d["roads"] if roads is None else [{"tile": list(t), "type": ty} for t, ty in roads], zone)
    roads += [{"TileId": t[0] * 100 + t[1], "Type": ty, "World": 1 - zone} for t, ty in other_zone_roads]
    p = d["player"] if hud is None else hud
    done = {c["certId"] for c in d["certificates"] if c["researchDone"]}
    return kill9.Save({
        "PlayerHUD": [{col: p[k] for k, col in kill9.COUNTERS.items()}],
        "Buildings": buildings, "Trees": trees, "Roads": roads,
        "Quest": [{"Id": q["id"], "Status": kill9.quest_status(q["active"], q["claimed"]), "Progress": q["progress"]}
                  for q in d["quests"]["all"]],
        # A bought building still floating is saved with what it was paid with.
        "FreeCash": [{"FreeCashId": "tutorialInProgress", "Value": str(d.get("tutorialStep", 40))}]
        + [{"FreeCashId": kill9.FLOATING_PURCHASE, "Value": f"{b['uid']},{zone},1500,0,8"}
           for b in d["buildings"] if b["state"] == "FLOATING"],
        "ProductionMaterial": [{"FactoryId": k, "ProductionMaterialCount": n} for k, n in d["productionMaterial"].items()],
        "Certificates": [{"CertId": c["certId"], "ResearchDone": int(c["certId"] in done)} for c in d["certificates"]
                         if c["unlocked"]],
        "UniqueCounters": [{"Id": "allBuildingCounter", "World": 0}, {"Id": "allBuildingCounter", "World": 1}],
        "Warehouse": [{"ProductId": s["productId"], "ProductCount": s["count"]} for s in d["stock"]],
        "Inventory": [{"ItemId": k, "ItemCount": n} for k, n in d["inventory"].items()],
        "ProductCurrentStats": [{"ProductId": "apple_juice_product", "Attribute": "Quality", "Level": 0,
                                 "Upgrading": 0, "ResearchCenterUID": None, "World": 0}],
    })


def edited(save, table, match, **values):
    """The save with the rows of table that match (a dict) changed to values."""
    save = copy.deepcopy(save)
    for r in save.tables[table]:
        if all(r.get(k) == v for k, v in match.items()):
            r.update(values)
    return save


def dump_roads_rows(roads, zone):
    return [{"TileId": r["tile"][0] * 100 + r["tile"][1], "Type": r["type"], "World": zone} for r in roads]


START = save_of(dump())


def check(run_dumps, next_dump, save, fresh=False, start=START, unit_from=None):
    """Problems found when the kill came after run_dumps, in the step that leads to next_dump.
    With unit_from, the steps from that one to the step in flight are one unit action."""
    ref = list(run_dumps) + ([next_dump] if next_dump is not None else [])
    n = len(ref) + 1
    if unit_from is None:
        actions = [kill9.Action("a", [f"step {i}" for i in range(n)])]
    else:
        last = len(run_dumps)
        actions = [kill9.Action("a", [f"step {i}" for i in range(unit_from)]),
                   kill9.Action("unit", [f"step {i}" for i in range(unit_from, last + 1)], unit=True),
                   kill9.Action("b", [f"step {i}" for i in range(last + 1, n)])]
    scen = kill9.Scenario("test", fresh, [a for a in actions if a.steps])
    problems = kill9.Checker(scen, ref, start, list(run_dumps), LAUNCHED).run(save)
    return sorted({p.category for p in problems}), problems


def with_house(d_kwargs, state="FLOATING", tile=(50, 50), progress=0):
    return dump(buildings=TOWN + [building(131, "cottage_res", state, tile, progress)], **d_kwargs)


def town(factory_state="CONSTRUCTED", workers=(10, 0), activity=None, level=1, rnd_state="CONSTRUCTED",
         rnd_activity=None, training_state="CONSTRUCTED"):
    """The economy's town: the factory, its research centre and a training centre."""
    return [building(101, "cottage_res", "CONSTRUCTED", (54, 46)),
            building(102, "fruit_factory", factory_state, (49, 47), level=level, activity=activity, workers=workers),
            building(103, "fruit_rnd", rnd_state, (49, 53), activity=rnd_activity),
            building(150, "fruit_training", training_state, (65, 70),
                     activity={"what": "training", "remaining": 600} if training_state == "TRAINING_PROGRESS" else None)]


def producing(remaining, **kw):
    return town("PRODUCTION_PROGRESS", activity={"what": "production", "remaining": remaining}, **kw)


# The economy's steps, each as the dumps before and after it.
IDLE = dump(buildings=town(), coins=4820)
RUNNING = dump(frame=150, buildings=producing(120), coins=4790, material={"fruit_factory": 9})
RUN_ON = dump(frame=3750, buildings=producing(60), coins=4790, material={"fruit_factory": 9})
DONE = dump(frame=3810, buildings=town("PRODUCTION_COMPLETED"), coins=4790, material={"fruit_factory": 9}, xp=17002,
            inventory={"citric_acid": 1})
COLLECTED = dump(frame=3870, buildings=town(), coins=4790, material={"fruit_factory": 9}, xp=17002,
                 inventory={"citric_acid": 1}, stock=[("apple_juice_product", 10)])
SOLD = dump(frame=3990, buildings=town(), coins=4890, material={"fruit_factory": 9}, xp=17002,
            inventory={"citric_acid": 1})


# The quest screens: quest 1 accepted, then collected; quest 2 collected (200 coins, 30 XP).
ACCEPTED = dump(quests=[quest(1, 1, active=True)] + QUESTS[1:])
COLLECTED_2 = dump(frame=130, quests=[QUESTS[0], quest(2, 20, progress=20, claimed=True), QUESTS[2]], coins=5200,
                   xp=17030)


# The minigame's end: fruit jam's certificate won with 20 XP.
WON = dump(frame=140, unlocked=("fruit_jam_cert",), xp=17020)


def stamp_of(d, ran):
    """The start stamp of a timer that had run `ran` seconds at dump d."""
    return str(int(LAUNCHED + d["frame"] / 60) - ran)


class IntactSaves(unittest.TestCase):
    def test_save_as_last_dump_passes(self):
        d = dump()
        self.assertEqual(check([MENU, d], dump(frame=130), save_of(d))[0], [])

    def test_save_as_after_the_step_in_flight_passes(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        self.assertEqual(check([MENU, before], after, save_of(after))[0], [])

    def test_save_as_before_the_step_in_flight_passes(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        self.assertEqual(check([MENU, before], after, save_of(before))[0], [])

    def test_roads_of_an_unfinished_edit_need_not_be_saved(self):
        plain = dump()
        editing = dump(edit=True, roads=MAIN_ROAD + SIDE_ROAD)
        self.assertEqual(check([MENU, plain, editing], dump(edit=True, roads=MAIN_ROAD + SIDE_ROAD),
                               save_of(editing, roads=MAIN_ROAD))[0], [])

    def test_a_running_timer_kept_by_its_stamp_passes(self):
        d = with_house({}, "UNDER_CONSTRUCTION", (55, 56), progress=30)
        stamp = str(int(LAUNCHED + d["frame"] / 60) - 30)
        self.assertEqual(check([MENU, d], None, save_of(d, stamps={131: stamp}))[0], [])


    def test_each_economy_step_saved_before_or_after(self):
        for name, before, after in (("start production", IDLE, RUNNING), ("finish", RUN_ON, DONE),
                                    ("collect", DONE, COLLECTED), ("sell", COLLECTED, SOLD)):
            for saved in (before, after):
                with self.subTest(step=name, saved="after" if saved is after else "before"):
                    stamps = {102: stamp_of(saved, 60)} if saved["buildings"][1]["state"] == "PRODUCTION_PROGRESS" else {}
                    self.assertEqual(check([MENU, before], after, save_of(saved, stamps=stamps))[0], [])

    def test_a_running_batch_kept_by_its_stamp_passes(self):
        self.assertEqual(check([MENU, RUNNING, RUN_ON], None, save_of(RUN_ON, stamps={102: stamp_of(RUN_ON, 61)}))[0], [])

    def test_each_quest_step_saved_before_or_after(self):
        for name, before, after in (("accept", dump(), ACCEPTED), ("collect", dump(), COLLECTED_2)):
            for saved in (before, after):
                with self.subTest(step=name, saved="after" if saved is after else "before"):
                    self.assertEqual(check([MENU, before], after, save_of(saved))[0], [])

    def test_a_speed_up_killed_before_its_tick_saved_as_before_passes(self):
        paid = dump(frame=3760, buildings=producing(0), coins=4790, material={"fruit_factory": 9}, bmCash=49)
        done = dump(frame=3820, buildings=town("PRODUCTION_COMPLETED"), coins=4790, material={"fruit_factory": 9},
                    bmCash=49, xp=17002)
        save = save_of(RUN_ON, stamps={102: stamp_of(RUN_ON, 61)})
        self.assertEqual(check([MENU, RUNNING, RUN_ON, paid], done, save, unit_from=3)[0], [])


class LostActions(unittest.TestCase):
    def test_coins_of_a_completed_purchase(self):
        d = with_house({"coins": 3500, "conmat": 492})
        cats, problems = check([MENU, dump(), d], dump(frame=130, buildings=d["buildings"], coins=3500, conmat=492),
                               save_of(d, hud=player()))
        self.assertEqual(cats, ["lost"])
        self.assertTrue(any("coins" in p.message for p in problems))

    def test_a_placed_building_missing(self):
        d = with_house({}, "UNDER_CONSTRUCTION", (55, 56))
        save = save_of(dump())
        cats, problems = check([MENU, d], None, save)
        self.assertEqual(cats, ["lost"])
        self.assertTrue(any("building 131" in p.message for p in problems))

    def test_a_placement_back_to_floating(self):
        floating = with_house({})
        placed = with_house({}, "UNDER_CONSTRUCTION", (55, 56))
        self.assertEqual(check([MENU, floating, placed], None, save_of(floating))[0], ["lost"])

    def test_a_demolished_building_back(self):
        gone = dump(buildings=[b for b in TOWN if b["uid"] != 102])
        self.assertEqual(check([MENU, dump(), gone], None, save_of(dump()))[0], ["lost"])

    def test_progress_of_a_running_timer(self):
        d = with_house({}, "UNDER_CONSTRUCTION", (55, 56), progress=30)
        restarted = str(int(LAUNCHED + d["frame"] / 60) - 5)  # the timer started again 5 s ago
        cats, problems = check([MENU, d], None, save_of(d, stamps={131: restarted}))
        self.assertEqual(cats, ["lost"])
        self.assertTrue(any("progress" in p.message for p in problems))

    def test_an_earlier_road_network(self):
        before = dump()
        built = dump(roads=MAIN_ROAD + SIDE_ROAD)
        self.assertEqual(check([MENU, before, built], None, save_of(built, roads=MAIN_ROAD))[0], ["lost"])

    def test_a_save_without_its_player(self):
        d = dump()
        save = save_of(d)
        save.tables["PlayerHUD"] = []
        self.assertEqual(check([MENU, d], None, save)[0], ["lost"])


    def test_economy_kept_as_an_earlier_state(self):
        trained = dump(buildings=town(workers=(10, 10)), coins=4820, researched=("apple_juice_cert",))
        cases = [
            ("trained workers", trained, edited(save_of(trained), "Buildings", {"UID": 102}, TrainedWorkers=0)),
            ("assigned workers", IDLE, edited(save_of(IDLE), "Buildings", {"UID": 102}, AssignedWorkers=0)),
            ("research done", trained, edited(save_of(trained), "Certificates", {}, ResearchDone=0)),
            ("bonus item", SOLD, edited(save_of(SOLD), "Inventory", {"ItemId": "citric_acid"}, ItemCount=0)),
            ("stock", COLLECTED, edited(save_of(COLLECTED), "Warehouse", {}, ProductCount=3)),
            ("material", RUNNING, edited(save_of(RUNNING, stamps={102: stamp_of(RUNNING, 1)}), "ProductionMaterial",
                                         {"FactoryId": "fruit_factory"}, ProductionMaterialCount=10)),
        ]
        for what, d, save in cases:
            with self.subTest(what):
                cats, problems = check([MENU, d], dump(frame=d["frame"] + 10, buildings=d["buildings"],
                                                       coins=d["player"]["coins"], xp=d["player"]["xp"],
                                                       stock=[(s["productId"], s["count"]) for s in d["stock"]],
                                                       inventory=d["inventory"], material=d["productionMaterial"],
                                                       researched=[c["certId"] for c in d["certificates"]
                                                                   if c["researchDone"]]), save)
                self.assertEqual(cats, ["lost"], problems)

    def test_an_accepted_quest_back_on_offer(self):
        cats, problems = check([MENU, dump(), ACCEPTED], dump(frame=130, quests=ACCEPTED["quests"]["all"]),
                               save_of(dump()))
        self.assertEqual(cats, ["lost"], problems)
        self.assertTrue(any("quest 1" in p.message and "status 1" in p.message for p in problems), problems)

    def test_a_tutorial_step_entered_back_at_an_earlier_one(self):
        # Steps 4 and 5 were on screen, and a wait in step 5; the save went back to step 4.
        four, five = dump(frame=130, tutorial=4), dump(frame=150, tutorial=5)
        cats, problems = check([MENU, four, five], dump(frame=170, tutorial=5), save_of(four))
        self.assertEqual(cats, ["lost"], problems)
        self.assertTrue(any("tutorial" in p.message for p in problems), problems)
        # Kept as before or after the step in flight, it passes.
        for kept in (five, dump(frame=170, tutorial=6)):
            self.assertEqual(check([MENU, four, five], dump(frame=170, tutorial=6), save_of(kept))[0], [])

    def test_a_batch_whose_timer_started_again(self):
        cats, problems = check([MENU, RUNNING, RUN_ON], None, save_of(RUN_ON, stamps={102: stamp_of(RUN_ON, 2)}))
        self.assertEqual(cats, ["lost"])
        self.assertTrue(any("progress" in p.message for p in problems))


class HalfActions(unittest.TestCase):
    def test_coins_charged_without_the_building(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        cats, problems = check([MENU, before], after, save_of(before, hud=after["player"]))
        self.assertEqual(cats, ["half"])
        self.assertTrue(any("half saved" in p.message and "coins" in p.message for p in problems))

    def test_a_floating_purchase_and_its_record_go_together(self):
        floating = with_house({"coins": 3500, "conmat": 492})
        record = [r for r in save_of(floating).tables["FreeCash"] if r["FreeCashId"] == kill9.FLOATING_PURCHASE]
        cases = [
            ("the building without what it was paid with", save_of(floating), "FreeCash", [], "purchase record None"),
            ("the record of another building", save_of(floating), "FreeCash",
             [{"FreeCashId": kill9.FLOATING_PURCHASE, "Value": "132,0,1500,0,8"}], "(132, 0)"),
            ("the record with nothing floating", save_of(dump()), "FreeCash", record, "nothing floating"),
        ]
        for what, save, table, rows, message in cases:
            save.tables[table] = [r for r in save.tables[table] if r["FreeCashId"] != kill9.FLOATING_PURCHASE] + rows
            before = floating if "nothing" not in what else dump()
            cats, problems = check([MENU, before], None, save)
            self.assertEqual(cats, ["half"], what)
            self.assertTrue(any(message in p.message for p in problems), (what, [p.message for p in problems]))

    def test_a_row_with_only_its_id(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        row = {"UID": 131, "Type": None, "TileId": None, "Level": None, "State": None, "ProgressTime": None,
               "SaveTime": None, "World": 0}
        cats, problems = check([MENU, before], after, save_of(before, extra_buildings=[row], hud=after["player"]))
        self.assertIn("half", cats)
        self.assertTrue(any("only its id" in p.message for p in problems))

    def test_main_road_cut_while_saving(self):
        editing = dump(edit=True, roads=MAIN_ROAD + SIDE_ROAD)
        done = dump(roads=MAIN_ROAD + SIDE_ROAD)
        cats, problems = check([MENU, dump(), editing], done, save_of(editing, roads=MAIN_ROAD[:20]))
        self.assertEqual(cats, ["half"])
        self.assertTrue(any("main road cut" in p.message for p in problems))

    def test_roads_cut_while_saving_them_unchanged(self):
        d = dump()
        cats, problems = check([MENU, d], dump(frame=130), save_of(d, roads=MAIN_ROAD[10:]))
        self.assertEqual(cats, ["half"])
        self.assertTrue(any("main road cut" in p.message for p in problems))

    def test_a_state_neither_before_nor_after(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        self.assertIn("half", check([MENU, before], after, save_of(before, hud=player(coins=4242)))[0])


    def test_economy_steps_half_saved(self):
        cases = [
            # coins taken, the batch not started
            ("start production", IDLE, RUNNING, save_of(IDLE, hud=RUNNING["player"]), "coins"),
            # stock added, the factory still full
            ("collect", DONE, COLLECTED,
             kill9.Save(dict(save_of(DONE).tables, Warehouse=save_of(COLLECTED).tables["Warehouse"])),
             "stock apple_juice_product"),
            # coins paid for the sale, the row still there
            ("sell", COLLECTED, SOLD, save_of(COLLECTED, hud=SOLD["player"]), "coins"),
            # the batch finished without its bonus item
            ("finish", RUN_ON, DONE, edited(save_of(DONE), "Inventory", {"ItemId": "citric_acid"}, ItemCount=0),
             "inventory citric_acid"),
        ]
        for name, before, after, save, which in cases:
            with self.subTest(name):
                cats, problems = check([MENU, before], after, save)
                self.assertEqual(cats, ["half"], problems)
                self.assertTrue(any("half saved" in p.message and which in p.message for p in problems), problems)

    def test_quest_rewards_half_saved(self):
        before = dump()
        cases = [
            ("coins and XP paid, the quest still waiting", save_of(before, hud=COLLECTED_2["player"]), "half saved"),
            ("the quest collected, nothing paid", save_of(COLLECTED_2, hud=before["player"]), "half saved"),
            ("collected and paid twice", save_of(COLLECTED_2, hud=player(coins=5400, xp=17060)), "neither"),
        ]
        for what, save, words in cases:
            with self.subTest(what):
                cats, problems = check([MENU, before], COLLECTED_2, save)
                self.assertEqual(cats, ["half"], problems)
                self.assertTrue(any(words in p.message and ("quest 2" in p.message or "coins" in p.message)
                                    for p in problems), problems)

    def test_a_certificate_won_without_its_experience(self):
        for what, save in (("the certificate, not the XP", save_of(WON, hud=dump()["player"])),
                           ("the XP, not the certificate", save_of(dump(), hud=WON["player"]))):
            with self.subTest(what):
                cats, problems = check([MENU, dump()], WON, save)
                self.assertEqual(cats, ["half"], problems)
                self.assertTrue(any("half saved" in p.message and "unlocked certificate fruit_jam_cert" in p.message
                                    for p in problems), problems)
        self.assertEqual(check([MENU, dump()], WON, save_of(WON))[0], [])

    def test_a_speed_up_paid_with_the_batch_still_running(self):
        # Paid at the tap, finished at the next tick: a kill between them keeps the price only.
        paid = dump(frame=3760, buildings=producing(0), coins=4790, material={"fruit_factory": 9}, bmCash=49)
        done = dump(frame=3820, buildings=town("PRODUCTION_COMPLETED"), coins=4790, material={"fruit_factory": 9},
                    bmCash=49, xp=17002)
        save = save_of(paid, stamps={102: stamp_of(paid, 61)})
        cats, problems = check([MENU, RUNNING, RUN_ON, paid], done, save, unit_from=3)
        self.assertEqual(cats, ["half"])
        self.assertTrue(any("bmCash as after it" in p.message and "building 102 as before it" in p.message
                            for p in problems), problems)
        # Judged step by step, the same save passes: the dump after the tap showed it.
        self.assertEqual(check([MENU, RUNNING, RUN_ON, paid], done, save)[0], [])

    def test_busy_rows_that_would_load_idle(self):
        for what, d, column, value in (("finished goods of no product", DONE, "ProductId", None),
                                       ("finished goods of no units", DONE, "ProductCount", 0),
                                       ("a training of nobody", dump(buildings=town(training_state="TRAINING_PROGRESS")),
                                        "TraineeCount", 0)):
            with self.subTest(what):
                uid = 150 if column == "TraineeCount" else 102
                save = edited(save_of(d), "Buildings", {"UID": uid}, **{column: value})
                cats, problems = check([MENU, d], None, save)
                self.assertEqual(cats, ["half"], problems)
                self.assertTrue(any(f"uid {uid}" in p.message for p in problems))


class FirstStarts(unittest.TestCase):
    def test_nothing_saved_yet_passes(self):
        self.assertEqual(check([MENU], None, None, fresh=True)[0], [])

    def test_a_complete_starting_state_passes(self):
        self.assertEqual(check([MENU], dump(), save_of(dump()), fresh=True)[0], [])

    def test_player_without_quests_or_roads(self):
        save = save_of(dump(), roads=MAIN_ROAD[:30])
        save.tables["Quest"] = []
        cats, problems = check([MENU], dump(), save, fresh=True)
        self.assertEqual(cats, ["half"])
        self.assertTrue(any(p.message.startswith("Quest") for p in problems))
        self.assertTrue(any("main road cut" in p.message for p in problems))

    def test_rows_written_before_the_player(self):
        save = save_of(dump())
        save.tables["PlayerHUD"] = []
        self.assertEqual(check([MENU], dump(), save, fresh=True)[0], ["half"])

    def test_two_players(self):
        save = save_of(dump())
        save.tables["PlayerHUD"] *= 2
        self.assertEqual(check([MENU], dump(), save, fresh=True)[0], ["half"])


class ShownAndSaved(unittest.TestCase):
    def test_equal(self):
        self.assertEqual(kill9.compare_shown_and_saved(dump(), save_of(dump())), [])
        # The game shows a quest of any Status but 0 and 1 as collected.
        self.assertEqual(kill9.compare_shown_and_saved(COLLECTED_2, edited(save_of(COLLECTED_2), "Quest", {"Id": 2},
                                                                           Status=5)), [])

    def test_each_difference_is_named(self):
        d = dump()
        self.assertTrue(kill9.compare_shown_and_saved(d, save_of(d, hud=player(coins=1))))
        self.assertTrue(kill9.compare_shown_and_saved(d, save_of(d, roads=MAIN_ROAD[1:])))
        self.assertTrue(kill9.compare_shown_and_saved(with_house({}, "CONSTRUCTED", (55, 56)), save_of(d)))

    def test_each_economy_difference_is_named(self):
        self.assertEqual(kill9.compare_shown_and_saved(COLLECTED, save_of(COLLECTED)), [])
        for what, save in (("stock apple_juice_product", save_of(SOLD, hud=COLLECTED["player"])),
                           ("building 102", edited(save_of(COLLECTED), "Buildings", {"UID": 102}, TrainedWorkers=10)),
                           ("inventory citric_acid", edited(save_of(COLLECTED), "Inventory", {"ItemId": "citric_acid"},
                                                            ItemCount=4)),
                           ("material fruit_factory", edited(save_of(COLLECTED), "ProductionMaterial",
                                                             {"FactoryId": "fruit_factory"}, ProductionMaterialCount=0)),
                           ("certificate apple_juice_cert", edited(save_of(COLLECTED), "Certificates", {},
                                                                   ResearchDone=1)),
                           ("attribute research 103", edited(save_of(COLLECTED), "ProductCurrentStats", {},
                                                             Upgrading=1, ResearchCenterUID=103)),
                           # Any Status but 0 and 1 loads as collected.
                           ("quest 2", edited(save_of(COLLECTED), "Quest", {"Id": 2}, Status=5)),
                           ("quest 1", edited(save_of(COLLECTED), "Quest", {"Id": 1}, Status=1)),
                           ("unlocked certificate fruit_jam_cert", save_of(dump(unlocked=("fruit_jam_cert",))))):
            with self.subTest(what):
                found = kill9.compare_shown_and_saved(COLLECTED, save)
                self.assertTrue(any(what in m for m in found), found)



class BankFreeCash(unittest.TestCase):
    """The bank scenario's Twitter offer: its flag and its reward are saved together."""
    SCEN = kill9.SCENARIOS["bank"]

    def refs(self):
        # The reference run's dumps: BM cash 50, +90 from the pack, +20 from the offer, +2 from the video.
        out, bm = [], 50
        for a in self.SCEN.actions:
            if a.name == "buy 90 BM cash":
                bm += 90
            if a.name == "take the Twitter offer":
                bm += 20
            if a.name == "watch the video":
                bm += 2
            out += [dump(bmCash=bm)] * len(a.steps)
        return out[:-1]  # the quit leaves no dump

    def save(self, bm, flag):
        s = save_of(dump(bmCash=bm))
        s.tables["FreeCash"] = [{"FreeCashId": "tutorialInProgress", "Value": "40"},
                                {"FreeCashId": "twitterFollowing", "Value": flag}]
        return s

    def test_flag_and_reward_together_pass(self):
        for bm, flag in ((50, "0"), (140, "0"), (160, "1"), (162, "1")):
            with self.subTest(bm=bm, flag=flag):
                self.assertEqual(kill9.freecash_problems(self.save(bm, flag), self.refs(), self.SCEN), [])

    def test_reward_without_flag_or_flag_without_reward_is_half(self):
        for bm, flag, words in ((160, "0", "pays it again"), (162, "0", "pays it again"), (140, "1", "short of")):
            with self.subTest(bm=bm, flag=flag):
                found = kill9.freecash_problems(self.save(bm, flag), self.refs(), self.SCEN)
                self.assertEqual([p.category for p in found], ["half"])
                self.assertIn(words, found[0].message)


if __name__ == "__main__":
    unittest.main()
