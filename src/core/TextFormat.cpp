/*
 * Formats floats with seven significant digits; ten million therefore comes out as "1e+07".
 */
#include "core/TextFormat.h"

#include <cstdio>

namespace furrow {

std::string FloatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
    return text;
}

}  // namespace furrow
