#pragma once

// The words the program tells the user what failed and what got done, the
// same in the window and on the command line: a file by its name, which
// the user gave or sees, not by the folders above it, and a full stop.

#include <QString>

namespace mirvane {

enum class Failed { Open, Save, Write, Import, Export, MakeFolder };

// "Could not open NAME: reason." and so on; the reason as the system or the
// reader gave it.
QString couldNot(Failed what, const QString& path, const QString& reason);

// "Exported NAME."
QString exportedMessage(const QString& path);
// "NAME saved."
QString savedMessage(const QString& path);
// "N board images and NAME written to FOLDER."
QString boardImagesWrittenMessage(int images, const QString& handoutPath, const QString& folder);

// The last part of path, or path itself where it has none (a folder given
// as "out/").
QString shownName(const QString& path);

}  // namespace mirvane
