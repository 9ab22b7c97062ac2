#pragma once

namespace furrow {

// Registers the presentation helpers' component types, once per process.
void RegisterPresentationTypes();

}  // namespace furrow
