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


def building(uid, btype, state, tile, progress=0, level=-1):
    kind = "factory" if btype.endswith("_factory") else btype.rsplit("_", 1)[1]
    return {"uid": uid, "type": btype, "kind": kind, "state": state, "tile": list(tile), "level": level,
            "progress": progress}


TOWN = [building(101, "cottage_res", "CONSTRUCTED", (54, 46)),
        building(102, "fruit_factory", "BROKEN", (49, 47), level=1),
        building(104, "oak_tree_rc", "CONSTRUCTED", (59, 78))]


def dump(frame=120, zone=0, buildings=TOWN, roads=MAIN_ROAD, edit=False, **counters):
    return {"frame": frame, "menuShowing": False, "zone": zone, "player": player(**counters),
            "modes": {"edit": edit, "move": False, "demolish": False, "flip": False, "road": False,
                      "construction": False},
            "buildings": copy.deepcopy(list(buildings)),
            "roads": [{"tile": list(t), "type": ty} for t, ty in roads]}


MENU = {"frame": 1, "menuShowing": True, "zone": None, "player": None, "modes": None, "buildings": [], "roads": []}


def save_of(d, zone=0, extra_buildings=(), roads=None, hud=None, stamps=None, other_zone_roads=MAIN_ROAD):
    """The save that holds exactly what dump d shows (trees in Trees, the rest in Buildings)."""
    stamps = stamps or {}
    buildings, trees = [], []
    for b in d["buildings"]:
        row = {"UID": b["uid"], "Type": b["type"], "TileId": b["tile"][0] * 100 + b["tile"][1],
               "Level": b["level"] if b["kind"] == "factory" else 1, "State": b["state"], "ProgressTime": 0,
               "SaveTime": stamps.get(b["uid"], "0"), "World": zone}
        (trees if b["kind"] == "rc" else buildings).append(row)
    buildings += list(extra_buildings)
    roads = dump_roads_rows(d["roads"] if roads is None else [{"tile": list(t), "type": ty} for t, ty in roads], zone)
    roads += [{"TileId": t[0] * 100 + t[1], "Type": ty, "World": 1 - zone} for t, ty in other_zone_roads]
    p = d["player"] if hud is None else hud
    return kill9.Save({
        "PlayerHUD": [{col: p[k] for k, col in kill9.COUNTERS.items()}],
        "Buildings": buildings, "Trees": trees, "Roads": roads,
        "Quest": [{"Id": i} for i in (1, 2, 3)], "FreeCash": [{"FreeCashId": "tutorialInProgress"}],
        "ProductionMaterial": [{"FactoryId": "fruit_factory"}], "Certificates": [{"CertId": "apple_juice_cert"}],
        "UniqueCounters": [{"Id": "allBuildingCounter", "World": 0}, {"Id": "allBuildingCounter", "World": 1}],
    })


def dump_roads_rows(roads, zone):
    return [{"TileId": r["tile"][0] * 100 + r["tile"][1], "Type": r["type"], "World": zone} for r in roads]


START = save_of(dump())


def check(run_dumps, next_dump, save, fresh=False, start=START):
    """Problems found when the kill came after run_dumps, in the step that leads to next_dump."""
    ref = list(run_dumps) + ([next_dump] if next_dump is not None else [])
    steps = [("a", f"step {i}") for i in range(len(ref) + 1)]
    scen = kill9.Scenario("test", fresh, [kill9.Action("a", [s for _, s in steps])])
    problems = kill9.Checker(scen, ref, start, list(run_dumps), LAUNCHED).run(save)
    return sorted({p.category for p in problems}), problems


def with_house(d_kwargs, state="FLOATING", tile=(50, 50), progress=0):
    return dump(buildings=TOWN + [building(131, "cottage_res", state, tile, progress)], **d_kwargs)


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


class HalfActions(unittest.TestCase):
    def test_coins_charged_without_the_building(self):
        before = dump()
        after = with_house({"coins": 3500, "conmat": 492})
        cats, problems = check([MENU, before], after, save_of(before, hud=after["player"]))
        self.assertEqual(cats, ["half"])
        self.assertTrue(any("half saved" in p.message and "coins" in p.message for p in problems))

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

    def test_each_difference_is_named(self):
        d = dump()
        self.assertTrue(kill9.compare_shown_and_saved(d, save_of(d, hud=player(coins=1))))
        self.assertTrue(kill9.compare_shown_and_saved(d, save_of(d, roads=MAIN_ROAD[1:])))
        self.assertTrue(kill9.compare_shown_and_saved(with_house({}, "CONSTRUCTED", (55, 56)), save_of(d)))


if __name__ == "__main__":
    unittest.main()
