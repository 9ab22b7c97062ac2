#pragma once

#include <string>

namespace furrow {

// A float as the game shows it: up to seven significant digits, no trailing zeros, no point for
// whole values ("87.5", "100", "16.66667").
std::string FloatText(float value);

}  // namespace furrow
