#pragma once

#include <cstdint>
#include <string_view>

namespace furrow {

// Keyboard keys by their position on a US layout, so WASD stays under the left hand on any
// layout. The backend maps its scan codes to these; Count is the size of key tables.
// clang-format off
enum class Key : std::uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Up, Down, Left, Right,
    Space, Enter, Escape, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Back,  // a phone's back button
    Count,
};
// clang-format on

// "A", "Digit1", "Escape"...; "None" for values outside the table.
std::string_view KeyName(Key key);
// The key of that name, or Key::None.
Key KeyFromName(std::string_view name);

}  // namespace furrow
