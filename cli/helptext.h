#pragma once

#include <QString>

namespace mirvane::cli {

// The usage lines of every command, as a mistyped command line is answered;
// "Usage:" and "or:" as manual page writers read them.
QString usageText();
// What --help shows: the usage, what each command does and how it ends.
QString helpText();
// What COMMAND --help shows; empty for a command that does not exist.
QString commandHelpText(const QString& command);
QString versionText();

}  // namespace mirvane::cli
