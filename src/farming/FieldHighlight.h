#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Object.h"

namespace furrow {

class FarmableCell;

// Marks the cells of its field still to be worked once most of the field is done: mopping up
// the last scattered cells is the hardest part of a level. Each cell left gets a copy of the
// marker, which goes as soon as the cell is worked. The player can switch it off in the
// settings ("FieldHighlight" 0); it is on unless stored off.
class FieldHighlight : public Component {
public:
    FURROW_FIELDS(FieldHighlight);
    FieldHighlight();

    FURROW_FIELD(ObjectTemplate, marker);  // shown over each cell left (a prefab), beside the cells
    // The progress bar's value (0..1) from which the cells are marked
    FURROW_FIELD(float, fromProgress) = 0.85f;

    // The cells marked and not yet worked.
    int Marked() const { return static_cast<int>(marked_.size()); }

protected:
    void OnFrame() override;

private:
    void MarkCellsLeft();

    struct Mark {
        Ref<FarmableCell> cell;
        Ref<Object> marker;
    };
    std::vector<Mark> marked_;
    bool started_ = false;
    std::uint32_t reported_ = 0;
};

}  // namespace furrow
