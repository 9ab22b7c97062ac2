#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Key.h"

namespace furrow {

class Input;

// Input a run plays as if a player gave it, frame by frame: taps, holds and drags of a finger
// on the window, and keys. Tests, the monkey and the kill harness drive the game with it.
struct ScriptedInput {
    enum class Kind { Tap, Hold, Drag, Key };
    Kind kind = Kind::Tap;
    long long frame = 0;   // pressed in this frame (counted from 0)
    long long frames = 2;  // released this many frames later
    glm::vec2 from{0.0f};  // window pixels from the top left
    glm::vec2 to{0.0f};    // where a drag ends (the finger moves there in a straight line)
    Key key = Key::None;

    long long ReleaseFrame() const { return frame + frames; }
};

// The option or script-line name of a kind ("tap", "hold", "drag", "key").
const char* ScriptedKindName(ScriptedInput::Kind kind);
// The syntax of a kind's value, for messages and --help ("FRAME:X,Y" ...).
const char* ScriptedSyntax(ScriptedInput::Kind kind);

// Parses the value of --tap, --hold, --drag or --key; nullopt when it does not fit the syntax.
std::optional<ScriptedInput> ParseScripted(ScriptedInput::Kind kind, std::string_view text);

// Reads an input script: one event a line, "tap 30:640,360", "hold ...", "drag ...", "key ...",
// blank lines and lines from '#' ignored. Returns "" or an error naming the file and line.
std::string ReadInputScript(const std::filesystem::path& file, std::vector<ScriptedInput>& out);

// Feeds the events due in this frame to the input system, ahead of the frame.
void ApplyScriptedInput(const std::vector<ScriptedInput>& events, long long frame, Input& input);

}  // namespace furrow
