"""The game's models, each a tree of primitives in the palette: tractors, implements, the
farmer, buildings, trees, fences, animals and props. Vehicle-frame models put +z forward and
their origin where the vehicle's body sits (0.5 m above the ground)."""

from gen import FLAT, box_collider, comp, mix, obj, rgb, shape

PAINT_A = "materials/vehicles/tractor_a_body.material.json"
PAINT_B_BODY = "materials/vehicles/tractor_b_body.material.json"
PAINT_B_TRIM = "materials/vehicles/tractor_b_trim.material.json"
GLASS = "materials/vehicles/glass.material.json"


def wheel(name, pos, radius, width, tyre="tyre", rim="rim", id=None):
    """A tyre (a cylinder on its side) with a rim and a hub cap."""
    d = radius * 2
    return shape(name, "Cylinder", pos, [d, width / 2, d], tyre, rot=[0, 0, 90], id=id, children=[
        shape("Rim", "Cylinder", [0, 0, 0], [0.62, 1.04, 0.62], rim),
        shape("Cap", "Cylinder", [0, 0, 0], [0.22, 1.1, 0.22], "steel"),
        # Tread blocks so the turning shows.
        shape("Tread", "Box", [0, 0, 0], [1.02, 0.8, 0.14], mix("tyre", "steel", 0.15)),
    ])


def tractor_a(paint=PAINT_A, ids=""):
    """The classic tractor: small front wheels, big rear ones, an open cab with a roof."""
    p = {"material": paint}
    parts = [
        shape("Chassis", "Box", [0, 0.05, 0.6], [0.7, 0.35, 2.8], mix("steel", "tyre", 0.5)),
        shape("Hood", "Box", [0, 0.5, 1.05], [0.92, 0.62, 1.75], None, **p),
        shape("Hood Top", "Box", [0, 0.83, 1.0], [0.7, 0.06, 1.6], None, **p),
        shape("Grille", "Box", [0, 0.47, 1.94], [0.78, 0.5, 0.04], mix("tyre", "steel", 0.3)),
        shape("Light L", "Sphere", [-0.32, 0.62, 1.93], [0.16, 0.16, 0.08], "sun"),
        shape("Light R", "Sphere", [0.32, 0.62, 1.93], [0.16, 0.16, 0.08], "sun"),
        shape("Exhaust", "Cylinder", [0.3, 1.12, 1.45], [0.1, 0.36, 0.1], "tyre"),
        shape("Body", "Box", [0, 0.48, -0.4], [1.05, 0.72, 1.1], None, **p),
        shape("Fender L", "Box", [-0.97, 1.07, -0.75], [0.56, 0.08, 1.65], None, **p),
        shape("Fender R", "Box", [0.97, 1.07, -0.75], [0.56, 0.08, 1.65], None, **p),
        shape("Step", "Box", [-0.6, 0.32, 0.35], [0.3, 0.05, 0.35], "steel"),
        shape("Seat", "Box", [0, 0.98, -0.95], [0.55, 0.12, 0.5], "tyre"),
        shape("Seat Back", "Box", [0, 1.25, -1.18], [0.55, 0.45, 0.1], "tyre"),
        shape("Wheel Column", "Cylinder", [0, 1.05, -0.35], [0.06, 0.22, 0.06], "tyre", rot=[-30, 0, 0]),
        shape("Steering", "Cylinder", [0, 1.28, -0.48], [0.38, 0.02, 0.38], "tyre", rot=[-30, 0, 0]),
        # The roof clears the seated driver's hat (its top 2.30 with the driver on the seat).
        shape("Roof", "Box", [0, 2.47, -0.75], [1.55, 0.1, 1.6], "barnTrim"),
        shape("Glass", "Box", [0, 1.72, -0.05], [1.25, 1.25, 0.03], None, material=GLASS,
              shadows=False),
        shape("Drawbar", "Box", [0, -0.05, -1.55], [0.22, 0.1, 0.6], "steel"),
        obj("Hitch", pos=[0, 0.0, -1.9]),
    ]
    for x in (-0.68, 0.68):
        for z in (-0.08, -1.45):
            parts.append(shape("Post", "Cylinder", [x, 1.72, z], [0.07, 0.7, 0.07], "tyre"))
    wheels = [
        wheel("Wheel FL", [-0.8, -0.05, 1.35], 0.45, 0.28, id=ids + "wFL"),
        wheel("Wheel FR", [0.8, -0.05, 1.35], 0.45, 0.28, id=ids + "wFR"),
        wheel("Wheel RL", [-0.97, 0.25, -0.75], 0.75, 0.44, id=ids + "wRL"),
        wheel("Wheel RR", [0.97, 0.25, -0.75], 0.75, 0.44, id=ids + "wRR"),
    ]
    return parts, wheels


def tractor_b(body=PAINT_B_BODY, trim=PAINT_B_TRIM, ids=""):
    """The modern four-wheel-drive tractor: four big wheels and a closed cab."""
    b = {"material": body}
    t = {"material": trim}
    parts = [
        shape("Chassis", "Box", [0, 0.15, 0.5], [0.8, 0.4, 3.3], mix("steel", "tyre", 0.5)),
        shape("Hood", "Box", [0, 0.62, 1.15], [1.0, 0.78, 1.9], None, **b),
        shape("Hood Stripe", "Box", [0, 1.02, 1.15], [0.5, 0.04, 1.86], None, **t),
        shape("Grille", "Box", [0, 0.6, 2.11], [0.86, 0.62, 0.04], mix("tyre", "steel", 0.3)),
        shape("Bumper", "Box", [0, 0.2, 2.18], [1.1, 0.2, 0.14], None, **t),
        shape("Light L", "Box", [-0.36, 0.82, 2.12], [0.18, 0.1, 0.04], "sun"),
        shape("Light R", "Box", [0.36, 0.82, 2.12], [0.18, 0.1, 0.04], "sun"),
        shape("Exhaust", "Cylinder", [0.42, 1.55, 0.45], [0.11, 0.5, 0.11], "steel"),
        shape("Cab Base", "Box", [0, 0.72, -0.55], [1.45, 0.9, 1.7], None, **b),
        # Tall enough for the seated driver's hat (its top 2.62).
        shape("Cab", "Box", [0, 1.935, -0.6], [1.5, 1.57, 1.65], None, material=GLASS, shadows=False),
        shape("Cab Roof", "Box", [0, 2.79, -0.6], [1.7, 0.14, 1.85], None, **t),
        shape("Roof Light", "Box", [0, 2.89, -0.05], [0.6, 0.06, 0.1], "accent"),
        shape("Fender L", "Box", [-1.05, 1.4, -0.75], [0.55, 0.09, 1.5], None, **t),
        shape("Fender R", "Box", [1.05, 1.4, -0.75], [0.55, 0.09, 1.5], None, **t),
        shape("Fender FL", "Box", [-1.0, 1.3, 1.45], [0.5, 0.08, 1.1], None, **t),
        shape("Fender FR", "Box", [1.0, 1.3, 1.45], [0.5, 0.08, 1.1], None, **t),
        shape("Seat", "Box", [0, 1.28, -0.9], [0.55, 0.12, 0.5], "tyre"),
        shape("Drawbar", "Box", [0, 0.05, -1.6], [0.24, 0.12, 0.6], "steel"),
        obj("Hitch", pos=[0, 0.1, -1.95]),
    ]
    wheels = [
        wheel("Wheel FL", [-1.0, 0.12, 1.45], 0.62, 0.42, rim="steel", id=ids + "wFL"),
        wheel("Wheel FR", [1.0, 0.12, 1.45], 0.62, 0.42, rim="steel", id=ids + "wFR"),
        wheel("Wheel RL", [-1.05, 0.12, -0.75], 0.62, 0.48, rim="steel", id=ids + "wRL"),
        wheel("Wheel RR", [1.05, 0.12, -0.75], 0.62, 0.48, rim="steel", id=ids + "wRR"),
    ]
    return parts, wheels


# ---------------------------------------------------------------- implements (vehicle frame)
# Each returns the parts of the implement relative to its own origin, which sits on the
# ground behind the hitch; +z towards the tractor.

def plough():
    parts = [
        shape("Frame", "Box", [0, 0.62, 0.2], [3.0, 0.16, 0.22], "tractorRed"),
        shape("Tongue", "Box", [0, 0.62, 0.85], [0.18, 0.14, 1.2], "tractorRed"),
        shape("Gauge Wheel", "Cylinder", [1.55, 0.3, 0.4], [0.6, 0.08, 0.6], "tyre", rot=[0, 0, 90]),
    ]
    for i, x in enumerate((-1.2, -0.4, 0.4, 1.2)):
        z = -0.25 - 0.18 * i
        parts += [
            shape("Leg %d" % (i + 1), "Box", [x, 0.38, z + 0.3], [0.08, 0.5, 0.1], "steel"),
            shape("Share %d" % (i + 1), "Box", [x + 0.12, 0.12, z], [0.5, 0.22, 0.55], "steel",
                  rot=[0, 30, 12]),
        ]
    return parts


def seeder():
    parts = [
        shape("Frame", "Box", [0, 0.45, 0.1], [3.0, 0.12, 0.5], "steel"),
        shape("Tongue", "Box", [0, 0.55, 0.8], [0.18, 0.14, 1.1], "steel"),
        shape("Hopper", "Box", [0, 1.05, 0.1], [2.8, 0.8, 0.9], "tractorGreen"),
        shape("Hopper Lid", "Box", [0, 1.49, 0.1], [2.9, 0.08, 1.0], "tractorYellow"),
        shape("Wheel L", "Cylinder", [-1.6, 0.35, 0.1], [0.7, 0.1, 0.7], "tyre", rot=[0, 0, 90]),
        shape("Wheel R", "Cylinder", [1.6, 0.35, 0.1], [0.7, 0.1, 0.7], "tyre", rot=[0, 0, 90]),
    ]
    for i in range(7):
        x = -1.3 + i * 0.433
        parts.append(shape("Coulter %d" % (i + 1), "Box", [x, 0.2, -0.3], [0.05, 0.4, 0.35],
                           "steel", rot=[20, 0, 0]))
    return parts


def baler():
    return [
        shape("Tongue", "Box", [-0.5, 0.6, 1.25], [0.18, 0.14, 1.3], "steel", rot=[0, 15, 0]),
        shape("Body", "Box", [0, 1.1, 0.0], [2.1, 1.6, 1.9], "tractorRed"),
        shape("Door", "Cylinder", [0, 1.1, -0.98], [1.5, 0.06, 1.5], mix("tractorRed", "tyre", 0.25),
              rot=[90, 0, 0]),
        shape("Pickup", "Box", [0, 0.3, 1.05], [2.2, 0.25, 0.4], "steel"),
        shape("Tines", "Cylinder", [0, 0.22, 1.25], [0.3, 1.1, 0.3], "tractorYellow", rot=[0, 0, 90]),
        shape("Wheel L", "Cylinder", [-1.2, 0.38, -0.2], [0.76, 0.16, 0.76], "tyre", rot=[0, 0, 90]),
        shape("Wheel R", "Cylinder", [1.2, 0.38, -0.2], [0.76, 0.16, 0.76], "tyre", rot=[0, 0, 90]),
        shape("Roof", "Box", [0, 1.95, 0.0], [2.2, 0.1, 2.0], "barnTrim"),
    ]


def trailer_parts(with_bed_pivot=True):
    """A tipping trailer; its bed (and what lies on it) hangs from "Bed" so it can tip."""
    bed = [
        shape("Floor", "Box", [0, 0.0, -1.7], [2.1, 0.12, 3.6], "wood"),
        shape("Side L", "Box", [-1.02, 0.38, -1.7], [0.08, 0.7, 3.6], "tractorGreen"),
        shape("Side R", "Box", [1.02, 0.38, -1.7], [0.08, 0.7, 3.6], "tractorGreen"),
        shape("Front", "Box", [0, 0.38, 0.08], [2.1, 0.7, 0.08], "tractorGreen"),
        shape("Back", "Box", [0, 0.38, -3.48], [2.1, 0.7, 0.08], "tractorGreen"),
    ]
    return [
        shape("Tongue", "Box", [0, 0.55, 1.0], [0.18, 0.14, 1.6], "steel"),
        shape("Axle", "Cylinder", [0, 0.42, -1.2], [0.14, 1.15, 0.14], "steel", rot=[0, 0, 90]),
        shape("Wheel L", "Cylinder", [-1.2, 0.42, -1.2], [0.84, 0.18, 0.84], "tyre", rot=[0, 0, 90]),
        shape("Wheel R", "Cylinder", [1.2, 0.42, -1.2], [0.84, 0.18, 0.84], "tyre", rot=[0, 0, 90]),
        obj("Bed", pos=[0, 0.95, 0.2], children=bed),
    ]


def harvester():
    """A trailed forage harvester: a wide cutter, a body and a spout over its trailer."""
    return [
        shape("Tongue", "Box", [0, 0.6, 1.4], [0.18, 0.14, 1.2], "steel"),
        shape("Cutter", "Box", [0, 0.35, 0.55], [3.2, 0.45, 0.7], "tractorYellow"),
        shape("Reel", "Cylinder", [0, 0.55, 0.85], [0.45, 1.55, 0.45], "tractorRed", rot=[0, 0, 90]),
        shape("Body", "Box", [0, 1.0, -0.2], [1.4, 1.2, 1.2], "tractorGreen"),
        shape("Wheel L", "Cylinder", [-0.9, 0.4, -0.4], [0.8, 0.14, 0.8], "tyre", rot=[0, 0, 90]),
        shape("Wheel R", "Cylinder", [0.9, 0.4, -0.4], [0.8, 0.14, 0.8], "tyre", rot=[0, 0, 90]),
        obj("Spout", pos=[0.3, 1.6, -0.4], children=[
            shape("Chute", "Box", [0, 0.6, -0.9], [0.3, 0.3, 2.0], "tractorGreen", rot=[-25, 0, 0]),
        ]),
    ]


# ---------------------------------------------------------------- people

def farmer_parts(seated=False):
    """The farmer in dungarees and a straw hat; legs and arms hang from hips and shoulders.
    Seated, the body sits down onto the thighs, so the hat stays under a cab roof."""
    legs_y = 0.55 if seated else 0.9
    y = -0.18 if seated else 0.0  # the body's drop onto the thighs
    parts = [
        shape("Torso", "Box", [0, 1.22 + y, 0], [0.5, 0.62, 0.3], "shirt"),
        shape("Dungarees", "Box", [0, 0.98 + y, 0.0], [0.52, 0.32, 0.32], "denim"),
        shape("Bib", "Box", [0, 1.25 + y, 0.13], [0.32, 0.3, 0.06], "denim"),
        shape("Head", "Sphere", [0, 1.72 + y, 0], [0.36, 0.4, 0.36], "skin"),
        shape("Nose", "Sphere", [0, 1.7 + y, 0.18], [0.08, 0.08, 0.08], mix("skin", "shirt", 0.25)),
        shape("Hat Brim", "Cylinder", [0, 1.88 + y, 0], [0.62, 0.02, 0.62], "hat"),
        shape("Hat Top", "Cylinder", [0, 1.98 + y, 0], [0.36, 0.1, 0.36], "hat"),
        shape("Hat Band", "Cylinder", [0, 1.93 + y, 0], [0.37, 0.03, 0.37], "shirt"),
    ]
    limbs = [
        obj("Shoulder L", pos=[-0.32, 1.48 + y, 0], children=[
            shape("Arm", "Box", [0, -0.28, 0], [0.14, 0.56, 0.14], "shirt"),
            shape("Hand", "Sphere", [0, -0.6, 0], [0.13, 0.13, 0.13], "skin")]),
        obj("Shoulder R", pos=[0.32, 1.48 + y, 0], children=[
            shape("Arm", "Box", [0, -0.28, 0], [0.14, 0.56, 0.14], "shirt"),
            shape("Hand", "Sphere", [0, -0.6, 0], [0.13, 0.13, 0.13], "skin")]),
    ]
    if seated:
        limbs += [
            shape("Thigh L", "Box", [-0.13, legs_y, 0.25], [0.18, 0.18, 0.5], "denim"),
            shape("Thigh R", "Box", [0.13, legs_y, 0.25], [0.18, 0.18, 0.5], "denim"),
        ]
    else:
        limbs += [
            obj("Hip L", pos=[-0.13, legs_y, 0], children=[
                shape("Leg", "Box", [0, -0.42, 0], [0.18, 0.8, 0.2], "denim"),
                shape("Boot", "Box", [0, -0.85, 0.06], [0.2, 0.12, 0.32], "woodDark")]),
            obj("Hip R", pos=[0.13, legs_y, 0], children=[
                shape("Leg", "Box", [0, -0.42, 0], [0.18, 0.8, 0.2], "denim"),
                shape("Boot", "Box", [0, -0.85, 0.06], [0.2, 0.12, 0.32], "woodDark")]),
        ]
    return parts + limbs


def walk_controller():
    """Idle (a slow breath) and walk (legs and arms swinging) of the farmer."""
    def swing(path, amount, period, phase=0.0):
        keys = []
        for i in range(5):
            t = period * i / 4
            a = amount * [0, 1, 0, -1, 0][i] * (1 if phase == 0 else -1)
            keys.append({"time": round(t, 3), "value": [a, 0, 0]})
        return {"path": path, "property": "rotation", "keys": keys}

    walk = 0.7
    return {
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "length": 2.0, "loop": True, "tracks": [
                {"path": "Torso", "property": "scale", "keys": [
                    {"time": 0, "value": [0.5, 0.62, 0.3]}, {"time": 1, "value": [0.51, 0.63, 0.31]},
                    {"time": 2, "value": [0.5, 0.62, 0.3]}]}]},
            {"name": "Walk", "length": walk, "loop": True, "tracks": [
                swing("Hip L", 32, walk), swing("Hip R", 32, walk, 1),
                swing("Shoulder L", 28, walk, 1), swing("Shoulder R", 28, walk)]},
        ],
    }


# ---------------------------------------------------------------- buildings and nature

def barn(door_open=False):
    walls = "barnRed"
    parts = [
        shape("Walls", "Box", [0, 2.5, 0], [9, 5, 12], walls, collide=True),
        shape("Roof L", "Box", [-2.6, 6.0, 0], [6.0, 0.3, 12.6], "roof", rot=[0, 0, 35]),
        shape("Roof R", "Box", [2.6, 6.0, 0], [6.0, 0.3, 12.6], "roof", rot=[0, 0, -35]),
        shape("Gable", "Box", [0, 5.3, 0], [6.2, 2.2, 11.9], walls, rot=[0, 0, 45]),
        shape("Door Frame", "Box", [0, 2.0, 6.02], [4.2, 4.1, 0.1], "barnTrim"),
        shape("Door", "Box", [0, 2.0, 6.06], [3.8, 3.8, 0.1], mix("barnRed", "woodDark", 0.3)),
        shape("Brace A", "Box", [0, 2.0, 6.12], [5.2, 0.22, 0.05], "barnTrim", rot=[0, 0, 45]),
        shape("Brace B", "Box", [0, 2.0, 6.12], [5.2, 0.22, 0.05], "barnTrim", rot=[0, 0, -45]),
        shape("Loft Door", "Box", [0, 5.1, 6.02], [1.4, 1.2, 0.1], "barnTrim"),
        shape("Loft Inner", "Box", [0, 5.1, 6.06], [1.1, 0.9, 0.1], "woodDark"),
        shape("Corner FL", "Box", [-4.5, 2.5, 6.0], [0.25, 5.0, 0.25], "barnTrim"),
        shape("Corner FR", "Box", [4.5, 2.5, 6.0], [0.25, 5.0, 0.25], "barnTrim"),
    ]
    return parts


def silo():
    return [
        shape("Tank", "Cylinder", [0, 5, 0], [4.2, 5, 4.2], "stone", collide=True),
        shape("Band 1", "Cylinder", [0, 3, 0], [4.3, 0.08, 4.3], mix("stone", "steel", 0.5)),
        shape("Band 2", "Cylinder", [0, 7, 0], [4.3, 0.08, 4.3], mix("stone", "steel", 0.5)),
        shape("Dome", "Sphere", [0, 10, 0], [4.3, 2.6, 4.3], "steel"),
        shape("Ladder", "Box", [0, 5, -2.15], [0.4, 10, 0.05], "steel"),
    ]


def farmhouse():
    return [
        shape("Walls", "Box", [0, 2.0, 0], [8, 4, 6], "barnTrim", collide=True),
        # Each half rises towards the ridge over the middle.
        shape("Roof L", "Box", [0, 4.9, -1.7], [8.6, 0.3, 4.2], "barnRed", rot=[-32, 0, 0]),
        shape("Roof R", "Box", [0, 4.9, 1.7], [8.6, 0.3, 4.2], "barnRed", rot=[32, 0, 0]),
        shape("Gable", "Box", [0, 4.2, 0], [7.9, 2.6, 2.6], "barnTrim", rot=[45, 0, 0]),
        shape("Door", "Box", [0, 1.1, 3.02], [1.1, 2.2, 0.08], "woodDark"),
        shape("Window L", "Box", [-2.5, 2.3, 3.02], [1.2, 1.1, 0.06], "glass"),
        shape("Window R", "Box", [2.5, 2.3, 3.02], [1.2, 1.1, 0.06], "glass"),
        shape("Chimney", "Box", [2.6, 5.6, -0.8], [0.7, 1.8, 0.7], "stone"),
        shape("Porch", "Box", [0, 0.15, 3.8], [3.5, 0.3, 1.6], "wood"),
    ]


def shed():
    return [
        shape("Walls", "Box", [0, 1.6, 0], [7, 3.2, 5], "wood", collide=True),
        shape("Roof", "Box", [0, 3.35, 0.2], [7.6, 0.2, 5.8], "roof", rot=[-8, 0, 0]),
        shape("Opening", "Box", [0, 1.3, 2.52], [5.0, 2.6, 0.05], "woodDark"),
    ]


def tree(kind=0):
    """Leafy trees (kinds 0, 1) and a pine (2); the trunk stops the camera."""
    if kind == 2:
        return [
            shape("Trunk", "Cylinder", [0, 1.0, 0], [0.45, 1.0, 0.45], "trunk", collide=True),
            shape("Crown 1", "Cone", [0, 2.8, 0], [3.4, 2.8, 3.4], "pine"),
            shape("Crown 2", "Cone", [0, 4.4, 0], [2.6, 2.4, 2.6], "pine"),
            shape("Crown 3", "Cone", [0, 5.8, 0], [1.7, 1.9, 1.7], mix("pine", "leavesLight", 0.2)),
        ]
    light = "leavesLight" if kind == 1 else "leaves"
    return [
        shape("Trunk", "Cylinder", [0, 1.4, 0], [0.5, 1.4, 0.5], "trunk", collide=True),
        shape("Crown", "Sphere", [0, 3.8, 0], [3.8, 3.2, 3.8], "leaves", collide=True),
        shape("Crown Top", "Sphere", [0.4, 4.8, 0.3], [2.6, 2.2, 2.6], light),
        shape("Crown Side", "Sphere", [-1.2, 3.4, -0.4], [2.2, 1.9, 2.2], light),
    ]


def bush():
    return [
        shape("Bush", "Sphere", [0, 0.5, 0], [1.6, 1.1, 1.6], "leaves"),
        shape("Bush Top", "Sphere", [0.3, 0.8, 0.2], [1.0, 0.8, 1.0], "leavesLight"),
    ]


def fence(length=6.0):
    """A run of fence along +x from the origin: posts and two rails."""
    posts = int(round(length / 2.0))
    parts = []
    for i in range(posts + 1):
        parts.append(shape("Post %d" % (i + 1), "Box", [i * length / posts, 0.6, 0], [0.14, 1.2, 0.14],
                           "wood"))
    for h in (0.45, 0.95):
        parts.append(shape("Rail %.0f" % (h * 100), "Box", [length / 2, h, 0], [length, 0.1, 0.06],
                           mix("wood", "barnTrim", 0.35)))
    return parts


def hay_bale(round_=True):
    if round_:
        return [shape("Bale", "Cylinder", [0, 0.6, 0], [1.2, 0.6, 1.2], "hay", rot=[0, 0, 90]),
                shape("Face", "Cylinder", [0, 0.6, 0], [1.0, 0.61, 1.0], "straw", rot=[0, 0, 90])]
    return [shape("Bale", "Box", [0, 0.35, 0], [1.2, 0.7, 0.8], "straw"),
            shape("Twine", "Box", [0, 0.35, 0], [0.05, 0.72, 0.82], "woodDark")]


def seed_sack():
    return [shape("Sack", "Capsule", [0, 0.4, 0], [0.5, 0.3, 0.4], mix("barnTrim", "wood", 0.5)),
            shape("Tie", "Sphere", [0, 0.78, 0], [0.18, 0.12, 0.18], "wood")]


def cow(spotted=True):
    body = "cow"
    parts = [
        shape("Body", "Box", [0, 1.15, 0], [0.9, 0.85, 1.8], body),
        shape("Head", "Box", [0, 1.45, 1.1], [0.5, 0.5, 0.6], body),
        shape("Muzzle", "Box", [0, 1.32, 1.42], [0.42, 0.28, 0.16], "pig"),
        shape("Horn L", "Cone", [-0.2, 1.78, 1.05], [0.08, 0.2, 0.08], "barnTrim"),
        shape("Horn R", "Cone", [0.2, 1.78, 1.05], [0.08, 0.2, 0.08], "barnTrim"),
        shape("Udder", "Sphere", [0, 0.7, -0.3], [0.35, 0.22, 0.35], "pig"),
    ]
    if spotted:
        parts += [shape("Spot 1", "Box", [0.46, 1.25, 0.2], [0.02, 0.4, 0.5], "cowSpot"),
                  shape("Spot 2", "Box", [-0.46, 1.1, -0.4], [0.02, 0.35, 0.45], "cowSpot"),
                  shape("Spot 3", "Box", [0.0, 1.58, -0.3], [0.4, 0.02, 0.4], "cowSpot")]
    for x in (-0.3, 0.3):
        for z in (-0.7, 0.7):
            parts.append(shape("Leg", "Box", [x, 0.4, z], [0.18, 0.8, 0.18], body))
    return parts


def sheep():
    parts = [
        shape("Wool", "Sphere", [0, 0.85, 0], [0.9, 0.75, 1.2], "sheep"),
        shape("Wool Top", "Sphere", [0, 1.1, -0.1], [0.7, 0.5, 0.8], "sheep"),
        shape("Head", "Box", [0, 1.0, 0.65], [0.3, 0.34, 0.38], "cowSpot"),
    ]
    for x in (-0.22, 0.22):
        for z in (-0.35, 0.35):
            parts.append(shape("Leg", "Box", [x, 0.3, z], [0.1, 0.6, 0.1], "cowSpot"))
    return parts


def horse():
    """A horse; each leg hangs from its hip (Hip FL, FR, RL, RR) so a walk can swing it."""
    parts = [
        shape("Body", "Box", [0, 1.45, 0], [0.8, 0.8, 2.0], "horse"),
        shape("Neck", "Box", [0, 2.0, 0.95], [0.4, 1.0, 0.45], "horse", rot=[-35, 0, 0]),
        shape("Head", "Box", [0, 2.35, 1.4], [0.34, 0.38, 0.75], "horse"),
        shape("Mane", "Box", [0, 2.2, 0.8], [0.12, 0.9, 0.3], "woodDark", rot=[-35, 0, 0]),
        shape("Tail", "Box", [0, 1.5, -1.1], [0.12, 0.9, 0.12], "woodDark", rot=[20, 0, 0]),
    ]
    for side, x in (("L", -0.25), ("R", 0.25)):
        for end, z in (("R", -0.75), ("F", 0.75)):
            parts.append(obj("Hip " + end + side, pos=[x, 1.1, z], children=[
                shape("Leg", "Box", [0, -0.55, 0], [0.16, 1.1, 0.16], "horse")]))
    return parts


def chicken():
    """A hen; everything on a Body that can hop, with wings that can flap."""
    return [obj("Body", children=[
        shape("Breast", "Sphere", [0, 0.34, 0.02], [0.32, 0.3, 0.42], "sheep"),
        shape("Tail", "Box", [0, 0.46, -0.2], [0.16, 0.22, 0.1], "sheep", rot=[-25, 0, 0]),
        obj("Neck", pos=[0, 0.48, 0.14], children=[
            shape("Head", "Sphere", [0, 0.1, 0.04], [0.17, 0.18, 0.17], "sheep"),
            shape("Comb", "Box", [0, 0.21, 0.04], [0.04, 0.08, 0.1], "barnRed"),
            shape("Beak", "Cone", [0, 0.09, 0.15], [0.05, 0.08, 0.05], "sun", rot=[90, 0, 0])]),
        obj("Wing L", pos=[-0.16, 0.38, 0], children=[
            shape("Feathers", "Box", [-0.02, -0.02, 0], [0.04, 0.16, 0.28], mix("sheep", "straw", 0.3))]),
        obj("Wing R", pos=[0.16, 0.38, 0], children=[
            shape("Feathers", "Box", [0.02, -0.02, 0], [0.04, 0.16, 0.28], mix("sheep", "straw", 0.3))]),
        shape("Leg L", "Cylinder", [-0.07, 0.1, 0], [0.03, 0.1, 0.03], "sun"),
        shape("Leg R", "Cylinder", [0.07, 0.1, 0], [0.03, 0.1, 0.03], "sun"),
    ])]


def pig():
    parts = [
        shape("Body", "Capsule", [0, 0.55, 0], [0.6, 0.45, 0.6], "pig", rot=[90, 0, 0]),
        shape("Snout", "Cylinder", [0, 0.6, 0.72], [0.24, 0.05, 0.2], mix("pig", "barnRed", 0.2),
              rot=[90, 0, 0]),
        shape("Ear L", "Cone", [-0.16, 0.9, 0.45], [0.12, 0.14, 0.08], "pig"),
        shape("Ear R", "Cone", [0.16, 0.9, 0.45], [0.12, 0.14, 0.08], "pig"),
    ]
    for x in (-0.18, 0.18):
        for z in (-0.3, 0.3):
            parts.append(shape("Leg", "Box", [x, 0.18, z], [0.12, 0.36, 0.12], "pig"))
    return parts


def marker_ring(colour="accent"):
    """A glowing ring with an arrow above it: where the player should go."""
    return [
        shape("Ring", "Cylinder", [0, 0.03, 0], [2.4, 0.02, 2.4], None,
              material="materials/fx/marker.material.json", shadows=False),
        shape("Arrow", "Cone", [0, 2.2, 0], [0.7, 0.8, 0.7], colour, rot=[180, 0, 0]),
    ]


def sign(text_colour="barnTrim"):
    return [
        shape("Post", "Box", [0, 0.8, 0], [0.15, 1.6, 0.15], "wood"),
        shape("Board", "Box", [0, 1.6, 0.05], [1.4, 0.8, 0.08], "wood"),
        shape("Arrow", "Box", [0, 1.6, 0.1], [0.9, 0.2, 0.02], text_colour),
    ]
