#pragma once

#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Selectable;

// Marks where the keyboard may work the interface: while this object is shown, Tab and the
// arrows move a visible focus through the controls under it that a finger could tap, and the
// submit key presses the focused one. Nowhere else do those keys reach the interface (in a
// level the arrows drive). Of several scopes shown, the one drawn on top has the focus.
class NavigationScope : public Component {
public:
    FURROW_FIELDS(NavigationScope);
    // Where the focus goes when it comes to this scope: the first of these a finger could tap,
    // else the first control in reading order.
    FURROW_FIELD(std::vector<Ref<Selectable>>, firstSelected);
};

}  // namespace furrow
