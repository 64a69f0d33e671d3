#include "export/lamecalls.h"

#include <QLibrary>

namespace mirvane {

namespace {

// LAME's library by its soname, the one its ABI has kept throughout.
constexpr int LAME_SONAME_VERSION = 0;

struct Loaded {
    LameCalls calls{};
    QString reason;  // empty when every call was found
};

template <typename Function>
void resolve(QLibrary& library, const char* name, Function& into, QString& reason)
{
    into = reinterpret_cast<Function>(library.resolve(name));
    if (!into && reason.isEmpty())
        reason = library.errorString();
}

Loaded load()
{
    Loaded l;
    QLibrary library(QStringLiteral("mp3lame"), LAME_SONAME_VERSION);
    if (!library.load()) {
        l.reason = library.errorString();
        return l;
    }
    // QLibrary never unloads on destruction: the calls stay valid.
    LameCalls& c = l.calls;
    resolve(library, "lame_init", c.init, l.reason);
    resolve(library, "lame_close", c.close, l.reason);
    resolve(library, "lame_set_num_channels", c.setNumChannels, l.reason);
    resolve(library, "lame_set_in_samplerate", c.setInSamplerate, l.reason);
    resolve(library, "lame_set_brate", c.setBrate, l.reason);
    resolve(library, "lame_set_mode", c.setMode, l.reason);
    resolve(library, "lame_set_VBR", c.setVbr, l.reason);
    resolve(library, "lame_get_VBR", c.getVbr, l.reason);
    resolve(library, "lame_set_quality", c.setQuality, l.reason);
    resolve(library, "lame_set_bWriteVbrTag", c.setWriteVbrTag, l.reason);
    resolve(library, "lame_set_disable_reservoir", c.setDisableReservoir, l.reason);
    resolve(library, "lame_set_errorf", c.setErrorf, l.reason);
    resolve(library, "lame_set_debugf", c.setDebugf, l.reason);
    resolve(library, "lame_set_msgf", c.setMsgf, l.reason);
    resolve(library, "lame_init_params", c.initParams, l.reason);
    resolve(library, "lame_encode_buffer", c.encodeBuffer, l.reason);
    resolve(library, "lame_encode_flush", c.encodeFlush, l.reason);
    resolve(library, "lame_get_framesize", c.getFramesize, l.reason);
    resolve(library, "lame_get_encoder_delay", c.getEncoderDelay, l.reason);
    return l;
}

}  // namespace

const LameCalls* lameCalls(QString* error)
{
    // Once for the run, by whichever encoder thread comes first.
    static const Loaded loaded = load();
    if (loaded.reason.isEmpty())
        return &loaded.calls;
    if (error)
        *error = loaded.reason;
    return nullptr;
}

}  // namespace mirvane
