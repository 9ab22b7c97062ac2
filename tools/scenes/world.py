"""The farm the levels share: ground, farmyard, fields' surroundings, trees, fences, the pond,
muddy patches and the animals. Level areas are kept clear of trees and fences."""

import math
import random

import models as m
from gen import box_collider, comp, mix, obj, prefab, rgb, shape

PREFABS = {
    "barn": "prefabs/world/barn.prefab.json",
    "silo": "prefabs/world/silo.prefab.json",
    "farmhouse": "prefabs/world/farmhouse.prefab.json",
    "shed": "prefabs/world/shed.prefab.json",
    "tree0": "prefabs/world/tree_oak.prefab.json",
    "tree1": "prefabs/world/tree_birch.prefab.json",
    "tree2": "prefabs/world/tree_pine.prefab.json",
    "bush": "prefabs/world/bush.prefab.json",
    "fence": "prefabs/world/fence.prefab.json",
    "bale": "prefabs/world/bale_round.prefab.json",
    "bale_square": "prefabs/world/bale_square.prefab.json",
    "cow": "prefabs/animals/cow.prefab.json",
    "sheep": "prefabs/animals/sheep.prefab.json",
    "horse": "prefabs/animals/horse.prefab.json",
    "pig": "prefabs/animals/pig.prefab.json",
    "sign": "prefabs/world/sign.prefab.json",
    "chicken": "prefabs/animals/chicken.prefab.json",
    "neighbour": "prefabs/vehicles/neighbour_tractor.prefab.json",
}


def write_prefabs(out):
    out.prefab(PREFABS["barn"], obj("Barn", children=m.barn()))
    out.prefab(PREFABS["silo"], obj("Silo", children=m.silo()))
    out.prefab(PREFABS["farmhouse"], obj("Farmhouse", children=m.farmhouse()))
    out.prefab(PREFABS["shed"], obj("Shed", children=m.shed()))
    for k in range(3):
        out.prefab(PREFABS["tree%d" % k], obj("Tree", children=m.tree(k)))
    out.prefab(PREFABS["bush"], obj("Bush", children=m.bush()))
    out.prefab(PREFABS["fence"], obj("Fence", children=m.fence(6.0)))
    out.prefab(PREFABS["bale"], obj("Round Bale", children=m.hay_bale(True)))
    out.prefab(PREFABS["bale_square"], obj("Square Bale", children=m.hay_bale(False)))
    out.prefab(PREFABS["sign"], obj("Sign", children=m.sign()))
    out.prefab(PREFABS["cow"], animal("Cow", m.cow(), "anim/animals/cow.controller.json",
                                      "audio/sfx/moo.ogg"))
    out.prefab(PREFABS["sheep"], animal("Sheep", m.sheep(), "anim/animals/sheep.controller.json",
                                        "audio/sfx/baa.ogg"))
    out.prefab(PREFABS["horse"], animal("Horse", m.horse(), "anim/animals/horse.controller.json",
                                        None))
    out.prefab(PREFABS["pig"], animal("Pig", m.pig(), "anim/animals/pig.controller.json",
                                      "audio/sfx/oink.ogg"))
    out.prefab(PREFABS["chicken"], animal("Hen", m.chicken(), "anim/animals/chicken.controller.json",
                                          "audio/sfx/cluck.ogg"))
    for name, head, period in (("cow", "Head", 5.0), ("sheep", "Head", 3.0),
                               ("horse", "Head", 4.0), ("pig", "Snout", 2.5)):
        out.put("anim/animals/%s.controller.json" % name, grazing(head, period, name != "horse"))
    hen = grazing("Body/Neck", 1.6, False)
    hen["states"].append(flutter())
    out.put("anim/animals/chicken.controller.json", hen)
    out.put("anim/animals/horse_walk.controller.json", horse_walk())
    out.prefab(PREFABS["neighbour"], neighbour_tractor(out))


def animal(name, parts, controller, call):
    """An animal that grazes (its head dips) and now and then calls out."""
    comps = [comp("Animator", {"controller": controller}, id="anim"),
             comp("FarmerAnimator", {"_animator": "anim", "totalClips": 2})]
    if call:
        comps += [comp("AudioSource", {"clip": call, "playOnEnable": False, "spatialBlend": 1,
                                       "minDistance": 4, "maxDistance": 60, "volume": 0.8}),
                  comp("SoundOnAnimEvent")]
    return obj(name, comps=comps, children=parts)


def grazing(head, period, calls):
    """States "0" (grazing) and "1" (looking about), the ones FarmerAnimator picks from."""
    nod = {"path": head, "property": "rotation", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": period * 0.3, "value": [35, 0, 0]},
        {"time": period * 0.7, "value": [35, 0, 0]}, {"time": period, "value": [0, 0, 0]}]}
    look = {"path": head, "property": "rotation", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": period * 0.4, "value": [0, 25, 0]},
        {"time": period * 0.8, "value": [0, -20, 0]}, {"time": period, "value": [0, 0, 0]}]}
    states = [
        {"name": "0", "length": period, "loop": True, "tracks": [nod]},
        {"name": "1", "length": period, "loop": True, "tracks": [look]},
    ]
    if calls:
        states[1]["events"] = [{"time": period * 0.45, "function": "OnAnimatonEvent"}]
    return {"defaultState": "0", "states": states}


def flutter():
    """A hen's fright: she hops and flaps, clucks, and goes back to pecking."""
    def track(path, prop, values, length=0.9):
        step = length / (len(values) - 1)
        return {"path": path, "property": prop,
                "keys": [{"time": round(i * step, 3), "value": v} for i, v in enumerate(values)]}
    flap_l = [[0, 0, 0], [0, 0, -70], [0, 0, -10], [0, 0, -70], [0, 0, -10], [0, 0, -60], [0, 0, 0]]
    flap_r = [[x, y, -z] for x, y, z in flap_l]
    hop = [[0, 0, 0], [0, 0.25, 0], [0, 0.4, 0], [0, 0.3, 0], [0, 0.12, 0], [0, 0.02, 0], [0, 0, 0]]
    return {"name": "Scared", "length": 0.9, "loop": False, "next": "0", "nextFade": 0.15,
            "tracks": [track("Body", "position", hop), track("Body/Wing L", "rotation", flap_l),
                       track("Body/Wing R", "rotation", flap_r)],
            "events": [{"time": 0.02, "function": "OnAnimatonEvent"}]}


def horse_walk():
    """Eight seconds of a walk (diagonal legs swing together), then a toss of the head with a
    whinny that startles the hens."""
    length, stride = 8.0, 0.5
    def legs(phase):
        keys = []
        for i in range(int(length / stride) + 1):
            swing = 22 if (i + phase) % 2 == 0 else -22
            keys.append({"time": round(i * stride, 3), "value": [swing, 0, 0]})
        return keys
    tracks = [{"path": hip, "property": "rotation", "keys": legs(phase)}
              for hip, phase in (("Hip FL", 0), ("Hip RR", 0), ("Hip FR", 1), ("Hip RL", 1))]
    tracks.append({"path": "Head", "property": "rotation", "keys": [
        {"time": 0, "value": [0, 0, 0]}, {"time": 6.0, "value": [0, 0, 0]},
        {"time": 6.3, "value": [-30, 0, 0]}, {"time": 6.7, "value": [10, 0, 0]},
        {"time": 7.2, "value": [0, 0, 0]}]})
    return {"defaultState": "Walk", "states": [{
        "name": "Walk", "length": length, "loop": True, "tracks": tracks,
        "events": [{"time": 6.3, "function": "OnAnimatonEvent"}]}]}


def neighbour_tractor(out):
    """The neighbour, on the way home in his green tractor: wheels turning, engine running."""
    parts, wheels = m.tractor_b(body="materials/vehicles/neighbour_body.material.json",
                                trim="materials/vehicles/neighbour_trim.material.json")
    spin = [[0, 0, 90], [120, 0, 90], [240, 0, 90], [360, 0, 90]]
    out.put("anim/vehicles/neighbour.controller.json", {"defaultState": "Drive", "states": [{
        "name": "Drive", "length": 0.8, "loop": True, "tracks": [
            {"path": w["name"], "property": "rotation",
             "keys": [{"time": round(i * 0.8 / 3, 3), "value": v} for i, v in enumerate(spin)]}
            for w in wheels]}]})
    return obj("Neighbour's Tractor", comps=[
        comp("Animator", {"controller": "anim/vehicles/neighbour.controller.json"}),
        comp("RigidBody", {"mass": 3000, "isKinematic": True, "useGravity": False}),
        # The scene sets the road; the lane out switches him off at its end.
        comp("UM_MovePathScript", {"speed": 15, "reachDisance": 1.5, "rotationSpeed": 2,
                                   "disableOnEnd": True}),
        comp("BoxCollider", {"size": [2.0, 1.2, 4.2], "center": [0, 0.65, 0.3]}),
        comp("AudioSource", {"clip": "audio/sfx/engine_loop.ogg", "loop": True, "playOnEnable": True,
                             "spatialBlend": 1, "minDistance": 5, "maxDistance": 70, "volume": 0.6,
                             "pitch": 0.9})],
        children=[obj("Model", children=parts)] + wheels + [
            obj("Driver", pos=[0, 0.72, -0.9], children=m.farmer_parts(seated=True))])


# ---------------------------------------------------------------- the farm


class Clearings:
    """Rectangles (x0, z0, x1, z1) where nothing may grow or stand."""

    def __init__(self):
        self.rects = []

    def add(self, x0, z0, x1, z1, margin=4.0):
        self.rects.append((min(x0, x1) - margin, min(z0, z1) - margin,
                           max(x0, x1) + margin, max(z0, z1) + margin))

    def free(self, x, z, r=0.0):
        return all(not (a - r <= x <= c + r and b - r <= z <= d + r) for a, b, c, d in self.rects)


def environment(clear, extent=190.0):
    """The environment object: everything of the farm that no level owns."""
    kids = [
        obj("Ground", pos=[0, 0, 0], scale=[extent * 2 / 10, 1, extent * 2 / 10], comps=[
            comp("MeshRenderer", {"mesh": "Plane", "material": "materials/world/grass.material.json",
                                  "castShadows": False})]),
        obj("Ground Collider", pos=[0, -0.5, 0], comps=[box_collider([extent * 2, 1, extent * 2])]),
    ]
    # Edges: a wall of hedges and a reset volume beyond it, should anything get out.
    edge = extent - 6
    for name, pos, size in (("North", [0, 1, edge], [extent * 2, 2, 1]),
                            ("South", [0, 1, -edge], [extent * 2, 2, 1]),
                            ("East", [edge, 1, 0], [1, 2, extent * 2]),
                            ("West", [-edge, 1, 0], [1, 2, extent * 2])):
        kids.append(obj("Edge " + name, pos=pos, comps=[box_collider(size)]))
    kids.append(obj("Out Of Bounds", pos=[0, -6, 0], comps=[
        box_collider([extent * 3, 2, extent * 3], trigger=True),
        comp("Reseter", {"target": "resetPoint"})]))
    kids.append(obj("Reset Point", id="resetPoint", pos=[0, 2, 0]))

    # The farmyard.
    yard = obj("Farmyard", children=[
        prefab(PREFABS["barn"], "Barn", pos=[-16, 0, 22], rot=[0, 180, 0]),
        prefab(PREFABS["silo"], "Silo", pos=[-28, 0, 24]),
        prefab(PREFABS["silo"], "Silo 2", pos=[-28, 0, 31], scale=[0.8, 0.85, 0.8]),
        prefab(PREFABS["farmhouse"], "Farmhouse", pos=[18, 0, 24], rot=[0, 180, 0]),
        prefab(PREFABS["shed"], "Machine Shed", pos=[26, 0, 6], rot=[0, -90, 0]),
        obj("Yard Gravel", pos=[0, 0.01, 8], scale=[3.0, 1, 1.6], comps=[
            comp("MeshRenderer", {"mesh": "Plane", "material": "materials/world/gravel.material.json",
                                  "castShadows": False})]),
        prefab(PREFABS["bale"], "Bale 1", pos=[-8, 0, 26], rot=[0, 20, 0]),
        prefab(PREFABS["bale"], "Bale 2", pos=[-6.6, 0, 27], rot=[0, 40, 0]),
        prefab(PREFABS["bale_square"], "Bale 3", pos=[-22, 0, 14]),
        prefab(PREFABS["bale_square"], "Bale 4", pos=[-22, 0.7, 14.1], rot=[0, 8, 0]),
        prefab(PREFABS["bale_square"], "Bale 5", pos=[-23.3, 0, 14]),
        obj("Yard Props", children=[
            shape("Water Trough", "Box", [8, 0.4, 28], [2.5, 0.8, 0.9], "steel", collide=True),
            shape("Trough Water", "Box", [8, 0.78, 28], [2.3, 0.04, 0.7], "water"),
            shape("Mailbox", "Box", [30, 1.1, -8], [0.4, 0.35, 0.6], "barnRed"),
            shape("Mailbox Post", "Box", [30, 0.5, -8], [0.12, 1.0, 0.12], "wood"),
        ]),
    ])
    clear.add(-35, 10, 35, 36, 0)
    kids.append(yard)
    kids.append(farm_road())
    clear.add(27, 14, 36, 200, 2)

    # Paddocks with their animals and fences.
    kids.append(paddock("Cow Paddock", -70, 30, 24, 18, "cow", 4, 11))
    kids.append(paddock("Sheep Paddock", 60, 40, 20, 16, "sheep", 6, 12))
    kids.append(paddock("Pig Pen", 40, 24, 10, 8, "pig", 3, 13))
    kids.append(paddock("Horse Paddock", -60, -30, 22, 16, "horse", 1, 14))
    kids.append(horse_and_hens(-60, -30))
    for x, z, w, d in ((-70, 30, 24, 18), (60, 40, 20, 16), (40, 24, 10, 8), (-60, -30, 22, 16)):
        clear.add(x - w / 2, z - d / 2, x + w / 2, z + d / 2, 3)

    # The pond, and muddy patches the tyres throw up.
    kids.append(obj("Pond", pos=[70, 0, -20], children=[
        shape("Shore", "Cylinder", [0, 0.008, 0], [26, 0.004, 20], "sand", shadows=False),
        shape("Water", "Cylinder", [0, 0.015, 0], [22, 0.004, 16], None,
              material="materials/world/water.material.json", shadows=False),
        obj("Water Volume", tag="Water", pos=[0, 0.5, 0], comps=[
            box_collider([20, 1.2, 14], trigger=True), comp("OceanInteractor")]),
        prefab(PREFABS["tree1"], "Willow", pos=[-12, 0, 7], scale=[1.2, 1.1, 1.2]),
        obj("Reeds", children=[shape("Reed %d" % i, "Cylinder", [math.cos(i) * 10.5, 0.5, math.sin(i) * 7.5],
                                     [0.08, 0.5, 0.08], "grassDark") for i in range(14)]),
    ]))
    clear.add(55, -32, 85, -8, 2)
    for i, (x, z, r) in enumerate(((35, -5, 4.5), (-45, 5, 5.0), (15, 55, 4.0), (-30, -60, 5.5))):
        kids.append(mud_patch("Mud %d" % (i + 1), x, z, r))

    # Trees in clumps and rows, outside every clearing.
    rnd = random.Random(20261224)
    trees = []
    tries = 0
    while len(trees) < 70 and tries < 4000:
        tries += 1
        x = rnd.uniform(-extent + 12, extent - 12)
        z = rnd.uniform(-extent + 12, extent - 12)
        if not clear.free(x, z, 5.0):
            continue
        if any((x - tx) ** 2 + (z - tz) ** 2 < 64 for tx, tz in trees):
            continue
        trees.append((x, z))
    kids.append(obj("Trees", children=[
        prefab(PREFABS["tree%d" % (i % 3)], "Tree %d" % (i + 1), pos=[round(x, 1), 0, round(z, 1)],
               rot=[0, rnd.randint(0, 359), 0], scale=round(rnd.uniform(0.8, 1.35), 2))
        for i, (x, z) in enumerate(trees)]))
    bushes = []
    while len(bushes) < 30:
        x = rnd.uniform(-extent + 8, extent - 8)
        z = rnd.uniform(-extent + 8, extent - 8)
        if clear.free(x, z, 2.0):
            bushes.append((x, z))
    kids.append(obj("Bushes", children=[
        prefab(PREFABS["bush"], "Bush %d" % (i + 1), pos=[round(x, 1), 0, round(z, 1)],
               scale=round(rnd.uniform(0.7, 1.4), 2)) for i, (x, z) in enumerate(bushes)]))
    # Far hills ring the farm, beyond the edges.
    hills = []
    for i in range(18):
        a = i / 18 * 2 * math.pi
        r = extent + 40
        hills.append(shape("Hill %d" % (i + 1), "Sphere", [math.cos(a) * r, -8, math.sin(a) * r],
                           [90 + 20 * (i % 3), 40 + 8 * (i % 4), 90], mix("grassDark", "grass", (i % 3) / 3),
                           shadows=False))
    kids.append(obj("Hills", children=hills))
    return obj("Environment", id="env", active=False, children=kids)


ROAD = [(33, 16), (31, 34), (30, 60), (30, 120), (30, 178), (30, 196)]


def farm_road():
    """The track north out of the farm, and the neighbour driving home along it: he leaves
    through the gap in the hedge, where the lane takes him out of the game."""
    strips = []
    for i, ((x0, z0), (x1, z1)) in enumerate(zip(ROAD, ROAD[1:])):
        length = math.hypot(x1 - x0, z1 - z0)
        strips.append(obj("Track %d" % (i + 1), pos=[(x0 + x1) / 2, 0.012, (z0 + z1) / 2],
                          rot=[0, math.degrees(math.atan2(x1 - x0, z1 - z0)), 0],
                          scale=[0.42, 1, length / 10 + 0.3], comps=[
            comp("MeshRenderer", {"mesh": "Plane", "material": "materials/world/gravel.material.json",
                                  "castShadows": False})]))
    points = [obj("Waypoint %d" % (i + 1), id="roadP%d" % i, pos=[x, 0.5, z])
              for i, (x, z) in enumerate(ROAD)]
    end = ROAD[-1]
    return obj("Farm Road", children=[
        obj("Track", children=strips),
        obj("Neighbour's Way", id="roadPath", comps=[
            comp("UM_EditorPath", {"path_objs": [p["id"] for p in points],
                                   "rayColor": rgb("tractorGreen", 1)}, id="roadPathC")],
            children=points),
        prefab(PREFABS["neighbour"], "Neighbour", pos=[ROAD[0][0], 0.5, ROAD[0][1]], id="neighbour",
               overrides=[{"component": "UM_MovePathScript",
                           "fields": {"PathFollow": "roadPathC"}}]),
        # Beyond the edge wall (extent - 6): the farmer and the player's machines, which carry
        # animators too, never reach it; only the kinematic neighbour drives through the wall.
        obj("Lane Out", pos=[end[0], 1.5, end[1] - 6], comps=[
            box_collider([10, 3, 4], trigger=True), comp("TractorDisabler")]),
    ])


def horse_and_hens(cx, cz):
    """A horse walking round the paddock; now and then it tosses its head and whinnies, and
    the hens in the middle take fright."""
    hens = [prefab(PREFABS["chicken"], "Hen %d" % (i + 1), id="hen%d" % i,
                   pos=[cx + dx, 0, cz + dz], rot=[0, r, 0])
            for i, (dx, dz, r) in enumerate(((-1.5, 0.5, 30), (0.8, -0.6, 200), (1.6, 1.2, 110)))]
    loop = [(-6, -3), (6, -3), (6, 3), (-6, 3)]
    points = [obj("Waypoint %d" % (i + 1), id="horseP%d" % i, pos=[cx + x, 0, cz + z])
              for i, (x, z) in enumerate(loop)]
    horse = obj("Walking Horse", pos=[cx + loop[-1][0], 0, cz + loop[-1][1]], comps=[
        comp("UM_MovePathScript", {"PathFollow": "horsePathC", "speed": 4.5, "reachDisance": 0.8,
                                   "rotationSpeed": 1.5}),
        comp("Animator", {"controller": "anim/animals/horse_walk.controller.json"}, id="horseWalk"),
        comp("AudioSource", {"clip": "audio/sfx/neigh.ogg", "playOnEnable": False, "spatialBlend": 1,
                             "minDistance": 5, "maxDistance": 70, "volume": 0.8})] + [
        comp("ScaredOfHorse", {"scaredAnimator": h["id"]}) for h in hens],
        children=m.horse())
    return obj("Horse And Hens", children=[
        obj("Horse's Round", comps=[comp("UM_EditorPath", {"path_objs": [p["id"] for p in points],
                                                            "rayColor": rgb("horse", 1)},
                                         id="horsePathC")], children=points),
        horse] + hens)


def paddock(name, cx, cz, w, d, kind, count, seed):
    """A fenced paddock with grazing animals."""
    rnd = random.Random(seed)
    fences = []
    runs_x = int(w // 6)
    runs_z = int(d // 6)
    x0, z0 = cx - runs_x * 3, cz - runs_z * 3
    for i in range(runs_x):
        fences.append(prefab(PREFABS["fence"], "Fence S%d" % i, pos=[x0 + i * 6, 0, z0]))
        if i != runs_x // 2:  # a gap for the gate
            fences.append(prefab(PREFABS["fence"], "Fence N%d" % i, pos=[x0 + i * 6, 0, z0 + runs_z * 6]))
    for i in range(runs_z):
        fences.append(prefab(PREFABS["fence"], "Fence W%d" % i, pos=[x0, 0, z0 + i * 6 + 6],
                             rot=[0, 90, 0]))
        fences.append(prefab(PREFABS["fence"], "Fence E%d" % i, pos=[x0 + runs_x * 6, 0, z0 + i * 6 + 6],
                             rot=[0, 90, 0]))
    animals = []
    for i in range(count):
        ax = rnd.uniform(x0 + 2, x0 + runs_x * 6 - 2)
        az = rnd.uniform(z0 + 2, z0 + runs_z * 6 - 2)
        animals.append(prefab(PREFABS[kind], "%s %d" % (kind.title(), i + 1),
                              pos=[round(ax, 1), 0, round(az, 1)], rot=[0, rnd.randint(0, 359), 0]))
    collider = obj("Fence Colliders", children=[
        obj("South", pos=[cx, 0.6, z0], comps=[box_collider([runs_x * 6, 1.2, 0.3])]),
        obj("West", pos=[x0, 0.6, cz], comps=[box_collider([0.3, 1.2, runs_z * 6])]),
        obj("East", pos=[x0 + runs_x * 6, 0.6, cz], comps=[box_collider([0.3, 1.2, runs_z * 6])]),
    ])
    return obj(name, children=[obj("Fences", children=fences), collider,
                               obj("Animals", children=animals)])


def mud_patch(name, x, z, r):
    return obj(name, pos=[x, 0, z], children=[
        shape("Mud", "Cylinder", [0, 0.012, 0], [r * 2, 0.004, r * 1.6], "mud", shadows=False),
        shape("Puddle", "Cylinder", [r * 0.2, 0.02, -r * 0.1], [r * 0.8, 0.004, r * 0.5], None,
              material="materials/world/water.material.json", shadows=False),
        obj("Soft Ground", tag="Offroad", pos=[0, 0.5, 0], comps=[
            box_collider([r * 1.8, 1.2, r * 1.4], trigger=True), comp("GripZone", {"grip": 0.8})]),
    ])
