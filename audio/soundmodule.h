#pragma once

// What the sound module offers: the backends that reach a sound server or
// card. The module alone links libpulse, PortAudio, ALSA and JACK, and is
// loaded when the first device of one of them is made, so the programs start
// without those libraries and a run that never sounds goes without them.

#include "audio/wavebackend.h"

namespace mirvane {

// The module's one entry, by this name: the backend a value of MIRVANE_AUDIO
// names ("pulse", "portaudio", or "" for the server wherever one answers,
// else PortAudio); null for any other. It lives as long as the process.
#define MIRVANE_SOUND_ENTRY "mirvaneSoundBackend"
using SoundBackendFunction = WaveBackend* (*)(const char* name);

}  // namespace mirvane
