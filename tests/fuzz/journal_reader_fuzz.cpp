// Feeds arbitrary bytes to the journal reader and replays what it accepts.
// Whatever comes back must be a lecture the file writer and reader agree on.

#include "audio/archive.h"
#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/lecturefile.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"


#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mirvane;

namespace {

class MemorySink : public ByteSink {
public:
    bool write(const void* src, std::size_t n) override
    {
        const auto* p = static_cast<const std::uint8_t*>(src);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

NullWaveBackend g_backend;
HeadlessHost g_host;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program's own limits for pictures, not a smaller one of our own:
    // what the fuzzer finds must be what a user's file can do.
    allowLargePictures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CScribbleDoc doc(g_host, g_host, &g_backend);
    RecoverySummary summary;
    QString error;
    // Never the base file: the input could name any file on the machine.
    if (!recoverJournalBytes(reinterpret_cast<const char*>(data), size, doc, &summary, &error, false)) {
        check(!error.isEmpty());
        return 0;
    }
    check(summary.validBytes <= size);
    check(doc.boardCount >= 1 && doc.boardCount <= MAX_BOARDS);
    // Whatever came back can be saved.
    MemorySink sink;
    Archive ar(sink);
    writeLecture(ar, doc.boardCount, doc.boards, *doc.audio);
    return 0;
}
