/*
 * Maps keys to names and back through one table indexed by enum value: KeyName reads an entry
 * directly and KeyFromName searches for it, so moving an entry changes both directions at once.
 */
#include "platform/input/Key.h"

#include <array>
#include <cstddef>

namespace furrow {
namespace {

// In enum order; a static_assert below keeps the two in step.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kNames = {
    "None",    "A",         "B",          "C",           "D",
    "E",       "F",         "G",          "H",           "I",
    "J",       "K",         "L",          "M",           "N",
    "O",       "P",         "Q",          "R",           "S",
    "T",       "U",         "V",          "W",           "X",
    "Y",       "Z",         "Digit0",     "Digit1",      "Digit2",
    "Digit3",  "Digit4",    "Digit5",     "Digit6",      "Digit7",
    "Digit8",  "Digit9",    "Up",         "Down",        "Left",
    "Right",   "Space",     "Enter",      "Escape",      "Backspace",
    "Tab",     "LeftShift", "RightShift", "LeftControl", "RightControl",
    "LeftAlt", "RightAlt",  "F1",         "F2",          "F3",
    "F4",      "F5",        "F6",         "F7",          "F8",
    "F9",      "F10",       "F11",        "F12",         "Back",
};
// A missing name leaves the last entry empty, which fails here; one name too many already fails to
// compile.
static_assert(kNames.back() == "Back", "key names out of step with the Key enum");

}  // namespace

std::string_view KeyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

Key KeyFromName(std::string_view name) {
    // Starts at 1 because "None" needs no match: falling out of the loop returns the same key.
    for (std::size_t i = 1; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return Key::None;
}

}  // namespace furrow
