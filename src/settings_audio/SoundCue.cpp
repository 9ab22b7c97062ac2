/*
 * Forwards a sound request by name to the world's sound manager. With no manager or an empty name
 * nothing happens; a name that no operation answers is logged.
 */
#include "settings_audio/SoundCue.h"

#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Reflection.h"
#include "settings_audio/SoundManager.h"

namespace furrow {

void SoundCue::Play() {
    SoundManager* service = SoundManager::Instance(GetWorld());
    if (!service || sound.empty()) return;
    if (SendMessage(service->GetObject(), sound) == 0)
        Log::Warning("SoundCue: the sound service has no operation \"" + EscapeControl(sound) +
                     "\"");
}

void RegisterSoundCueTypes() {
    RegisterType<SoundCue>("SoundCue").Op("Play", &SoundCue::Play);
}

}  // namespace furrow
