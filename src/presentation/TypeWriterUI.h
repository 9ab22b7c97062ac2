#pragma once

#include <cstddef>
#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

class Text;

// Types out whatever its text element holds when it becomes active, one character at a time
// with a type sound and an optional cursor running ahead, then closes the objective box half a
// second later (not during a cutscene). The pace is kept in time, not in frames: a slow frame
// types every character that fell due in it. A line switched off and back on with its text
// untouched goes on where it stopped rather than typing its own fragment, or itself again.
class TypeWriterUI : public Component {
public:
    FURROW_FIELDS(TypeWriterUI);
    FURROW_FIELD(Ref<Text>, _text);     // the element on the own object, taken on activation
    FURROW_FIELD(std::string, writer);  // the full text to type, taken from the element
    FURROW_FIELD(float, delayBeforeStart) = 0.0f;  // seconds, scaled time
    FURROW_FIELD(float, timeBtwChars) = 0.1f;      // seconds, scaled time
    FURROW_FIELD(std::string, leadingChar);  // cursor shown after the typed part; may be empty
    FURROW_FIELD(bool, leadingCharBeforeDelay) = false;  // show the cursor alone during the delay

protected:
    void OnEnabled() override;

private:
    Sequence TypeWriterText(bool fresh);

    std::size_t typed_ = 0;  // units of writer typed so far
    std::u16string shown_;   // the element's text as units, cursor included
    std::string written_;    // what the typing last put into the element
    bool began_ = false;
    bool typedOut_ = false;  // every character typed and the cursor taken away
};

void RegisterTypeWriterUITypes();

}  // namespace furrow
