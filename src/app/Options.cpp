// The command line: one table of options, read by the parser and by --help.
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/Runner.h"

namespace furrow {
namespace {

using K = ScriptedInput::Kind;

// Succeeds only if the number uses up the whole text: "12" passes, while "12abc" stops early at
// 'a' and fails, as do empty text and a leading space or plus sign. A value too large for T fails
// too. out may already be changed when the result is false ("12abc" leaves 12), so callers must
// test the result first.
template <class T>
bool WholeText(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The empty second field, the value's name, tells ParseArgs to take no argument after the flag. As
// with every apply function in the table, an empty string returned means success and other text is
// the error to show.
Option Flag(std::string name, std::string meaning, bool RunOptions::*member) {
    return {std::move(name),
            "",
            std::move(meaning),
            "off",
            "",
            false,
            [member](RunOptions& o, const std::string&) {
                o.*member = true;
                return std::string();
            }};
}

// A whole number from lo to hi into an int or long long member.
template <class T>
Option Whole(std::string name, std::string value, std::string meaning, std::string byDefault,
             T RunOptions::*member, long long lo, long long hi) {
    // The text for --help and for the error comes from the same lo and hi that the check uses, so
    // the three cannot drift apart. The bounds must fit T, because the cast below relies on them.
    std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    // Copied, not moved: the lambda further down this list captures name too, and the list is
    // evaluated in order, so a move here would leave its error messages without the option's name.
    return {name,
            value,
            std::move(meaning),
            std::move(byDefault),
            range,
            false,
            [=](RunOptions& o, const std::string& v) {
                // Read as long long even for an int member, so that a number too big for an int,
                // such as 3000000000 for --fps, is reported as outside 1..240 and is not cut down
                // by the cast.
                long long x = 0;
                if (!WholeText(v, x)) return name + ": \"" + v + "\" is not a whole number";
                if (x < lo || x > hi) return name + ": " + v + " is outside " + range;
                o.*member = static_cast<T>(x);
                return std::string();
            }};
}

Option Seconds(std::string name, std::string meaning, std::string byDefault,
               float RunOptions::*member) {
    return {name,
            "S",
            std::move(meaning),
            std::move(byDefault),
            "above 0, at most 1",
            false,
            [=](RunOptions& o, const std::string& v) {
                float x = 0.0f;
                // from_chars also accepts "inf" and "nan" for a float, so a successful parse is
                // not enough and the value must be finite as well.
                if (!WholeText(v, x) || !std::isfinite(x))
                    return name + ": \"" + v + "\" is not a number of seconds";
                // Zero is refused and exactly 1 is accepted: "0.02" passes, "0" and "1.5" do not.
                if (!(x > 0.0f && x <= 1.0f))
                    return name + " must be above 0 and at most 1 second (got " + v + ")";
                o.*member = x;
                return std::string();
            }};
}

// T is deduced from the member, which only has to accept assignment from a string, so one helper
// serves members of different types.
template <class T>
Option Text(std::string name, std::string value, std::string meaning, std::string byDefault,
            T RunOptions::*member) {
    return {name,
            value,
            std::move(meaning),
            std::move(byDefault),
            "",
            false,
            [=](RunOptions& o, const std::string& v) {
                // An empty value is refused because an empty member can mean that the option was
                // not given: ParseArgs tests screenshot that way to work out the run's length.
                if (v.empty()) return name + " needs a non-empty " + value;
                o.*member = v;
                return std::string();
            }};
}

// Builds the option for one kind of scripted input. Its name comes from ScriptedKindName, which
// ParseArgs also uses when it reports a badly timed event, so both messages name the option as it
// was typed.
Option Scripted(K kind, std::string meaning) {
    const std::string name = std::string("--") + ScriptedKindName(kind);
    return {name,
            ScriptedSyntax(kind),
            std::move(meaning),
            "none",
            "",
            true,
            [=](RunOptions& o, const std::string& v) {
                auto e = ParseScripted(kind, v);
                if (!e)
                    return name + ": \"" + v + "\" is not " + ScriptedSyntax(kind) +
                           (kind == K::Key
                                ? " (frames from 0; KEY is a key's name: A..Z, Digit0..Digit9, "
                                  "Up, Down, Left, Right, Space, Enter, Escape, Tab, Backspace, "
                                  "LeftShift, F1..F12...; e.g. 30:Space or 30:Enter:5)"
                                : " (frames from 0, window pixels from the top left, e.g. "
                                  "30:640,360)");
                // Added to the list, not assigned, so repeated options build up in command-line
                // order.
                o.input.push_back(*e);
                return std::string();
            }};
}

}  // namespace

// Built on the first call and kept for the rest of the run, so pointers to its entries stay valid
// while ParseArgs uses them. --help prints the rows in this order. A new option needs a row here
// and a RunOptions member to fill; the parser itself needs no change unless the option must be
// checked against others.
const std::vector<Option>& Options() {
    constexpr long long kMaxFrames = 1'000'000'000'000LL;
    static const std::vector<Option> table = {
        Flag("--headless", "no window and no sound card; the same frames", &RunOptions::headless),
        Whole("--frames", "N", "stop after N frames", "until the game quits", &RunOptions::frames,
              0, kMaxFrames),
        Seconds("--fixed-dt", "every frame lasts S seconds, for repeatable runs",
                "real time, 60 frames a second", &RunOptions::fixedDt),
        Whole("--fps", "N",
              "frames paced to at most N a second, as a slow phone runs (real time, or "
              "--fixed-dt seconds each)",
              "60 in real time; unpaced with --fixed-dt", &RunOptions::fps, 1, 240),
        Whole("--scene", "K", "start with scene K of assets/build.json (0 boot, 1 menu, 2 level)",
              "0", &RunOptions::scene, 0, 9999),
        Text("--scene-file", "FILE", "start with a scene file outside the build list", "none",
             &RunOptions::sceneFile),
        Text("--data-dir", "DIR", "where preferences (prefs.sqlite3) and the log (furrow.log) live",
             "$XDG_DATA_HOME/furrow", &RunOptions::dataDir),
        Text("--assets", "DIR", "the assets folder", "next to the executable, then the source tree",
             &RunOptions::assetsDir),
        Text("--screenshot", "FILE", "(windowed) write a PNG of the last frame and exit", "none",
             &RunOptions::screenshot),
        {"--shot", "FRAME:FILE", "(windowed) also write a PNG of frame FRAME to FILE", "none", "",
         true,
         [](RunOptions& o, const std::string& v) {
             // Splits at the first colon, so the file name may contain more of them: "30:a:b.png"
             // is frame 30 and file "a:b.png". The missing colon is tested before the text is cut,
             // and "30:" is refused for its empty file name.
             const auto colon = v.find(':');
             long long frame = -1;
             if (colon == std::string::npos || !WholeText(v.substr(0, colon), frame) || frame < 0 ||
                 colon + 1 == v.size())
                 return "--shot: \"" + v + "\" is not FRAME:FILE (frames from 0, e.g. 30:a.png)";
             o.shots.push_back({frame, v.substr(colon + 1)});
             return std::string();
         }},
        Whole("--quality", "Q",
              "graphics quality until the menu applies the settings' own: 0 fast, 1 shadows, "
              "2 sharper shadows and 4x anti-aliasing",
              "1; then a first run picks by the device's memory (0 up to 3 GB, 1 up to 4 GB, 2 "
              "above) and later runs keep the settings' choice",
              &RunOptions::quality, 0, 2),
        {"--window", "WxH", "the window's size in pixels (a phone's 2400x1080, say)", "1280x720",
         "320x240..7680x4320", false,
         [](RunOptions& o, const std::string& v) {
             // Only a lowercase x separates the numbers. "2400x1080" splits into 2400 and 1080,
             // while in "2400x1080x2" the second part is "1080x2", which is not a whole number.
             const auto x = v.find('x');
             int w = 0, h = 0;
             if (x == std::string::npos || !WholeText(v.substr(0, x), w) ||
                 !WholeText(v.substr(x + 1), h))
                 return "--window: \"" + v + "\" is not WxH (e.g. 2400x1080)";
             // These limits are written out three times, here, in the message and in the row's
             // range text, and must be changed together. The members are set only after both sizes
             // pass.
             if (w < 320 || w > 7680 || h < 240 || h > 4320)
                 return "--window: " + v + " is outside 320x240..7680x4320";
             o.windowWidth = w;
             o.windowHeight = h;
             return std::string();
         }},
        Flag("--stats",
             "print frame time, draw calls, triangles and the memory by kind (meshes, textures, "
             "sounds, physics) once a second, and show the frame-rate and device overlay",
             &RunOptions::stats),
        {"--log-level", "LEVEL",
         "the least level of the log's lines shown on stderr (furrow.log keeps every level)",
         "warning (in the page: debug, to the console at each line's level)",
         "error, warning, info, debug", false,
         [](RunOptions& o, const std::string& v) {
             // The result is stored before it is tested. That does no harm, because on an error
             // ParseArgs discards the whole RunOptions.
             o.logLevel = ParseLogLevel(v);
             if (!o.logLevel)
                 return "--log-level: \"" + v + "\" is not error, warning, info or debug";
             return std::string();
         }},
        Flag("--gizmos",
             "draw the designers' overlay: guidance and waypoint paths, field layouts, markers",
             &RunOptions::gizmos),
        Scripted(K::Tap, "a finger down at FRAME on window pixel X,Y, up two frames later"),
        Scripted(K::Hold, "a finger held at X,Y from FRAME for FRAMES frames"),
        Scripted(K::Drag, "a finger from X,Y to X2,Y2 over FRAMES frames from FRAME"),
        Scripted(K::Key,
                 "a key (A, Space, Left, Escape...) pressed at FRAME for FRAMES frames "
                 "(default 2)"),
        {"--input", "FILE",
         "play the taps, holds, drags and keys of FILE, one a line "
         "(\"drag 10:100,600:900,600:30\")",
         "none", "", true,
         [](RunOptions& o, const std::string& v) {
             // The file is read while the arguments are being parsed, into the same list that the
             // single taps and keys go to, so the last-frame check in ParseArgs covers its events
             // too.
             o.inputScripts.emplace_back(v);
             return ReadInputScript(v, o.input);
         }},
        Text("--trace", "FILE",
             "write what the run does (scenes, menu screens, the keyboard's focus, preference "
             "writes, level states) to FILE",
             "none", &RunOptions::trace),
        Text("--frame-log", "FILE",
             "write a CSV line a frame to FILE: step and whole-frame milliseconds, draw calls, "
             "triangles, bytes sent to the graphics device, allocations, field progress",
             "none", &RunOptions::frameLog),
        Flag("--autoplay",
             "a bot plays from the start to the win screen of farming level 1, tapping the "
             "on-screen controls as a player does",
             &RunOptions::autoplay),
        {"--autoplay-level", "M:L",
         "the bot plays to level L of mode M (0 farming, 1 tug of war; levels from 0), "
         "winning the levels before it on the way",
         "0:0", "", false,
         [](RunOptions& o, const std::string& v) {
             // Parsed into a local goal, so the options change only when the text is valid.
             // Success also turns autoplay on, which makes a separate --autoplay unnecessary:
             // "1:2" alone starts the bot towards level 2 of mode 1.
             AutoplayGoal goal;
             if (!ParseAutoplayGoal(v, goal) || goal.mode > 1)
                 return "--autoplay-level: \"" + v +
                        "\" is not M:L (mode 0 or 1, a level from 0, e.g. 1:2)";
             o.autoplay = true;
             o.autoplayGoal = goal;
             return std::string();
         }},
        {"--help", "", "print this table and exit", "", "", false,
         [](RunOptions&, const std::string&) { return std::string(); }},
    };
    return table;
}

std::string Usage() {
    std::string out =
        "usage: furrow [option]...\n"
        "  Plays Furrow in a window; the window closes with Ctrl+Q (or its close button).\n\n";
    // A first pass finds the widest "name value" so that the meanings line up in one column.
    // "--frames N" counts 8 + 1 + 1 = 10. This sum must match how head is put together below, or
    // the resize there would cut off text.
    std::size_t width = 0;
    for (const Option& o : Options())
        width = std::max(width, o.name.size() + (o.value.empty() ? 0 : o.value.size() + 1));
    for (const Option& o : Options()) {
        std::string head = o.name + (o.value.empty() ? "" : " " + o.value);
        head.resize(width, ' ');
        out += "  " + head + "  " + o.meaning;
        // Joins whichever of the range, the default and the repeat note exist with "; ", giving
        // for example "(1..240; default: 60 in real time; unpaced with --fixed-dt)" for --fps. A
        // row with none of them, such as --help, gets no brackets.
        std::string notes;
        if (!o.range.empty()) notes += o.range;
        if (!o.byDefault.empty())
            notes += std::string(notes.empty() ? "" : "; ") + "default: " + o.byDefault;
        if (o.repeatable) notes += std::string(notes.empty() ? "" : "; ") + "may be repeated";
        if (!notes.empty()) out += " (" + notes + ")";
        out += "\n";
    }
    return out;
}

// Expects the arguments without the program's name, and an error pointer that is not null. No
// result with an empty *error means that help was asked for; no result with text means a mistake.
// Parsing stops at the first of either, so "--help --bogus" asks for help while "--bogus --help"
// reports the unknown option. On success *error is left as it was.
std::optional<RunOptions> ParseArgs(const std::vector<std::string>& args, std::string* error) {
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Answered before the table is searched, so the --help row's own function is not run from
        // here; the row is there to be listed. The short form -h is known only to this line.
        if (a == "--help" || a == "-h") {
            *error = "";
            return std::nullopt;
        }
        const Option* option = nullptr;
        // The whole argument must equal the name, so "--frames=30" is an unknown option; the value
        // has to be the next argument.
        for (const Option& candidate : Options())
            if (candidate.name == a) option = &candidate;
        if (!option) {
            *error = "unknown option " + a + " (furrow --help lists them)";
            return std::nullopt;
        }
        std::string value;
        // Only a double dash marks the next argument as an option. "--frames -5" therefore goes
        // through as a value and fails the range check with a clearer message.
        if (!option->value.empty()) {
            // "--frames --headless" is a missing number, not a number called --headless.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
                *error = a + " needs " + option->value +
                         (i + 1 < args.size() ? " (got the option " + args[i + 1] + ")" : "");
                return std::nullopt;
            }
            // Moves i past the value, so that the loop does not read it as an option next.
            value = args[++i];
        }
        // Options are applied in the order given. One given twice is applied twice: a plain member
        // keeps the last value, while lists such as input and shots grow.
        if (std::string e = option->apply(o, value); !e.empty()) {
            *error = e;
            return std::nullopt;
        }
    }
    // An event that ends after the last frame would leave a finger down or never click. A
    // screenshot without --frames is of the first frame.
    const long long frames = o.frames >= 0 ? o.frames : (o.screenshot.empty() ? -1 : 1);
    // Checked after the loop because --frames may follow the events on the command line. With
    // --frames 30 the run has frames 0 to 29, so an event that lifts at 29 passes and one that
    // lifts at 30 is refused. A count of -1 means an open-ended run, where nothing is refused.
    for (const ScriptedInput& e : o.input)
        if (frames >= 0 && e.ReleaseFrame() >= frames) {
            *error = std::string("--") + ScriptedKindName(e.kind) + " at frame " +
                     std::to_string(e.frame) + " lifts at frame " +
                     std::to_string(e.ReleaseFrame()) + ", after the run's last frame (" +
                     std::to_string(frames - 1) + ")";
            return std::nullopt;
        }
    // A shot needs only its own frame to be drawn. With --screenshot and no --frames the count is
    // 1, so "0:a.png" passes and "1:a.png" is refused.
    for (const RunOptions::Shot& shot : o.shots)
        if (frames >= 0 && shot.frame >= frames) {
            *error = "--shot at frame " + std::to_string(shot.frame) +
                     " is after the run's last frame (" + std::to_string(frames - 1) + ")";
            return std::nullopt;
        }
    return o;
}

}  // namespace furrow
