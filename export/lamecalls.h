#pragma once

// LAME, loaded when the first MP3 encoder is made rather than linked, so that
// the programs start without it and only an export of sound pays for it.

#include <lame/lame.h>

#include <QString>

namespace mirvane {

// The calls of lame.h the encoders make.
struct LameCalls {
    decltype(&lame_init) init;
    decltype(&lame_close) close;
    decltype(&lame_set_num_channels) setNumChannels;
    decltype(&lame_set_in_samplerate) setInSamplerate;
    decltype(&lame_set_brate) setBrate;
    decltype(&lame_set_mode) setMode;
    decltype(&lame_set_VBR) setVbr;
    decltype(&lame_get_VBR) getVbr;
    decltype(&lame_set_quality) setQuality;
    decltype(&lame_set_bWriteVbrTag) setWriteVbrTag;
    decltype(&lame_set_disable_reservoir) setDisableReservoir;
    decltype(&lame_set_errorf) setErrorf;
    decltype(&lame_set_debugf) setDebugf;
    decltype(&lame_set_msgf) setMsgf;
    decltype(&lame_init_params) initParams;
    decltype(&lame_encode_buffer) encodeBuffer;
    decltype(&lame_encode_flush) encodeFlush;
    decltype(&lame_get_framesize) getFramesize;
    decltype(&lame_get_encoder_delay) getEncoderDelay;
};

// The calls, the library loaded on first use, from any thread; null with
// *error (if given) set to why not. The library stays for the run.
const LameCalls* lameCalls(QString* error);

}  // namespace mirvane
