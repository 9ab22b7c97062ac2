"""The level scene: every farming and tug-of-war level, both vehicle models, the farmer, the
cameras and the session controller. Positions are in world coordinates; each level's objects
sit under its level object, which stays at the origin."""

import math

import models as m
import ui_level
import world
from gen import box_collider, call, comp, fill, image, label, mix, obj, panel, prefab, rect, rgb, shape, text

SPACING = 0.83  # metres between field cells
CELLS = 26      # cells along each side of a field

# ---------------------------------------------------------------- data


def yaw_vec(yaw, x, z):
    """A local offset (x right, z ahead) turned by a heading in degrees."""
    r = math.radians(yaw)
    return (x * math.cos(r) + z * math.sin(r), -x * math.sin(r) + z * math.cos(r))


class Level:
    """One farming level as a designer describes it; every argument by name."""

    def __init__(self, *, index, name, reward, tool, cells, origin, yaw, start, vehicle="",
                 attached="", field="", delivery_line="", timer=None, cutscene=None,
                 delivery=None, step=None, torque=(200, 1600), camera=(12, 6.5)):
        self.index = index        # its place in FARMING: the level's number in the game
        self.reward = reward      # coins a win pays
        self.name = name
        self.tool = tool          # plough, seeder, baler, harvester, trailer
        self.cells = cells        # cell prefab kind, or None for a delivery
        self.origin = origin      # (x, z) of the tractor's spawn
        self.yaw = yaw            # degrees the level faces (a multiple of 90)
        # The objective box's lines: at the start, on climbing in, with the implement attached,
        # on entering the field, at the delivery point ("" shows nothing).
        self.dialogue = (start, vehicle, attached, field, delivery_line)
        self.timer = timer        # seconds of the countdown, or None
        self.cutscene = cutscene  # (name, seconds) flown at the first line in the cab
        self.delivery = delivery  # (x, z) of the delivery point
        self.step = step          # cropProgress of the cells
        self.torque = torque
        self.camera = camera

    def at(self, x, z):
        dx, dz = yaw_vec(self.yaw, x, z)
        return (self.origin[0] + dx, self.origin[1] + dz)


def check_indices(levels, table):
    """A level's index is its place in its list: saves and the menu's cards count on it."""
    for place, lv in enumerate(levels):
        if lv.index != place:
            raise SystemExit("%s: level %r has index %d but is number %d in the list"
                             % (table, lv.name, lv.index, place))


FARMING = [
    Level(index=0, name="Plough the Field", reward=800, tool="plough", cells="plough",
          origin=(0, -14), yaw=180, cutscene=("Farm Fly-over", 5.0),
          start="Walk over to your tractor and climb in.",
          vehicle="Tap START to fire up the engine.",
          attached="The plough is on! Drive over to the field.",
          field="Drive up and down until the whole field is ploughed."),
    Level(index=1, name="Sow the Seed", reward=1000, tool="seeder", cells="sow",
          origin=(40, -2), yaw=90,
          start="The field is ploughed and ready. Hop in your tractor.",
          vehicle="Start the engine and fetch the seeder.",
          attached="Seeder hitched. Drive over to the field.",
          field="Sow every row. Seed sacks drop behind you as you go."),
    Level(index=2, name="Make Hay Bales", reward=1200, tool="baler", cells="bale",
          origin=(-40, -2), yaw=270, step=0.0045,
          start="The hay is cut and dry. Climb into your tractor!",
          vehicle="Start up and pick up the baler.",
          attached="Baler ready. Drive over to the meadow.",
          field="Drive over the hay rows. Every third row makes a bale."),
    Level(index=3, name="Harvest the Wheat", reward=1500, tool="harvester", cells="harvest",
          origin=(-6, 42), yaw=0, torque=(240, 1600), camera=(14, 7.5),
          start="The wheat is golden. Get in your tractor!",
          vehicle="Start the engine and hitch the harvester.",
          attached="Harvester on. Drive over to the wheat.",
          field="Cut all the wheat and watch the trailer fill up!"),
    Level(index=4, name="Deliver the Load", reward=1800, tool="trailer", cells=None,
          origin=(34, -34), yaw=270, delivery=(-16, 12), cutscene=("To the Barn", 5.0),
          torque=(240, 1600), camera=(14, 7.5),
          start="The barn is waiting for a load of bales. Get in!",
          vehicle="Start the engine and hitch the trailer.",
          attached="Trailer hitched. Follow the line to the barn door.",
          delivery_line="Drive the trailer into the barn doorway."),
    Level(index=5, name="Beat the Rain", reward=2500, tool="plough", cells="plough",
          origin=(48, -50), yaw=180, timer=300,
          start="Rain is coming! Plough the field before the clock runs out.",
          vehicle="Quick, start the engine!",
          attached="Plough on. Hurry to the field!",
          field="Plough it all before the clock hits zero!"),
]
check_indices(FARMING, "FARMING")

TOOL_ART = {"plough": m.plough, "seeder": m.seeder, "baler": m.baler,
            "harvester": m.harvester, "trailer": m.trailer_parts}


# What the fail screen says, by what lost the level.
TIME_UP = "Time ran out before the field was done."
TIME_UP_TUG = "Time ran out before you won the pull."
PULLED_OVER = "Your rival pulled you over the line."

GAP = 12.0   # metres from the arena's centre to each tractor
LINE = 4.0   # metres from the centre to each line


class Tug:
    """One tug-of-war level; every argument by name."""

    def __init__(self, *, index, name, reward, centre, mass, torque, pull, start, grip=None,
                 timer=None):
        self.index = index    # its place in TUG: the level's number in the game
        self.reward = reward  # coins a win pays
        self.name = name
        self.centre = centre  # (x, z) of the arena
        self.mass = mass      # kg of the rival's tractor
        self.torque = torque  # the rival's engine torque
        self.pull = pull      # the rival's throttle, 0..1
        self.grip = grip      # share of a tyre's grip on the arena, or None: dry
        self.timer = timer    # seconds of the countdown, or None
        self.dialogue = (start, "", "", "", "")  # only the start line is shown


# Both tractors pull in their low range (the match gears them this many times lower), so a
# tractor's full pull comes near what its tyres can hold on dry grass, and past it on wet.
LOW_RANGE = 4.0

TUG = [
    Tug(index=0, name="Friendly Pull", reward=1000, centre=(-90, -90), mass=2300, torque=115,
        pull=0.88, start="Tug of war! Start the engine and pull with full throttle."),
    Tug(index=1, name="Muddy Meadow", reward=1500, centre=(-90, -135), mass=2600, torque=45,
        pull=0.88, grip=0.45,
        start="Wet ground! If your wheels spin, ease off the gas a little."),
    Tug(index=2, name="The Champion", reward=2500, centre=(-135, -112), mass=2900, torque=125,
        pull=0.93, timer=90,
        start="The champion! Drag them over your line before the time runs out."),
]
check_indices(TUG, "TUG")


# The level cards of the menu's lists (menu.py lays them out): their width, the gap between
# them and the padding at the row's ends. A list's content is as wide as its row and centred
# in its view; the mode asset's insets say so.
CARD_WIDTH, CARD_GAP, ROW_PAD = 270, 26, 20


def row_width(count):
    return 2 * ROW_PAD + count * CARD_WIDTH + (count - 1) * CARD_GAP


def write_data(out):
    """Data assets of the level scene: setup, mode lists, paint sets, tools, dialogues."""
    out.record("data/setup.asset.json", "SetupSO",
               {"sVehicleIndex": 0, "sModeIndex": 0, "sLevelIndex": 0})
    # The level buttons' children: 0 is the face of the button, then these (menu.py).
    common = {"useLevelStatus": True, "hasSeparateLevelNumber": True, "levelNumberChildCount": 1,
              "hasLevelLock": True, "levelLockChildCount": 2, "hasCurrentLevel": True,
              "currentLevelChildCount": 3, "hasLevelComplete": True, "levelCompleteChildCount": 4,
              "scrollSoundDelay": 0.1, "hasLevelReward": True, "levelRewardChildCount": 6}
    def insets(count):
        half = -row_width(count) / 2
        return {"ContentLeft": half, "ContentRight": half}
    out.record("data/modes/farming.asset.json", "LevelSelectSO",
               dict(totalLevels=len(FARMING), prefName="FarmingLevelsUnlocked",
                    levelRewards=[lv.reward for lv in FARMING], **common, **insets(len(FARMING))))
    out.record("data/modes/tugofwar.asset.json", "LevelSelectSO",
               dict(totalLevels=len(TUG), prefName="TugOfWarLevelsUnlocked",
                    levelRewards=[t.reward for t in TUG], **common, **insets(len(TUG))))
    # Paint sets: model A's body (sets 0 and 1), model B's body and trim (2+3, 4+5).
    paints = [("a_red", "tractorRed", "materials/vehicles/tractor_a_body.material.json"),
              ("a_green", "tractorGreen", "materials/vehicles/tractor_a_body.material.json"),
              ("b_blue", "tractorBlue", "materials/vehicles/tractor_b_body.material.json"),
              ("b_blue_trim", "barnTrim", "materials/vehicles/tractor_b_trim.material.json"),
              ("b_yellow", "tractorYellow", "materials/vehicles/tractor_b_body.material.json"),
              ("b_yellow_trim", "tyre", "materials/vehicles/tractor_b_trim.material.json")]
    for i, (name, colour, material) in enumerate(paints):
        tex = "textures/paint/%s.texture.json" % name
        out.record(tex, "Texture", paint_texture(colour, i))
        out.record("data/paint/paint%d.asset.json" % i, "TextureMaterialSO",
                   {"texture2D": tex, "material": material})
    for lv in FARMING:
        out.record(tool_asset(lv), "EngineCameraSO", {
            "toolIndex": lv.index, "maxEngineTorque": list(lv.torque),
            "cameraTPSDistance": lv.camera[0], "cameraTPSHeight": lv.camera[1]})
        out.record(dialogue_asset("farming", lv.index), "DialogueSO", dialogue(lv.dialogue))
    for t in TUG:
        out.record(dialogue_asset("tugofwar", t.index), "DialogueSO", dialogue(t.dialogue))


def paint_texture(colour, seed):
    base = rgb(colour)
    return {"kind": "Noise", "width": 32, "height": 32, "scale": 4, "seed": 40 + seed,
            "colorA": mix(base, [0, 0, 0], 0.08), "colorB": mix(base, [1, 1, 1], 0.06)}


def dialogue(lines):
    keys = ["startDialogue", "vehicleEnterDialogue", "machineAttachedDialogue",
            "fieldEnterDialogue", "cargoDeliveryDialogue"]
    return dict(zip(keys, lines))


def tool_asset(lv):
    return "data/tools/%s_level%d.asset.json" % (lv.tool, lv.index + 1)


def dialogue_asset(mode, index):
    return "data/levels/%s_%d.asset.json" % (mode, index + 1)


# ---------------------------------------------------------------- cells


CELL_PREFABS = {k: "prefabs/cells/%s.prefab.json" % k for k in ("plough", "sow", "bale", "harvest")}
CELL_LEFT = "prefabs/fx/cell_left.prefab.json"  # over each cell left once most are done


def cell_left():
    """A glowing tile on the cell and a beam above it, seen from across the field, bobbing."""
    glow = "materials/fx/marker.material.json"
    bob = {"length": 1.6, "loop": True, "tracks": [{"path": "Beam", "property": "position", "keys": [
        {"time": 0, "value": [0, 1.5, 0]}, {"time": 0.8, "value": [0, 1.75, 0]},
        {"time": 1.6, "value": [0, 1.5, 0]}]}]}
    return obj("Cell Left", comps=[comp("ClipAnimation", {"clip": bob})], children=[
        shape("Tile", "Box", [0, 0.16, 0], [0.7, 0.04, 0.7], None, material=glow, shadows=False),
        shape("Beam", "Cylinder", [0, 1.5, 0], [0.2, 1.0, 0.2], None, material=glow, shadows=False)])


def write_cells(out):
    out.prefab(CELL_LEFT, cell_left())
    trigger = box_collider([0.8, 1.0, 0.8], center=[0, 0.5, 0], trigger=True, id="box")

    def cell(kind, fields, children, extra=None, root_mesh=None, scale=None):
        comps = [trigger, comp("FarmableCell", dict(cellType=kind, bCollider="box", **fields))]
        if root_mesh:
            comps.insert(0, root_mesh)
        comps += extra or []
        return obj("Cell", tag="Grid", scale=scale, comps=comps, children=children)

    # Each look of a cell is one box (its ridges and rows are its material's stripes): a worked
    # field draws as many boxes as an unworked one.
    furrows = "materials/world/furrows.material.json"
    sown = "materials/world/sown.material.json"
    out.prefab(CELL_PREFABS["plough"], cell("Simple", {"upperObj": "upper", "belowObj": "below"}, [
        shape("Stubble", "Box", [0, 0.05, 0], [0.8, 0.1, 0.8], "meadow", id="upper"),
        shape("Furrows", "Box", [0, 0.04, 0], [0.82, 0.08, 0.82], None, material=furrows,
              shadows=False, id="below", active=False)]))
    out.prefab(CELL_PREFABS["sow"], cell("Spawner", {"upperObj": "upper", "belowObj": "below"}, [
        shape("Ploughed", "Box", [0, 0.045, 0], [0.82, 0.09, 0.82], None, material=furrows,
              shadows=False, id="upper"),
        shape("Sown", "Box", [0, 0.03, 0], [0.82, 0.06, 0.82], None, material=sown, shadows=False,
              id="below", active=False)]))
    tween = comp("TweenAnimation", {"type": "ScaleTo", "amount": [0.05, 0.05, 0.05],
                                    "duration": 0.35, "ease": "InBack"})
    out.prefab(CELL_PREFABS["bale"], cell("Collectible", {"spawnTotal": 3, "cropProgress": 0.0045}, [
        shape("Windrow", "Box", [0, 0.12, 0], [0.7, 0.24, 0.86], "straw"),
        shape("Stubble", "Box", [0, 0.03, 0], [0.82, 0.06, 0.82], "hay", shadows=False)],
        extra=[tween]))
    # The harvest hides the cell's own mesh, so the standing wheat, ears and all, is that mesh
    # (half of its height below the ground); the stubble it leaves stands inside it until then.
    out.prefab(CELL_PREFABS["harvest"], cell("TrailerCollectible", {"animName": "Load"}, [
        shape("Stubble", "Box", [0, 0.07 / 1.8, 0], [1.0, 0.14 / 1.8, 1.0], mix("hay", "soil", 0.4),
              shadows=False)],
        root_mesh=comp("MeshRenderer", {"mesh": "Box", "material": "materials/world/wheat.material.json"}),
        scale=[0.8, 1.8, 0.8]))


# ---------------------------------------------------------------- vehicles


def mounted_tool(lv, model_tag):
    """The implement of a level as the tractor carries it (inactive until it is attached)."""
    t = lv.tool
    n = lv.index
    ids = "%s_t%d_" % (model_tag, n)
    art = TOOL_ART[t]()
    comps = []
    kids = []
    z = -2.7 if t in ("plough", "seeder") else (-3.4 if t == "baler" else -3.2)
    working = {"plough": ([3.2, 1.0, 1.2], [0, 0.2, -0.2]), "seeder": ([3.0, 1.0, 1.0], [0, 0.2, 0]),
               "baler": ([2.4, 1.0, 1.0], [0, 0.2, 1.0]), "harvester": ([3.2, 1.0, 1.0], [0, 0.2, 0.6]),
               "trailer": ([2.2, 1.6, 4.0], [0, 0.8, -1.6])}[t]
    # The trailer must be seen by the delivery point at once; the others by the cells only
    # once they are in their field.
    comps.append(box_collider(working[0], center=working[1], trigger=True, id=ids + "work",
                              enabled=(t == "trailer")))
    tool = {"_engineCameraSO": tool_asset(lv), "_particlesContainer": ids + "fx",
            "_audioSource": ids + "sound"}
    fx = [obj("Dust", pos=[0, 0.3, -0.5], comps=[comp("ParticleSystem", dust(t))])]
    if t == "seeder":
        kids.append(obj("Drops", comps=[comp("Spawner", {"spawnObj": "prefabs/props/seed_sack.prefab.json",
                                                         "spawnPosition": ids + "drop"}, id=ids + "spawner")]))
        kids.append(obj("Drop Point", id=ids + "drop", pos=[0.9, 0.2, -1.2]))
        tool["spawner"] = ids + "spawner"
    if t == "baler":
        kids.append(obj("Drops", comps=[comp("Spawner", {"spawnObj": "prefabs/props/bale_drop.prefab.json",
                                                         "spawnPosition": ids + "drop"}, id=ids + "spawner")]))
        kids.append(obj("Drop Point", id=ids + "drop", pos=[0, 0.0, -1.8]))
        tool["spawner"] = ids + "spawner"
    if t == "harvester":
        comps.append(comp("Animator", {"controller": "anim/tools/harvester.controller.json"},
                          id=ids + "anim"))
        comps.append(comp("TrailerInteraction", {
            "bundle01": {"bundles": [ids + "grain%d" % i for i in range(12)]},
            "bundle02": {"bundles": []}}))
        tool["_animator"] = ids + "anim"
        # The trailer it fills, behind it.
        grain = []
        for i in range(12):
            gx = -0.55 + (i % 3) * 0.55
            gz = -0.6 - (i // 3 % 2) * 1.4
            gy = 0.25 + (i // 6) * 0.35
            grain.append(shape("Grain %d" % (i + 1), "Sphere", [gx, gy, gz], [1.0, 0.55, 1.3], "wheat",
                               id=ids + "grain%d" % i))
            grain[-1]["active"] = False
        kids.append(obj("Grain Trailer", pos=[0, 0, -3.0], children=m.trailer_parts() + [
            obj("Load", pos=[0, 1.0, -0.5], children=grain)]))
    if t == "trailer":
        comps.append(comp("Animator", {"controller": "anim/tools/trailer.controller.json"},
                          id=ids + "anim"))
        tool["_animator"] = ids + "anim"
        tool["animationName"] = "Unload"
        art[-1]["children"].append(obj("Bales", pos=[0, 0.1, -1.7], children=[
            prefab(world.PREFABS["bale_square"], "Bale %d" % (i + 1),
                   pos=[-0.6 + (i % 2) * 1.2, 0.07 + (i // 4) * 0.7, 1.05 - (i // 2 % 2) * 1.9])
            for i in range(8)]))
    comps.append(comp("AudioSource", {"clip": "audio/sfx/%s_work.ogg" % (
        "plough" if t in ("plough", "seeder") else "machine"), "loop": True, "playOnEnable": False,
        "volume": 0.5}, id=ids + "sound"))
    comps.append(comp("FarmingTool", tool))
    kids.append(obj("Effects", id=ids + "fx", active=False, children=fx))
    return obj("%s (level %d)" % (t.title(), n + 1), id=ids + "tool", active=False,
               pos=[0, -0.5, z], comps=comps, children=art + kids)


def dust(tool):
    colour = {"plough": "soil", "seeder": "soilLight", "baler": "straw", "harvester": "wheat",
              "trailer": "soilLight"}[tool]
    return {"rate": 24, "lifetime": 1.4, "speed": 1.2, "size": 0.5, "endSize": 1.6, "spread": 40,
            "gravity": -0.3, "color": rgb(colour, 0.7), "endColor": rgb(colour, 0.0),
            "maxParticles": 200, "seed": 5}


def vehicle(model, index):
    """A drivable tractor of one model with its implements, entry trigger and driver."""
    tag = "va" if model == "a" else "vb"
    if model == "a":
        parts, wheels = m.tractor_a(ids=tag)
        body = {"size": [1.9, 1.0, 3.7], "center": [0, 0.55, 0.15]}
        ctl = {"maxEngineTorque": 170, "maxSpeed": 13, "wheelRadius": 0.45, "rearWheelRadius": 0.75,
               "wheelDrive": "Rear", "gearRatios": [6.0, 4.2, 3.0], "finalDriveRatio": 4.0,
               "frictionSlip": 1.6, "steerAngle": 38, "highSpeedSteerAngle": 20,
               "tpsDistance": 10, "tpsHeight": 5, "engineMaxPitch": 1.5}
        mass, com = 2500, [0, 0.15, 0.0]
    else:
        parts, wheels = m.tractor_b(ids=tag)
        body = {"size": [2.0, 1.2, 4.2], "center": [0, 0.65, 0.3]}
        ctl = {"maxEngineTorque": 160, "maxSpeed": 14, "wheelRadius": 0.62, "wheelDrive": "All",
               "gearRatios": [6.5, 4.5, 3.2], "finalDriveRatio": 4.0, "frictionSlip": 1.7,
               "steerAngle": 34, "highSpeedSteerAngle": 18, "tpsDistance": 11, "tpsHeight": 5.5,
               "engineMinPitch": 0.6, "engineMaxPitch": 1.35}
        mass, com = 3200, [0, 0.2, 0.1]
    ctl.update({"runEngineAtStart": False, "frontLeftWheel": tag + "wFL", "frontRightWheel": tag + "wFR",
                "rearLeftWheel": tag + "wRL", "rearRightWheel": tag + "wRR",
                "engineSound": "audio/sfx/engine_loop.ogg", "engineIdleVolume": 0.35,
                "engineMinVolume": 0.5, "engineMaxVolume": 0.9, "suspensionRestLength": 0.3,
                "suspensionStiffness": 40, "brakeTorque": 2500})
    tools = [mounted_tool(lv, tag) for lv in FARMING]
    for w in wheels[2:]:  # the rear tyres throw water and mud
        w["components"].append(comp("SphereCollider", {"radius": 0.5, "isTrigger": True}))
        w["components"].append(comp("TyreWaterEffect", {"waterParticlesGO": w["id"] + "Splash",
                                                        "offroadParticlesGO": w["id"] + "Mud"}))
        w.setdefault("children", []).extend([
            obj("Splash", id=w["id"] + "Splash", active=False, rot=[0, 0, -90], comps=[
                comp("ParticleSystem", {"rate": 30, "lifetime": 0.8, "speed": 3, "size": 0.35,
                                        "endSize": 0.8, "spread": 35, "gravity": 6,
                                        "color": rgb("water", 0.8), "endColor": [1, 1, 1, 0],
                                        "seed": 9})]),
            obj("Mud", id=w["id"] + "Mud", active=False, rot=[0, 0, -90], comps=[
                comp("ParticleSystem", {"rate": 20, "lifetime": 0.9, "speed": 2.5, "size": 0.3,
                                        "endSize": 0.6, "spread": 30, "gravity": 5,
                                        "color": rgb("mud", 0.9), "endColor": rgb("mud", 0),
                                        "seed": 10})])])
    driver = obj("Driver", id=tag + "driver", active=False,
                 pos=[0, 0.4, -0.95] if model == "a" else [0, 0.72, -0.9],
                 children=m.farmer_parts(seated=True))
    return obj("Tractor " + model.upper(), id="vehicle_" + model, active=False, tag="Player",
               comps=[comp("RigidBody", {"mass": mass, "centerOfMass": com, "angularDamping": 0.3}),
                      comp("BoxCollider", body),
                      comp("VehicleController", ctl),
                      comp("FarmInteraction", {"farmingTools": [tag + "_t%d_tool" % lv.index
                                                                for lv in FARMING]}),
                      comp("OceanEffector", {"oceanParticles": tag + "wake"})],
               children=[obj("Model", children=parts)] + wheels + [
                   driver,
                   obj("Entry Trigger", pos=[-1.9, 0.4, -0.5], comps=[
                       box_collider([1.4, 2.0, 2.6], trigger=True),
                       comp("VehicleEnter", {"driver": tag + "driver"})]),
                   obj("Wake", id=tag + "wake", active=False, pos=[0, -0.3, 0], comps=[
                       comp("ParticleSystem", {"rate": 40, "lifetime": 1.2, "speed": 2, "size": 0.6,
                                               "endSize": 1.4, "spread": 70, "gravity": 3,
                                               "color": rgb("water", 0.7), "endColor": [1, 1, 1, 0],
                                               "seed": 11})]),
               ] + tools)


# ---------------------------------------------------------------- farming levels


def farming_level(lv):
    n = lv.index
    p = "fl%d" % n
    ox, oz = lv.origin
    kids = []
    # Spawn points: the tractor at the level's origin, the farmer a little behind and aside.
    kids.append(obj("Vehicle Spawn", id=p + "Vehicle", pos=[ox, 0.5, oz], rot=[0, lv.yaw, 0]))
    # Far enough that the start line is read on the way, facing the tractor.
    fx, fz = lv.at(-7.5, -7.5)
    kids.append(obj("Farmer Spawn", id=p + "Farmer", pos=[fx, 0, fz], rot=[0, lv.yaw + 40, 0]))
    ex, ez = lv.at(-1.9, -0.5)
    kids.append(obj("Enter Marker", id=p + "Enter", pos=[ex, 0, ez], children=m.marker_ring()))
    # The implement's pick-up point.
    tx, tz = lv.at(0, 26)
    loose = obj("Loose " + lv.tool.title(), id=p + "Loose", pos=[tx, 0, tz], rot=[0, lv.yaw, 0],
                children=TOOL_ART[lv.tool]())
    tools = [None] * lv.index + [p + "Loose"]
    kids.append(obj("Tool Point", children=[
        loose,
        obj("Tool Marker", id=p + "ToolMarker", pos=[tx, 0, tz - 0.0], children=m.marker_ring("go") + [
            obj("Sparkles", pos=[0, 0.3, 0], comps=[comp("ParticleSystem", {
                "rate": 8, "lifetime": 1.6, "speed": 0.8, "size": 0.25, "endSize": 0.05,
                "spread": 60, "gravity": -0.4, "color": rgb("goldLight", 0.9),
                "endColor": rgb("gold", 0), "seed": 3})])]),
        obj("Tool Trigger", id=p + "ToolTrigger", pos=[tx, 1, tz], comps=[
            box_collider([4.5, 2, 4.5], trigger=True),
            comp("ToolActivator", {"toolSO": tool_asset(lv), "tools": tools,
                                   "particleObj": p + "ToolMarker", "trigger": p + "ToolTrigger",
                                   "rotationAfterTool": lv.yaw}, id=p + "Tool")]),
    ]))
    # Guidance: to the implement, then on to the field.
    kids.append(guidance(p + "Pre", "Line To The Tool", [lv.at(0, 2), lv.at(0, 14), lv.at(0, 25)]))
    if lv.cells:
        area, entry = field(lv, p)
        kids.append(area)
        kids.append(guidance(p + "Post", "Line To The Field", [lv.at(0, 27), lv.at(0, 33), entry]))
    else:
        area, entry = delivery(lv, p)
        kids.append(area)
        kids.append(guidance(p + "Post", "Line To The Barn", delivery_route(lv, entry), vanish=False))
    cutscenes = []
    if lv.cutscene:
        cutscenes.append(cutscene(lv, p))
    kids.append(obj("Cutscenes", id=p + "Cuts", active=False, children=cutscenes))
    info = {"vehicleSpawnPosition": p + "Vehicle", "characterSpawnPosition": p + "Farmer",
            "useTimer": lv.timer is not None, "countdownSeconds": lv.timer or 0, "winDelay": 4, "enterParticles": p + "Enter",
            "farmingArea": p + "Area", "toolActivator": p + "Tool", "preToolLR": p + "Pre",
            "postToolLR": p + "Post", "dialogueSO": dialogue_asset("farming", n),
            "cutsceneContainer": p + "Cuts",
            "levelCutScenes": [{"cutsceneObj": p + "Cut0", "duration": lv.cutscene[1]}] if lv.cutscene else []}
    comps = [comp("LevelInfo", info)]
    if lv.timer:
        # The clock only shows the time; running out of it fails the level.
        comps.append(comp("CustomEvents", {"DelayEventTime": lv.timer,
                                           "EventAfterTime": [call("gm", "LevelFailedBecause", TIME_UP)]}))
    return obj("Level %d: %s" % (n + 1, lv.name), id=p, active=False, comps=comps, children=kids)


def field_origin(lv):
    """The corner of the field's grid: the field lies ahead of the pick-up point."""
    cx, cz = lv.at(0, 51)
    half = (SPACING + SPACING * CELLS) / 2
    return cx - half, cz - half


def field(lv, p):
    x0, z0 = field_origin(lv)
    size = SPACING * CELLS
    mid = (SPACING + size) / 2
    ex, ez = lv.at(0, 38.5)
    base = {"plough": "soil", "sow": "soilDark", "bale": "hay", "harvest": "hay"}[lv.cells]
    f = {"cellTemplate": CELL_PREFABS[lv.cells], "width": CELLS, "depth": CELLS,
         "width_Space": SPACING, "depth_Space": SPACING}
    cells = obj("Field", tag="Farm", pos=[x0, 0, z0], comps=[
        box_collider([size + 1.2, 2.0, size + 1.2], center=[mid, 1.0, mid], trigger=True),
        comp("GridGenerator", f), comp("FinishFarming"), comp("SimpleLevelWin"),
        comp("FieldHighlight", {"marker": CELL_LEFT, "fromProgress": 0.85})], children=[
        obj("Entry Marker", pos=[ex - x0, 0, ez - z0], children=m.marker_ring("go")),
        shape("Field Base", "Box", [mid, -0.01, mid], [size + 0.6, 0.02, size + 0.6], base, shadows=False),
        obj("Edge Posts", children=[
            shape("Post %d" % i, "Box", [px, 0.5, pz], [0.15, 1.0, 0.15], "wood")
            for i, (px, pz) in enumerate(((-0.4, -0.4), (size + 1.2, -0.4), (-0.4, size + 1.2),
                                          (size + 1.2, size + 1.2)))]),
        field_edge(size),
    ])
    return obj("Farming Area", id=p + "Area", children=[cells]), (ex, ez)


def field_edge(size):
    """The field's edge drawn on the ground from post to post: where the work starts and ends."""
    lo, hi = -0.4, size + 1.2
    mid, length = (lo + hi) / 2, hi - lo + 0.3
    sides = [("North", [mid, 0.03, hi], [length, 0.06, 0.3]), ("South", [mid, 0.03, lo], [length, 0.06, 0.3]),
             ("East", [hi, 0.03, mid], [0.3, 0.06, length]), ("West", [lo, 0.03, mid], [0.3, 0.06, length])]
    return obj("Edge", children=[shape("Edge " + name, "Box", pos, scale, "barnTrim", shadows=False)
                                 for name, pos, scale in sides])


def delivery(lv, p):
    dx, dz = lv.delivery
    point = obj("Delivery Point", pos=[dx, 0, dz], comps=[
        box_collider([4.5, 3.0, 4.0], center=[0, 1.5, 0], trigger=True), comp("SimpleLevelWin")],
        children=m.marker_ring("go"))
    return obj("Farming Area", id=p + "Area", children=[point]), (dx, dz)


def delivery_route(lv, entry):
    """From the pick-up point round the yard to the barn door."""
    return [lv.at(0, 27), lv.at(0, 36), (10, -2), (-4, 2), (-14, 4), (entry[0], entry[1] - 2)]


def guidance(id_, name, points, vanish=True):
    """A guidance line through points on the ground: it follows the tractor, shows only the
    way ahead and (vanish) goes once its end is reached. No pulse: the pulse paints the line
    white and grey over its own yellow."""
    pts = [[round(x, 2), 0.15, round(z, 2)] for x, z in points]
    kids = [obj("Point %d" % (i + 1), id="%sP%d" % (id_, i), pos=[round(x, 2), 0, round(z, 2)])
            for i, (x, z) in enumerate(points)]
    return obj(name, id=id_, comps=[
        comp("LineRenderer", {"positions": pts, "width": 0.4, "color": [1, 0.95, 0.35, 0.95]},
             id=id_ + "Line"),
        comp("LineRendererPathDrawer", {"useVehicleTransform": True, "blinkPath": False,
                                        "disableOnEnd": vanish, "lineRenderer": id_ + "Line",
                                        "PathHeightOffset": 0.15, "distance": 3.0,
                                        "points_objs": [k["id"] for k in kids]})],
        children=kids)


def cutscene(lv, p):
    """A camera flown over the level while play is held."""
    name, seconds = lv.cutscene
    if lv.index == 0:
        keys = [(0, [-30, 26, -40], [28, 40, 0]), (seconds * 0.5, [0, 30, -52], [34, 0, 0]),
                (seconds, [30, 24, -40], [30, -40, 0])]
    else:
        keys = [(0, [30, 14, -40], [18, -60, 0]), (seconds * 0.6, [4, 16, -8], [22, -40, 0]),
                (seconds, [-8, 10, 0], [14, 0, 0])]
    clip = {"length": seconds, "tracks": [
        {"path": "", "property": "position", "keys": [{"time": t, "value": v} for t, v, _ in keys]},
        {"path": "", "property": "rotation", "keys": [{"time": t, "value": r} for t, _, r in keys]}]}
    return obj(name, id=p + "Cut0", active=False, pos=keys[0][1], rot=keys[0][2], comps=[
        comp("Camera", {"fieldOfView": 55, "farClip": 600, "clearColor": rgb("sky", 1), "depth": 2}),
        comp("ClipAnimation", {"clip": clip})])


# ---------------------------------------------------------------- tug of war


def tug_level(t):
    n = t.index
    p = "tw%d" % n
    cx, cz = t.centre
    kids = [obj("Vehicle Spawn", id=p + "Vehicle", pos=[cx, 0.5, cz + GAP], rot=[0, 0, 0])]
    opp = opponent(t, p)
    kids.append(opp)
    kids.append(obj("Rope", comps=[comp("LineRenderer", {"width": 0.12, "color": rgb("straw", 1)},
                                        id=p + "RopeLine")]))
    # The lines: dragging the rival over yours wins, being dragged over theirs loses.
    kids.append(obj("Your Line", id=p + "YourLine", pos=[cx, 0, cz + LINE], children=[
        shape("Paint", "Box", [0, 0.02, 0], [12, 0.02, 0.35], "barnTrim", shadows=False),
        obj("Trigger", pos=[0, 1, 0], comps=[
            box_collider([12, 2, 0.4], trigger=True),
            comp("CustomEvents", {"TriggerTagToDetect": "Opponent", "TriggerEnteredEvent": [
                call(p + "Win", "LevelWin"), call(p + "Match", "Stop")]})])]))
    kids.append(obj("Their Line", id=p + "TheirLine", pos=[cx, 0, cz - LINE], children=[
        shape("Paint", "Box", [0, 0.02, 0], [12, 0.02, 0.35], "stop", shadows=False),
        obj("Trigger", pos=[0, 1, 0], comps=[
            box_collider([12, 2, 0.4], trigger=True),
            comp("CustomEvents", {"TriggerTagToDetect": "Player", "TriggerEnteredEvent": [
                call("gm", "LevelFailedBecause", PULLED_OVER), call(p + "Match", "Stop")]})])]))
    kids.append(shape("Centre Mark", "Box", [cx, 0.02, cz], [12, 0.02, 0.12], "accent", shadows=False))
    # The crowd: bales to sit on and a few farmers cheering.
    crowd = []
    for side in (-1, 1):
        for i in range(4):
            crowd.append(prefab(world.PREFABS["bale_square"], "Bench %d" % (len(crowd) + 1),
                                pos=[cx + side * 11, 0, cz - 9 + i * 6], rot=[0, 90, 0]))
        for i in range(3):
            crowd.append(obj("Spectator %d" % (len(crowd) + 1), pos=[cx + side * 12.5, 0, cz - 8 + i * 8],
                             rot=[0, -90 * side, 0], comps=[
                                 comp("Animator", {"controller": "anim/people/spectator.controller.json"},
                                      id=p + "spec%d%d" % (side + 1, i)),
                                 comp("FarmerAnimator", {"_animator": p + "spec%d%d" % (side + 1, i),
                                                         "totalClips": 2})],
                             children=m.farmer_parts()))
    kids.append(obj("Crowd", children=crowd))
    if t.grip:
        kids.append(obj("Wet Ground", pos=[cx, 0, cz + GAP + 5], children=[
            shape("Mud", "Cylinder", [0, 0.012, 0], [10, 0.004, 26], "mud", shadows=False),
            shape("Puddle", "Cylinder", [0.8, 0.02, 2], [4, 0.004, 8], None,
                  material="materials/world/water.material.json", shadows=False),
            obj("Slippery", tag="Offroad", pos=[0, 0.5, 0], comps=[
                box_collider([9, 1.2, 24], trigger=True), comp("GripZone", {"grip": t.grip})])]))
    kids.append(obj("Referee", id=p + "Win", comps=[comp("SimpleLevelWin")]))
    comps = [comp("LevelInfo", {"vehicleSpawnPosition": p + "Vehicle", "useTimer": t.timer is not None,
                                "countdownSeconds": t.timer or 0, "winDelay": 3, "dialogueSO": dialogue_asset("tugofwar", n),
                                "cutsceneContainer": p + "Cuts"}),
             comp("TugOfWar", {"opponent": p + "Opp", "rope": p + "Rope", "ropeLine": p + "RopeLine",
                               "pull": t.pull, "startDelay": 3.0, "rampTime": 0.8, "surge": 0.12,
                               "surgePeriod": 6, "groundDrag": 0.9, "lowRange": LOW_RANGE,
                               "yourLine": p + "YourLine", "theirLine": p + "TheirLine",
                               "meter": p + "Meter", "status": p + "Status",
                               "statusPanel": p + "StatusPanel", "you": p + "You", "youHeight": 2.6},
                  id=p + "Match")]
    if t.timer:
        comps.append(comp("CustomEvents", {"DelayEventTime": t.timer, "EventAfterTime": [
            call("gm", "LevelFailedBecause", TIME_UP_TUG), call(p + "Match", "Stop")]}))
    kids.append(obj("Cutscenes", id=p + "Cuts", active=False))
    kids.append(tug_hud(p))
    return obj("Tug %d: %s" % (n + 1, t.name), id=p, active=False, comps=comps, children=kids)


def tug_hud(p):
    """What the player reads during a match, under the level's own screens: who is winning (the
    knob is the rope's flag: it moves towards the side that is pulling it over), the countdown
    and wheelspin warnings beside the player's tag, and which tractor is theirs."""
    you_colour, rival_colour = rgb("go", 1), rgb("stop", 1)
    meter = obj("Pull Meter", comps=[
        rect((0.5, 1), pos=(0, -125), size=(900, 96), pivot=(0.5, 1)),
        image(rgb("panel", 0.82), radius=40, raycast=False)], children=[
        label("You", "YOU", 40, color=you_colour, rect_comp=rect((0, 0.5), pos=(30, 0), size=(140, 70),
                                                                   pivot=(0, 0.5))),
        label("Rival", "RIVAL", 40, color=rival_colour, rect_comp=rect((1, 0.5), pos=(-30, 0), size=(160, 70),
                                                                         pivot=(1, 0.5))),
        obj("Track", comps=[rect((0.5, 0.5), size=(540, 36)),
                            comp("Slider", {"handleRect": p + "MeterKnob", "direction": "RightToLeft",
                                            "minValue": 0, "maxValue": 1, "value": 0.5,
                                            "interactable": False}, id=p + "Meter")], children=[
            obj("Your Side", comps=[rect((0, 0), (0.5, 1), (0, 0.5), size=(0, 0)),
                                    image(mix(you_colour, [0, 0, 0], 0.25), radius=18, raycast=False)]),
            obj("Their Side", comps=[rect((0.5, 0), (1, 1), (1, 0.5), size=(0, 0)),
                                     image(mix(rival_colour, [0, 0, 0], 0.25), radius=18, raycast=False)]),
            obj("Middle", comps=[rect((0.5, 0.5), size=(6, 56)), image([1, 1, 1, 0.9], raycast=False)]),
            obj("Handle Area", comps=[fill()], children=[
                obj("Knob", id=p + "MeterKnob", comps=[comp("RectTransform", {"sizeDelta": [44, 70]}),
                                                        image(rgb("goldLight", 1), radius=14, raycast=False)])])]),
    ])
    # The count and the warnings stand beside the player's tag, where the player looks: clear
    # of the objective box above (still typing when the engine is started at once) and of the
    # notes at the bottom.
    status = panel("Status", rect((1, 1), pos=(14, 0), size=(540, 88), pivot=(0, 1)),
                   color=rgb("panel", 0.82), radius=40, id=p + "StatusPanel", active=False, children=[
        obj("Text", comps=[fill(), text("", 48, color=rgb("goldLight", 1), id=p + "Status")])])
    you = obj("You Marker", id=p + "YouObj", active=False, comps=[
        comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0],
                               "sizeDelta": [150, 110]}, id=p + "You")], children=[
        obj("Pointer", rot=[0, 0, 45], comps=[rect((0.5, 0), pos=(0, 30), size=(44, 44), pivot=(0.5, 0.5)),
                                              image(rgb("go", 1), radius=6, raycast=False)]),
        panel("Tag", rect((0.5, 1), pos=(0, 0), size=(150, 66), pivot=(0.5, 1)), color=rgb("go", 1),
              radius=33, children=[label("Text", "YOU", 40)]),
        status,
    ])
    return obj("Match Interface", comps=[comp("Canvas", {"sortOrder": -1})],
               children=[meter, you])


def opponent(t, p):
    parts, wheels = m.tractor_b(body="materials/vehicles/rival_body.material.json",
                                trim="materials/vehicles/rival_trim.material.json", ids=p + "o")
    cx, cz = t.centre
    ctl = {"isPlayerVehicle": False, "runEngineAtStart": False, "maxEngineTorque": t.torque,
           "maxSpeed": 20, "wheelRadius": 0.62, "wheelDrive": "All", "gearRatios": [6.5, 4.5, 3.2],
           "finalDriveRatio": 4.0, "frictionSlip": 1.6, "frontLeftWheel": p + "owFL",
           "frontRightWheel": p + "owFR", "rearLeftWheel": p + "owRL", "rearRightWheel": p + "owRR",
           "engineSound": "audio/sfx/engine_loop.ogg", "engineIdleVolume": 0.3,
           "engineMinVolume": 0.4, "engineMaxVolume": 0.7, "engineMinPitch": 0.55,
           "engineMaxPitch": 1.2, "suspensionStiffness": 40, "brakeTorque": 2500}
    return obj("Rival Tractor", id=p + "Opp", tag="Opponent", pos=[cx, 0.5, cz - GAP], rot=[0, 180, 0],
               comps=[comp("RigidBody", {"mass": t.mass, "centerOfMass": [0, 0.2, 0.1], "angularDamping": 0.3}),
                      comp("BoxCollider", {"size": [2.0, 1.2, 4.2], "center": [0, 0.65, 0.3]}),
                      comp("VehicleController", ctl),
                      comp("RopeJoint", {"anchor": [0, 0.1, -1.95], "length": 2 * GAP - 3.6, "spring": 60000,
                                         "damping": 8000, "maxStretch": 0.8}, id=p + "Rope")],
               children=[obj("Model", children=parts)] + wheels + [
                   obj("Driver", pos=[0, 0.72, -0.9], children=m.farmer_parts(seated=True))])


def spectator_controller():
    def arms(a, b, period):
        return [{"path": "Shoulder L", "property": "rotation", "keys": [
                    {"time": 0, "value": [a, 0, 0]}, {"time": period / 2, "value": [b, 0, -20]},
                    {"time": period, "value": [a, 0, 0]}]},
                {"path": "Shoulder R", "property": "rotation", "keys": [
                    {"time": 0, "value": [a, 0, 0]}, {"time": period / 2, "value": [b, 0, 20]},
                    {"time": period, "value": [a, 0, 0]}]}]
    return {"defaultState": "0", "states": [
        {"name": "0", "length": 0.8, "loop": True, "tracks": arms(-160, -120, 0.8)},
        {"name": "1", "length": 1.2, "loop": True, "tracks": arms(0, -70, 1.2)}]}


def tool_controllers(out):
    out.put("anim/tools/harvester.controller.json", {"defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1, "loop": True},
        {"name": "Load", "length": 2.5, "next": "Idle", "tracks": [
            {"path": "Spout", "property": "rotation", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 14, 0]},
                {"time": 2.5, "value": [0, 0, 0]}]}],
         "events": [{"time": 2.4, "function": "LoadBundle01"}]}]})
    out.put("anim/tools/trailer.controller.json", {"defaultState": "Idle", "states": [
        {"name": "Idle", "length": 1, "loop": True},
        {"name": "Unload", "length": 3, "tracks": [
            {"path": "Bed", "property": "rotation", "keys": [
                {"time": 0, "value": [0, 0, 0]}, {"time": 1.5, "value": [-38, 0, 0]},
                {"time": 3, "value": [-38, 0, 0]}]},
            {"path": "Bed/Bales", "property": "position", "keys": [
                {"time": 0, "value": [0, 0.1, -1.7]}, {"time": 1.5, "value": [0, 0.1, -1.9]},
                {"time": 3, "value": [0, -0.4, -3.6]}]}]}]})
    out.put("anim/people/farmer.controller.json", m.walk_controller())
    out.put("anim/people/spectator.controller.json", spectator_controller())


# ---------------------------------------------------------------- the scene


def farmer():
    return obj("Farmer", id="farmer", active=False, comps=[
        comp("RigidBody", {"mass": 70}),
        comp("CapsuleCollider", {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}),
        comp("Animator", {"controller": "anim/people/farmer.controller.json"}, id="farmerAnim"),
        comp("CharacterMovement", {"cameraTransform": "ccam", "joystick": "footStick",
                                   "animator": "farmerAnim", "walkSpeed": 3.2})],
        children=m.farmer_parts())


def cameras():
    return [
        obj("Vehicle Camera", id="vcam", comps=[comp("VehicleCamera", {
            "tpsDistance": 10, "tpsHeight": 5, "tpsLookHeight": 1.2, "tpsLookAhead": 5, "tpsLockY": False,
            "tpsYawDamping": 1.6, "orbitResetDelay": 1.5})], children=[
            obj("Main Camera", id="vmain", comps=[
                comp("Camera", {"fieldOfView": 60, "nearClip": 0.3, "farClip": 500,
                                "clearColor": rgb("sky", 1)}, enabled=False),
                comp("AudioListener", enabled=False), comp("CameraShaker")], children=[
                obj("Win Confetti", active=False, pos=[0, 2, 6], comps=[comp("ParticleSystem", {
                    "rate": 80, "lifetime": 3, "speed": 3, "size": 0.18, "spread": 60, "gravity": 1.5,
                    "color": rgb("gold", 1), "endColor": rgb("stop", 0.6), "seed": 21})])])]),
        obj("On-foot Camera", id="ccam", pos=[0, 6, -10], comps=[
            comp("Camera", {"fieldOfView": 55, "nearClip": 0.3, "farClip": 500,
                            "clearColor": rgb("sky", 1)}),
            comp("AudioListener"), comp("CharacterCamera", {"target": "farmer", "distance": 7.5,
                                                            "height": 3.4, "lookHeight": 1.6})]),
    ]


def build(out):
    world.write_prefabs(out)
    write_data(out)
    write_cells(out)
    tool_controllers(out)
    out.prefab("prefabs/props/seed_sack.prefab.json", obj("Seed Sack", children=m.seed_sack()))
    out.prefab("prefabs/props/bale_drop.prefab.json", obj("Bale", children=m.hay_bale(True)))

    clear = world.Clearings()
    for lv in FARMING:
        xs = [lv.at(x, z) for x, z in ((-8, -8), (8, -8), (-14, 66), (14, 66))]
        clear.add(min(p[0] for p in xs), min(p[1] for p in xs), max(p[0] for p in xs),
                  max(p[1] for p in xs), 6)
    for t in TUG:
        clear.add(t.centre[0] - 16, t.centre[1] - 22, t.centre[0] + 16, t.centre[1] + 30, 4)
    clear.add(-20, -20, 40, 16, 0)  # the delivery route round the yard
    objects = [
        obj("Sun", rot=[48, -35, 0], comps=[comp("Light", {"color": [1.0, 0.95, 0.85, 1], "intensity": 1.0})]),
        obj("Render Settings", comps=[comp("RenderSettings", {
            "ambientColor": [0.5, 0.54, 0.62, 1], "fog": True, "fogColor": rgb("sky", 1),
            "fogStart": 90, "fogEnd": 320})]),
        obj("Update Tick", comps=[comp("MovePathUpdateManager", {"interval": 3})]),
        prefab("prefabs/audio/sound_manager.prefab.json", "Sound Manager"),
        obj("Keyboard Driving", comps=[comp("VehicleKeyboardInput")]),
        world.environment(clear),
        obj("Farming Levels", id="farmLevels", active=False, children=[farming_level(lv) for lv in FARMING]),
        obj("Tug Of War Levels", id="towLevels", active=False, children=[tug_level(t) for t in TUG]),
        obj("Vehicles", id="vehicles", active=False, children=[vehicle("a", 0), vehicle("b", 1)]),
        farmer(),
    ] + cameras() + ui_level.canvases() + [ui_level.game_manager(), ui_level.keys()]
    out.scene("scenes/level.scene.json", objects)
