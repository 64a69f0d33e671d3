#pragma once

// Runs the command-line tool (MIRVANE_CLI, set by the build) and keeps what it said.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace mirvane::test {

struct CliRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

inline CliRun cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIRVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace mirvane::test
