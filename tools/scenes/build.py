#!/usr/bin/env python3
"""Writes the game's scenes, prefabs, materials and data assets into assets/ from the
descriptions in this folder, or (--check) says which committed files differ from what it
would write.

    python3 tools/scenes/build.py          # write
    python3 tools/scenes/build.py --check  # exit 1 if a committed file is stale
"""

import sys

import boot
import level
import menu
from gen import Output, comp, mix, obj, rgb

SFX = "audio/sfx/%s.ogg"


def sound_manager(out):
    clips = {
        "menuAudioClip": "audio/music/menu.ogg",
        "gamePlayAudioClip": "audio/music/gameplay.ogg",
        "onButtonAudioClip": SFX % "button",
        "parkingAudioClip": SFX % "parking",
        "levelWinAudioClip": SFX % "level_win",
        "coinPickupAudioClip": SFX % "coin",
        "scrollRectAudioClip": SFX % "scroll",
        "purchaseAudioClip": SFX % "purchase",
        "purchaseFaliedClip": SFX % "purchase_failed",
        "engineStartClip": SFX % "engine_start",
        "glassBreakingClip": SFX % "glass_breaking",
        "thunderClapAudioClip": SFX % "thunder",
        "checkpointAudioClip": SFX % "checkpoint",
        "starSoundAudioClip": SFX % "star",
        "engineAudioClip": SFX % "engine_loop",
        "transitionAudioClip": SFX % "transition",
        "impactAudioClip": SFX % "impact",
        "flashAudioClip": SFX % "flash",
        "gearSwitchAudioClip": SFX % "gear_switch",
        "headlightAudioClip": SFX % "headlight",
        "reverseBeepAudioClip": SFX % "reverse_beep",
        "indicatorBeepAudioClip": SFX % "indicator_beep",
        "popAudioClip": SFX % "pop",
        "typingAudioClip": SFX % "typing",
        "groundImpact": SFX % "ground_impact",
        "clapAudioClip": SFX % "clap",
        "winAudioClip": SFX % "win",
        "fallAudioClip": SFX % "fall",
    }
    arrays = {
        "bgAudioClips": ["audio/music/radio_waltz.ogg", "audio/music/radio_shuffle.ogg",
                         "audio/music/radio_breakdown.ogg"],
        "hornAudioClips": [SFX % "horn", SFX % "horn_1", SFX % "horn_2"],
        "winAudioClips": [SFX % "win", SFX % "win_1"],
        "failedAudioClips": [SFX % "fail", SFX % "fail_1"],
        "wooshAudioClips": [SFX % "whoosh", SFX % "whoosh_1", SFX % "whoosh_2"],
        "radioTuningAudioClips": ["audio/music/tuning.ogg", "audio/music/tuning_1.ogg"],
    }
    fields = {"bgAudioSource": "music", "sfxAudioSource": "effects"}
    fields.update(arrays)
    fields.update(clips)
    out.prefab("prefabs/audio/sound_manager.prefab.json", obj("Sound Manager", comps=[
        comp("SoundManager", fields)], children=[
        obj("Music", comps=[comp("AudioSource", {"loop": True, "playOnEnable": False, "volume": 0.7},
                                 id="music")]),
        obj("Effects", comps=[comp("AudioSource", {"playOnEnable": False}, id="effects")]),
    ]))


def materials(out):
    out.record("materials/flat.material.json", "Material", {"color": [1, 1, 1, 1]})
    paint = {"kind": "Noise", "width": 32, "height": 32, "scale": 4}

    def textured(path, tex_path, a, b, scale=8, tiling=None, size=64, seed=1):
        out.record(tex_path, "Texture", {"kind": "Noise", "width": size, "height": size,
                                         "scale": scale, "seed": seed, "colorA": a, "colorB": b})
        f = {"mainTexture": tex_path}
        if tiling:
            f["tiling"] = tiling
        out.record(path, "Material", f)

    # The paint sets repaint these; until then they show the first set of their model.
    out.record("materials/vehicles/tractor_a_body.material.json", "Material",
               {"mainTexture": "textures/paint/a_red.texture.json"})
    out.record("materials/vehicles/tractor_b_body.material.json", "Material",
               {"mainTexture": "textures/paint/b_blue.texture.json"})
    out.record("materials/vehicles/tractor_b_trim.material.json", "Material",
               {"mainTexture": "textures/paint/b_blue_trim.texture.json"})
    for name, colour in (("rival_body", "accent"), ("rival_trim", "tyre"),
                         ("neighbour_body", "tractorGreen"), ("neighbour_trim", "tractorYellow")):
        tex = "textures/paint/%s.texture.json" % name
        out.record(tex, "Texture", dict(paint, seed=60 + len(name), colorA=mix(colour, [0, 0, 0], 0.08),
                                        colorB=mix(colour, [1, 1, 1], 0.06)))
        out.record("materials/vehicles/%s.material.json" % name, "Material", {"mainTexture": tex})
    out.record("materials/vehicles/glass.material.json", "Material", {"color": rgb("glass", 0.45)})
    out.record("materials/fx/marker.material.json", "Material", {"color": rgb("accent", 0.55),
                                                                 "unlit": True})
    textured("materials/world/grass.material.json", "textures/world/grass.texture.json",
             mix("grassDark", "grass", 0.3), mix("grass", "grassLight", 0.3), scale=8,
             tiling=[40, 40], size=128, seed=7)
    textured("materials/world/gravel.material.json", "textures/world/gravel.texture.json",
             mix("stone", "sand", 0.4), rgb("stone"), scale=16, tiling=[6, 4], seed=8)
    textured("materials/world/wheat.material.json", "textures/world/wheat.texture.json",
             rgb("wheat"), rgb("hay"), scale=6, seed=9)
    out.record("materials/world/water.material.json", "Material", {"color": rgb("water", 0.85)})
    # A field cell's look is one box: the ridges or rows that make it are stripes of its own
    # texture, not boxes of their own (a worked field would draw three times the boxes).
    def stripes(name, a, b, share):
        tex = "textures/world/%s.texture.json" % name
        out.record(tex, "Texture", {"kind": "Stripes", "width": 64, "height": 4, "scale": 4,
                                    "share": share, "colorA": a, "colorB": b})
        out.record("materials/world/%s.material.json" % name, "Material", {"mainTexture": tex})
    stripes("furrows", rgb("soil"), rgb("soilLight"), 0.61)
    stripes("sown", rgb("soilDark"), rgb("grassLight"), 0.88)


def main(argv):
    check = "--check" in argv
    out = Output()
    sound_manager(out)
    materials(out)
    level.build(out)
    boot.build(out)
    menu.build(out)
    stale = out.write(check)
    if check:
        for path in stale:
            print("%s: differs from what tools/scenes/build.py writes; run it" % path)
        print("%d files, %d stale" % (len(out.files), len(stale)))
        return 1 if stale else 0
    print("wrote %d files" % len(out.files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
