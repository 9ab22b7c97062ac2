#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace furrow {

class AudioSystem;

// Plays clips from its object: one main clip (Play, Stop, Pause) and any number of overlapping
// one-shots. Playback time runs in real time scaled by pitch, whatever the game's time scale;
// a clip that is not looping stops at its end. Disabling the component or its object stops
// everything it plays. Without an AudioSystem in the world a source plays nothing.
class AudioSource final : public Component {
public:
    FURROW_FIELDS(AudioSource);
    FURROW_FIELD(Asset<AudioClip>, clip);  // the main clip; a new one plays from the next Play on
    FURROW_FIELD(float, volume) = 1.0f;    // 0..1
    // Playback rate, 0.01..4; also how fast the clip's time runs
    FURROW_FIELD(float, pitch) = 1.0f;
    FURROW_FIELD(bool, loop) = false;         // the main clip starts again at its end
    FURROW_FIELD(bool, mute) = false;         // silent, but time runs on
    FURROW_FIELD(bool, playOnEnable) = true;  // plays the clip each time the source becomes enabled
    // 0 plain (heard at the listener) .. 1 placed at the object
    FURROW_FIELD(float, spatialBlend) = 0.0f;
    FURROW_FIELD(float, minDistance) = 1.0f;    // metres: full volume up to here (spatial sounds)
    FURROW_FIELD(float, maxDistance) = 500.0f;  // metres: no quieter beyond here (spatial sounds)

    // Plays the main clip from its start, replacing what the main clip was playing; nothing
    // without a clip. One-shots go on.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever plays, at volume × volumeScale; the main clip is not
    // touched. Nothing without a clip.
    void PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1.0f);
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

    // The main clip is playing and not paused.
    bool IsPlaying() const;
    bool IsPaused() const;
    // Seconds into the main clip; 0 when it does not play.
    float PlaybackTime() const;
    // Moves a playing or paused main clip to the given second.
    void SetPlaybackTime(float seconds);
    // One-shots still playing.
    int OneShotCount() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;  // set while enabled in a world that has one
    VoiceId main_ = 0;
};

// The ears of the scene, usually on the camera. Only an enabled listener hears, the most
// recently enabled one when there are several; with none enabled nothing is audible.
class AudioListener final : public Component {
protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    AudioSystem* system_ = nullptr;
};

}  // namespace furrow
