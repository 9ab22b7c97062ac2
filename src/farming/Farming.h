#pragma once

namespace furrow {

// Registers the farming components, records and enumerations (cells, tools, fields and the
// level's small triggers), once.
void RegisterFarmingTypes();

}  // namespace furrow
