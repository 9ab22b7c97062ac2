#pragma once

#include <string>

#include "platform/engine/World.h"

namespace furrow {

class Text;

// Types out whatever its text element holds when it becomes active, one character at a time
// with a type sound and an optional cursor running ahead, then closes the objective box half a
// second later (not during a cutscene).
class TypeWriterUI : public Component {
public:
    Ref<Text> _text;                      // the element on the own object, taken on activation
    std::string writer;                   // the full text to type, taken from the element
    float delayBeforeStart = 0.0f;        // seconds, scaled time
    float timeBtwChars = 0.1f;            // seconds, scaled time
    std::string leadingChar;              // cursor shown after the typed part; may be empty
    bool leadingCharBeforeDelay = false;  // show the cursor alone during the delay

protected:
    void OnEnabled() override;

private:
    Sequence TypeWriterText();
};

void RegisterTypeWriterUITypes();

}  // namespace furrow
