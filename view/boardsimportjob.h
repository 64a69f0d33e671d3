#pragma once

// New boards made one page at a time (a deck of slides, a set of pictures)
// and put into the lecture only at the end, so that cancelling at any step
// leaves the lecture as it was. The board window drives it from the
// heartbeat; the application says where the pages come from.

#include <QString>

namespace mirvane {

class CScribbleDoc;

class BoardsImportJob {
public:
    virtual ~BoardsImportJob() = default;
    // Makes the next page. False once every page is made, or when one failed
    // (takeError says why).
    virtual bool step() = 0;
    // The pages made so far and the pages there are.
    virtual int pagesDone() const = 0;
    virtual int pageCount() const = 0;
    // After step() returned false: why the pages could not be made, else empty.
    virtual QString takeError() = 0;
    // Once every page is made: the pages as boards after board `after`, in
    // order. False, with the message for the lecturer, when the lecture
    // cannot take them; nothing changed then.
    virtual bool insertAfter(CScribbleDoc& doc, int after, QString* error) = 0;
};

}  // namespace mirvane
