"""Building blocks of the scene generator: scene objects, components, shapes in the palette,
interface elements, and the writer that keeps the JSON readable."""

import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

with open(os.path.join(ROOT, "tools", "palette.json")) as f:
    PALETTE = {k: v for k, v in json.load(f).items() if isinstance(v, list)}


def rgb(name, alpha=None):
    c = [round(x, 3) for x in PALETTE[name]]
    return c + [alpha] if alpha is not None else c


def mix(a, b, t):
    """A colour between two palette names (or lists)."""
    ca = PALETTE[a] if isinstance(a, str) else a
    cb = PALETTE[b] if isinstance(b, str) else b
    return [round(x + (y - x) * t, 3) for x, y in zip(ca, cb)]


# ---------------------------------------------------------------- objects and components


def comp(type_, fields=None, id=None, enabled=None):
    c = {"type": type_}
    if id is not None:
        c["id"] = id
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, id=None, tag=None,
        active=None):
    o = {"name": name}
    if id is not None:
        o["id"] = id
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = rounded(pos)
    if rot is not None:
        o["rotation"] = rounded(rot)
    if scale is not None:
        o["scale"] = rounded(scale) if isinstance(scale, (list, tuple)) else [scale] * 3
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def prefab(path, name=None, pos=None, rot=None, scale=None, id=None, tag=None, active=None,
           overrides=None):
    o = {"prefab": path}
    if name is not None:
        o["name"] = name
    if id is not None:
        o["id"] = id
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = rounded(pos)
    if rot is not None:
        o["rotation"] = rounded(rot)
    if scale is not None:
        o["scale"] = rounded(scale) if isinstance(scale, (list, tuple)) else [scale] * 3
    if overrides:
        o["overrides"] = overrides
    return o


def rounded(v):
    return [round(float(x), 3) if abs(float(x) - round(float(x))) > 1e-9 else int(round(float(x)))
            for x in v]


FLAT = "materials/flat.material.json"


def shape(name, mesh, pos, scale, color, rot=None, collide=False, shadows=True, material=None,
          children=None, id=None, active=None):
    """One primitive of a model, flat-shaded in a palette colour (or a named material)."""
    fields = {"mesh": mesh}
    if material:
        fields["material"] = material
    else:
        fields["material"] = FLAT
        fields["overrideColor"] = True
        fields["color"] = rgb(color) if isinstance(color, str) else color
    if not shadows:
        fields["castShadows"] = False
    comps = [comp("MeshRenderer", fields)]
    if collide:
        size = {"Box": [1, 1, 1], "Cylinder": [1, 2, 1], "Sphere": [1, 1, 1], "Capsule": [1, 2, 1],
                "Cone": [1, 1, 1]}[mesh]
        comps.append(comp("BoxCollider", {"size": size}))
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps, children=children, id=id,
               active=active)


def box_collider(size, center=None, trigger=False, id=None, enabled=None):
    f = {"size": rounded(size)}
    if center is not None:
        f["center"] = rounded(center)
    if trigger:
        f["isTrigger"] = True
    return comp("BoxCollider", f, id=id, enabled=enabled)


# ---------------------------------------------------------------- interface


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=None, pos=(0, 0), size=(100, 100)):
    anchor_max = anchor_max if anchor_max is not None else anchor_min
    pivot = pivot if pivot is not None else anchor_min
    return comp("RectTransform", {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                  "pivot": list(pivot), "anchoredPosition": list(pos),
                                  "sizeDelta": list(size)})


def fill():
    """Stretched over the parent."""
    return comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})


def image(color, radius=0, sprite=None, raycast=None, fill_method=None, fill_origin=None,
          fill_amount=None, id=None, enabled=None):
    f = {"color": color}
    if radius:
        f["cornerRadius"] = radius
    if sprite:
        f["sprite"] = sprite
    if raycast is not None:
        f["raycastTarget"] = raycast
    if fill_method:
        f["fillMethod"] = fill_method
    if fill_origin:
        f["fillOrigin"] = fill_origin
    if fill_amount is not None:
        f["fillAmount"] = fill_amount
    return comp("UiImage", f, id=id, enabled=enabled)


def text(value, size=44, bold=True, align="MiddleCenter", color=None, wrap=None, id=None):
    f = {"text": value, "fontSize": size, "alignment": align,
         "color": color if color is not None else [1, 1, 1, 1]}
    if bold:
        f["fontStyle"] = "Bold"
    if wrap is not None:
        f["wrap"] = wrap
    return comp("Text", f, id=id)


def label(name, value, size=44, bold=True, align="MiddleCenter", color=None, rect_comp=None,
          id=None, text_id=None, active=None):
    return obj(name, comps=[rect_comp or fill(), text(value, size, bold, align, color, id=text_id)],
               id=id, active=active)


def sprite(name):
    return "ui/sprites/%s.png" % name


def icon(name, sprite_name, size, pos=(0, 0), color=None, anchor=(0.5, 0.5), id=None,
         active=None):
    return obj(name, comps=[rect(anchor, pos=pos, size=(size, size)),
                            image(color or [1, 1, 1, 1], sprite=sprite(sprite_name),
                                  raycast=False)], id=id, active=active)


def darker(color, k=0.72):
    return [round(c * k, 3) for c in color[:3]] + list(color[3:])


def button(name, rect_comp, color, on_click=None, caption=None, caption_size=48, icon_name=None,
           icon_size=None, radius=28, id=None, active=None, extra=None, children=None,
           caption_color=None, button_id=None):
    """A rounded button with a darker lip below its face, an optional icon and caption;
    button_id names its Button component (for key shortcuts)."""
    comps = [rect_comp, image(darker(color), radius=radius)]
    face = id + "Face" if id else None
    if on_click is not None:
        f = {"onClick": on_click}
        if face:
            f["targetGraphic"] = face  # a locked or pressed button shows it on its face
        comps.append(comp("Button", f, id=button_id))
    comps += extra or []
    kids = [obj("Face", comps=[
        comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -10],
                               "anchoredPosition": [0, 5]}),
        image(color, radius=radius, raycast=False, id=face)])]
    s = icon_size or 80
    if icon_name:
        x = -(len(caption) * caption_size * 0.28 + 12) if caption else 0
        kids.append(icon("Icon", icon_name, s, pos=(x, 4)))
    if caption:
        off = (s * 0.5 + 12) if icon_name else 0
        kids.append(obj("Label", comps=[
            comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0],
                                   "anchoredPosition": [off, 4]}),
            text(caption, caption_size, color=caption_color)]))
    kids += children or []
    return obj(name, comps=comps, children=kids, id=id, active=active)


def panel(name, rect_comp, color=None, radius=36, children=None, id=None, active=None,
          extra=None):
    return obj(name, comps=[rect_comp, image(color or rgb("panel", 0.82), radius=radius)] +
               (extra or []), children=children, id=id, active=active)


def call(target, op, arg=None, dynamic=None):
    c = {"target": target, "op": op}
    if arg is not None:
        c["arg"] = arg
    if dynamic:
        c["dynamic"] = True
    return c


# ---------------------------------------------------------------- writing


def dumps(value, indent=0, width=110):
    """JSON with small things on one line and big ones broken up, so a designer can read it."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dumps(v, indent + 2, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in value.items():
        key = json.dumps(k) + ": "
        items.append(pad + key + dumps(v, indent + 2 + len(key) if isinstance(v, list) and
                                       all(not isinstance(x, (dict, list)) for x in v)
                                       else indent + 2, width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


class Output:
    """Every file the generator makes, written or compared at the end."""

    def __init__(self):
        self.files = {}

    def put(self, path, value):
        if path in self.files:
            raise SystemExit("scenes: %s is made twice" % path)
        self.files[path] = dumps(value) + "\n"
        return path

    def scene(self, path, objects):
        return self.put(path, {"objects": objects})

    def prefab(self, path, root):
        return self.put(path, {"root": root})

    def record(self, path, type_, fields):
        return self.put(path, {"type": type_, "fields": fields})

    def write(self, check):
        stale = []
        for path, content in sorted(self.files.items()):
            full = os.path.join(ASSETS, path)
            old = None
            if os.path.exists(full):
                with open(full, encoding="utf-8") as f:
                    old = f.read()
            if old == content:
                continue
            if check:
                stale.append(path)
                continue
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(content)
        return stale
