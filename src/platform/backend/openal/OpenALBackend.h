#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSystem.h"

namespace furrow {

// OpenAL Soft. Device: the named output device, or the default one when the name is empty;
// null with the reason in error when none opens.
std::unique_ptr<AudioBackend> OpenDeviceAudioBackend(const std::string& deviceName,
                                                     std::string* error);
std::unique_ptr<LoopbackAudioBackend> OpenLoopbackAudioBackend(int frequency, std::string* error);

// An audio system on the named output device (the default one when empty); when none opens,
// on the null backend, with one log line saying why.
std::unique_ptr<AudioSystem> OpenDeviceAudioSystem(const std::string& deviceName = {});

}  // namespace furrow
