#include "app/Autoplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/AutoplayDetail.h"
#include "core/GameData.h"
#include "frontend/LevelSelect.h"
#include "gameplay/GameManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/vehicle/Vehicle.h"

namespace furrow {

bool ParseAutoplayGoal(const std::string& text, AutoplayGoal& goal) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    // from_chars stops at the first character that is no digit, so the test on `ptr` turns away
    // "2x", and an empty side fails through `ec`. "0:2" gives mode 0, level 2; "1:" and "0:1000"
    // are refused.
    auto whole = [](std::string_view s, int& out) {
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && ptr == end && out >= 0 && out < 1000;
    };
    // Parsed into a local first, so the caller's goal is unchanged when the text is refused.
    AutoplayGoal g;
    if (!whole(std::string_view(text).substr(0, colon), g.mode) ||
        !whole(std::string_view(text).substr(colon + 1), g.level))
        return false;
    goal = g;
    return true;
}

using autoplay::Driver;
using autoplay::Eyes;
using autoplay::Fingers;
using autoplay::Flat;
using autoplay::Waypoint;

namespace {

constexpr double kLevelTimeLimit = 900.0;  // seconds of game time a level may take
constexpr int kMaxFailures = 2;
constexpr float kLaneSpacing = 2.2f;  // metres between passes over a field

const char* ModeName(int mode) {
    return mode == 1 ? "tug of war" : "farming";
}

// The field's cells still to be worked, as a player sees them: the crop or
// grass still standing (plough, seed, wheat) or the hay still lying (bales).
bool Unworked(const Object& cell) {
    if (!cell.ActiveInHierarchy()) return false;
    // Three forms of cell are told apart by structure. A renderer on the cell itself decides
    // alone; failing that, a hidden second child leaves the answer to the first child; otherwise
    // the cell counts as unworked while its x scale is above 0.5.
    if (const MeshRenderer* crop = cell.GetComponent<MeshRenderer>()) return crop->Enabled();
    const Object* upper = cell.Child(0);
    const Object* lower = cell.Child(1);
    if (upper && lower && !lower->ActiveSelf()) return upper->ActiveSelf();
    return cell.LocalScale().x > 0.5f;
}

}  // namespace

struct Autoplay::State {
    State(World& w, AutoplayGoal g, std::ostream& o)
        : world(w),
          goal(g),
          out(o),
          input(*w.GetSystem<Input>()),
          fingers(input),
          eyes(w),
          driver(w, fingers, eyes) {}

    World& world;
    AutoplayGoal goal;
    std::ostream& out;
    Input& input;
    Fingers fingers;
    Eyes eyes;
    Driver driver;

    bool done = false;
    int exitCode = 0;
    bool goalChecked = false;
    // Real seconds until the bot looks again: after a tap the screen's cover
    // comes down and lifts. Seconds, not frames, so a slow phone waits as long as
    // a fast one.
    double waitUntil = 0.0;
    std::string menuScreen;     // the menu screen last seen
    int mode = -1, level = -1;  // what is being played
    int failures = 0;

    // The level being played, and what has been seen of it. A restart or the next
    // level starts afresh: each attempt says what happened in it.
    enum class Task { None, Walk, ToTool, ToField, Cover, MopUp, Deliver, Through, Tug };
    Task task = Task::None;
    bool inLevel = false;
    bool saidTractor = false, saidEngine = false, saidTool = false, saidPulling = false;
    bool saidEnd = false;
    std::vector<Waypoint> path;
    std::size_t next = 0;
    double levelStart = 0.0;
    int shownQuarter = 0;
    float tugHeading = 0.0f;
    bool tugHeadingSet = false;
    glm::vec2 stuckFrom{0.0f};  // where the tractor was when it last made headway
    double stuckSince = 0.0;    // game time of that
    double reverseUntil = -1.0;
    double winSeen = -1.0;
    double winAt = 0.0;  // game time the win screen came up
    bool walking = false;
    // FURROW_AUTOPLAY_TRACE set: where the tractor is and what it does, every two
    // seconds.
    const bool trace = std::getenv("FURROW_AUTOPLAY_TRACE") != nullptr;
    double nextTrace = 0.0;

    void Say(const std::string& what) { out << "autoplay: " << what << "\n" << std::flush; }
    void GiveUp(const std::string& why, int code = 1) {
        Say((code == 1 ? "gave up: " : "refused: ") + why);
        done = true;
        exitCode = code;
        fingers.LiftAll();
    }
    double Now() const { return world.GetTime().TimeSinceStart(); }
    // Waits on screens where the game stands still (time scale 0) count real
    // time.
    double RealNow() const { return world.GetTime().RealtimeSinceStartup(); }
    void Wait(double seconds) { waitUntil = std::max(waitUntil, RealNow() + seconds); }

    bool Tap(const char* name) {
        Object* o = eyes.Shown(name);
        if (!o || !eyes.CanTap(*o)) return false;
        fingers.TapAt(eyes.Centre(*o));
        Wait(0.75);
        return true;
    }

    void Frame();
    void CheckGoal();
    void MenuScreen(const char* name);
    void Menu();
    void Level();
    void NewLevel();
    void WatchField();
    void Walk();
    void DriveLevel(VehicleController& v);
    void Trace(const VehicleController& v);
    void Tug(VehicleController& v, Object& rival, bool traceNow);
    bool ToolAttached(const VehicleController& v);
    bool BackOffWhenStuck(VehicleController& v);
    void RunErrand(VehicleController& v, bool attached);
    void PlanCover(const VehicleController& v);
    void PlanMopUp(const VehicleController& v);
    bool FollowLine(VehicleController& v, const char* name);
    VehicleController* PlayerVehicle();
    const std::vector<Ref<Object>>& Cells();

    Ref<VehicleController> vehicle;
    std::vector<Ref<Object>> cells;
};

Autoplay::Autoplay(World& world, AutoplayGoal goal, std::ostream& out)
    : s_(std::make_unique<State>(world, goal, out)) {
    s_->Say("playing to " + std::string(ModeName(goal.mode)) + " level " +
            std::to_string(goal.level + 1));
}

Autoplay::~Autoplay() = default;

void Autoplay::BeforeFrame() {
    if (!s_->done) s_->Frame();
}

bool Autoplay::Done() const {
    return s_->done;
}

int Autoplay::ExitCode() const {
    return s_->exitCode;
}

void Autoplay::State::Frame() {
    fingers.Update();
    if (eyes.NewScene()) {
        fingers.LiftAll();
        task = Task::None;
        inLevel = false;
        menuScreen.clear();
        Wait(0.15);
        if (!goalChecked) CheckGoal();
        if (done) return;
    }
    if (RealNow() < waitUntil) return;
    if (fingers.Tapping()) return;
    if (eyes.Shown("In-game Screen") || eyes.Shown("Win Screen") || eyes.Shown("Fail Screen") ||
        eyes.Shown("Pause Screen") || eyes.Shown("Driving Controls") ||
        eyes.Shown("On-foot Controls"))
        Level();
    else
        Menu();
}

// The goal must name a level the game has: the modes and their level counts are
// the content's, as the menu's level lists or the level scene's session name
// them.
void Autoplay::State::CheckGoal() {
    const std::vector<Asset<LevelSelectSO>>* lists = nullptr;
    std::vector<Asset<LevelSelectSO>> fromMenu;
    if (const LevelSelect* select = world.FindFirst<LevelSelect>(true)) {
        for (const LevelDetails& d : select->modeLevels) fromMenu.push_back(d.levelSelectSO);
        lists = &fromMenu;
    } else if (const GameManager* gm = world.FindFirst<GameManager>(true)) {
        lists = &gm->levelSelectScriptables;
    }
    if (!lists) return;  // the boot screen: the next scene will say
    goalChecked = true;
    const int modes = static_cast<int>(lists->size());
    const std::string asked =
        "--autoplay-level " + std::to_string(goal.mode) + ":" + std::to_string(goal.level);
    if (goal.mode >= modes)
        return GiveUp(asked + ": there is no mode " + std::to_string(goal.mode) +
                          " (the game has " + std::to_string(modes) + ", 0 to " +
                          std::to_string(modes - 1) + ")",
                      2);
    const LevelSelectSO* list = (*lists)[static_cast<std::size_t>(goal.mode)].Get();
    const int levels = list ? list->totalLevels : 0;
    if (goal.level >= levels)
        GiveUp(asked + ": " + ModeName(goal.mode) + " has " + std::to_string(levels) +
                   " levels, 0 to " + std::to_string(levels - 1),
               2);
}

// ---------------------------------------------------------------- the menus

// A menu screen is said each time the bot arrives at it.
void Autoplay::State::MenuScreen(const char* name) {
    if (menuScreen == name) return;
    menuScreen = name;
    Say(name);
}

void Autoplay::State::Menu() {
    if (eyes.Shown("Play Button")) {
        MenuScreen("main menu");
        Tap("Play Button");
        return;
    }
    if (eyes.Shown("Garage Screen")) {
        MenuScreen("garage");
        if (!Tap("Select Button")) Tap("Previous Button");  // back to a tractor we own
        return;
    }
    if (eyes.Shown("Mode Screen")) {
        MenuScreen("mode selection");
        Tap(goal.mode == 1 ? "Tug Of War Button" : "Farming Button");
        return;
    }
    if (eyes.Shown("Level Screen")) {
        // The goal if it is open, else the newest open level before it.
        for (int l = goal.level; l >= 0; --l) {
            const std::string name = "Level " + std::to_string(l + 1) + " Button";
            Object* b = eyes.Shown(name);
            if (!b || !eyes.CanTap(*b)) continue;
            MenuScreen("level selection");
            mode = goal.mode;
            level = l;
            Tap(name.c_str());
            return;
        }
    }
}

// ---------------------------------------------------------------- a level

VehicleController* Autoplay::State::PlayerVehicle() {
    // The vehicle found last time is kept while it exists and is active; otherwise all vehicles
    // are searched again. The result is null when no active player vehicle is there, so callers
    // must check it.
    if (VehicleController* v = vehicle.Get(); v && v->GetObject().ActiveInHierarchy()) return v;
    for (VehicleController* v : world.FindAll<VehicleController>())
        if (v->isPlayerVehicle && v->GetObject().ActiveInHierarchy()) return (vehicle = v).Get();
    return nullptr;
}

// The field's cells, once they are there (the field builds them all at once).
const std::vector<Ref<Object>>& Autoplay::State::Cells() {
    // The list is rebuilt when it is empty or its first cell is gone, as after a change of level.
    // Only the first entry is tested, so users of the list must still check each reference.
    if (cells.empty() || !cells.front()) {
        cells.clear();
        for (Object* c : world.FindObjectsWithTag("Grid")) cells.emplace_back(c);
    }
    return cells;
}

void Autoplay::State::NewLevel() {
    // Which level this is, from the scenery: the level object that is shown.
    for (const char* parent : {"Farming Levels", "Tug Of War Levels"}) {
        Object* p = eyes.Shown(parent);
        if (!p) continue;
        for (std::size_t i = 0; i < p->ChildCount(); ++i)
            if (p->Child(i)->ActiveSelf()) {
                mode = std::string(parent) == "Farming Levels" ? 0 : 1;
                level = static_cast<int>(i);
            }
    }
    inLevel = true;
    task = Task::None;
    path.clear();
    shownQuarter = 0;
    saidTractor = saidEngine = saidTool = saidPulling = saidEnd = false;
    tugHeadingSet = false;
    winSeen = -1.0;
    reverseUntil = -1.0;
    levelStart = Now();
    stuckSince = levelStart;
    Say("level started: " + std::string(ModeName(mode)) + " level " + std::to_string(level + 1));
}

// The field's progress as the bar holds it, said at each quarter when it is
// reached. The bar is read even in the moment it is put away (the win hides the
// in-play screen in the frame it fills), never filled in afterwards.
void Autoplay::State::WatchField() {
    if (mode != 0) return;
    Object* bar = eyes.Find("Farming Progress");
    const Slider* s = bar ? bar->GetComponent<Slider>() : nullptr;
    if (!s) return;
    const int quarter = static_cast<int>(std::floor(s->Value() * 4.0f + 1e-4f));
    while (shownQuarter < quarter && shownQuarter < 4) {
        ++shownQuarter;
        Say("field " + std::to_string(shownQuarter * 25) + "%");
    }
}

void Autoplay::State::Level() {
    if (!inLevel && eyes.Shown("In-game Screen")) NewLevel();
    if (inLevel) WatchField();
    if (Object* win = eyes.Shown("Win Screen")) {
        driver.LetGo();
        if (winSeen < 0.0) {
            winSeen = RealNow();
            winAt = Now();
        }
        if (RealNow() - winSeen < 2.0) return;  // the coins count up
        if (!saidEnd) {
            saidEnd = true;
            Say("won " + std::string(ModeName(mode)) + " level " + std::to_string(level + 1) +
                " in " + std::to_string(static_cast<int>(std::lround(winAt - levelStart))) + " s");
            if (Object* total = win->Find("Panel/Total")) Say("coins " + eyes.TextOf(*total));
        }
        if (mode == goal.mode && level >= goal.level) {
            done = true;
            exitCode = 0;
            return;
        }
        if (Tap("Next Button")) {
            ++level;
            failures = 0;
        }
        return;
    }
    if (eyes.Shown("Fail Screen")) {
        driver.LetGo();
        if (!saidEnd) {
            saidEnd = true;
            Say("failed " + std::string(ModeName(mode)) + " level " + std::to_string(level + 1));
            if (++failures > kMaxFailures)
                return GiveUp("failed the level " + std::to_string(failures) + " times");
        }
        Tap("Restart Button");
        return;
    }
    if (eyes.Shown("Pause Screen")) {
        Tap("Resume Button");
        return;
    }
    if (inLevel && Now() - levelStart > kLevelTimeLimit) return GiveUp("the level took too long");

    // An objective line closes itself once typed; the controls come back then.
    if (Object* walk = eyes.Shown("Walk Stick"); walk && eyes.Reachable(*walk)) {
        walking = true;
        Walk();
        return;
    }
    if (walking) {
        walking = false;
        fingers.Lift(Fingers::Steer);
    }
    if (Object* start = eyes.Shown("Engine Start"); start && eyes.CanTap(*start)) {
        if (!saidTractor) Say("in the tractor");
        saidTractor = true;
        driver.LetGo();
        Tap("Engine Start");
        Wait(0.5);
        return;
    }
    VehicleController* v = PlayerVehicle();
    if (!v || !eyes.Shown("Controls")) {
        driver.LetGo();
        stuckSince = Now();  // held still by the game, not stuck
        return;
    }
    if (!saidEngine && v->EngineRunning()) {
        saidEngine = true;
        Say("engine started");
    }
    DriveLevel(*v);
}

void Autoplay::State::Walk() {
    Object* marker = eyes.Shown("Enter Marker");
    Object* farmer = eyes.Shown("Farmer");
    Object* stick = eyes.Shown("Walk Stick");
    Camera* cam = Camera::Main(world);
    if (!marker || !farmer || !stick || !cam) return;
    const glm::vec2 to = Flat(marker->Position()) - Flat(farmer->Position());
    // Close enough: let go and wait by the marker. This also keeps a zero vector away from the
    // normalize below.
    if (glm::length(to) < 0.2f) {
        fingers.Lift(Fingers::Steer);
        return;
    }
    glm::vec2 forward = Flat(cam->GetObject().Forward());
    // A camera looking straight down has no direction on the ground, so a fixed one stands in and
    // normalize never gets a near-zero length.
    if (glm::length(forward) < 1e-3f) forward = {0.0f, 1.0f};
    forward = glm::normalize(forward);
    const glm::vec2 right(forward.y, -forward.x);
    const glm::vec2 dir = glm::normalize(to);
    // The way to the marker in the camera's own terms, because the stick is pushed relative to the
    // view. With the camera facing (0, 1), `right` is (1, 0), so a marker at (5, 0) from the
    // farmer gives a push of (1, 0), straight to the right.
    const glm::vec2 push(glm::dot(dir, right), glm::dot(dir, forward));
    const glm::vec2 centre = eyes.Centre(*stick);
    // The finger lands on the stick's centre and is dragged outward from the next frame on, so the
    // push starts as a drag from the middle.
    if (!fingers.IsDown(Fingers::Steer)) {
        fingers.Hold(Fingers::Steer, centre);
        return;
    }
    const float r = 100.0f * eyes.UnitsToPixels();  // the stick's reach
    // The minus turns "forward" into "up the screen", where y grows downwards.
    fingers.Hold(Fingers::Steer, centre + glm::vec2(push.x, -push.y) * r);
}

// Drives along the named guidance line. True means the end was reached; false covers both a line
// that is missing or too short and a drive still under way. The points are copied only while
// `path` is empty, so later changes to the line are not seen until the path is cleared.
bool Autoplay::State::FollowLine(VehicleController& v, const char* name) {
    Object* line = eyes.Shown(name);
    const LineRenderer* lr = line ? line->GetComponent<LineRenderer>() : nullptr;
    if (!lr || lr->PositionCount() < 2) return false;
    if (path.empty()) {
        for (int i = 0; i < lr->PositionCount(); ++i)
            path.push_back({Flat(lr->WorldPosition(i)), 12.0f});
        next = 0;
    }
    if (driver.Follow(v, path, next)) {
        path.clear();
        return true;
    }
    return false;
}

void Autoplay::State::DriveLevel(VehicleController& v) {
    const bool traceNow = trace && Now() >= nextTrace;
    if (traceNow) Trace(v);
    if (Object* rival = eyes.Shown("Rival Tractor")) {
        Tug(v, *rival, traceNow);
        return;
    }
    const bool attached = ToolAttached(v);
    if (BackOffWhenStuck(v)) return;
    RunErrand(v, attached);
}

void Autoplay::State::Trace(const VehicleController& v) {
    const Object& body = v.GetObject();
    nextTrace = Now() + 2.0;
    std::fprintf(stderr,
                 "autoplay trace: at %.1f %.1f heading %.0f speed %.1f steer %.2f task %d "
                 "point %zu/%zu\n",
                 body.Position().x, body.Position().z, autoplay::HeadingDegrees(body), v.Speed(),
                 v.AppliedInputs().steer, static_cast<int>(task), next, path.size());
}

// Tug of war: full throttle, straight on. Never the brake: it takes the drive
// away.
void Autoplay::State::Tug(VehicleController& v, Object& rival, bool traceNow) {
    const Object& body = v.GetObject();
    if (!tugHeadingSet) {
        tugHeading = autoplay::HeadingDegrees(body);
        tugHeadingSet = true;
    }
    if (!saidPulling) Say("pulling");
    saidPulling = true;
    if (traceNow)
        if (auto* rv = rival.GetComponent<VehicleController>())
            std::fprintf(stderr,
                         "autoplay trace: rival speed %.1f throttle %.2f engine %d "
                         "me %.1f spin %.2f\n",
                         rv->Speed(), rv->AppliedInputs().throttle, rv->EngineRunning(), v.Speed(),
                         std::max(v.WheelSpin(2), v.WheelSpin(3)));
    const float off = autoplay::AngleDelta(tugHeading, autoplay::HeadingDegrees(body));
    // The match says when the wheels spin: ease off until they grip again.
    const Object* line = eyes.Shown("Status");
    const bool spinning = line && eyes.TextOf(*line).rfind("Wheelspin", 0) == 0;
    driver.Pull(std::clamp(off / 12.0f, -1.0f, 1.0f), !spinning);
}

// The implement on the tractor: a player sees it appear.
bool Autoplay::State::ToolAttached(const VehicleController& v) {
    const Object& body = v.GetObject();
    bool attached = false;
    for (std::size_t i = 0; i < body.ChildCount(); ++i)
        if (Object* c = body.Child(i);
            c->ActiveSelf() && c->Name().find("(level") != std::string::npos)
            attached = true;
    if (attached && !saidTool) Say("tool attached");
    saidTool = saidTool || attached;
    return attached;
}

// Stuck against something (no headway for a while): back off a little, then
// carry on. True while backing off.
bool Autoplay::State::BackOffWhenStuck(VehicleController& v) {
    const Object& body = v.GetObject();
    const glm::vec2 pos = Flat(body.Position());
    if (reverseUntil >= 0.0) {
        driver.Drive(v, 0.0f, -5.0f);
        if (Now() >= reverseUntil) {
            reverseUntil = -1.0;
            path.clear();
            task = Task::None;
            stuckFrom = pos;
            stuckSince = Now();
        }
        return true;
    }
    const bool moving = task == Task::Cover || task == Task::MopUp || task == Task::ToField ||
                        task == Task::ToTool || task == Task::Deliver || task == Task::Through;
    if (!moving || glm::length(pos - stuckFrom) > 0.5f) {
        stuckFrom = pos;
        stuckSince = Now();
    } else if (Now() - stuckSince > 4.0) {
        reverseUntil = Now() + 1.5;
    }
    return false;
}

// To the tool, over the field with it, and what it brings in to the barn.
void Autoplay::State::RunErrand(VehicleController& v, bool attached) {
    const Object& body = v.GetObject();
    if (attached && !Cells().empty()) {
        if (task != Task::Cover && task != Task::MopUp) {
            PlanCover(v);
            task = Task::Cover;
        }
        if (driver.Follow(v, path, next, 4.0f, 2.0f)) {
            task = Task::MopUp;
            PlanMopUp(v);
        }
        return;
    }
    if (attached && FollowLine(v, "Line To The Field")) return;
    if (attached && eyes.Shown("Line To The Barn")) {
        if (task != Task::Deliver && task != Task::Through) task = Task::Deliver;
        if (task == Task::Deliver) {
            if (FollowLine(v, "Line To The Barn")) {
                // On through the delivery point, so the trailer behind goes in.
                if (Object* point = eyes.Shown("Delivery Point")) {
                    const glm::vec2 p = Flat(point->Position());
                    const glm::vec2 dir =
                        glm::normalize(p - Flat(body.Position()) + glm::vec2(1e-4f));
                    path = {{p, 8.0f}, {p + dir * 10.0f, 6.0f}};
                    next = 0;
                    task = Task::Through;
                }
            }
            return;
        }
        driver.Follow(v, path, next, 4.0f, 1.5f);
        return;
    }
    if (!attached) {
        task = Task::ToTool;
        if (!FollowLine(v, "Line To The Tool")) {
            // At the pick-up point: wait for the implement to be hitched.
        }
        return;
    }
    driver.Stop(v);
}

// Passes over the whole field, every third row first so the turns at the ends
// stay wide, then the rows between.
void Autoplay::State::PlanCover(const VehicleController& v) {
    path.clear();
    next = 0;
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const Ref<Object>& r : Cells()) {
        const Object* c = r.Get();
        if (!c) continue;
        const glm::vec2 p = Flat(c->Position());
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    lo -= glm::vec2(0.42f);
    hi += glm::vec2(0.42f);
    const Object& body = v.GetObject();
    const glm::vec2 pos = Flat(body.Position());
    const glm::vec2 heading = Flat(body.Forward());
    // Rows along the axis the tractor faces.
    const bool alongZ = std::abs(heading.y) >= std::abs(heading.x);
    const float a0 = alongZ ? lo.y : lo.x, a1 = alongZ ? hi.y : hi.x;
    const float c0 = alongZ ? lo.x : lo.y, c1 = alongZ ? hi.x : hi.y;
    const float posA = alongZ ? pos.y : pos.x, posC = alongZ ? pos.x : pos.y;
    const bool forwardUp = std::abs(posA - a0) < std::abs(posA - a1);  // enter at the near end
    const int lanes = std::max(1, static_cast<int>(std::ceil((c1 - c0) / kLaneSpacing)));
    const float step = (c1 - c0) / lanes;
    const bool fromLow = std::abs(posC - c0) < std::abs(posC - c1);
    std::vector<int> order;
    for (int s = 0; s < 3; ++s)
        for (int i = s; i < lanes; i += 3) order.push_back(fromLow ? i : lanes - 1 - i);
    auto point = [&](float a, float c) { return alongZ ? glm::vec2(c, a) : glm::vec2(a, c); };
    const float before = 3.0f,
                after = 6.0f;  // the implement works behind the tractor
    bool up = forwardUp;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const float c = c0 + step * (static_cast<float>(order[k]) + 0.5f);
        const float start = up ? a0 - before : a1 + before;
        const float end = up ? a1 + after : a0 - after;
        path.push_back({point(start, c), 10.0f});
        path.push_back({point(up ? a0 + 2.0f : a1 - 2.0f, c), 13.0f});
        path.push_back({point(up ? a1 - 2.0f : a0 + 2.0f, c), 13.0f});
        path.push_back({point(end, c), 9.0f});
        if (k + 1 < order.size()) {
            // A turn beyond this end onto the next row, as wide as the rows are
            // apart.
            const float cNext = c0 + step * (static_cast<float>(order[k + 1]) + 0.5f);
            const float mid = (c + cNext) * 0.5f;
            const float radius = std::max(4.0f, std::abs(cNext - c) * 0.5f);
            const float out = end + (up ? 1.0f : -1.0f) * 2.0f;
            for (int i = 1; i <= 5; ++i) {
                const float t = static_cast<float>(i) / 6.0f * 3.14159f;
                const float side = c + (cNext - c) * (0.5f - 0.5f * std::cos(t));
                const float reach = out + (up ? 1.0f : -1.0f) * radius * std::sin(t);
                path.push_back({point(reach, side), 8.0f});
            }
            (void)mid;
            up = !up;
        }
    }
}

// After the rows: straight passes over whatever was missed, nearest first.
void Autoplay::State::PlanMopUp(const VehicleController& v) {
    path.clear();
    next = 0;
    const Object& body = v.GetObject();
    const glm::vec2 pos = Flat(body.Position());
    const Object* best = nullptr;
    float bestD = 1e9f;
    for (const Ref<Object>& r : Cells())
        if (const Object* c = r.Get(); c && Unworked(*c)) {
            const float d = glm::length(Flat(c->Position()) - pos);
            if (d < bestD) bestD = d, best = c;
        }
    if (!best) return;
    const glm::vec2 target = Flat(best->Position());
    // Come at it along the nearer field axis, from far enough away to be
    // straight.
    glm::vec2 dir = target - pos;
    // Keeps only the larger part of the offset: a cell at (3, -10) from the tractor is approached
    // along (0, -1).
    if (std::abs(dir.x) > std::abs(dir.y))
        dir = {dir.x > 0 ? 1.0f : -1.0f, 0.0f};
    else
        dir = {0.0f, dir.y > 0 ? 1.0f : -1.0f};
    if (bestD < 8.0f) {
        // Too close to line up: loop out first.
        path.push_back({pos + Flat(body.Forward()) * 8.0f, 6.0f});
        // For a target at (0, 0) approached along (0, 1), this point is (6, -10), behind and to
        // one side. The pass then runs through (0, -8), (0, 0) and (0, 6), so the tractor is
        // straight before it reaches the cell and carries on beyond it.
        path.push_back({target - dir * 10.0f + glm::vec2(dir.y, -dir.x) * 6.0f, 6.0f});
    }
    path.push_back({target - dir * 8.0f, 7.0f});
    path.push_back({target, 6.0f});
    path.push_back({target + dir * 6.0f, 6.0f});
}

}  // namespace furrow
