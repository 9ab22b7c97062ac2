#pragma once

namespace furrow {

// Registers the presentation helpers' component types, once.
void RegisterPresentationTypes();

}  // namespace furrow
