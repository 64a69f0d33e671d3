#pragma once

#include <QStringList>

namespace mirvane::cli {

constexpr int EXIT_OK = 0;
constexpr int EXIT_USAGE = 1;
constexpr int EXIT_BAD_INPUT = 2;

// Each takes the arguments after its own name and returns the exit code.
int runInfo(const QStringList& args);
int runConvert(const QStringList& args);
int runRender(const QStringList& args);
int runRecord(const QStringList& args);
int runPlay(const QStringList& args);
int runExport(const QStringList& args);
int runRecover(const QStringList& args);
int runImages(const QStringList& args);
int runSlides(const QStringList& args);

void printError(const QString& message);
int usageError(const QString& message);

}  // namespace mirvane::cli
