#pragma once

// The application object: start-up, the command line, the recent-file list,
// and the application-wide commands New, Open and About.

namespace mirvane {

class CScribbleApp {
public:
};

}  // namespace mirvane
