#pragma once

namespace furrow {

// Registers the front end's component and record types and enums, once.
void RegisterFrontendTypes();

}  // namespace furrow
