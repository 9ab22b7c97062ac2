"""Scene 0: the start-up screen. Its bar shows the main menu loading, and the menu follows as
soon as it is built; the sound manager is created here and lives on through every scene."""

from gen import comp, fill, image, label, obj, panel, rect, rgb, sprite, text

WHITE = [1, 1, 1, 1]


def build(out):
    bar = obj("Bar", comps=[rect((0.5, 0), pos=(0, 140), size=(1100, 46), pivot=(0.5, 0)),
                            image([0, 0, 0, 0.55], radius=23, raycast=False),
                            comp("Slider", {"fillRect": "bootFill", "interactable": False}, id="bootBar")],
              children=[obj("Fill Area", comps=[comp("RectTransform", {
                  "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-12, -12]})], children=[
                  obj("Fill", id="bootFill", comps=[comp("RectTransform", {"sizeDelta": [0, 0]}),
                                                     image(rgb("go", 1), radius=17, raycast=False)])])])
    objects = [
        obj("Camera", comps=[comp("Camera", {"clearColor": rgb("sky", 1)})]),
        {"prefab": "prefabs/audio/sound_manager.prefab.json", "name": "Sound Manager"},
        obj("Start-up Screen", comps=[comp("Canvas")], children=[
            obj("Picture", comps=[fill(), image(WHITE, sprite=sprite("loading_farm"), raycast=False)]),
            panel("Title Panel", rect((0.5, 1), pos=(0, -120), size=(1000, 260), pivot=(0.5, 1)),
                  radius=60, children=[
                      label("Title", "FURROW", 150, color=rgb("gold", 1),
                            rect_comp=rect((0.5, 0.5), pos=(0, 18), size=(980, 190))),
                      label("Subtitle", "a farming game", 44, bold=False, color=rgb("textDim", 1),
                            rect_comp=rect((0.5, 0), pos=(0, 22), size=(900, 60), pivot=(0.5, 0)))]),
            bar,
            obj("Percent", comps=[rect((0.5, 0), pos=(0, 200), size=(400, 60), pivot=(0.5, 0)),
                                  text("0%", 40, color=WHITE, id="bootPercent")]),
            obj("Loader", comps=[comp("Loading", {
                "loadingType": "Dynamic", "sceneIndex": 1, "slider": "bootBar",
                "progressText": "bootPercent"})]),
        ]),
    ]
    out.scene("scenes/boot.scene.json", objects)
