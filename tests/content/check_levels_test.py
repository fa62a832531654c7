#!/usr/bin/env python3
"""The level checks (tools/check-levels.py) find each fault they name, on small outlines built with
the shipped library and props, and pass the same outline once it is mended."""
import copy
import importlib.machinery
import os
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
checks = importlib.machinery.SourceFileLoader("check_levels", os.path.join(ROOT, "tools", "check-levels.py")).load_module()
builder = checks.builder


def library():
    lib = builder.Library()
    lib.icons = {"Balloons": {"sprite": "Props/Balloon"}, "Wish": {"sprite": "Props/Balloon"},
                 "Gift": {"sprite": "Props/Balloon", "why": "the balloon is the present"}}
    return lib


def options(*names):
    return [{"name": n, "pass": i == 0, "steps": [{"do": "wait", "time": 0.6}]} for i, n in enumerate(names)]


SCALE = 1.5
# Where a prop put on the table stands: the table's top.
TABLE_TOP = builder.FLOOR_Y + SCALE * sum(builder.sprite_box("Sprites/Props/Table")[1::2])

# A level that passes every check: a big hero beside a friend, milk on the table, three options.
GOOD = {
    "level": 2, "title": "Fixture", "actorScale": SCALE,
    "cast": {"Table": {"at": [-2.5, -4.5]}, "Milk": {"at": [-2.5, TABLE_TOP]}, "Clock": {"sprite": "Props/Alarm", "at": [0, 5], "rest": "wall"},
             "Hero": {"at": [0.5, -4.5]}, "Friend": {"at": [3.5, -4.5], "face": "left"}},
    "stages": [{"intro": [], "options": options("Milk", "Table", "Clock")}] * 3,
}


def build(outline):
    b = builder.LevelBuilder(lib, {"episode": 1, "background": "Kitchen"}, outline, outline["level"])
    b.icons_needed = set()
    b.build()
    return b


def faults_of(outline):
    return checks.level_faults(build(outline), lib)


def mended(change):
    outline = copy.deepcopy(GOOD)
    change(outline)
    return outline


def stage1(outline):
    outline["stages"] = [copy.deepcopy(outline["stages"][0])] + outline["stages"][1:]
    return outline["stages"][0]


lib = library()


class LevelChecks(unittest.TestCase):
    def test_a_sound_level_has_no_fault(self):
        self.assertEqual(faults_of(GOOD), [])

    def test_each_fault_is_found(self):
        cases = [
            ("two options", lambda o: stage1(o).update(options=options("Milk", "Table")), "offers 2 options"),
            ("one picture twice", lambda o: stage1(o)["options"][1].update(icon="Milk", iconWhy="both milk"),
             "options Milk and Table show the same picture"),
            ("a borrowed picture", lambda o: stage1(o)["options"][2].update(icon="Pan"), "option Clock shows the picture of Pan"),
            ("friends in one spot", lambda o: o["cast"]["Friend"].update(at=[0.9, -4.5]), "Hero and Friend cover each other"),
            ("milk in mid-air", lambda o: o["cast"]["Milk"].update(at=[-2.5, 0.0]), "Milk hangs in the air"),
            ("a clock that falls off the wall", lambda o: o["cast"]["Clock"].pop("rest"), "Clock hangs in the air"),
            ("a pan across a face", lambda o: o["cast"].update(Pan={"at": [0.5, -0.8], "order": 3, "rest": "air"}), "Pan is drawn across Hero's face"),
            ("a small hero", lambda o: o.pop("actorScale"), "the hero stands"),
            ("a friend half off the stage", lambda o: o["cast"]["Friend"].update(at=[5.2, -4.5]), "Friend stands half off the stage"),
            ("milk sunk into the option row", lambda o: o["cast"]["Milk"].update(at=[-2.5, -5.2]), "Milk sinks through the floor"),
            ("a clock hung below the floor", lambda o: o["cast"]["Clock"].update(at=[0, -5.0]), "Clock sinks through the floor"),
            ("milk left up high by a clip", lambda o: stage1(o)["options"][1]["steps"].append({"do": "move", "who": "Milk", "to": [-2.5, 1.0]}),
             "stage 1: option Table: Milk hangs in the air"),
        ]
        for label, change, expected in cases:
            with self.subTest(label):
                faults = faults_of(mended(change))
                self.assertTrue(any(expected in f for f in faults), f"{label}: {faults}")

    def test_what_holds_a_prop_up(self):
        cases = [
            ("on the floor", [-2.5, builder.FLOOR_Y]),
            ("lying a little below the floor line", [-2.5, builder.FLOOR_Y - 0.2]),
            ("on the table", [-2.5, TABLE_TOP]),
            ("in the hero's hands", [0.9, -2.0]),
        ]
        for label, at in cases:
            with self.subTest(label):
                outline = mended(lambda o: o["cast"]["Milk"].update(at=at, order=1))
                self.assertEqual([f for f in faults_of(outline) if "Milk" in f], [])
        with self.subTest("a borrowed picture with a reason"):
            outline = mended(lambda o: stage1(o)["options"][2].update(icon="Pan", iconWhy="the clock is in the pan"))
            self.assertEqual(faults_of(outline), [])

    def test_a_drawing_shared_by_two_pictures_needs_a_reason(self):
        def level(*icons):
            b = build(mended(lambda o: stage1(o).update(options=[dict(x, icon=i, iconWhy="fixture")
                                                                   for x, i in zip(options("A", "B", "C"), icons)])))
            return checks.shared_drawings([b], lib)
        self.assertTrue(any("Wish is drawn from Props/Balloon" in f for f in level("Balloon", "Wish", "Milk")))
        self.assertEqual(level("Balloon", "Gift", "Milk"), [])
        self.assertEqual(level("Balloons", "Milk", "Table"), [])


if __name__ == "__main__":
    unittest.main()
