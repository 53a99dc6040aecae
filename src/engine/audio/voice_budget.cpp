/*
 * Keeps a table of the voices now held and decides which one gives way when it is full. Play
 * copies a sound's parameters and rank into a slot under the device's voice id, and Update
 * refreshes that copy, so later rankings use current volumes and positions. A sound that merely
 * plays to its end keeps its slot until its owner calls Stop.
 */
#include "engine/audio/voice_budget.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

namespace engine {

float HeardLevel(const VoiceParams& params, const Vec3& listener) {
    const float volume = std::isfinite(params.volume) ? std::max(params.volume, 0.0f) : 0.0f;
    const float blend = std::isfinite(params.spatialBlend) ? std::clamp(params.spatialBlend, 0.0f, 1.0f) : 0.0f;
    const Vec3 offset = params.position - listener;
    const float distance = blend * std::sqrt(glm::dot(offset, offset));
    // An infinite offset times a blend of 0 is NaN, yet such a sound is not placed and keeps its
    // volume. A placed one counts as silent. Either way no NaN reaches Less, where it would
    // compare as false both ways.
    if (!std::isfinite(distance)) return blend > 0.0f ? 0.0f : volume;
    // Volume 0.8 with blend 0.5 at 10 m counts as 5 m away: 0.8 / 5 = 0.16.
    return volume / std::max(distance, 1.0f);
}

bool VoiceBudget::Less(const VoiceRank& a, float aLevel, const VoiceRank& b, float bLevel) {
    const bool aMusic = a.channel == AudioChannel::Music, bMusic = b.channel == AudioChannel::Music;
    if (aMusic != bMusic) return bMusic;
    if (a.priority != b.priority) return a.priority < b.priority;
    return aLevel < bLevel;
}

VoiceBudget::Slot* VoiceBudget::Find(uint32_t voice) {
    if (voice == 0) return nullptr;
    for (Slot& slot : m_slots)
        if (slot.voice == voice) return &slot;
    return nullptr;
}

VoiceBudget::Slot* VoiceBudget::FreeSlot() {
    for (Slot& slot : m_slots)
        if (slot.voice == 0) return &slot;
    return nullptr;
}

VoiceBudget::Slot* VoiceBudget::LeastImportant(const Vec3& listener) {
    Slot* least = nullptr;
    float leastLevel = 0.0f;
    for (Slot& slot : m_slots) {
        if (slot.voice == 0) continue;
        const float level = HeardLevel(slot.params, listener);
        // Slots are reused, so table order says nothing of age and the serial breaks ties.
        const bool older = least && !Less(least->rank, leastLevel, slot.rank, level) && slot.serial < least->serial;
        if (!least || Less(slot.rank, level, least->rank, leastLevel) || older) {
            least = &slot;
            leastLevel = level;
        }
    }
    return least;
}

uint32_t VoiceBudget::Play(AudioDevice& device, const AudioClip& clip, const VoiceParams& params, VoiceRank rank,
                           const Vec3& listener, double now) {
    Slot* slot = FreeSlot();
    if (!slot) {
        Slot* least = LeastImportant(listener);
        // No slot is free here, so least is not null. An equal newcomer is not Less and takes the
        // voice.
        if (Less(rank, HeardLevel(params, listener), least->rank, HeardLevel(least->params, listener))) {
            ++m_dropped;
            ++m_droppedSinceReport;
            Report(now);
            return 0;
        }
        device.Stop(least->voice);
        *least = Slot{};
        --m_busy;
        ++m_cut;
        ++m_cutSinceReport;
        Report(now);
        slot = least;
    }
    const uint32_t voice = device.Play(clip, params, 0.0f);
    // The slot is filled only after this check, so a refusal leaves it free and m_busy right.
    if (voice == 0) return 0;
    *slot = Slot{voice, m_nextSerial++, params, rank};
    ++m_busy;
    return voice;
}

void VoiceBudget::Update(AudioDevice& device, uint32_t voice, const VoiceParams& params) {
    Slot* slot = Find(voice);
    if (!slot) return;  // cut for a sound that mattered more
    slot->params = params;
    device.Update(voice, params);
}

void VoiceBudget::Stop(AudioDevice& device, uint32_t voice) {
    Slot* slot = Find(voice);
    if (!slot) return;
    device.Stop(voice);
    *slot = Slot{};
    --m_busy;
}

void VoiceBudget::Clear() {
    m_slots.fill(Slot{});
    m_busy = 0;
}

void VoiceBudget::Report(double now) {
    if (!m_reported) {
        m_reported = true;
        m_lastReport = now;
        m_cutSinceReport = m_droppedSinceReport = 0;
        // A busy scene, not a fault: the sounds that matter keep their voices.
        Log::Info("Audio: all " + std::to_string(kVoices) +
                     " voices are busy; a new sound takes the voice of the least heard one, or is dropped when it "
                     "would be heard least");
        return;
    }
    // Only a later cut or drop gets here, so a summary can span more than the interval: with the
    // last report at 10 s and the next event at 75 s it covers 65 s.
    if (now - m_lastReport < kReportInterval) return;
    Log::Info("Audio: voices ran out in the last " + std::to_string(static_cast<int>(now - m_lastReport)) + " s: " +
              std::to_string(m_cutSinceReport) + " sounds took a voice, " + std::to_string(m_droppedSinceReport) +
              " were dropped");
    m_lastReport = now;
    m_cutSinceReport = m_droppedSinceReport = 0;
}

}  // namespace engine
