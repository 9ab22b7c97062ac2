"""Scene 1: the main menu. A showroom in the farmyard behind every screen; the main menu, the
settings, the garage with its four tractors, the paint gallery, the mode and level lists, the
loading screen, the quit question and the portrait loading screen, switched by type; a
curtain that covers each switch."""

import models as m
import world
from gen import (button, call, comp, fill, icon, image, label, mix, obj, panel, prefab, rect,
                 rgb, shape, sprite, text)
from level import CARD_GAP, CARD_WIDTH, FARMING, ROW_PAD, TUG, row_width
from ui_level import TIPS, loading_parts

WHITE = [1, 1, 1, 1]

# The garage: vehicle number -> model, its paint (body, trim), price and ratings.
GARAGE = [
    ("Red Classic", "a", ("tractorRed", None), 0, (55, 50, 60, 70)),
    ("Blue Workhorse", "b", ("tractorBlue", "barnTrim"), 2500, (70, 65, 70, 65)),
    ("Green Classic", "a", ("tractorGreen", None), 4000, (60, 55, 62, 78)),
    ("Yellow Titan", "b", ("tractorYellow", "tyre"), 8000, (85, 82, 80, 72)),
]

SCREENS = ["MainMenu", "Settings", "VehicleSelection", "VehicleCustomization", "ModeSelection",
           "LevelSelection", "Loading", "QuitGame", "VerticalLoading"]


def menu_button(name, rect_comp, colour, kind, caption=None, icon_name=None, on_click=None,
                caption_size=56, icon_size=None, radius=36, id=None, extra=None, children=None,
                button_id=None):
    """A menu button: its sound, transition and analytics come with its kind."""
    comps = [comp("MenuButtonController", {"buttonType": kind})] + (extra or [])
    return button(name, rect_comp, colour, on_click or [], caption=caption,
                  caption_size=caption_size, icon_name=icon_name, icon_size=icon_size,
                  radius=radius, id=id, extra=comps, children=children, button_id=button_id)


def screen(name, kind, children, id=None, dim=False, first=None, nav_id=None):
    """A menu screen; the keyboard's focus works its buttons, starting at the first of
    `first` (button ids) that can be tapped."""
    comps = [fill(), comp("MenuScreenController", {"screenType": kind}, id=id),
             comp("NavigationScope", {"firstSelected": first} if first else None, id=nav_id)]
    if dim:
        comps.insert(1, image([0, 0, 0, 0.35], raycast=False))
    return obj(name, id=id and id + "Obj", comps=comps, children=children)


def coins_box(text_id, pos=(-40, -40)):
    return panel("Coins", rect((1, 1), pos=pos, size=(330, 110), pivot=(1, 1)), radius=55, children=[
        icon("Coin", "coin", 86, pos=(-105, 0)),
        obj("Amount", comps=[rect((0.5, 0.5), pos=(60, 0), size=(190, 90)),
                             text("0", 56, align="MiddleLeft", color=rgb("gold", 1), id=text_id)])])


def title(value, size=96, y=-110):
    return label("Title", value, size, rect_comp=rect((0.5, 1), pos=(0, y), size=(1400, 130),
                                                      pivot=(0.5, 1)))


def back(kind, button_id, name="Back Button"):
    return menu_button(name, rect((0, 1), pos=(40, -40), size=(150, 130), pivot=(0, 1)),
                       rgb("panelLight", 0.95), kind, icon_name="arrow_left", icon_size=80,
                       button_id=button_id)


# ---------------------------------------------------------------- the screens


def main_menu():
    return screen("Main Menu Screen", "MainMenu", [
        panel("Logo", rect((0, 1), pos=(70, -70), size=(760, 250), pivot=(0, 1)), radius=60, children=[
            label("Name", "FURROW", 150, color=rgb("gold", 1),
                  rect_comp=rect((0.5, 0.5), pos=(0, 18), size=(740, 180))),
            label("Line", "plough, sow, harvest, win", 38, bold=False, color=rgb("textDim", 1),
                  rect_comp=rect((0.5, 0), pos=(0, 18), size=(740, 56), pivot=(0.5, 0)))]),
        coins_box("menuCoins"),
        menu_button("Play Button", rect((0, 0), pos=(80, 300), size=(560, 190), pivot=(0, 0)),
                    rgb("go", 1), "Play_Game", caption="PLAY", icon_name="play", caption_size=86,
                    icon_size=110, radius=60, button_id="playButton"),
        menu_button("Settings Button", rect((0, 0), pos=(80, 110), size=(270, 150), pivot=(0, 0)),
                    rgb("info", 1), "Settings", icon_name="settings", icon_size=96),
        menu_button("Quit Button", rect((0, 0), pos=(370, 110), size=(270, 150), pivot=(0, 0)),
                    rgb("stop", 1), "Quit_Game", icon_name="close", icon_size=84, button_id="quitButton"),
    ], id="scrMain", first=["playButton"])


def choice(name, rect_comp, caption, on_click, sel_id, unsel_id, colour=None, selected=False):
    """A settings choice with its two looks: the selected (lit) and the unselected one."""
    colour = colour or rgb("go", 1)
    return obj(name, comps=[rect_comp, image([0, 0, 0, 0.01]), comp("Button", {"onClick": on_click})],
               children=[
                   obj("Selected", id=sel_id, active=selected,
                       comps=[fill(), image(colour, radius=30, raycast=False)]),
                   obj("Unselected", id=unsel_id, active=not selected,
                       comps=[fill(), image(rgb("panelLight", 1), radius=30, raycast=False)]),
                   label("Label", caption, 44)])


def slider(name, id_, pos, value, on_change, lo=0, hi=1):
    return obj(name, comps=[rect((0.5, 0.5), pos=pos, size=(700, 56)),
                            image([0, 0, 0, 0.5], radius=28),
                            comp("Slider", {"fillRect": id_ + "Fill", "handleRect": id_ + "Handle",
                                            "targetGraphic": id_ + "Handle", "minValue": lo,
                                            "maxValue": hi, "value": value,
                                            "onValueChanged": on_change}, id=id_)], children=[
        obj("Fill Area", comps=[comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                       "sizeDelta": [-16, -16]})], children=[
            obj("Fill", id=id_ + "Fill", comps=[comp("RectTransform", {"sizeDelta": [0, 0]}),
                                                 image(rgb("go", 1), radius=20, raycast=False)])]),
        obj("Handle Area", comps=[comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                         "sizeDelta": [-60, 0]})], children=[
            # The handle spans the track's height; 14 more makes it a 70 round knob.
            obj("Handle", id=id_ + "Handle", comps=[comp("RectTransform", {"sizeDelta": [70, 14]}),
                                                     image(WHITE, radius=35)])])])


SETTINGS = "settingsPanel"  # the settings panel's component (on the menu's managers)

# Every look and page the settings panel switches, by its field name (= the object's id).
SETTINGS_LOOKS = ["s_SFX_ON", "us_SFX_ON", "s_SFX_OFF", "us_SFX_OFF", "s_Music_ON", "us_Music_ON",
                  "s_Music_OFF", "us_Music_OFF", "s_Arrow", "us_Arrow", "s_Steering", "us_Steering",
                  "s_Tilt", "us_Tilt", "s_Smooth", "us_Smooth", "s_Balance", "us_Balance", "s_HD",
                  "us_HD", "volumePanel", "controlPanel", "graphicsPanel", "s_Volume", "us_Volume",
                  "s_Control", "us_Control", "s_Graphic", "us_Graphic", "s_Joystick", "us_Joystick",
                  "joystickChoice", "s_Highlight_ON", "us_Highlight_ON", "s_Highlight_OFF",
                  "us_Highlight_OFF"]


def settings_call(op, arg=None):
    return [call(SETTINGS, op, arg)] if SETTINGS else []


def settings():
    tab = lambda name, i, x, caption: choice(
        name, rect((0.5, 1), pos=(x, -190), size=(360, 110), pivot=(0.5, 1)), caption,
        settings_call("OnSettingTypeButton", i), "s_%s" % name.split()[0], "us_%s" % name.split()[0],
        colour=rgb("accent", 1), selected=(i == 0))
    volume = obj("Volume Page", id="volumePanel", comps=[fill()], children=[
        label("Music Label", "MUSIC", 40, align="MiddleLeft",
              rect_comp=rect((0.5, 0.5), pos=(-520, 150), size=(280, 60))),
        slider("Music Slider", "musicSlider", (40, 150), 0.7, settings_call("OnMusicSlider")),
        label("Effects Label", "EFFECTS", 40, align="MiddleLeft",
              rect_comp=rect((0.5, 0.5), pos=(-520, 60), size=(280, 60))),
        slider("Effects Slider", "sfxSlider", (40, 60), 1.0, settings_call("OnSFXSlider")),
        choice("Music On", rect((0.5, 0.5), pos=(-330, -50), size=(280, 100)), "MUSIC ON",
               settings_call("OnMusicMute"), "s_Music_ON", "us_Music_ON"),
        choice("Music Off", rect((0.5, 0.5), pos=(-40, -50), size=(280, 100)), "OFF",
               settings_call("OnMusicMute"), "s_Music_OFF", "us_Music_OFF", colour=rgb("stop", 1)),
        choice("Effects On", rect((0.5, 0.5), pos=(-330, -160), size=(280, 100)), "SOUND ON",
               settings_call("OnSFXMute"), "s_SFX_ON", "us_SFX_ON"),
        choice("Effects Off", rect((0.5, 0.5), pos=(-40, -160), size=(280, 100)), "OFF",
               settings_call("OnSFXMute"), "s_SFX_OFF", "us_SFX_OFF", colour=rgb("stop", 1)),
    ])
    def scheme(name, index, x, sprite_name, caption, sel, unsel):
        """A control scheme's choice: its picture and name on the button itself."""
        c = choice(name, rect((0.5, 0.5), pos=(x, -10), size=(300, 250)), "",
                   settings_call("OnToggleControls", index), sel, unsel)
        c["children"] = c["children"][:2] + [
            icon("Icon", sprite_name, 120, pos=(0, 30)),
            label("Caption", caption, 34, rect_comp=rect((0.5, 0), pos=(0, 22), size=(280, 50),
                                                         pivot=(0.5, 0)))]
        return c
    controls = obj("Controls Page", id="controlPanel", active=False, comps=[fill()], children=[
        label("Hint", "How do you want to steer?", 44, color=rgb("textDim", 1),
              rect_comp=rect((0.5, 0.5), pos=(0, 170), size=(1100, 70))),
        scheme("Arrows", 0, -495, "arrows", "ARROWS", "s_Arrow", "us_Arrow"),
        scheme("Steering", 1, -165, "wheel", "WHEEL", "s_Steering", "us_Steering"),
        scheme("Tilt", 2, 165, "tilt", "TILT", "s_Tilt", "us_Tilt"),
        # Offered where a mouse is the only pointer: one finger's worth, and only the stick
        # drives and steers at once.
        obj("Joystick Choice", id="joystickChoice", active=False, comps=[fill()], children=[
            scheme("Joystick", 3, 495, "joystick", "JOYSTICK", "s_Joystick", "us_Joystick"),
            label("Mouse Note", "With a mouse, the joystick steers and drives at once.", 32,
                  bold=False, color=rgb("textDim", 1),
                  rect_comp=rect((0.5, 0.5), pos=(0, -175), size=(1300, 50)))]),
    ])
    def quality_note(name, x, line):
        return label(name, line, 30, bold=False, color=rgb("textDim", 1),
                     rect_comp=rect((0.5, 0.5), pos=(x, 25), size=(340, 44)))
    graphics = obj("Graphics Page", id="graphicsPanel", active=False, comps=[fill()], children=[
        choice("Smooth", rect((0.5, 0.5), pos=(-380, 110), size=(330, 110)), "SMOOTH",
               settings_call("OnChangeQualitySetting", 0), "s_Smooth", "us_Smooth"),
        choice("Balance", rect((0.5, 0.5), pos=(0, 110), size=(330, 110)), "BALANCED",
               settings_call("OnChangeQualitySetting", 1), "s_Balance", "us_Balance"),
        choice("HD", rect((0.5, 0.5), pos=(380, 110), size=(330, 110)), "HD",
               settings_call("OnChangeQualitySetting", 2), "s_HD", "us_HD"),
        quality_note("Smooth Note", -380, "fastest, no shadows"),
        quality_note("Balance Note", 0, "shadows"),
        quality_note("HD Note", 380, "sharpest; works a phone hard"),
        label("Distance Label", "VIEW DISTANCE", 40, align="MiddleLeft",
              rect_comp=rect((0.5, 0.5), pos=(-470, -70), size=(380, 60))),
        slider("Distance Slider", "cameraFarSlider", (110, -70), 180, settings_call("OnCameraFarSlider"),
               lo=60, hi=300),
        # Once most of a field is done, the cells left stand out.
        label("Highlight Label", "SHOW CELLS LEFT", 40, align="MiddleLeft",
              rect_comp=rect((0.5, 0.5), pos=(-470, -170), size=(380, 60))),
        choice("Highlight On", rect((0.5, 0.5), pos=(-105, -170), size=(230, 90)), "ON",
               settings_call("OnFieldHighlight"), "s_Highlight_ON", "us_Highlight_ON", selected=True),
        choice("Highlight Off", rect((0.5, 0.5), pos=(145, -170), size=(230, 90)), "OFF",
               settings_call("OnFieldHighlight"), "s_Highlight_OFF", "us_Highlight_OFF",
               colour=rgb("stop", 1)),
    ])
    body = panel("Panel", rect((0.5, 0.5), pos=(0, -20), size=(1500, 940)), radius=56, children=[
        title("SETTINGS", 84, y=-40),
        tab("Volume Tab", 0, -390, "SOUND"), tab("Control Tab", 1, 0, "CONTROLS"),
        tab("Graphic Tab", 2, 390, "GRAPHICS"),
        obj("Pages", comps=[rect((0.5, 0), pos=(0, 190), size=(1400, 410), pivot=(0.5, 0))],
            children=[volume, controls, graphics]),
        menu_button("OK Button", rect((0.5, 0), pos=(0, 40), size=(300, 120), pivot=(0.5, 0)),
                    rgb("go", 1), "Settings_Close", caption="OK", on_click=settings_call("OnOKButton"),
                    caption_size=60, radius=40, button_id="settingsOK"),
    ])
    return screen("Settings Screen", "Settings", [body], id="scrSettings", dim=True)


def bar(name, id_, y, caption):
    return obj(name, comps=[rect((0, 1), pos=(40, y), size=(560, 90), pivot=(0, 1))], children=[
        label("Caption", caption, 34, align="MiddleLeft", color=rgb("textDim", 1),
              rect_comp=rect((0, 1), pos=(0, 0), size=(300, 40), pivot=(0, 1))),
        obj("Value", comps=[rect((1, 1), pos=(0, 0), size=(160, 40), pivot=(1, 1)),
                            text("0", 34, align="MiddleRight", color=WHITE, id=id_ + "Text")]),
        obj("Track", comps=[rect((0, 0), (1, 0), (0.5, 0), size=(0, 26)), image([0, 0, 0, 0.5], radius=13,
                                                                                  raycast=False)]),
        obj("Fill", comps=[rect((0, 0), (1, 0), (0.5, 0), size=(0, 26)),
                           image(rgb("go", 1), radius=13, raycast=False, fill_method="Horizontal",
                                 fill_amount=0, id=id_ + "Bar")]),
    ])


def buy_question():
    """Asked before a purchase: the garage fills in the tractor and its price."""
    return obj("Buy Question", id="buyAsk", active=False, comps=[
        fill(), image([0, 0, 0, 0.55]), comp("NavigationScope", {"firstSelected": ["buyYes"]})], children=[
        panel("Panel", rect((0.5, 0.5), size=(1100, 480)), color=rgb("panel", 0.97), radius=56, children=[
            icon("Coin", "coin", 110, pos=(0, 150)),
            obj("Question", comps=[rect((0.5, 0.5), pos=(0, 30), size=(1000, 130)),
                                   text("", 52, color=WHITE, id="buyAskText")]),
            button("No Button", rect((0.5, 0), pos=(-180, 50), size=(300, 140), pivot=(0.5, 0)),
                   rgb("panelLight", 1), [call("garage", "CancelBuy")], caption="NO", caption_size=56,
                   button_id="buyNo"),
            button("Yes Button", rect((0.5, 0), pos=(180, 50), size=(300, 140), pivot=(0.5, 0)),
                   rgb("gold", 1), [call("garage", "ConfirmBuy")], caption="BUY", caption_size=56,
                   caption_color=rgb("panel", 1), button_id="buyYes")])])


def celebration():
    """After a purchase: the new tractor turns on the table under a cheer; a tap anywhere ends it."""
    return obj("Celebration", id="party", active=False, comps=[
        fill(), image([0, 0, 0, 0.25]), comp("Button", {"onClick": [call("garage", "CloseCelebration")]}),
        comp("NavigationScope", {"firstSelected": ["partyOK"]})], children=[
        obj("Sunburst", comps=[rect((0.5, 1), pos=(0, -170), size=(560, 560), pivot=(0.5, 0.5)),
                               image(rgb("goldLight", 0.5), sprite=sprite("sunburst"), raycast=False),
                               comp("ClipAnimation", {"clip": {"length": 6, "loop": True, "tracks": [
                                   {"path": "", "property": "rotation", "keys": [
                                       {"time": 0, "value": [0, 0, 0]}, {"time": 6, "value": [0, 0, 360]}]}]},
                                   "updateMode": "UnscaledTime"})]),
        panel("Banner", rect((0.5, 1), pos=(0, -90), size=(1300, 290), pivot=(0.5, 1)),
              color=rgb("panel", 0.96), radius=56, children=[
            label("Cheer", "NEW TRACTOR!", 110, color=rgb("gold", 1),
                  rect_comp=rect((0.5, 1), pos=(0, -20), size=(1200, 140), pivot=(0.5, 1))),
            obj("Line", comps=[rect((0.5, 1), pos=(0, -170), size=(1200, 80), pivot=(0.5, 1)),
                               text("", 56, color=WHITE, id="partyText")])]),
        button("OK Button", rect((0.5, 0), pos=(0, 70), size=(360, 140), pivot=(0.5, 0)), rgb("go", 1),
               [call("garage", "CloseCelebration")], caption="GREAT!", caption_size=56,
               button_id="partyOK")])


def garage_screen():
    specs = panel("Specs", rect((0, 0.5), pos=(40, -20), size=(640, 520), pivot=(0, 0.5)), radius=44, children=[
        bar("Speed", "speed", -50, "SPEED"), bar("Acceleration", "accel", -170, "POWER"),
        bar("Braking", "brake", -290, "BRAKES"), bar("Handling", "handle", -410, "HANDLING"),
    ], extra=[comp("CarSpecsUI", {
        "useFillerLerp": True, "speedFillerImage": "speedBar", "accelerationFillerImage": "accelBar",
        "brakingFillerImage": "brakeBar", "handlingFillerImage": "handleBar", "useTextLerp": True,
        "speedText": "speedText", "accelerationText": "accelText", "brakingText": "brakeText",
        "handlingText": "handleText", "priceText": "priceText", "lerpDuration": 0.8},
        id="carSpecs")])
    price = panel("Price", rect((0.5, 0), pos=(0, 250), size=(440, 110), pivot=(0.5, 0)), radius=55,
                  id="priceBox", children=[
                      icon("Coin", "coin", 80, pos=(-150, 0)),
                      obj("Amount", comps=[rect((0.5, 0.5), pos=(60, 0), size=(260, 90)),
                                           text("0", 56, align="MiddleLeft", color=rgb("gold", 1),
                                                id="priceText")])])
    error = panel("Buy Error", rect((0.5, 0.5), pos=(0, 0), size=(900, 200)), id="buyError",
                  color=rgb("stop", 0.95), radius=40, children=[
                      obj("Message", comps=[rect((0.5, 0.5), size=(840, 160)),
                                            text("", 44, color=WHITE, id="buyErrorText")])])
    kids = [
        obj("Drag Area", comps=[rect((0.5, 0.5), pos=(200, 40), size=(1100, 700)),
                                image([0, 0, 0, 0.0]),
                                comp("UIDrag", {"cameraRotator": "orbit"}),
                                # Two fingers spread to look closer at the tractor (metres from it).
                                comp("PinchAndZoom", {"orbitCamera": "orbit", "TouchZoomSpeed": 0.02,
                                                      "MouseZoomSpeed": 15, "ZoomMinBound": 6,
                                                      "ZoomMaxBound": 16})]),
        title("GARAGE", 84),
        obj("Header", id="garageHeader", comps=[rect((0.5, 1), pos=(0, -215), size=(600, 50), pivot=(0.5, 1)),
                                                text("Drag to look around", 34, bold=False,
                                                     color=rgb("textDim", 1))]),
        obj("Vehicle Name", comps=[rect((0.5, 1), pos=(0, -265), size=(900, 80), pivot=(0.5, 1)),
                                   text("", 60, color=rgb("gold", 1), id="vehicleName")]),
        back("Back_From_Vehicle", "garageBack"),
        coins_box("garageCoins"),
        specs, price,
        icon("Lock", "lock", 150, pos=(200, 120), id="vehicleLock"),
        button("Previous Button", rect((0.5, 0.5), pos=(-190, 20), size=(140, 170)), rgb("panelLight", 0.9),
               [call("garage", "OnDecrementButton")], icon_name="arrow_left", icon_size=90, radius=36),
        button("Next Vehicle Button", rect((1, 0.5), pos=(-60, 20), size=(140, 170), pivot=(1, 0.5)),
               rgb("panelLight", 0.9), [call("garage", "OnIncrementButton")], icon_name="arrow_right",
               icon_size=90, radius=36),
        menu_button("Select Button", rect((1, 0), pos=(-60, 60), size=(460, 160), pivot=(1, 0)), rgb("go", 1),
                    "Vehicle_Select", caption="DRIVE", icon_name="check",
                    on_click=[call("garage", "OnSelectButton")], caption_size=64, icon_size=90,
                    id="selectButton", button_id="selectBtn"),
        button("Buy Button", rect((1, 0), pos=(-60, 60), size=(460, 160), pivot=(1, 0)), rgb("gold", 1),
               [call("garage", "AskToBuy")], caption="BUY", icon_name="coin", caption_size=64,
               icon_size=90, id="buyButton", caption_color=rgb("panel", 1), button_id="buyBtn"),
        menu_button("Fleet Button", rect((0.5, 0), pos=(0, 60), size=(380, 130), pivot=(0.5, 0)),
                    rgb("accent", 1), "Vehicle_Customization", caption="ALL TRACTORS",
                    caption_size=44, button_id="fleetBtn"),
        error, buy_question(), celebration(),
    ]
    garage = comp("VehicleSelection", {
        "selectButton": "selectButton", "buyButton": "buyButton", "coinsText": "garageCoins",
        "vehicles": [{"vehicleObj": "showroom%d" % i, "vehicleSpecs": "data/garage/vehicle%d.asset.json" % i,
                      "vehicleName": GARAGE[i][0], "statusText": "fleetStatus%d" % i}
                     for i in range(len(GARAGE))],
        "carSpecsUI": "carSpecs", "lockAllVehiclesInStart": False, "vehicleLockedImageObj": "vehicleLock",
        "priceContainer": "priceBox", "useBuyCoinTextLerp": True, "buyErrorObj": "buyError",
        "showCoinsRequired": True, "buyErrorText": "buyErrorText", "showBuyErrorFor": 2.5,
        "priceLerpDuration": 1.0, "vehicleNameText": "vehicleName", "buyConfirmObj": "buyAsk",
        "buyConfirmText": "buyAskText", "purchaseCelebrationObj": "party", "celebrationText": "partyText",
        "celebrationTime": 3.0}, id="garage")
    s = screen("Garage Screen", "VehicleSelection", kids, id="scrGarage", first=["selectBtn", "buyBtn"])
    s["components"].append(garage)
    return s


def customization():
    """Every tractor at a glance in its own paint, owned or with its price; a tap on one takes
    the player back to the garage with that one on the turntable."""
    cards = []
    for i, (name, model, paint, price, _) in enumerate(GARAGE):
        x = -525 + i * 350
        cards.append(menu_button(
            name, rect((0.5, 0.5), pos=(x, 0), size=(310, 420)), rgb("panelLight", 0.95),
            "Back_From_Customization", on_click=[call("garage", "ShowVehicle", i)], radius=40,
            button_id="fleetCard%d" % i, children=[
                obj("Body", comps=[rect((0.5, 1), pos=(0, -40), size=(200, 150), pivot=(0.5, 1)),
                                   image(rgb(paint[0], 1), radius=30, raycast=False)]),
                obj("Trim", comps=[rect((0.5, 1), pos=(0, -150), size=(200, 40), pivot=(0.5, 1)),
                                   image(rgb(paint[1], 1) if paint[1] else rgb("tyre", 1), radius=16,
                                         raycast=False)]),
                label("Name", name.upper(), 28, rect_comp=rect((0.5, 0), pos=(0, 130), size=(290, 50), pivot=(0.5, 0))),
                label("Kind", "CLASSIC" if model == "a" else "4x4", 28, bold=False, color=rgb("textDim", 1),
                      rect_comp=rect((0.5, 0), pos=(0, 95), size=(290, 40), pivot=(0.5, 0))),
                obj("Status", comps=[rect((0.5, 0), pos=(0, 30), size=(290, 56), pivot=(0.5, 0))], children=[
                    icon("Coin", "coin", 44, pos=(-100, 0)),
                    obj("Text", comps=[rect((0.5, 0.5), pos=(20, 0), size=(200, 56)),
                                       text("", 40, color=rgb("gold", 1), id="fleetStatus%d" % i)])])]))
    return screen("Customization Screen", "VehicleCustomization", [
        panel("Panel", rect((0.5, 0.5), pos=(0, -20), size=(1600, 760)), radius=56, children=[
            title("ALL TRACTORS", 80, y=-40),
            label("Hint", "Tap a tractor to see it in the garage. Win coins to take them all home!", 36,
                  bold=False, color=rgb("textDim", 1),
                  rect_comp=rect((0.5, 1), pos=(0, -150), size=(1400, 60), pivot=(0.5, 1))),
            obj("Cards", comps=[rect((0.5, 0.5), pos=(0, -70), size=(1500, 440))], children=cards)]),
        back("Back_From_Customization", "paintBack"),
    ], id="scrPaint", dim=True, first=["fleetCard0"])


def mode_screen():
    def card(name, index, picture, caption, x):
        return menu_button(name, rect((0.5, 0.5), pos=(x, -30), size=(720, 520)), rgb("panel", 0.9),
                           "Mode_Select", on_click=[call(name.replace(" ", "") + "Mode", "OnModeSelect", index)],
                           extra=[comp("ModeSelect", id=name.replace(" ", "") + "Mode")], radius=48,
                           button_id=name.replace(" ", "") + "Btn", children=[
            obj("Picture", comps=[rect((0.5, 1), pos=(0, -30), size=(660, 372), pivot=(0.5, 1)),
                                  image(WHITE, sprite=sprite(picture), raycast=False, radius=30)]),
            label("Caption", caption, 64, rect_comp=rect((0.5, 0), pos=(0, 30), size=(660, 90), pivot=(0.5, 0)))])
    return screen("Mode Screen", "ModeSelection", [
        title("CHOOSE A GAME", 84),
        back("Back_From_Mode", "modeBack"),
        card("Farming Button", 0, "mode_farming", "FARMING", -390),
        card("Tug Of War Button", 1, "mode_tugofwar", "TUG OF WAR", 390),
    ], id="scrMode", dim=True, first=["FarmingButtonBtn"])


def level_list(mode, levels, prefix):
    buttons = []
    ids = []
    for i, lv in enumerate(levels):
        bid = "%sBtn%d" % (prefix, i)
        ids.append(bid)
        x = ROW_PAD + i * (CARD_WIDTH + CARD_GAP)
        buttons.append(menu_button(
            "Level %d Button" % (i + 1), rect((0, 0.5), pos=(x, 0), size=(CARD_WIDTH, 380), pivot=(0, 0.5)),
            rgb("info", 1), "Level_Select", on_click=[call("levelSelect", "SelectLevel", i)], id=bid,
            button_id=bid + "Button",
            radius=44, extra=[comp("ClipAnimation", {"clip": {"length": 1.2, "loop": True, "tracks": [
                {"path": "", "property": "scale", "keys": [
                    {"time": 0, "value": [1, 1, 1]}, {"time": 0.6, "value": [1.06, 1.06, 1]},
                    {"time": 1.2, "value": [1, 1, 1]}]}]}, "updateMode": "UnscaledTime"}, enabled=False)],
            children=[
                # Child order matters (after the face): number, lock, current, settled; the
                # mode's asset names them. The settled mark shows on every level but the
                # current one, so it is a quiet underline.
                label("Number", str(i + 1), 120, rect_comp=rect((0.5, 0.5), pos=(0, -15), size=(260, 160))),
                icon("Lock", "lock", 120, pos=(0, -15)),
                obj("Current", comps=[rect((0.5, 0), pos=(0, 40), size=(200, 70), pivot=(0.5, 0)),
                                      image(rgb("gold", 1), radius=35, raycast=False)], children=[
                    label("Play", "PLAY", 40, color=rgb("panel", 1))]),
                obj("Settled", comps=[rect((0.5, 0), pos=(0, 60), size=(120, 10), pivot=(0.5, 0)),
                                      image([1, 1, 1, 0.35], radius=5, raycast=False)]),
                obj("Name", comps=[rect((0.5, 1), pos=(0, -12), size=(CARD_WIDTH - 24, 76), pivot=(0.5, 1)),
                                   text(lv.upper(), 27, wrap=True)]),
                # The coins a win pays; the level list writes the number from the mode's asset.
                obj("Reward", comps=[rect((0.5, 1), pos=(22, -94), size=(150, 40), pivot=(0.5, 1)),
                                     text("", 32, align="MiddleLeft", color=rgb("gold", 1))], children=[
                    icon("Coin", "coin", 38, pos=(-98, 0))])]))
    # Centred in the view, as wide as its row (the mode asset's insets set it so again).
    content = obj("Content", id=prefix + "Content", comps=[
        comp("RectTransform", {"anchorMin": [0.5, 0], "anchorMax": [0.5, 1], "pivot": [0.5, 0.5],
                               "sizeDelta": [row_width(len(levels)), 0]})], children=buttons)
    # The view spans the screen but for a margin, so a wide phone shows more of the row; the
    # row scrolls (drag, wheel, keys) where it is wider still.
    view = obj("%s Levels" % ("Farming" if mode == 0 else "Tug Of War"), id=prefix + "View", comps=[
        rect((0, 0.5), (1, 0.5), (0.5, 0.5), pos=(0, -40), size=(-120, 480)),
        image([0, 0, 0, 0.0]),
        comp("ScrollView", {"content": prefix + "Content", "horizontal": True, "vertical": False,
                            "onValueChanged": [call("levelSelect", "ScrollRectSound")]}, id=prefix + "Scroll")],
               children=[content])
    details = {"levelSelectSO": "data/modes/%s.asset.json" % ("farming" if mode == 0 else "tugofwar"),
               "buttons": ids, "scrollRect": prefix + "Scroll", "contentRectTransfrom": prefix + "Content"}
    return view, details


def level_screen():
    farm_view, farm = level_list(0, [lv.name for lv in FARMING], "farm")
    tug_view, tug = level_list(1, [t.name for t in TUG], "tug")
    return screen("Level Screen", "LevelSelection", [
        title("PICK A LEVEL", 84),
        back("Back_From_level", "levelsBack"),
        farm_view, tug_view,
    ], id="scrLevels", dim=True, nav_id="levelsNav"), [farm, tug]


def loading_screen():
    return screen("Loading Screen", "Loading", [
        obj("Picture", comps=[fill(), image(WHITE, sprite=sprite("loading_farm"), raycast=False)])] +
        loading_parts("menuLoad") + [
        obj("Loader", comps=[comp("Loading", {
            "loadingType": "Static", "sceneIndex": 2, "slider": "menuLoadBar", "progressText": "menuLoadPercent",
            "tipsText": "menuLoadTip", "loadingText": "menuLoadStatus", "tips": TIPS,
            "staticLoadingProgression": "Duration", "simpleLoadingDuration": 2.5})])], id="scrLoading")


def quit_screen():
    return screen("Quit Screen", "QuitGame", [
        panel("Panel", rect((0.5, 0.5), size=(1000, 520)), radius=56, children=[
            title("LEAVE THE FARM?", 76, y=-60),
            label("Line", "The animals will miss you.", 40, bold=False, color=rgb("textDim", 1),
                  rect_comp=rect((0.5, 0.5), pos=(0, 30), size=(900, 60))),
            menu_button("Quit Yes Button", rect((0.5, 0), pos=(-170, 60), size=(280, 140), pivot=(0.5, 0)),
                        rgb("stop", 1), "Quit_Game_Yes", caption="YES", caption_size=56),
            menu_button("Quit No Button", rect((0.5, 0), pos=(170, 60), size=(280, 140), pivot=(0.5, 0)),
                        rgb("go", 1), "Quit_Game_No", caption="NO", caption_size=56,
                        button_id="quitNo")])], id="scrQuit", dim=True, first=["quitNo"])


def vertical_loading():
    return screen("Vertical Loading Screen", "VerticalLoading", [
        obj("Backdrop", comps=[fill(), image(rgb("panel", 1), raycast=False)]),
        obj("Picture", comps=[rect((0.5, 0.5), size=(540, 960)), image(WHITE, sprite=sprite("loading_farm"),
                                                                        raycast=False, radius=40)]),
        label("Line", "LOADING", 64, rect_comp=rect((0.5, 0), pos=(0, 80), size=(800, 90), pivot=(0.5, 0))),
        back("Back_From_Vehicle", "verticalBack"),
    ], id="scrVertical")


def curtain(out):
    """The cover every menu button draws over a screen switch: a panel that drops and lifts.
    The screen changes once the drop has ended, so the drop is short (six frames at 60 a
    second): a tap answers at once; the lift may take its time."""
    def state(name, a, b, length):
        return {"name": name, "length": length, "tracks": [{"path": "Cover", "property": "scale", "keys": [
            {"time": 0, "value": [1, a, 1]}, {"time": length, "value": [1, b, 1]}]}]}
    out.put("anim/menu/curtain.controller.json", {"defaultState": "Open", "states": [
        state("Open", 1, 0, 0.22), state("Close", 0, 1, 0.1)]})
    return obj("Curtain", id="curtain", active=False, comps=[
        fill(), comp("Animator", {"controller": "anim/menu/curtain.controller.json",
                                  "updateMode": "UnscaledTime"}, id="curtainAnim")],
        children=[obj("Cover", scale=[1, 0, 1], comps=[
            comp("RectTransform", {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 0]}),
            image(rgb("panel", 1), raycast=False)], children=[
            icon("Badge", "tractor", 180, anchor=(0.5, 0.5), color=rgb("gold", 1))])])


# ---------------------------------------------------------------- the showroom


def garage_models(out):
    """The four garage tractors on the turntable, each in its own paint."""
    vehicles = []
    for i, (name, model, paint, price, rating) in enumerate(GARAGE):
        body = "materials/garage/vehicle%d_body.material.json" % i
        out.record(body, "Material", {"color": rgb(paint[0], 1)})
        if model == "a":
            parts, wheels = m.tractor_a(paint=body, ids="g%d" % i)
        else:
            trim = "materials/garage/vehicle%d_trim.material.json" % i
            out.record(trim, "Material", {"color": rgb(paint[1], 1)})
            parts, wheels = m.tractor_b(body=body, trim=trim, ids="g%d" % i)
        vehicles.append(obj(name, id="showroom%d" % i, active=i == 0, pos=[0, 0.5 if model == "a" else 0.5, 0],
                            children=parts + wheels))
        speed, power, brakes, handling = rating
        out.record("data/garage/vehicle%d.asset.json" % i, "VehicleSpecsSO", {
            "vehicleSpeed": speed, "vehicleAcceleration": power, "vehicleBraking": brakes,
            "vehicleHandling": handling, "vehiclePrice": price})
    return vehicles


def showroom(out):
    return obj("Garage", id="showroomRoot", active=False, children=[
        obj("Look Point", id="lookPoint", pos=[0, 1.2, 0]),
        obj("Turntable", id="turntable", comps=[comp("ObjectRotator", {
            "useAutoRotate": True, "cameraRotateSpeed": 5, "autoCameraRotateSpeed": 0.04,
            "vehicleRoot": "turntable"})], children=[
            shape("Disc", "Cylinder", [0, 0.05, 0], [6.6, 0.05, 6.6], "stone"),
            shape("Rim", "Cylinder", [0, 0.04, 0], [7.0, 0.04, 7.0], mix("stone", "tyre", 0.4)),
        ] + garage_models(out)),
    ])


def build(out):
    level_scr, details = level_screen()
    screens = [main_menu(), settings(), garage_screen(), customization(), mode_screen(), level_scr,
               loading_screen(), quit_screen(), vertical_loading()]
    ids = ["scrMain", "scrSettings", "scrGarage", "scrPaint", "scrMode", "scrLevels", "scrLoading",
           "scrQuit", "scrVertical"]
    world_kids = [
        obj("Ground", scale=[24, 1, 24], comps=[comp("MeshRenderer", {
            "mesh": "Plane", "material": "materials/world/grass.material.json", "castShadows": False})]),
        obj("Yard", pos=[0, 0.01, 0], scale=[1.1, 1, 1.1], comps=[comp("MeshRenderer", {
            "mesh": "Plane", "material": "materials/world/gravel.material.json", "castShadows": False})]),
        prefab(world.PREFABS["barn"], "Barn", pos=[14, 0, -18], rot=[0, -50, 0]),
        prefab(world.PREFABS["silo"], "Silo", pos=[-2, 0, -34]),
        prefab(world.PREFABS["tree0"], "Tree 1", pos=[24, 0, -4]),
        prefab(world.PREFABS["tree2"], "Tree 2", pos=[-6, 0, -24], scale=1.2),
        prefab(world.PREFABS["tree1"], "Tree 3", pos=[28, 0, -22], scale=1.1),
        prefab(world.PREFABS["tree0"], "Tree 4", pos=[-16, 0, -14], scale=0.9),
        prefab(world.PREFABS["bale"], "Bale 1", pos=[7, 0, -6], rot=[0, 30, 0]),
        prefab(world.PREFABS["bale"], "Bale 2", pos=[8.3, 0, -7.2], rot=[0, 70, 0]),
        prefab(world.PREFABS["fence"], "Fence 1", pos=[-12, 0, -8], rot=[0, 30, 0]),
        prefab(world.PREFABS["fence"], "Fence 2", pos=[-6.8, 0, -11], rot=[0, 30, 0]),
        prefab(world.PREFABS["cow"], "Cow", pos=[-8, 0, -16], rot=[0, 60, 0]),
        prefab(world.PREFABS["sheep"], "Sheep", pos=[-3, 0, -14], rot=[0, -20, 0]),
    ]
    objects = [
        obj("Sun", rot=[42, -40, 0], comps=[comp("Light", {"color": [1, 0.95, 0.86, 1], "intensity": 1.05})]),
        obj("Render Settings", comps=[comp("RenderSettings", {
            "ambientColor": [0.52, 0.55, 0.63, 1], "fog": True, "fogColor": rgb("sky", 1),
            "fogStart": 60, "fogEnd": 220})]),
        obj("Showroom Camera", id="orbitCam", pos=[-7.9, 3.1, 7.9], rot=[10, 135, 0], comps=[
            comp("Camera", {"fieldOfView": 45, "clearColor": rgb("sky", 1)}),
            comp("AudioListener"),
            comp("OnDragCameraRotater", {"_target": "lookPoint", "_distanceFromTarget": 11.3,
                                         "reset_Rotation": [135, -10], "_rotationY": 135, "_rotationX": -10,
                                         "_currentRotation": [10, 135, 0], "useAutoCameraRotation": False},
                 id="orbit")]),
        {"prefab": "prefabs/audio/sound_manager.prefab.json", "name": "Sound Manager"},
        obj("Farmyard", children=world_kids),
        showroom(out),
        obj("Menu Interface", comps=[comp("Canvas", {"sortOrder": 0})], children=screens + [
            obj("Ads Loading Screen", id="menuAds", active=False, comps=[fill(), image([0.05, 0.06, 0.08, 0.92])],
                children=[label("Wait", "One moment...", 56)]),
            curtain(out)]),
        # Desktop keys: Escape (a phone's back) says no to a purchase, goes back a screen, or
        # asks to leave from the main menu; Enter buys when asked, plays, drives the chosen
        # tractor or closes the settings. Once Tab or an arrow has shown the keyboard's focus
        # (each screen is a NavigationScope), Enter presses the focused button instead.
        obj("Keys", comps=[
            comp("KeyShortcut", {"keys": ["Escape", "Back"], "buttons": [
                "buyNo", "partyOK", "quitNo", "settingsOK", "paintBack", "levelsBack", "modeBack",
                "garageBack", "verticalBack", "quitButton"]}),
            comp("KeyShortcut", {"keys": ["Enter"], "buttons": [
                "buyYes", "partyOK", "playButton", "selectBtn", "settingsOK"]})]),
        obj("Menu", id="menuManagers", comps=[
            comp("MenuScreenManager", {"canvasControllerList": ids}),
            comp("MenuManager", {"coinsText": "menuCoins", "garage": "showroomRoot",
                                 "setupScriptable": "data/setup.asset.json", "adsLoadingScreen": "menuAds",
                                 "transitionAnimator": "curtainAnim", "openAnimation": "Open",
                                 "closeAnimation": "Close"}),
            comp("LevelSelect", {"modeLevels": details, "navigation": "levelsNav"}, id="levelSelect"),
            # Here rather than on its screen, so the first run's defaults are written when the
            # menu opens, whether or not the player looks at the settings.
            comp("Settings", dict({"musicSlider": "musicSlider", "sfxSlider": "sfxSlider",
                                   "cameraFarSlider": "cameraFarSlider", "useAutoSetAA": True,
                                   "useAutoDetectGraphicsSettings": True},
                                  **{k: k for k in SETTINGS_LOOKS}), id=SETTINGS)]),
    ]
    out.scene("scenes/menu.scene.json", objects)
