#pragma once

namespace furrow {

// Registers the small camera and tap helpers and the performance overlay, once.
void RegisterPresentationHelperTypes();

}  // namespace furrow
