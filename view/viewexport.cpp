// Where the movie export plugs into the board window. The export module
// connects here; until then no export ever runs.

#include "view/scribbleview.h"

#include "model/scribbledoc.h"
#include "view/commandids.h"

namespace mirvane {

// Escape during an export: will call animation::anim_cancel() while animation::_anim_active is set.
void CScribbleView::cancelExport()
{
}

// The tick's status step while exporting: will run exportStep for 75 ms with exportProgressLine shown.
void CScribbleView::runExportSlice()
{
    doc_.transportState = DOCSTATE_STOP;
}

// Leaving the window while exporting runs the export to its end first.
void CScribbleView::finishExportBeforeLeaving()
{
    while (doc_.transportState == DOCSTATE_EXPORT)
        tick(HEARTBEAT_TICK_CODE);
}

}  // namespace mirvane
