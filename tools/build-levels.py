#!/usr/bin/env python3
"""Builds the level files, option pictures, level pictures and episode covers from the outlines.

    tools/build-levels.py           write every generated file under content/
    tools/build-levels.py --check   write nothing; exit 1 and name each file that is out of date

The outlines are content/levels-src/Episode<N>.json; content/levels-src/Library.json names the
characters, effects and backgrounds they may use. What an outline can say is described in
content/README.md ("Writing levels"). The builder turns each clip's list of steps into timed
ActionController chains, tracks where every actor stands after each step, and starts every intro,
last intro and reset clip by putting the actors back where the story left them, so a continued or
restarted stage always starts from the picture the player saw.
"""
import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
SOURCE = os.path.join(CONTENT, "levels-src")

LEVELS_PER_EPISODE = 5
SNAP = 0.02           # seconds an instant placement takes
WALK_SPEED = 2.6      # world units per second
RUN_SPEED = 5.5
ICON_SIZE = 200       # option pictures, in sprite pixels
PICTURE_SIZE = 240    # level pictures and episode covers


class OutlineError(Exception):
    pass


def fail(where, message):
    raise OutlineError(f"{where}: {message}")


def read_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def dump(value):
    return json.dumps(value, indent=1, ensure_ascii=False) + "\n"


def dump_level(value):
    """A level on few lines: one line per node of the scenery, clips and actions."""
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).replace(',{"name":', ',\n{"name":') + "\n"


# --- references -------------------------------------------------------------------------------

def node(path):
    return {"node": path}


def comp(path, component):
    return {"node": path, "component": component}


def call(path, component, method):
    return {"node": path, "component": component, "method": method}


def vec3(v):
    return [round(float(v[0]), 4), round(float(v[1]), 4), round(float(v[2]) if len(v) > 2 else 0.0, 4)]


# --- the library: characters, effects, sounds ---------------------------------------------------

class Library:
    def __init__(self):
        lib = read_json(os.path.join(SOURCE, "Library.json"))
        self.characters = lib["characters"]
        self.effects = lib.get("effects", {})
        self.backgrounds = lib["backgrounds"]
        self.animations = {}
        self.skins = {}
        for name, c in self.characters.items():
            data = read_json(os.path.join(CONTENT, c["skeleton"] + ".json"))
            self.animations[name] = {a: float(v.get("duration", 0) or self.last_key(v)) for a, v in data["animations"].items()}
            self.skins[name] = set(data["skins"].keys())
        self.sound_lengths = {}

    @staticmethod
    def last_key(animation):
        last = 0.0
        for group in ("bones", "slots"):
            for timelines in animation.get(group, {}).values():
                for keys in timelines.values():
                    for k in keys:
                        last = max(last, float(k.get("time", 0)))
        return last

    def sound_length(self, clip, where):
        if clip not in self.sound_lengths:
            path = os.path.join(CONTENT, "Sounds", clip + ".json")
            if not os.path.exists(path):
                fail(where, f"no sound Sounds/{clip}.json")
            self.sound_lengths[clip] = float(read_json(path)["seconds"])
        return self.sound_lengths[clip]


def sprite_exists(path):
    return os.path.exists(os.path.join(CONTENT, path + ".json")) or os.path.exists(os.path.join(CONTENT, path + ".png"))


# --- actors and their state --------------------------------------------------------------------

class Actor:
    """A character (skeleton) or a prop (sprite) on the level's scenery."""

    def __init__(self, name, desc, lib, where, scale_by=1.0):
        self.name = name
        self.desc = desc
        self.path = "Scenery/" + name
        self.character = desc.get("character")
        if self.character is None and name in lib.characters and "sprite" not in desc:
            self.character = name
        if self.character is not None and self.character not in lib.characters:
            fail(where, f"{name}: no character '{self.character}' in the library")
        if self.character:
            c = lib.characters[self.character]
            self.skeleton = c["skeleton"]
            self.head = float(c.get("head", 2.0))
            self.base_scale = float(desc.get("scale", c.get("scale", 1.0))) * scale_by
            self.skin = desc.get("skin", c.get("skin", "default"))
            if self.skin not in lib.skins[self.character]:
                fail(where, f"{name}: the {self.character} skeleton has no skin '{self.skin}'")
            self.anims = lib.animations[self.character]
        else:
            self.sprite = "Sprites/" + desc.get("sprite", "Props/" + name)
            if not sprite_exists(self.sprite):
                fail(where, f"{name}: no sprite {self.sprite}")
            self.base_scale = float(desc.get("scale", 1.0)) * scale_by
            self.skin = None
            self.head = 1.0
            self.color = desc.get("color")
        if desc.get("rest", "floor") not in ("floor", "wall", "air"):
            fail(where, f"{name}: 'rest' is floor, wall or air, not '{desc['rest']}'")
        self.order = int(desc.get("order", 2 if self.character else 1))
        self.start = {
            "pos": [float(desc.get("at", [0, 0])[0]), float(desc.get("at", [0, 0])[1])],
            "scale": [1.0, 1.0],
            "face": -1 if desc.get("face") == "left" else 1,
            "rot": float(desc.get("rot", 0)),
            "alpha": float(desc.get("alpha", 1.0)),
            "active": not desc.get("hidden", False),
            "anim": "Idle" if self.character else None,
            "skin": self.skin,
        }
        self.touched = set()  # what some clip changes: "alpha", "active", "skin"

    @property
    def is_character(self):
        return self.character is not None

    def node_scale(self, state):
        return [state["face"] * state["scale"][0] * self.base_scale, state["scale"][1] * self.base_scale, 1.0]

    def build_node(self):
        s = self.start
        n = {"name": self.name, "active": s["active"],
             "transform": {"position": vec3(s["pos"]), "rotation": [0, 0, s["rot"]], "scale": self.node_scale(s)}}
        if self.is_character:
            c = {"type": "SkeletonAnimation", "skeletonData": {"skeleton": self.skeleton},
                 "animationName": "Idle", "loop": True, "sortingOrder": self.order}
            if self.skin != "default":
                c["initialSkinName"] = self.skin
            n["components"] = [c]
        else:
            c = {"type": "SpriteRenderer", "sprite": {"sprite": self.sprite}, "sortingOrder": self.order}
            if self.color:
                c["color"] = self.color
            if s["alpha"] != 1.0:
                c["color"] = (self.color or "#FFFFFF")[:7] + "%02X" % round(255 * s["alpha"])
            n["components"] = [c]
        return n


# --- boxes: the rectangle an actor covers on the stage -------------------------------------------

SPRITE_BOXES = {}
SKELETON_BOXES = {}


def sprite_box(path):
    """(left, bottom, width, height) of a sprite around its pivot, in world units at scale 1."""
    if path not in SPRITE_BOXES:
        full = os.path.join(CONTENT, path + ".json")
        if not os.path.exists(full):
            SPRITE_BOXES[path] = (-0.5, 0.0, 1.0, 1.0)  # a PNG: judged as a unit square on its foot
        else:
            sp = read_json(full)
            ppu = float(sp.get("pixelsPerUnit", 100))
            w, h = sp["size"][0] / ppu, sp["size"][1] / ppu
            px, py = sp.get("pivot", [0.5, 0.5])
            SPRITE_BOXES[path] = (-px * w, -py * h, w, h)
    return SPRITE_BOXES[path]


def skeleton_box(skeleton, skin):
    """The box of a skeleton's setup pose (bone turns left out: the parts' own boxes are what count)."""
    key = (skeleton, skin)
    if key not in SKELETON_BOXES:
        data = read_json(os.path.join(CONTENT, skeleton + ".json"))
        ppu = float(data.get("pixelsPerUnit", 100))
        at = {}
        for b in data["bones"]:
            parent = at.get(b.get("parent"), (0.0, 0.0))
            at[b["name"]] = (parent[0] + float(b.get("x", 0)), parent[1] + float(b.get("y", 0)))
        skins = data["skins"]
        x0 = y0 = math.inf
        x1 = y1 = -math.inf
        for slot in data["slots"]:
            name = slot.get("attachment")
            if not name:
                continue
            att = skins.get(skin, {}).get(slot["name"], {}).get(name) or skins["default"].get(slot["name"], {}).get(name)
            if att is None:
                continue
            att = {"sprite": att} if isinstance(att, str) else att
            l, b, w, h = sprite_box(att["sprite"])
            bx, by = at[slot["bone"]]
            ox, oy = bx / ppu + float(att.get("x", 0)) / ppu, by / ppu + float(att.get("y", 0)) / ppu
            x0, y0, x1, y1 = min(x0, ox + l), min(y0, oy + b), max(x1, ox + l + w), max(y1, oy + b + h)
        SKELETON_BOXES[key] = (x0, y0, x1 - x0, y1 - y0)
    return SKELETON_BOXES[key]


def actor_box(a, st, part=(0.0, 1.0)):
    """(x0, y0, x1, y1) on the stage of an actor in state st: its box scaled, mirrored and turned about its origin.
    `part` keeps a band of the box's own height (from, to as fractions from its foot): (0.6, 1) is a head."""
    l, b, w, h = skeleton_box(a.skeleton, st.get("skin") or "default") if a.is_character else sprite_box(a.sprite)
    b, h = b + part[0] * h, (part[1] - part[0]) * h
    sx = st["face"] * st["scale"][0] * a.base_scale
    sy = st["scale"][1] * a.base_scale
    corners = [(l * sx, b * sy), ((l + w) * sx, b * sy), (l * sx, (b + h) * sy), ((l + w) * sx, (b + h) * sy)]
    r = math.radians(st["rot"])
    c, s = math.cos(r), math.sin(r)
    xs = [st["pos"][0] + x * c - y * s for x, y in corners]
    ys = [st["pos"][1] + x * s + y * c for x, y in corners]
    return (min(xs), min(ys), max(xs), max(ys))


def copy_state(states):
    return {k: {kk: (list(vv) if isinstance(vv, list) else vv) for kk, vv in v.items()} for k, v in states.items()}


# --- clips ---------------------------------------------------------------------------------------

class Clip:
    """Collects the actions of one clip node; each starts from the clip's start list after its delay."""

    def __init__(self, level, path, states):
        self.level = level
        self.path = path
        self.states = states
        self.actions = []
        self.t = 0.0
        self.last_start = 0.0
        self.count = 0
        self.fx_count = {}

    def add(self, label, start, fields):
        self.count += 1
        name = "%02d-%s" % (self.count, label)
        a = {"type": "ActionController"}
        a.update(fields)
        if start > 0:
            a["timeDelay"] = round(start, 4)
        self.actions.append({"name": name, "components": [a]})
        if not self.level.in_snap:
            self.level.mark_moved(fields)
        return self.path + "/" + name

    def node_json(self, clip_type, extra_fields=None, end_calls=()):
        self.add("end", self.t, {"actionType": "Move", "timeAction": 0.0,
                                 "CallBackEvent": [call(self.path, "ClipController", "OnEndClip")] + list(end_calls)})
        fields = {"type": "ClipController", "clipType": clip_type}
        fields.update(extra_fields or {})
        fields["eventStartCall"] = [call(self.path + "/" + a["name"], "ActionController", "OnAction") for a in self.actions]
        return {"name": self.path.rsplit("/", 1)[-1], "components": [fields], "children": self.actions}


class LevelBuilder:
    def __init__(self, lib, episode, outline, number):
        self.lib = lib
        self.episode = episode
        self.outline = outline
        self.number = number
        self.where = f"Episode{episode['episode']}.json: level {number}"
        self.actors = {}
        self.effects_used = {}
        cast = dict(outline.get("cast", {}))
        # `actorScale` (per episode, or per level) makes every actor and effect that much larger.
        self.scale_by = float(outline.get("actorScale", episode.get("actorScale", 1.0)))
        for name, desc in cast.items():
            self.actors[name] = Actor(name, desc, lib, f"{self.where}: cast", self.scale_by)
        self.states = {n: dict(a.start) for n, a in self.actors.items()}
        self.prior_effects = {}
        self.in_snap = False
        self.timing = {"stages": []}
        self.rests = []  # (where, states): every moment the picture holds still (an intro's or a clip's end)

    def mark_moved(self, fields):
        """Remembers which actors a clip acts on: only those need putting back at a stage's start."""
        for v in fields.values():
            for ref in (v if isinstance(v, list) else [v]):
                if isinstance(ref, dict) and ref.get("node", "").startswith("Scenery/"):
                    name = ref["node"][len("Scenery/"):]
                    if name in self.actors:
                        self.actors[name].touched.add("moved")

    def learn_from(self, earlier):
        """Takes what a first build found out: which effects exist and what each actor's clips change."""
        self.prior_effects = earlier.effects_used
        for name, a in earlier.actors.items():
            self.actors[name].touched |= a.touched

    # -- helpers
    def actor(self, name, where):
        if name not in self.actors:
            fail(where, f"no actor '{name}' in the cast (cast: {', '.join(self.actors)})")
        return self.actors[name]

    def whos(self, step, where):
        who = step.get("who")
        if who is None:
            fail(where, "the step needs 'who'")
        names = who if isinstance(who, list) else [who]
        return [self.actor(n, where) for n in names]

    def anim_fields(self, a, anim, loop, where, time=None, speed=1.0):
        if anim not in a.anims:
            fail(where, f"{a.name}: the {a.character} skeleton has no animation '{anim}' (has {', '.join(sorted(a.anims))})")
        f = {"actionType": "Anim", "animType": "Loop" if loop else "End", "animationGO": comp(a.path, "SkeletonAnimation"),
             "nameAnim": anim, "isSetMixForAnim": True, "valueAnimMix": 0.15}
        if speed != 1.0:
            f["timeScaleAnim"] = speed
        if loop:
            f["timeAction"] = round(time if time is not None else 0.1, 4)
        return f

    def anim_length(self, a, anim, speed=1.0):
        return a.anims.get(anim, 0.0) / speed

    def set_anim(self, clip, a, anim, start, where, loop=True, speed=1.0):
        if not a.is_character:
            return 0.0
        clip.add(f"{anim.lower()}-{a.name}", start, self.anim_fields(a, anim, loop, where, speed=speed))
        if loop:
            clip.states[a.name]["anim"] = anim
            return 0.0
        clip.states[a.name]["anim"] = "Idle"
        return self.anim_length(a, anim, speed)

    def scale_to(self, clip, a, start, time, scale=None, face=None, ease="OutQuad"):
        st = clip.states[a.name]
        if scale is not None:
            st["scale"] = [float(scale[0]), float(scale[1])]
        if face is not None:
            st["face"] = face
        clip.add(f"scale-{a.name}", start, {"actionType": "Scale", "goTarget": [node(a.path)],
                                             "valueVectorTo": a.node_scale(st), "timeAction": round(time, 4), "easeType": ease})

    def face_towards(self, clip, a, dx, start):
        st = clip.states[a.name]
        if not a.is_character or abs(dx) < 0.01:
            return
        face = 1 if dx > 0 else -1
        if face != st["face"]:
            self.scale_to(clip, a, start, 0.12, face=face)

    def snap(self, clip, target_states, start=0.0):
        """Puts every actor that some clip moves where target_states says, at once."""
        self.in_snap = True
        shown, hidden = [], []
        for name, a in self.actors.items():
            st = target_states[name]
            if "moved" not in a.touched:
                continue
            if "active" in a.touched or not st["active"]:
                (shown if st["active"] else hidden).append(node(a.path))
            clip.add(f"place-{name}", start, {"actionType": "Init", "goTarget": [node(a.path)], "valueVectorTo": vec3(st["pos"]),
                                              "valueVectorTo2": a.node_scale(st), "valueVectorTo3": [0, 0, st["rot"]], "timeAction": SNAP})
            if "alpha" in a.touched:
                if a.is_character:
                    clip.add(f"alpha-{name}", start, {"actionType": "FadeSpine", "animationGO": comp(a.path, "SkeletonAnimation"),
                                                      "valueFloatTo": st["alpha"], "timeAction": SNAP})
                else:
                    clip.add(f"alpha-{name}", start, {"actionType": "Fade", "LstSprite": [comp(a.path, "SpriteRenderer")],
                                                      "valueFloatTo": st["alpha"], "timeAction": SNAP})
            if a.is_character:
                if "skin" in a.touched:
                    clip.add(f"skin-{name}", start, {"actionType": "ChangeSkinAnim", "animationGO": comp(a.path, "SkeletonAnimation"),
                                                     "nameSkin": st["skin"]})
                clip.add(f"{(st['anim'] or 'Idle').lower()}-{name}", start,
                         self.anim_fields(a, st["anim"] or "Idle", True, self.where))
        clip.states = copy_state(target_states)
        hidden += [node(e["path"]) for e in self.prior_effects.values()]
        if shown:
            clip.add("show", start, {"actionType": "Active", "goTarget": shown, "valueBoolTo": True})
        if hidden:
            clip.add("hide", start, {"actionType": "Active", "goTarget": hidden, "valueBoolTo": False})
        clip.t = max(clip.t, start + SNAP * 2)
        self.in_snap = False

    # -- the steps
    def run_steps(self, clip, steps, where):
        for i, step in enumerate(steps):
            w = f"{where}: step {i + 1} ({step.get('do', '?')})"
            if not isinstance(step, dict) or "do" not in step:
                fail(w, "a step is an object with 'do'")
            start = clip.last_start if step.get("join") else clip.t
            start += float(step.get("delay", 0))
            handler = getattr(self, "step_" + step["do"], None)
            if handler is None:
                fail(w, f"unknown step '{step['do']}' (known: {', '.join(sorted(m[5:] for m in dir(self) if m.startswith('step_')))})")
            duration = handler(clip, step, start, w)
            clip.last_start = start
            clip.t = max(clip.t, start + duration)

    def step_wait(self, clip, step, start, where):
        return float(step.get("time", 0.5))

    def step_together(self, clip, step, start, where):
        end = start
        for i, s in enumerate(step["steps"]):
            saved = clip.t
            clip.t = start
            self.run_steps(clip, [s], f"{where}.{i + 1}")
            end = max(end, clip.t)
            clip.t = saved
        return end - start

    def _go(self, clip, step, start, where, speed, anim, anim_speed):
        dur = 0.0
        for a in self.whos(step, where):
            st = clip.states[a.name]
            to = [float(step["to"][0]), float(step["to"][1])] if "to" in step else [st["pos"][0] + float(step["by"][0]), st["pos"][1] + float(step["by"][1])]
            dist = math.hypot(to[0] - st["pos"][0], to[1] - st["pos"][1])
            time = float(step.get("time", max(0.3, dist / speed)))
            if step.get("turn", True):
                self.face_towards(clip, a, to[0] - st["pos"][0], start)
            clip.add(f"move-{a.name}", start, {"actionType": "Move", "goTarget": [node(a.path)], "valueVectorTo": vec3(to),
                                               "timeAction": round(time, 4), "easeType": step.get("ease", "Linear")})
            if a.is_character:
                self.set_anim(clip, a, anim, start, where, speed=anim_speed)
                self.set_anim(clip, a, step.get("then", "Idle"), start + time, where)
            st["pos"] = to
            if "carry" in step:
                self._carry(clip, a, step["carry"], to, start, time, where)
            dur = max(dur, time)
        return dur

    def _carry(self, clip, a, what, to, start, time, where):
        p = self.actor(what, where)
        face = clip.states[a.name]["face"]
        hand = [to[0] + 0.45 * face * a.base_scale / 2, to[1] + 0.55 * a.base_scale]
        clip.add(f"carry-{p.name}", start, {"actionType": "Move", "goTarget": [node(p.path)], "valueVectorTo": vec3(hand),
                                            "timeAction": round(time, 4), "easeType": "Linear"})
        clip.states[p.name]["pos"] = hand

    def step_walk(self, clip, step, start, where):
        return self._go(clip, step, start, where, WALK_SPEED, "Walk", 1.0)

    def step_run(self, clip, step, start, where):
        return self._go(clip, step, start, where, RUN_SPEED, "Walk", 2.0)

    def step_move(self, clip, step, start, where):
        dur = 0.0
        for a in self.whos(step, where):
            st = clip.states[a.name]
            to = [float(step["to"][0]), float(step["to"][1])] if "to" in step else [st["pos"][0] + float(step["by"][0]), st["pos"][1] + float(step["by"][1])]
            time = float(step.get("time", 0.6))
            clip.add(f"move-{a.name}", start, {"actionType": "Move", "goTarget": [node(a.path)], "valueVectorTo": vec3(to),
                                               "timeAction": time, "easeType": step.get("ease", "OutQuad")})
            st["pos"] = to
            dur = max(dur, time)
        return dur

    def step_roll(self, clip, step, start, where):
        """Rolls along the ground to `to` (or `by`) as a wheel of its own height: turns about its middle
        (in short moves that keep the middle on the line) and ends upright after whole turns."""
        dur = 0.0
        for a in self.whos(step, where):
            st = clip.states[a.name]
            to = [float(step["to"][0]), float(step["to"][1])] if "to" in step else [st["pos"][0] + float(step["by"][0]), st["pos"][1] + float(step["by"][1])]
            dx, dy = to[0] - st["pos"][0], to[1] - st["pos"][1]
            time = float(step.get("time", max(0.3, abs(dx) / WALK_SPEED)))
            box = actor_box(a, dict(st, rot=0.0))
            radius = max(0.1, (box[3] - box[1]) / 2)
            # The middle of the box, seen from the node's origin when upright.
            mid = ((box[0] + box[2]) / 2 - st["pos"][0], (box[1] + box[3]) / 2 - st["pos"][1])
            turns = max(1, round(abs(dx) / (2 * math.pi * radius))) * (-1 if dx > 0 else 1)
            pieces = max(4, abs(turns) * 8)
            start_rot = st["rot"]
            centre = (st["pos"][0] + mid[0], st["pos"][1] + mid[1])
            for i in range(1, pieces + 1):
                f = i / pieces
                angle = start_rot + 360.0 * turns * f
                r = math.radians(angle)
                ox = mid[0] * math.cos(r) - mid[1] * math.sin(r)
                oy = mid[0] * math.sin(r) + mid[1] * math.cos(r)
                pos = [centre[0] + dx * f - ox, centre[1] + dy * f - oy]
                t0 = start + time * (i - 1) / pieces
                clip.add(f"roll-{a.name}", t0, {"actionType": "Move", "goTarget": [node(a.path)], "valueVectorTo": vec3(pos),
                                                "timeAction": round(time / pieces, 4), "easeType": "Linear"})
                clip.add(f"turn-{a.name}", t0, {"actionType": "Rotation", "goTarget": [node(a.path)],
                                                "valueVectorTo": [0, 0, round(angle, 2)], "timeAction": round(time / pieces, 4),
                                                "easeType": "Linear"})
            st["rot"] = start_rot + 360.0 * turns
            st["pos"] = to
            dur = max(dur, time)
        return dur

    def step_bob(self, clip, step, start, where):
        """Rises by `by` and sinks back, `times` times, each in `time` seconds (a wave, a float): ends where it began."""
        times = int(step.get("times", 3))
        time = float(step.get("time", 0.8))
        by = step.get("by", [0, 0.3])
        for a in self.whos(step, where):
            st = clip.states[a.name]
            home = list(st["pos"])
            up = [home[0] + float(by[0]), home[1] + float(by[1])]
            for i in range(times):
                clip.add(f"up-{a.name}", start + i * time, {"actionType": "Move", "goTarget": [node(a.path)], "valueVectorTo": vec3(up),
                                                            "timeAction": round(time / 2, 4), "easeType": "InOutSine"})
                clip.add(f"down-{a.name}", start + i * time + time / 2, {"actionType": "Move", "goTarget": [node(a.path)],
                                                                         "valueVectorTo": vec3(home), "timeAction": round(time / 2, 4),
                                                                         "easeType": "InOutSine"})
        return times * time

    def step_place(self, clip, step, start, where):
        for a in self.whos(step, where):
            st = clip.states[a.name]
            if "at" in step:
                st["pos"] = [float(step["at"][0]), float(step["at"][1])]
            if "face" in step:
                st["face"] = -1 if step["face"] == "left" else 1
            clip.add(f"place-{a.name}", start, {"actionType": "Init", "goTarget": [node(a.path)], "valueVectorTo": vec3(st["pos"]),
                                                "valueVectorTo2": a.node_scale(st), "valueVectorTo3": [0, 0, st["rot"]], "timeAction": SNAP})
        return SNAP

    def step_jump(self, clip, step, start, where):
        dur = 0.0
        for a in self.whos(step, where):
            st = clip.states[a.name]
            to = [float(step["to"][0]), float(step["to"][1])] if "to" in step else list(st["pos"])
            time = float(step.get("time", 0.7))
            self.face_towards(clip, a, to[0] - st["pos"][0], start)
            clip.add(f"jump-{a.name}", start, {"actionType": "Jump", "goTarget": [node(a.path)], "valueVectorTo": vec3(to),
                                               "jumpPower": float(step.get("height", 1.2)), "numJump": int(step.get("jumps", 1)),
                                               "timeAction": time, "easeType": "Linear"})
            if a.is_character and "Jump" in a.anims:
                self.set_anim(clip, a, "Jump", start, where, loop=False, speed=a.anims["Jump"] / time)
            st["pos"] = to
            dur = max(dur, time)
        return dur

    def step_anim(self, clip, step, start, where):
        dur = 0.0
        for a in self.whos(step, where):
            if not a.is_character:
                fail(where, f"{a.name} is a prop; only characters play animations")
            loop = bool(step.get("loop", False))
            d = self.set_anim(clip, a, step["anim"], start, where, loop=loop, speed=float(step.get("speed", 1.0)))
            dur = max(dur, float(step.get("time", d)))
        return dur

    def _mood(self, clip, step, start, where, anim):
        return self.step_anim(clip, dict(step, anim=anim), start, where)

    def step_cheer(self, clip, step, start, where):
        return self._mood(clip, step, start, where, "Happy")

    def step_slump(self, clip, step, start, where):
        return self._mood(clip, step, start, where, "Sad")

    def step_scared(self, clip, step, start, where):
        return self._mood(clip, step, start, where, "Scared")

    def step_bonk(self, clip, step, start, where):
        """Something hits a character on the head: stars, a wobble, and down they go."""
        a = self.whos(step, where)[0]
        st = clip.states[a.name]
        self.step_fx(clip, {"fx": "Stars", "at": [st["pos"][0], st["pos"][1] + a.head * a.base_scale * 0.9]}, start, where)
        self.step_shake(clip, {"who": a.name, "time": 0.3, "strength": 0.1}, start, where)
        fall = {"who": a.name, **({"angle": step["angle"]} if "angle" in step else {})}
        return 0.3 + self.step_fall(clip, fall, start + 0.3, where)

    def step_flee(self, clip, step, start, where):
        """A fright, then a run for it."""
        d = 0.0
        for a in self.whos(step, where):
            if a.is_character and "Scared" in a.anims:
                d = self.set_anim(clip, a, "Scared", start, where, loop=False) * 0.6
        return d + self._go(clip, step, start + d, where, RUN_SPEED, "Walk", 2.0)

    def step_turn(self, clip, step, start, where):
        for a in self.whos(step, where):
            face = -1 if step.get("face", "left") == "left" else 1
            self.scale_to(clip, a, start, 0.12, face=face)
        return 0.12

    def step_scale(self, clip, step, start, where):
        time = float(step.get("time", 0.4))
        s = step["to"]
        for a in self.whos(step, where):
            self.scale_to(clip, a, start, time, scale=s if isinstance(s, list) else [s, s], ease=step.get("ease", "OutQuad"))
        return time

    def step_squash(self, clip, step, start, where):
        time = float(step.get("time", 0.25))
        for a in self.whos(step, where):
            self.scale_to(clip, a, start, time, scale=[1.5, 0.35], ease="OutBounce")
            if a.is_character and "Sad" in a.anims:
                self.set_anim(clip, a, "Sad", start, where, loop=False)
        return max(time, 1.0)

    def step_rotate(self, clip, step, start, where):
        time = float(step.get("time", 0.4))
        for a in self.whos(step, where):
            clip.states[a.name]["rot"] = float(step["angle"])
            clip.add(f"rotate-{a.name}", start, {"actionType": "Rotation", "goTarget": [node(a.path)],
                                                 "valueVectorTo": [0, 0, float(step["angle"])], "timeAction": time,
                                                 "easeType": step.get("ease", "OutQuad")})
        return time

    def step_fall(self, clip, step, start, where):
        """Topples over (or drops to `to`), lands lying down and looks sad."""
        time = float(step.get("time", 0.5))
        for a in self.whos(step, where):
            st = clip.states[a.name]
            angle = float(step.get("angle", -85 * st["face"]))
            to = [float(step["to"][0]), float(step["to"][1])] if "to" in step else [st["pos"][0], st["pos"][1] - 0.3]
            clip.add(f"fall-{a.name}", start, {"actionType": "Move", "goTarget": [node(a.path)], "valueVectorTo": vec3(to),
                                               "timeAction": time, "easeType": "InQuad"})
            clip.add(f"tip-{a.name}", start, {"actionType": "Rotation", "goTarget": [node(a.path)],
                                              "valueVectorTo": [0, 0, angle], "timeAction": time, "easeType": "OutBounce"})
            st["pos"], st["rot"] = to, angle
            if a.is_character and "Sad" in a.anims:
                self.set_anim(clip, a, "Sad", start + time * 0.6, where, loop=False)
        return time + 0.8

    def step_fade(self, clip, step, start, where):
        time = float(step.get("time", 0.5))
        for a in self.whos(step, where):
            a.touched.add("alpha")
            clip.states[a.name]["alpha"] = float(step["to"])
            if a.is_character:
                clip.add(f"fade-{a.name}", start, {"actionType": "FadeSpine", "animationGO": comp(a.path, "SkeletonAnimation"),
                                                   "valueFloatTo": float(step["to"]), "timeAction": time, "easeType": "Linear"})
            else:
                clip.add(f"fade-{a.name}", start, {"actionType": "Fade", "LstSprite": [comp(a.path, "SpriteRenderer")],
                                                   "valueFloatTo": float(step["to"]), "timeAction": time, "easeType": "Linear"})
        return time

    def _active(self, clip, step, start, where, on):
        for a in self.whos(step, where):
            a.touched.add("active")
            clip.states[a.name]["active"] = on
            clip.add(f"{'show' if on else 'hide'}-{a.name}", start, {"actionType": "Active", "goTarget": [node(a.path)], "valueBoolTo": on})
        return 0.0

    def step_show(self, clip, step, start, where):
        return self._active(clip, step, start, where, True)

    def step_hide(self, clip, step, start, where):
        return self._active(clip, step, start, where, False)

    def step_pop(self, clip, step, start, where):
        """Appears with a springy grow from nothing (at `at`, if given)."""
        time = float(step.get("time", 0.35))
        for a in self.whos(step, where):
            st = clip.states[a.name]
            if "at" in step:
                st["pos"] = [float(step["at"][0]), float(step["at"][1])]
            a.touched.add("active")
            st["active"] = True
            tiny = dict(st, scale=[0.01, 0.01])
            clip.add(f"place-{a.name}", start, {"actionType": "Init", "goTarget": [node(a.path)], "valueVectorTo": vec3(st["pos"]),
                                                "valueVectorTo2": a.node_scale(tiny), "valueVectorTo3": [0, 0, st["rot"]], "timeAction": SNAP})
            clip.add(f"show-{a.name}", start, {"actionType": "Active", "goTarget": [node(a.path)], "valueBoolTo": True})
            clip.add(f"grow-{a.name}", start + SNAP * 2, {"actionType": "Scale", "goTarget": [node(a.path)],
                                                          "valueVectorTo": a.node_scale(st), "timeAction": time, "easeType": "OutBack"})
        return time + SNAP * 2

    def step_vanish(self, clip, step, start, where):
        """Shrinks to nothing and is gone."""
        time = float(step.get("time", 0.3))
        for a in self.whos(step, where):
            st = clip.states[a.name]
            tiny = dict(st, scale=[0.01, 0.01])
            clip.add(f"shrink-{a.name}", start, {"actionType": "Scale", "goTarget": [node(a.path)],
                                                 "valueVectorTo": a.node_scale(tiny), "timeAction": time, "easeType": "InBack"})
            a.touched.add("active")
            st["active"] = False
            clip.add(f"hide-{a.name}", start + time, {"actionType": "Active", "goTarget": [node(a.path)], "valueBoolTo": False})
        return time

    def step_shake(self, clip, step, start, where):
        time = float(step.get("time", 0.5))
        strength = float(step.get("strength", 0.15))
        targets = [a.path for a in self.whos(step, where)] if "who" in step else ["Scenery"]
        for path in targets:
            clip.add(f"shake-{path.rsplit('/', 1)[-1]}", start, {
                "actionType": "Shake", "goCamera": node(path), "valueVectorTo": [strength, strength * 0.6, 0],
                "timeDuration": time, "timeAction": time, "countLoop": 1, "vibrato": 20, "randomness": 60})
        return time

    def step_order(self, clip, step, start, where):
        for a in self.whos(step, where):
            clip.add(f"order-{a.name}", start, {"actionType": "ChangeOrderLayer", "goTarget": [node(a.path)], "valueIntTo": int(step["order"])})
        return 0.0

    def step_skin(self, clip, step, start, where):
        for a in self.whos(step, where):
            if step["skin"] not in self.lib.skins[a.character]:
                fail(where, f"{a.name}: no skin '{step['skin']}'")
            a.touched.add("skin")
            clip.states[a.name]["skin"] = step["skin"]
            clip.add(f"skin-{a.name}", start, {"actionType": "ChangeSkinAnim", "animationGO": comp(a.path, "SkeletonAnimation"),
                                               "nameSkin": step["skin"]})
        return 0.0

    def step_sound(self, clip, step, start, where):
        clip_name = step["clip"]
        length = self.lib.sound_length(clip_name, where)
        clip.add(f"sound-{clip_name.rsplit('/', 1)[-1]}", start, {
            "actionType": "SoundIfExist", "audioClip": {"clip": "Sounds/" + clip_name},
            "valueFloatTo": float(step.get("volume", 1.0)), "timeAction": round(length, 4)})
        return 0.0 if not step.get("wait") else length

    def step_fx(self, clip, step, start, where):
        """A short effect (a splash, a puff, a spark...) that pops up at a place and fades away."""
        kind = step["fx"]
        if kind not in self.lib.effects:
            fail(where, f"no effect '{kind}' in the library (has {', '.join(self.lib.effects)})")
        desc = self.lib.effects[kind]
        # Clips never play at the same time, so each clip numbers its effects afresh and reuses the nodes.
        clip.fx_count[kind] = clip.fx_count.get(kind, 0) + 1
        key = f"{kind}{clip.fx_count[kind]}"
        at = step.get("at")
        if at is None and "on" in step:
            at = clip.states[self.actor(step["on"], where).name]["pos"]
        if at is None:
            fail(where, "an effect needs 'at' or 'on'")
        scale = float(step.get("scale", desc.get("scale", 1.0))) * self.scale_by
        path = "Scenery/" + key
        self.effects_used[key] = {"name": key, "kind": kind, "path": path, "sprite": "Sprites/" + desc["sprite"],
                                  "at": [float(at[0]), float(at[1]) + float(desc.get("lift", 0))], "scale": scale,
                                  "order": int(desc.get("order", 6))}
        e = self.effects_used[key]
        time = float(step.get("time", desc.get("time", 0.6)))
        clip.add(f"show-{key}", start, {"actionType": "Active", "goTarget": [node(path)], "valueBoolTo": True})
        clip.add(f"place-{key}", start, {"actionType": "Init", "goTarget": [node(path)], "valueVectorTo": vec3(e["at"]),
                                         "valueVectorTo2": [scale * 0.3, scale * 0.3, 1], "valueVectorTo3": [0, 0, 0], "timeAction": SNAP})
        clip.add(f"grow-{key}", start + SNAP * 2, {"actionType": "Scale", "goTarget": [node(path)], "valueVectorTo": [scale, scale, 1],
                                                   "timeAction": time * 0.5, "easeType": "OutBack"})
        if desc.get("rise"):
            clip.add(f"rise-{key}", start + SNAP * 2, {"actionType": "Move", "goTarget": [node(path)],
                                                       "valueVectorTo": vec3([e["at"][0], e["at"][1] + float(desc["rise"])]),
                                                       "timeAction": time, "easeType": "OutQuad"})
        if not step.get("stay"):
            clip.add(f"hide-{key}", start + time, {"actionType": "Active", "goTarget": [node(path)], "valueBoolTo": False})
        if "sound" in desc and step.get("sound", True):
            self.step_sound(clip, {"clip": desc["sound"]}, start, where)
        return time

    def step_emote(self, clip, step, start, where):
        """A thought bubble over a character's head (Heart, Idea, Question, Alarm, Anger, Sleep, Music)."""
        a = self.whos(step, where)[0]
        st = clip.states[a.name]
        at = [st["pos"][0] + 0.45 * st["face"] * self.scale_by, st["pos"][1] + a.head * a.base_scale]
        return self.step_fx(clip, {"fx": "Emote" + step["icon"], "at": at, "time": float(step.get("time", 1.0))}, start, where)

    # -- the level
    def effect_nodes(self):
        out = []
        for e in self.effects_used.values():
            out.append({"name": e["name"], "active": False,
                        "transform": {"position": vec3(e["at"]), "scale": [e["scale"], e["scale"], 1]},
                        "components": [{"type": "SpriteRenderer", "sprite": {"sprite": e["sprite"]}, "sortingOrder": e["order"]}]})
        return out

    def build(self):
        o = self.outline
        lvl = self.number
        stages = o.get("stages", [])
        if not 3 <= len(stages) <= 4:
            fail(self.where, f"a level has 3 or 4 stages, this one has {len(stages)}")
        story_level = (lvl % LEVELS_PER_EPISODE == 1)
        if story_level != bool(o.get("story")):
            fail(self.where, "the first level of an episode, and only it, opens with a story ('story' steps)")
        level_start = copy_state(self.states)
        if o.get("story"):
            story = Clip(self, "Story/Actions", copy_state(level_start))
            # The story's own actions live under Story/Actions so that a skip stops every one of them.
            self.snap(story, level_start)
            self.run_steps(story, o["story"], f"{self.where}: story")
            after_story = copy_state(story.states)
            prelude = Clip(self, "Story/Prelude", copy_state(level_start))
            self.snap(prelude, level_start)
            story_end = story.t
            self.rests.append((f"{self.where}: story", copy_state(after_story)))
            self.timing["story"] = prelude.t + story.t
            story.add("end", story_end, {"actionType": "Move", "timeAction": 0.0, "CallBackEvent": [
                call("Story/StoryClip", "ClipController", "OnEndClip"), call("Story/Reset", "ClipController", "OnPlayClip")]})
            start_state = after_story
        else:
            start_state = level_start
        stage_nodes = []
        # First pass: run every stage's intro and pass clip to know where each stage starts.
        plans = []
        state = start_state
        for k, stage in enumerate(stages):
            w = f"{self.where}: stage {k + 1}"
            opts = stage.get("options", [])
            if not 2 <= len(opts) <= 4:
                fail(w, f"a stage offers 2 to 4 options, this one {len(opts)}")
            passes = [x for x in opts if x.get("pass")]
            if len(passes) != 1:
                fail(w, f"a stage has exactly one passing option, this one {len(passes)}")
            plans.append((stage, state))
            saved_effects = dict(self.effects_used)
            intro = Clip(self, f"Stage{k}/Intro", copy_state(state))
            self.snap(intro, state)
            self.run_steps(intro, stage.get("intro", []), w + ": intro")
            after_intro = intro.states
            p = Clip(self, "probe", copy_state(after_intro))
            self.run_steps(p, passes[0].get("steps", []), w + f": option {passes[0]['name']}")
            state = copy_state(p.states)
            self.effects_used = saved_effects
        # Second pass: the clips themselves (snaps now know every effect used).
        for k, (stage, state) in enumerate(plans):
            w = f"{self.where}: stage {k + 1}"
            path = f"Stage{k}"
            intro = Clip(self, path + "/Intro", copy_state(state))
            self.snap(intro, state)
            self.run_steps(intro, stage.get("intro", []), w + ": intro")
            intro.t += 0.2
            after_intro = copy_state(intro.states)
            self.rests.append((w + ": intro", copy_state(after_intro)))
            last = Clip(self, path + "/LastIntro", copy_state(after_intro))
            self.snap(last, after_intro)
            self.run_steps(last, stage.get("again", [{"do": "wait", "time": 0.4}]), w + ": last intro")
            option_nodes, items, clip_len = [], [], {}
            for x in stage["options"]:
                name = x["name"]
                c = Clip(self, f"{path}/{name}", copy_state(after_intro))
                self.run_steps(c, x.get("steps", []), f"{w}: option {name}")
                if c.t < 0.5:
                    fail(f"{w}: option {name}", "an option's clip plays at least half a second")
                c.t += 0.3
                self.rests.append((f"{w}: option {name}", copy_state(c.states)))
                extra = {}
                if x.get("pass"):
                    if k + 1 < len(stages):
                        extra["nextStage"] = comp(f"Stage{k + 1}", "StageController")
                        if stage.get("fade"):
                            extra["isFadeNextStage"] = True
                    kind = "Pass"
                else:
                    kind = "Fail"
                if x.get("saves", o.get("saves", "him")) == "her":
                    extra["isSaveHim"] = False
                option_nodes.append(c.node_json(kind, extra))
                clip_len[name] = c.t
                icon = "Sprites/Icons/" + x.get("icon", name)
                items.append({"clipControl": node(f"{path}/{name}"), "spriteItem": {"sprite": icon}})
                self.icons_needed.add(x.get("icon", name))
            self.timing["stages"].append({"intro": intro.t, "again": last.t, "fade": bool(stage.get("fade")),
                                          "options": {x["name"]: (clip_len[x["name"]], bool(x.get("pass"))) for x in stage["options"]},
                                          "order": [x["name"] for x in stage["options"]]})
            nodes = [intro.node_json("StageIntro"), last.node_json("LastIntro")] + option_nodes
            stage_nodes.append({"name": path, "components": [{
                "type": "StageController", "id": k, "stageIntroClip": node(path + "/Intro"),
                "lastIntroClip": node(path + "/LastIntro"),
                "eventStartClip": [call(path, "StageController", "StartIntroClip")],
                "lstChooseItem": items}], "children": nodes})
        level_components = {"type": "LevelController", "countStageShowInLevel": len(stages), "currentStage": 0}
        if o.get("story"):
            prelude_n = prelude.node_json("ResetStory")
            reset = Clip(self, "Story/Reset", copy_state(start_state))
            self.snap(reset, start_state)
            self.timing["opening"] = self.timing["story"] + reset.t
            reset_n = reset.node_json("ResetStage")
            story_clip = {"name": "StoryClip", "components": [{"type": "ClipController", "clipType": "StoryAction",
                                                               "eventStartCall": [call("Story/Actions/" + a["name"], "ActionController", "OnAction") for a in story.actions]}]}
            story_node = {"name": "Story", "components": [{
                "type": "StoryStageController", "lstGoParentAction": [node("Story/Actions")],
                "storyStartEvent": [call("Story/Prelude", "ClipController", "OnPlayClip")],
                "levelStartEvent": [call("Story/Reset", "ClipController", "OnPlayClip")]}],
                "children": [{"name": "Actions", "children": story.actions}, prelude_n, story_clip, reset_n]}
            level_components["storyActionClip"] = node("Story/StoryClip")
            level_components["eventStartCallStage"] = [call("Story", "StoryStageController", "OnStartStage")]
        else:
            opening = Clip(self, "Opening", copy_state(start_state))
            self.snap(opening, start_state)
            self.timing["opening"] = opening.t
            story_node = opening.node_json("ResetStage")
            level_components["eventStartCallStage"] = [call("Opening", "ClipController", "OnPlayClip")]
        scenery = {"name": "Scenery",
                   "components": [{"type": "ZintCharacterController", "lstAnimation": [
                       comp(a.path, "SkeletonAnimation") for a in self.actors.values() if a.is_character]}],
                   "children": [{"prefab": "Backgrounds/" + self.episode["background"], "name": "Background"}]
                   + [a.build_node() for a in self.actors.values()] + self.effect_nodes()}
        children = [scenery, story_node] + stage_nodes
        return {"name": f"Level{lvl}", "components": [level_components], "children": children}


# --- pictures: option icons, level pictures, episode covers -------------------------------------

def transform_shapes(shapes, scale, dx, dy):
    out = []
    for s in shapes:
        s = dict(s)
        if "rect" in s:
            x, y, w, h = s["rect"]
            s["rect"] = [round(x * scale + dx, 2), round(y * scale + dy, 2), round(w * scale, 2), round(h * scale, 2)]
        if "radius" in s:
            r = s["radius"]
            s["radius"] = [round(r[0] * scale, 2), round(r[1] * scale, 2)] if isinstance(r, list) else round(r * scale, 2)
        if "center" in s:
            s["center"] = [round(s["center"][0] * scale + dx, 2), round(s["center"][1] * scale + dy, 2)]
        if "points" in s:
            s["points"] = [[round(p[0] * scale + dx, 2), round(p[1] * scale + dy, 2)] for p in s["points"]]
        out.append(s)
    return out


def clip_polygon(points, size):
    """The part of a polygon inside the square [0, size] (Sutherland-Hodgman)."""
    edges = [(0, 0, 1), (0, size, -1), (1, 0, 1), (1, size, -1)]  # axis, limit, inside direction
    for axis, limit, sign in edges:
        out = []
        for i, p in enumerate(points):
            q = points[i - 1]
            p_in = (p[axis] - limit) * sign >= 0
            q_in = (q[axis] - limit) * sign >= 0
            if p_in != q_in:
                t = (limit - q[axis]) / (p[axis] - q[axis])
                out.append([round(q[0] + t * (p[0] - q[0]), 2), round(q[1] + t * (p[1] - q[1]), 2)])
            if p_in:
                out.append(p)
        points = out
        if not points:
            break
    return points


def clip_shapes(shapes, size):
    """Shapes cut to the square [0, size]: a sprite draws whatever its shapes cover, so a picture
    made from a larger drawing must not reach past its own edges."""
    out = []
    for s in shapes:
        kind = s["type"]
        if kind in ("rect", "roundedRect"):
            x, y, w, h = s["rect"]
            x0, y0, x1, y1 = max(0, x), max(0, y), min(size, x + w), min(size, y + h)
            if x1 <= x0 or y1 <= y0:
                continue
            if (x0, y0, x1, y1) == (x, y, x + w, y + h):
                out.append(s)
            else:
                out.append({"type": "rect", "rect": [round(x0, 2), round(y0, 2), round(x1 - x0, 2), round(y1 - y0, 2)], "color": s["color"]})
            continue
        if kind == "ellipse":
            if "rect" in s:
                x, y, w, h = s["rect"]
                cx, cy, rx, ry = x + w / 2, y + h / 2, w / 2, h / 2
            else:
                cx, cy = s["center"]
                r = s["radius"]
                rx, ry = (r[0], r[1]) if isinstance(r, list) else (r, r)
            if cx - rx >= 0 and cy - ry >= 0 and cx + rx <= size and cy + ry <= size:
                out.append(s)
                continue
            points = [[cx + rx * math.cos(2 * math.pi * i / 32), cy + ry * math.sin(2 * math.pi * i / 32)] for i in range(32)]
        else:
            points = s["points"]
        points = clip_polygon([list(p) for p in points], size)
        if len(points) >= 3:
            out.append({"type": "polygon", "points": [[round(p[0], 2), round(p[1], 2)] for p in points], "color": s["color"]})
    return out


def fit(sprite, box_x, box_y, box_w, box_h):
    w, h = sprite["size"]
    scale = min(box_w / w, box_h / h)
    return transform_shapes(sprite["shapes"], scale, box_x + (box_w - w * scale) / 2, box_y + (box_h - h * scale) / 2)


def load_sprite(path):
    return read_json(os.path.join(CONTENT, path + ".json"))


def looks_light(sprite):
    """True when most of a sprite's paint is pale, so that it would vanish on a light card."""
    total = weight = 0.0
    for shape in sprite["shapes"]:
        c = shape.get("color", "#000000")
        if not (isinstance(c, str) and c.startswith("#") and len(c) >= 7):
            continue
        r, g, b = (int(c[i:i + 2], 16) / 255 for i in (1, 3, 5))
        area = shape["rect"][2] * shape["rect"][3] if "rect" in shape else 1.0
        total += area * (0.3 * r + 0.59 * g + 0.11 * b)
        weight += area
    return weight > 0 and total / weight > 0.82


def icon_sprite(name, lib):
    """An option picture: the prop on a light card."""
    src = lib.icons.get(name, {})
    sprite = load_sprite("Sprites/" + src.get("sprite", "Props/" + name))
    card = src.get("card", "#FFF6E0" if not looks_light(sprite) else "#6F8FB8")
    shapes = [{"type": "roundedRect", "rect": [0, 0, ICON_SIZE, ICON_SIZE], "radius": 36, "color": card}]
    shapes += fit(sprite, 22, 22, ICON_SIZE - 44, ICON_SIZE - 44)
    return {"size": [ICON_SIZE, ICON_SIZE], "pixelsPerUnit": 100, "shapes": shapes}


def scene_picture(background, props):
    """A square picture: the middle of the episode's background with the named props on it."""
    bg = load_sprite("Sprites/Backgrounds/" + background)
    w, h = bg["size"]
    scale = PICTURE_SIZE / w
    # The background's lower-middle band (where the story plays) fills the square.
    dy = -(h * 0.42) * scale
    shapes = clip_shapes(transform_shapes(bg["shapes"], scale, 0, dy), PICTURE_SIZE)
    n = len(props)
    for i, p in enumerate(props):
        sprite = load_sprite(p)
        box = PICTURE_SIZE * (0.62 if n == 1 else 0.5)
        x = (PICTURE_SIZE - box) / 2 if n == 1 else (i * (PICTURE_SIZE - box) / max(1, n - 1))
        shapes += fit(sprite, x, PICTURE_SIZE - box - 14, box, box)
    return {"size": [PICTURE_SIZE, PICTURE_SIZE], "pixelsPerUnit": 100, "shapes": shapes}


# --- backgrounds ---------------------------------------------------------------------------------

BACKGROUND_SCALE = 1.25  # a 9.6 x 20 unit picture covers the widest and tallest screens
FLOOR_Y = -4.5           # where the picture's floor line (1450 of its 2000 pixels from the top) sits


def background_prefab(name, desc):
    lift = FLOOR_Y - (1000 - 1450) / 100 * BACKGROUND_SCALE
    children = [{"name": "Picture", "transform": {"position": [0, round(lift, 4), 0], "scale": [BACKGROUND_SCALE, BACKGROUND_SCALE, 1]},
                 "components": [{"type": "SpriteRenderer", "sprite": {"sprite": "Sprites/Backgrounds/" + name}, "sortingOrder": -20}]}]
    return {"name": name, "components": [{"type": "BackGroundController"}], "children": children}


# --- the whole build -----------------------------------------------------------------------------

def build_all():
    lib = Library()
    lib.icons = read_json(os.path.join(SOURCE, "Library.json")).get("icons", {})
    files = {}
    episodes = []
    n = 1
    while os.path.exists(os.path.join(SOURCE, f"Episode{n}.json")):
        episodes.append(read_json(os.path.join(SOURCE, f"Episode{n}.json")))
        n += 1
    icons = set()
    timings = []
    for ep in episodes:
        e = ep["episode"]
        if ep["background"] not in lib.backgrounds:
            fail(f"Episode{e}.json", f"no background '{ep['background']}' in the library")
        levels = ep["levels"]
        for i, outline in enumerate(levels):
            number = (e - 1) * LEVELS_PER_EPISODE + i + 1
            if outline.get("level", number) != number:
                fail(f"Episode{e}.json: level {i + 1}", f"says level {outline['level']}, but its place makes it level {number}")
            # Built twice: the first build learns what the snaps of the second must put back.
            first = LevelBuilder(lib, ep, outline, number)
            first.icons_needed = set()
            first.build()
            b = LevelBuilder(lib, ep, outline, number)
            b.learn_from(first)
            b.icons_needed = icons
            files[f"LevelNormal/Level{number}.json"] = dump_level(b.build())
            LEVEL_BUILDS[number] = b
            timings.append(b.timing)
            LEVEL_TIMINGS[number] = b.timing
            pic_props = ["Sprites/" + (p if "/" in p else "Props/" + p) for p in outline.get("picture", [])]
            for p in pic_props:
                if not sprite_exists(p):
                    fail(f"Episode{e}.json: level {number}", f"its picture needs the sprite {p}")
            files[f"Sprites/LevelPictures/Level{number}.json"] = dump(scene_picture(ep["background"], pic_props))
        cover_props = ["Sprites/" + (p if "/" in p else "Props/" + p) for p in ep.get("cover", [])]
        files[f"Sprites/Covers/Episode{e}.json"] = dump(scene_picture(ep["background"], cover_props))
    if len(timings) >= 2:
        files["scripts/Level1.jsonl"] = script_lines(timings[:1], True)
        files["scripts/TwoLevels.jsonl"] = script_lines(timings[:2], True)
    for name in sorted(icons):
        src = lib.icons.get(name, {}).get("sprite", "Props/" + name)
        if not sprite_exists("Sprites/" + src):
            fail("icons", f"option picture '{name}' needs the sprite Sprites/{src}")
        files[f"Sprites/Icons/{name}.json"] = dump(icon_sprite(name, lib))
    for name, desc in lib.backgrounds.items():
        if not sprite_exists("Sprites/Backgrounds/" + name):
            fail("Library.json", f"background '{name}' needs the sprite Sprites/Backgrounds/{name}")
        files[f"Backgrounds/{name}.json"] = dump(background_prefab(name, desc))
    return files


# --- example scripts ---------------------------------------------------------------------------

LOADING_END = 169 / 60   # the loading screen hands over to the first level
CHOICE_DELAY = 0.1       # a tapped option's clip starts this much later
OUTCOME_DELAY = 0.5      # a clip's end to the next stage or the loss
CONTINUE_DELAY = 2.0     # the fail popup continues on its own
WIN_BUTTONS = 2.5        # the win popup's buttons are there
MARGIN = 0.4             # after the moment an option popup should have opened


def slot(t):
    return math.ceil((t + MARGIN) * 10) / 10


def script_lines(timings, fail_first, start=LOADING_END):
    """Steps that play the given levels from a fresh start: in each level the first stage is failed
    once (when fail_first) and continued, every stage then passed; the win popup's next button
    leads to the following level, whose opening waits for the tap to start."""
    lines = ['{"at":0,"services":{"remote":{"values":{"brontik_and_time_start_inters":100000}}}}']
    t = start
    for i, timing in enumerate(timings):
        t += timing["opening"]
        if "story" not in timing:
            t = slot(t) + 0.6
            lines.append('{"at":%s,"tap":"Main/UI/Menu/StartArea"}' % fmt(t - 0.6))
        for k, stage in enumerate(timing["stages"]):
            t += stage["intro"]
            if k == 0 and fail_first:
                # The seed decides which failing option the popup offers first: wait for the longest.
                fail = max(length for length, ok in stage["options"].values() if not ok)
                t = slot(t)
                lines.append('{"at":%s,"choose":"fail"}' % fmt(t))
                t += CHOICE_DELAY + fail + OUTCOME_DELAY + CONTINUE_DELAY + stage["again"]
            passing = next(length for length, ok in stage["options"].values() if ok)
            t = slot(t)
            lines.append('{"at":%s,"choose":"pass"}' % fmt(t))
            t += CHOICE_DELAY + passing + OUTCOME_DELAY + (0.25 if stage["fade"] else 0)
        t += WIN_BUTTONS
        if i + 1 < len(timings):
            t = slot(t)
            lines.append('{"at":%s,"tap":"Main/UI/WinPopup/Content/Continue/Next"}' % fmt(t))
    lines.append('{"at":%s,"quit":true}' % fmt(slot(t) + 1))
    return "\n".join(lines) + "\n"


def fmt(t):
    return ("%.1f" % t).rstrip("0").rstrip(".")


LEVEL_TIMINGS = {}  # level number -> clip lengths of its opening and stages (filled by build_all)
LEVEL_BUILDS = {}   # level number -> its LevelBuilder (the outline, the actors and their rests; filled by build_all)

GENERATED_DIRS = ["LevelNormal", "Sprites/Icons", "Sprites/LevelPictures", "Sprites/Covers", "Backgrounds"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="write nothing; fail when a generated file differs")
    args = parser.parse_args()
    try:
        files = build_all()
    except OutlineError as e:
        print(f"build-levels: {e}", file=sys.stderr)
        return 2
    stale = []
    existing = set()
    for d in GENERATED_DIRS:
        full = os.path.join(CONTENT, d)
        if os.path.isdir(full):
            for f in os.listdir(full):
                existing.add(f"{d}/{f}")
    for rel, text in sorted(files.items()):
        path = os.path.join(CONTENT, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            stale.append(rel)
            if not args.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    extra = sorted(existing - set(files))
    for rel in extra:
        stale.append(rel + " (not made by any outline)")
        if not args.check:
            os.remove(os.path.join(CONTENT, rel))
    if args.check:
        for rel in stale:
            print(f"build-levels: out of date: content/{rel}", file=sys.stderr)
        if stale:
            print("build-levels: run tools/build-levels.py and commit what it writes", file=sys.stderr)
        return 1 if stale else 0
    print(f"build-levels: {len(files)} files, {len(stale)} written or removed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
