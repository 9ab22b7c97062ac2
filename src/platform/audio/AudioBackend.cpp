/*
 * Keeps the last state given for each voice in a map and answers queries from it, with no device
 * and no clock. A voice with a clip therefore counts as playing until it is paused, loses its clip
 * or is released.
 */
#include "platform/audio/AudioBackend.h"

#include <algorithm>

namespace furrow {

void NullAudioBackend::SyncVoice(VoiceId id, const VoiceState& state) {
    auto [it, added] = voices_.try_emplace(id);
    Entry& e = it->second;
    // A first sight, a new start number or another clip counts as a start; changes of gain or
    // position do not.
    if (added || e.state.start != state.start || e.state.clip != state.clip) ++e.starts;
    e.state = state;
}

bool NullAudioBackend::IsVoicePlaying(VoiceId id) const {
    const VoiceState* v = Voice(id);
    return v && v->clip && !v->paused;
}

const VoiceState* NullAudioBackend::Voice(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second.state;
}

std::vector<VoiceId> NullAudioBackend::Voices() const {
    std::vector<VoiceId> ids;
    for (const auto& [id, e] : voices_) ids.push_back(id);
    // The map has no fixed order, so sorting keeps results repeatable.
    std::sort(ids.begin(), ids.end());
    return ids;
}

int NullAudioBackend::PlayingCount() const {
    int n = 0;
    for (const auto& [id, e] : voices_)
        if (e.state.clip && !e.state.paused) ++n;
    return n;
}

int NullAudioBackend::Starts(VoiceId id) const {
    auto it = voices_.find(id);
    return it == voices_.end() ? 0 : it->second.starts;
}

}  // namespace furrow
