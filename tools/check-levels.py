#!/usr/bin/env python3
"""Checks the level outlines for what makes a stage a puzzle and a picture that reads.

    tools/check-levels.py            every level of content/levels-src; exit 1 and name each fault
    tools/check-levels.py 3 4        only levels 3 and 4 (listed in awaitingRework or not)

A stage offers 3 or 4 options, each with a picture of its own: no two options of a stage show the
same picture (or the same drawing under two names), and an option shows the picture of its own
name unless the outline says why it borrows one (`iconWhy`). Whenever the picture holds still (the
end of the story, of each intro and of each option's clip) no two characters cover each other, no
prop is drawn across a face, and every prop is supported: it stands on the floor, rests on top of
another actor, or is in a character's hands, unless its cast entry says it hangs on the wall or
floats (`"rest": "wall"` or `"air"`). The hero stands at least a fifth of the stage's height.

The levels the library lists in `awaitingRework` are not checked yet (the list shrinks as each is
reworked); the run names them. Those in `awaitingRestage` are checked for all but the staging
faults (a character half off the stage, a prop through the floor); a listed level that has none
is a fault, so that list too only shrinks.
"""
import importlib.machinery
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
builder = importlib.machinery.SourceFileLoader("build_levels", os.path.join(HERE, "build-levels.py")).load_module()

STAGE_HEIGHT = 22.8
STAGE_HALF_WIDTH = 5.4
FLOOR = builder.FLOOR_Y
OPTIONS = (3, 4)
OVERLAP = 0.12       # of the smaller box: more than this and two characters read as one
FACE = 0.4           # the top of a character's box that is its head
FACE_COVER = 0.25    # of the head a prop in front of it may cover
REST_GAP = 0.2       # how far a prop's foot may be from what holds it up
FLOOR_SINK = 0.35    # a prop lying on the floor may reach this far below the line
EDGE = 0.25          # of a character's width that may stand past the stage's edge
SINK_INTO = 0.45     # ... and one resting on another may sink this far into its top (a pan on a stove)


def area(b):
    return max(0.0, b[2] - b[0]) * max(0.0, b[3] - b[1])


def overlap(a, b):
    return area((max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])))


def seen(actor, st, box):
    """True when the actor is drawn on the stage: shown, not faded or shrunk away, not off to a side."""
    if not st["active"] or st["alpha"] < 0.05 or abs(st["scale"][0] * st["scale"][1]) < 0.05:
        return False
    return box[2] > -STAGE_HALF_WIDTH and box[0] < STAGE_HALF_WIDTH and box[3] > FLOOR - 1.0


STAGING = ("stands half off the stage", "sinks through the floor")


def rest_faults(level, where, states):
    faults = []
    boxes = {}
    for name, a in level.actors.items():
        b = builder.actor_box(a, states[name])
        if seen(a, states[name], b):
            boxes[name] = b
    chars = [n for n in boxes if level.actors[n].is_character]
    props = [n for n in boxes if not level.actors[n].is_character]
    for i, m in enumerate(chars):
        for n in chars[i + 1:]:
            o = overlap(boxes[m], boxes[n])
            if o > OVERLAP * min(area(boxes[m]), area(boxes[n])):
                faults.append(f"{where}: {m} and {n} cover each other")
    for c in chars:
        cb = boxes[c]
        out = max(0.0, -STAGE_HALF_WIDTH - cb[0]) + max(0.0, cb[2] - STAGE_HALF_WIDTH)
        if out > EDGE * (cb[2] - cb[0]):
            faults.append(f"{where}: {c} stands half off the stage (x={states[c]['pos'][0]:.2f})")
    for p in props:
        desc = level.actors[p].desc
        pb = boxes[p]
        backdrop = pb[3] - pb[1] > STAGE_HEIGHT / 2  # a wall, a room, the dark: drawn past the floor on purpose
        if desc.get("rest") != "air" and not backdrop and pb[1] < FLOOR - FLOOR_SINK and pb[3] > FLOOR - FLOOR_SINK:
            faults.append(f"{where}: {p} sinks through the floor (its foot at y={pb[1]:.2f})")
            continue
        for c in chars:
            head = builder.actor_box(level.actors[c], states[c], (1.0 - FACE, 1.0))
            if level.actors[p].order >= level.actors[c].order and not desc.get("worn"):
                if overlap(pb, head) > FACE_COVER * area(head):
                    faults.append(f"{where}: {p} is drawn across {c}'s face")
        if desc.get("rest") in ("wall", "air"):
            continue
        foot, mid = pb[1], (pb[0] + pb[2]) / 2
        if FLOOR - FLOOR_SINK <= foot <= FLOOR + REST_GAP:
            continue
        held = any(boxes[c][0] <= mid <= boxes[c][2] and boxes[c][1] <= (pb[1] + pb[3]) / 2 <= boxes[c][3] for c in chars)
        on_top = any(n != p and boxes[n][0] <= mid <= boxes[n][2] and boxes[n][3] - SINK_INTO <= foot <= boxes[n][3] + REST_GAP
                     for n in boxes)
        if not held and not on_top:
            faults.append(f"{where}: {p} hangs in the air (its foot at y={foot:.2f}, nothing under it)")
    return faults


def icon_source(lib, icon):
    return lib.icons.get(icon, {}).get("sprite", "Props/" + icon)


def level_faults(level, lib):
    faults = []
    o = level.outline
    for k, stage in enumerate(o.get("stages", [])):
        w = f"{level.where}: stage {k + 1}"
        opts = stage.get("options", [])
        if not OPTIONS[0] <= len(opts) <= OPTIONS[1]:
            faults.append(f"{w}: offers {len(opts)} options, a stage offers {OPTIONS[0]} or {OPTIONS[1]}")
        pictures = {}
        for x in opts:
            icon = x.get("icon", x["name"])
            src = icon_source(lib, icon)
            if src in pictures:
                faults.append(f"{w}: options {pictures[src]} and {x['name']} show the same picture ({src})")
            pictures[src] = x["name"]
            if icon != x["name"] and not x.get("iconWhy"):
                faults.append(f"{w}: option {x['name']} shows the picture of {icon}; say why with 'iconWhy' or draw its own")
    for where, states in level.rests:
        faults += rest_faults(level, where, states)
    hero = level.actors.get("Hero")
    if hero is not None:
        b = builder.actor_box(hero, dict(hero.start, rot=0.0))
        if b[3] - b[1] < STAGE_HEIGHT / 5 - 1e-6:
            faults.append(f"{level.where}: the hero stands {b[3] - b[1]:.2f} high, less than a fifth of the stage ({STAGE_HEIGHT / 5:.2f})")
    return faults


def shared_drawings(levels, lib):
    """An option picture drawn from another icon's drawing: allowed only where the library says why."""
    users = {}
    for level in levels:
        for stage in level.outline.get("stages", []):
            for x in stage.get("options", []):
                icon = x.get("icon", x["name"])
                users.setdefault(icon_source(lib, icon), set()).add(icon)
    faults = []
    for src, icons in sorted(users.items()):
        if len(icons) < 2:
            continue
        for icon in sorted(icons):
            if src != "Props/" + icon and not lib.icons.get(icon, {}).get("why"):
                others = ", ".join(sorted(icons - {icon}))
                faults.append(f"icons: {icon} is drawn from {src} as {others} is; give it its own drawing or say why in the library")
    return faults


def staging_only(faults):
    return [f for f in faults if any(kind in f for kind in STAGING)]


def check_all(only=()):
    builder.build_all()
    lib = builder.Library()
    lib.icons = builder.read_json(os.path.join(builder.SOURCE, "Library.json")).get("icons", {})
    library = builder.read_json(os.path.join(builder.SOURCE, "Library.json"))
    waiting_list = set(library.get("awaitingRework", []))
    restage_list = set(library.get("awaitingRestage", []))
    faults, waiting, checked = [], [], []
    for number in sorted(builder.LEVEL_BUILDS):
        level = builder.LEVEL_BUILDS[number]
        if only and number not in only:
            continue
        if number in waiting_list and not only:
            waiting.append(number)
            continue
        checked.append(level)
        found = level_faults(level, lib)
        if number in restage_list and not only:
            staged = staging_only(found)
            found = [f for f in found if f not in staged]
            if not staged:
                found.append(f"Library.json: awaitingRestage names level {number}, which is staged well now: take it off the list")
        faults += found
    faults += shared_drawings(checked, lib)
    for number in sorted((waiting_list | restage_list) - set(builder.LEVEL_BUILDS)):
        faults.append(f"Library.json: awaitingRework names level {number}, which no outline makes")
    return faults, waiting


def main():
    only = {int(a) for a in sys.argv[1:]}
    try:
        faults, waiting = check_all(only)
    except builder.OutlineError as e:
        print(f"check-levels: {e}", file=sys.stderr)
        return 2
    # A fault that lasts is named where it first shows, with how many more rests it spoils.
    seen_at, order = {}, []
    for f in faults:
        where, _, what = f.rpartition(": ")
        head = where.split(": stage")[0].split(": story")[0]
        key = (head, what)
        if key not in seen_at:
            seen_at[key] = [f, 0]
            order.append(key)
        else:
            seen_at[key][1] += 1
    for key in order:
        f, more = seen_at[key]
        print(f"check-levels: {f}" + (f" (and {more} more times)" if more else ""), file=sys.stderr)
    if waiting:
        print(f"check-levels: not checked yet (awaitingRework): levels {', '.join(map(str, waiting))}")
    print(f"check-levels: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
