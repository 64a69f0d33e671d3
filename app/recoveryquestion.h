#pragma once

// What the program says at start about a lecture that a recovery journal
// holds: how much would come back, and what each answer does.

#include <QString>

namespace mirvane {

struct RecoverySummary;

// "12 s of sound" under a minute, "41 min of sound" from one, "no sound".
QString soundAmount(int frames);
// "2,310 drawing actions", "1 drawing action", "no drawing actions".
QString drawingAmount(int actions);
// The question with Yes and No, Yes the default.
QString recoveryQuestion(const RecoverySummary& summary);

}  // namespace mirvane
