#pragma once

#include <string>
#include <typeindex>
#include <vector>

namespace furrow {

class Assets;

// Reads {"type": <registered name of type>, "fields": {...}} from an assets file into record.
// False with every error appended (file, field and what was expected).
bool ReadRecordFile(Assets& assets, const std::string& relative, std::type_index type, void* record,
                    std::vector<std::string>& errors);

}  // namespace furrow
