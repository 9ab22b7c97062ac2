#pragma once

namespace furrow {

// Registers the garage's component and record types, once.
void RegisterGarageTypes();

}  // namespace furrow
