#pragma once

#include <functional>
#include <string>
#include <vector>

namespace furrow {

struct RunOptions;

// One command-line option: the parser and --help both read this table, so an option is added
// with one row in Options.cpp.
struct Option {
    std::string name;       // "--frames"
    std::string value;      // what follows it ("N"), empty for a flag
    std::string meaning;    // one line for --help
    std::string byDefault;  // what happens without it
    std::string range;      // the values it takes, empty when any
    bool repeatable = false;
    // Stores the value (empty for a flag); returns an error message or "".
    std::function<std::string(RunOptions&, const std::string& value)> apply;
};

const std::vector<Option>& Options();

}  // namespace furrow
