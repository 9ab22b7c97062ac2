#pragma once

#include <string>

#include "platform/engine/Fields.h"
#include "platform/engine/World.h"

namespace furrow {

// A scene's handle on the sound service. The service lives in the first scene and a later
// scene's copy destroys itself, so buttons and triggers of a level call this instead: Play
// runs the service's operation named in `sound` (PlayHornSound, PlayNextBGSong...).
class SoundCue : public Component {
public:
    FURROW_FIELDS(SoundCue);
    FURROW_FIELD(std::string, sound);

    void Play();
};

void RegisterSoundCueTypes();

}  // namespace furrow
