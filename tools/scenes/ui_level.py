"""The level scene's interface: the in-play screen, the on-foot and driving controls, the
objective box and the pause, win, fail, advert and loading screens, and the session
controller that switches them."""

from gen import (button, call, comp, fill, icon, image, label, obj, panel, rect, rgb, sprite,
                 text)

WHITE = [1, 1, 1, 1]
DIM = [0, 0, 0, 0.55]

TIPS = [
    "Drive slowly over the field: every patch you miss keeps the bar from filling.",
    "Overlap your rows a little, like a real farmer.",
    "The yellow line always leads to your next job.",
    "Lost the line? Follow the green rings.",
    "Won coins buy new tractors in the garage.",
    "In tug of war, keep straight and keep your foot down.",
    "Mud and wet grass are slippery: ease off if your wheels spin.",
    "Pinch the screen to bring the camera closer.",
]


def corner(anchor, pos, size):
    return rect(anchor, pos=pos, size=size)


def hud():
    """The in-play screen: pause, the field's progress bar and the countdown."""
    slider = obj("Farming Progress", id="progress", active=False, comps=[
        rect((0.5, 1), pos=(0, -125), size=(760, 64), pivot=(0.5, 1)),
        image(rgb("panel", 0.8), radius=32, raycast=False),
        comp("Slider", {"fillRect": "progressFill", "minValue": 0, "maxValue": 1, "value": 0,
                        "interactable": False})], children=[
        obj("Fill Area", comps=[comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                       "sizeDelta": [-20, -20]})], children=[
            obj("Fill", id="progressFill", comps=[comp("RectTransform", {"sizeDelta": [0, 0]}),
                                                   image(rgb("go", 1), radius=22, raycast=False)])]),
        icon("Field Icon", "tractor", 56, pos=(-400, 0), anchor=(0.5, 0.5)),
        label("Caption", "FIELD", 30, rect_comp=rect((0.5, 0.5), size=(300, 60))),
    ])
    timer = obj("Timer", id="timerContainer", comps=[
        rect((1, 1), pos=(-200, -40), size=(300, 130), pivot=(1, 1)),
        image(rgb("panel", 0.8), radius=30, raycast=False)], children=[
        icon("Clock", "clock", 70, pos=(-90, 0), id="clock"),
        obj("Time", comps=[rect((0.5, 0.5), pos=(35, 0), size=(190, 90)),
                           text("--:--", 60, color=WHITE, id="timerText")]),
        obj("Countdown", comps=[comp("TimerController", {"clockObj": "clock", "timerText": "timerText",
                                                         "time": 300}, id="timer")]),
    ])
    return obj("In-game Screen", id="inGame", comps=[fill()], children=[
        button("Pause Button", rect((1, 1), pos=(-40, -40), size=(130, 130), pivot=(1, 1)),
               rgb("panelLight", 0.9),
               [call("gm", "OnPauseButton")], icon_name="pause", icon_size=70, radius=34,
               button_id="pauseBtn"),
        slider, timer])


def joystick(name, id_, anchor, pos, active=True):
    return obj(name, id=id_ + "Obj", active=active, comps=[
        rect(anchor, pos=pos, size=(320, 320)),
        image([0, 0, 0, 0.32], radius=160),
        comp("Joystick", {"radius": 110, "knob": id_ + "Knob"}, id=id_)], children=[
        obj("Ring", comps=[comp("RectTransform", {"sizeDelta": [250, 250]}),
                           image([1, 1, 1, 0.18], radius=125, raycast=False)]),
        obj("Knob", id=id_ + "Knob", comps=[comp("RectTransform", {"sizeDelta": [140, 140]}),
                                            image([1, 1, 1, 0.85], radius=70, raycast=False)])])


def on_foot():
    return obj("On-foot Controls", id="charCanvas", comps=[fill()], children=[
        joystick("Walk Stick", "footStick", (0, 0), (250, 250)),
        obj("Hint", comps=[rect((0, 0), pos=(250, 600), size=(420, 60), pivot=(0.5, 0.5)),
                           text("Drag to walk", 34, color=[1, 1, 1, 0.85])]),
    ])


def pedal(name, id_, pos, size, colour, caption):
    # Placed by its bottom centre, as the arrows are: in the tilt scheme the brake takes the left
    # arrow's place point for point, and a corner there would put it off the screen's edge.
    return obj(name, id=id_ + "Obj", comps=[
        rect((1, 0), pos=(pos[0] - size[0] / 2, pos[1]), size=size, pivot=(0.5, 0)),
        image(colour, radius=30),
        comp("TouchButton", {"sensitivity": 6, "gravity": 8}, id=id_)], children=[
        obj("Tread", comps=[comp("RectTransform", {"anchorMin": [0.15, 0.1], "anchorMax": [0.85, 0.9],
                                                   "sizeDelta": [0, 0]}),
                            image([0, 0, 0, 0.18], radius=20, raycast=False)]),
        label("Label", caption, 46)])


def arrow(name, id_, pos, sprite_name):
    return obj(name, id=id_ + "Obj", comps=[
        rect((0, 0), pos=(pos[0] + 95, pos[1]), size=(190, 190), pivot=(0.5, 0)),
        image(rgb("panelLight", 0.85), radius=40),
        comp("TouchButton", {}, id=id_)], children=[icon("Icon", sprite_name, 110)])


def joystick_offer():
    """Shown where a mouse is the only pointer and another scheme is on: with one finger's worth
    only the joystick steers and drives at once. Between the steering and the pedals."""
    return panel("Joystick Offer", rect((0.5, 0), pos=(0, 40), size=(760, 190), pivot=(0.5, 0)),
                 id="joystickOffer", active=False, radius=36, children=[
        icon("Stick", "joystick", 100, pos=(-300, 0)),
        obj("Line", comps=[rect((0.5, 1), pos=(-20, -18), size=(440, 96), pivot=(0.5, 1)),
                           text("One mouse? The joystick steers and drives at once.", 32,
                                align="MiddleLeft", wrap=True)]),
        button("Use Joystick", rect((0.5, 0), pos=(-20, 18), size=(300, 66), pivot=(0.5, 0)),
               rgb("go", 1), [call("mobileControls", "AcceptJoystickOffer")], caption="USE IT",
               caption_size=34, radius=22, button_id="joystickYes"),
        button("No Thanks", rect((1, 0.5), pos=(-20, 0), size=(100, 100), pivot=(1, 0.5)),
               rgb("panelLight", 1), [call("mobileControls", "DismissJoystickOffer")],
               icon_name="close", icon_size=56, radius=30, button_id="joystickNo")])


def driving():
    wheel = obj("Steering Wheel", id="wheelObj", comps=[
        rect((0, 0), pos=(260, 260), size=(380, 380)),
        image([0.08, 0.08, 0.08, 0.78], radius=190),
        comp("SteeringWheel", {"wheelGraphic": "wheelFace"}, id="steeringWheel")], children=[
        obj("Face", id="wheelFace", comps=[comp("RectTransform", {"sizeDelta": [380, 380]})], children=[
            obj("Rim", comps=[comp("RectTransform", {"sizeDelta": [300, 300]}),
                              image([0.3, 0.3, 0.33, 0.7], radius=150, raycast=False)]),
            obj("Spoke", comps=[comp("RectTransform", {"sizeDelta": [330, 40]}),
                                image([0.08, 0.08, 0.08, 0.95], radius=20, raycast=False)]),
            obj("Hub", comps=[comp("RectTransform", {"sizeDelta": [110, 110]}),
                              image(rgb("tractorRed", 1), radius=55, raycast=False)]),
            obj("Top Mark", comps=[rect((0.5, 1), pivot=(0.5, 1), size=(34, 56)),
                                   image(rgb("tractorYellow", 1), radius=8, raycast=False)])])])
    # The scheme chosen in the settings (or with the scheme button) shows its own controls and
    # hides the others every frame.
    controls = obj("Controls", id="controls", comps=[fill(), comp("MobileControlButtons", {
        "gasButton": "gas", "brakeButton": "brake", "leftButton": "left", "rightButton": "right",
        "steeringWheel": "steeringWheel", "joystick": "driveStick", "joystickOffer": "joystickOffer"},
        id="mobileControls")], children=[
        wheel,
        arrow("Left Arrow", "left", (60, 60), "arrow_left"),
        arrow("Right Arrow", "right", (290, 60), "arrow_right"),
        joystick("Drive Stick", "driveStick", (0, 0), (250, 250)),
        pedal("Brake Pedal", "brake", (-320, 60), (220, 220), rgb("stop", 0.92), "BRAKE"),
        pedal("Gas Pedal", "gas", (-60, 60), (220, 340), rgb("go", 0.92), "GAS"),
        button("Scheme Button", rect((1, 1), pos=(-40, -360), size=(130, 130), pivot=(1, 1)),
               rgb("panelLight", 0.9), [call("mobileControls", "OnCycleControlButton")],
               icon_name="wheel", icon_size=70, radius=34, button_id="schemeBtn"),
        # The radio changes the song (the tuning noise plays between); the horn is the horn.
        button("Radio Button", rect((1, 1), pos=(-200, -360), size=(130, 130), pivot=(1, 1)),
               rgb("panelLight", 0.9), [call("radioCue", "Play")], icon_name="music", icon_size=70,
               radius=34, button_id="radioBtn",
               extra=[comp("SoundCue", {"sound": "PlayNextBGSong"}, id="radioCue")]),
        button("Horn Button", rect((1, 1), pos=(-40, -520), size=(130, 130), pivot=(1, 1)),
               rgb("gold", 0.95), [call("hornCue", "Play")], icon_name="horn", icon_size=76,
               radius=65, button_id="hornBtn",
               extra=[comp("SoundCue", {"sound": "PlayHornSound"}, id="hornCue")]),
        joystick_offer(),
    ])
    return obj("Driving Controls", id="vehCanvas", active=False, comps=[fill()], children=[
        controls,
        button("Engine Start", rect((1, 0), pos=(-80, 80), size=(300, 300), pivot=(1, 0)),
               rgb("go", 1), [call("gm", "OnEngineStartButton")], caption="START", caption_size=64,
               radius=150, id="engineStart", button_id="engineStartBtn"),
        button("Engine Stop", rect((1, 1), pos=(-40, -200), size=(130, 130), pivot=(1, 1)),
               rgb("stop", 0.9),
               [call("gm", "OnEngineStopButton")], icon_name="close", icon_size=64, radius=34,
               id="engineStop", active=False),
    ])


def objective():
    # Below the progress bar and the clock, which it covered.
    box = panel("Objective Box", rect((0.5, 1), pos=(0, -205), size=(1240, 190), pivot=(0.5, 1)),
                id="objBox", active=False, radius=40, children=[
        icon("Info", "info", 90, pos=(-545, 0)),
        obj("Objective Text", comps=[rect((0.5, 0.5), pos=(-20, 0), size=(900, 160)),
                                     text("", 44, align="MiddleLeft", color=WHITE, id="objText"),
                                     # A pace to read along with (about 16 letters a
                                     # second), after a moment for the eye to find the box.
                                     comp("TypeWriterUI", {"timeBtwChars": 0.06, "leadingChar": "_",
                                                           "delayBeforeStart": 0.3})]),
        button("OK Button", rect((1, 0.5), pos=(-30, 0), size=(140, 140), pivot=(1, 0.5)),
               rgb("go", 1), [call("gm", "OnObjectiveOKButton")], icon_name="check", icon_size=80,
               radius=70, button_id="objOK"),
    ])
    return obj("Dialogue", id="dialogueCanvas", comps=[fill()], children=[box])


# Behind the end screens: the level's world is put away by then, so a picture of the farm in
# its place, darkened under the panel.
END_BACKDROP = [0.5, 0.5, 0.55, 1]


def screen(name, id_, title, title_colour, buttons, extra=None, height=560, backdrop=False,
           first=None):
    """A screen over the level; the keyboard's focus works its buttons (from `first`)."""
    kids = [label("Title", title, 84, rect_comp=rect((0.5, 1), pos=(0, -50), size=(820, 110),
                                                     pivot=(0.5, 1)), color=title_colour)]
    kids += extra or []
    w = 230 * len(buttons) + 40 * (len(buttons) - 1)
    for i, (bname, colour, op, sprite_name) in enumerate(buttons):
        x = -w / 2 + 115 + i * 270
        kids.append(button(bname, rect((0.5, 0), pos=(x, 60), size=(230, 150), pivot=(0.5, 0)),
                           colour, [call("gm", op)], icon_name=sprite_name, icon_size=90, radius=40,
                           button_id=id_ + bname.split()[0]))
    back = image(END_BACKDROP, sprite=sprite("loading_farm")) if backdrop else image(DIM)
    nav = comp("NavigationScope", {"firstSelected": [id_ + first]} if first else None)
    return obj(name, id=id_, active=False, comps=[fill(), back, nav], children=[
        panel("Panel", rect((0.5, 0.5), size=(900, height)), radius=48, children=kids)])


def win_screen():
    reward = [
        obj("Sunburst", comps=[rect((0.5, 1), pos=(0, -160), size=(420, 420), pivot=(0.5, 0.5)),
                               image(rgb("goldLight", 0.55), sprite=sprite("sunburst"), raycast=False)]),
        icon("Coin", "coin", 150, pos=(-150, 0), anchor=(0.5, 0.62)),
        obj("Coins Won", comps=[rect((0.5, 0.62), pos=(90, 0), size=(300, 120)),
                                text("0", 96, align="MiddleLeft", color=rgb("gold", 1), id="coinText")]),
        label("Total Caption", "TOTAL", 34, color=rgb("textDim", 1),
              rect_comp=rect((0.5, 0.45), pos=(-150, 0), size=(260, 60))),
        obj("Total", comps=[rect((0.5, 0.45), pos=(110, 0), size=(320, 70)),
                            text("0", 54, align="MiddleLeft", color=WHITE, id="totalText")]),
        label("Time Caption", "TIME", 34, color=rgb("textDim", 1),
              rect_comp=rect((0.5, 0.36), pos=(-150, 0), size=(260, 60))),
        obj("Time", comps=[rect((0.5, 0.36), pos=(110, 0), size=(320, 70)),
                           text("--", 54, align="MiddleLeft", color=WHITE, id="winTimeText")]),
    ]
    return screen("Win Screen", "win", "WELL DONE!", rgb("gold", 1), [
        ("Home Button", rgb("panelLight", 1), "OnHomeButton", "home"),
        ("Restart Button", rgb("info", 1), "OnRestartButton", "restart"),
        ("Next Button", rgb("go", 1), "OnNextButton", "next")], extra=reward, height=820,
                  backdrop=True, first="Next")


def loading_screen():
    return obj("Loading Screen", id="loading", active=False, comps=[
        fill(), image(WHITE, sprite=sprite("loading_farm")),
        comp("Loading", {"loadingType": "Static", "sceneIndex": 1, "slider": "loadBar",
                         "progressText": "loadPercent", "tipsText": "loadTip", "loadingText": "loadStatus",
                         "tips": TIPS, "staticLoadingProgression": "Duration",
                         "simpleLoadingDuration": 2.0})], children=loading_parts())


def loading_parts(prefix="load"):
    return [
        panel("Tip Panel", rect((0.5, 0), pos=(0, 60), size=(1500, 260), pivot=(0.5, 0)), radius=40,
              children=[
                  obj("Tip", comps=[rect((0.5, 1), pos=(0, -20), size=(1400, 110), pivot=(0.5, 1)),
                                    text("", 40, color=WHITE, id=prefix + "Tip")]),
                  obj("Bar", comps=[rect((0.5, 0), pos=(0, 50), size=(1300, 44), pivot=(0.5, 0)),
                                    image([0, 0, 0, 0.5], radius=22, raycast=False),
                                    comp("Slider", {"fillRect": prefix + "BarFill", "interactable": False,
                                                    "value": 0}, id=prefix + "Bar")], children=[
                      obj("Fill Area", comps=[comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                     "sizeDelta": [-12, -12]})], children=[
                          obj("Fill", id=prefix + "BarFill", comps=[comp("RectTransform", {"sizeDelta": [0, 0]}),
                                                                      image(rgb("go", 1), radius=16, raycast=False)])])]),
                  obj("Status", comps=[rect((0, 0), pos=(100, 100), size=(700, 50), pivot=(0, 0)),
                                       text("Loading", 30, bold=False, align="MiddleLeft",
                                            color=rgb("textDim", 1), id=prefix + "Status")]),
                  obj("Percent", comps=[rect((1, 0), pos=(-100, 100), size=(300, 50), pivot=(1, 0)),
                                        text("0%", 34, align="MiddleRight", color=WHITE,
                                             id=prefix + "Percent")]),
              ]),
        # Below the top banner's 100 units, which may still be up as the screen opens.
        label("Loading Title", "LOADING", 72, rect_comp=rect((0.5, 1), pos=(0, -130), size=(900, 100),
                                                               pivot=(0.5, 1))),
    ]


def canvases():
    screens = [
        hud(), on_foot(), driving(), objective(),
        obj("Cutscene Screen", id="cutScreen", active=False, comps=[fill()], children=[
            obj("Bar Top", comps=[rect((0, 1), (1, 1), (0.5, 1), size=(0, 130)), image([0, 0, 0, 1], raycast=False)]),
            obj("Bar Bottom", comps=[rect((0, 0), (1, 0), (0.5, 0), size=(0, 130)), image([0, 0, 0, 1], raycast=False)])]),
        screen("Pause Screen", "pause", "PAUSED", WHITE, [
            ("Home Button", rgb("panelLight", 1), "OnHomeButton", "home"),
            ("Restart Button", rgb("info", 1), "OnRestartButton", "restart"),
            ("Resume Button", rgb("go", 1), "OnResumeButton", "play")], first="Resume"),
        win_screen(),
        screen("Fail Screen", "fail", "TRY AGAIN!", rgb("stop", 1), [
            ("Home Button", rgb("panelLight", 1), "OnHomeButton", "home"),
            ("Restart Button", rgb("go", 1), "OnRestartButton", "restart")],
               extra=[label("Reason", "Not this time. Have another go!", 40, color=rgb("textDim", 1),
                            rect_comp=rect((0.5, 0.5), pos=(0, 40), size=(800, 80)),
                            text_id="failReason")],
               backdrop=True, first="Restart"),
        obj("Ads Loading Screen", id="adsLoading", active=False, comps=[fill(), image([0.05, 0.06, 0.08, 0.9])],
            children=[label("Wait", "One moment...", 56)]),
        loading_screen(),
        obj("Colour Splash", id="vintage", active=False, comps=[fill(), image(WHITE, raycast=False)]),
        obj("Black Screen", id="black", comps=[
            fill(), comp("CanvasGroup", {"alpha": 0, "interactable": False, "blocksRaycasts": False}),
            image([0, 0, 0, 1], raycast=False)]),
    ]
    return [obj("Level Interface", comps=[comp("Canvas", {"sortOrder": 0})], children=screens)]


def keys():
    """Desktop keys for the buttons a finger would tap: Escape (a phone's back) or P pauses
    and resumes, Enter goes on (the objective's OK, the next level, a restart, the engine), H
    sounds the horn, R changes the radio song and C the control scheme."""
    def shortcut(names, buttons):
        return comp("KeyShortcut", {"keys": names, "buttons": buttons})
    return obj("Keys", comps=[
        shortcut(["Escape", "Back", "P"], ["pauseResume", "pauseBtn"]),
        shortcut(["Enter"], ["objOK", "winNext", "failRestart", "engineStartBtn"]),
        shortcut(["H"], ["hornBtn"]), shortcut(["R"], ["radioBtn"]), shortcut(["C"], ["schemeBtn"])])


def game_manager():
    return obj("Game Manager", id="gm", comps=[comp("GameManager", {
        "inGameScreen": "inGame", "pauseScreen": "pause", "failScreen": "fail", "winScreen": "win",
        "adsLoadingScreen": "adsLoading", "loadingScreen": "loading", "cutSceneScreen": "cutScreen",
        "characterCanvas": "charCanvas", "vehicleCanvas": "vehCanvas", "dialogueCanvas": "dialogueCanvas",
        "timeController": "timer", "timerContainer": "timerContainer",
        "setupScriptable": "data/setup.asset.json", "environmentObj": "env", "characterObj": "farmer",
        "farmingLevelsParentObj": "farmLevels", "tugOfWarLevelsParentObj": "towLevels",
        "vehiclesParentObj": "vehicles",
        "levelSelectScriptables": ["data/modes/farming.asset.json", "data/modes/tugofwar.asset.json"],
        "farmingProgress": "progress", "vehicleCamera": "vcam", "vehicleMainCamera": "vmain",
        "textureMaterialScriptables": ["data/paint/paint%d.asset.json" % i for i in range(6)],
        "characterCamera": "ccam", "characterAudioListener": "ccam",
        "controls": "controls", "enginestartButton": "engineStart", "engineStopButton": "engineStop",
        "blackScreenEffectCG": "black", "vintageImage": "vintage",
        "blueSplash": sprite("splash_blue"), "greenSplash": sprite("splash_green"),
        "redSplash": sprite("splash_red"),
        "objectiveContainer": "objBox", "objectiveText": "objText",
        "totalWinRewardText": "totalText", "winTimeText": "winTimeText", "coinText": "coinText",
        "failReasonText": "failReason"})])
