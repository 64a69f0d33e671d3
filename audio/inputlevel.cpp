#include "audio/inputlevel.h"

#include "audio/audioconstants.h"
#include "audio/audiomanager.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mirvane {

int InputLevel::chunkPeak(const std::int16_t* samples)
{
    int peak = 0;
    for (int s = 0; s < CHUNK_SAMPLES; ++s)
        peak = std::max(peak, std::abs(static_cast<int>(samples[s])));
    return peak;
}

int InputLevel::decibels(int peak)
{
    if (peak <= 0)
        return FLOOR_DB;
    const double db = 20.0 * std::log10(static_cast<double>(peak) / FULL_SCALE);
    return std::clamp(static_cast<int>(std::lround(db)), FLOOR_DB, 0);
}

void InputLevel::reset()
{
    store_ = nullptr;
    noMicrophone_ = false;
    clearRecording();
    show_ = Show::Nothing;
}

void InputLevel::clearRecording()
{
    tracking_ = false;
    nextSlot_ = 0;
    peak_ = 0;
    silentRun_ = 0;
}

void InputLevel::update(AudioManager& audio)
{
    if (&audio != store_) {
        // Another lecture ticks now: what was shown concerned the one before.
        store_ = &audio;
        noMicrophone_ = false;
        clearRecording();
    }
    const WaveRecorder& recorder = audio.waveRecorder();
    const WaveRecorder::StartRecord start = recorder.lastStart();
    const unsigned played = audio.wavePlayer().lastStartSerial();
    if (played > seenStart_ && played > start.serial) {
        // A P since the previous tick, after any R: the warning of a failed
        // R has been seen, whatever the player's own device did.
        seenStart_ = played;
        noMicrophone_ = false;
        clearRecording();
    } else if (start.serial > seenStart_) {
        // An R since the previous tick. The warning of a failed one stays,
        // also once the transport has stopped, until the next R or P.
        seenStart_ = std::max(start.serial, played);
        noMicrophone_ = start.result != WAVE_OK;
        clearRecording();
        if (start.result == WAVE_OK) {
            // Chunks that came in before this tick count too; the segment
            // cannot have moved, since selecting a board stops the recorder.
            tracking_ = true;
            nextSlot_ = audio.getSegmentBase() + start.startChunk;
        }
    }

    if (audio.lostDevice() != AudioManager::LostDevice::None) {
        clearRecording();
        show_ = audio.lostDevice() == AudioManager::LostDevice::Microphone ? Show::MicrophoneLost
                                                                           : Show::SpeakerLost;
        return;
    }
    if (audio.getState() != AUDIOSTATE_RECORD || !recorder.isActive()) {
        clearRecording();
        show_ = noMicrophone_ ? Show::NoMicrophone : Show::Nothing;
        return;
    }
    // Acquire (inside getHighestChunk): every chunk below it is complete, and
    // the device thread only writes at and above it.
    const int highest = audio.getHighestChunk();
    if (!tracking_ || nextSlot_ > highest) {
        // A recording that ran before this store was watched: from now on.
        tracking_ = true;
        nextSlot_ = highest;
    }
    if (nextSlot_ < highest) {
        int peak = 0;
        for (int slot = nextSlot_; slot < highest; ++slot) {
            const int p = chunkPeak(audio.slotSamples(slot));
            peak = std::max(peak, p);
            silentRun_ = p == 0 ? silentRun_ + 1 : 0;
        }
        peak_ = peak;
        nextSlot_ = highest;
    }
    show_ = silentRun_ >= SILENT_CHUNKS ? Show::Silent : Show::Level;
}

}  // namespace mirvane
