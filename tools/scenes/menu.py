"""Scene 1: the main menu."""

from gen import comp, obj, rgb


def build(out):
    out.scene("scenes/menu.scene.json", [
        obj("Camera", comps=[comp("Camera", {"clearColor": rgb("sky", 1)})]),
        {"prefab": "prefabs/audio/sound_manager.prefab.json", "name": "Sound Manager"},
    ])
