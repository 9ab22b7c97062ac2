#include "presentation/Presentation.h"

#include "presentation/TypeWriterUI.h"

namespace furrow {

void RegisterCustomEventsType();

void RegisterPresentationTypes() {
    RegisterCustomEventsType();
    RegisterTypeWriterUITypes();
}

}  // namespace furrow
