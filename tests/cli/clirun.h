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

// timeoutMs bounds a hang: the tool is killed and the run fails.
inline CliRun cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MIRVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "mirvane-cli " << args.join(QLatin1Char(' ')).toStdString();
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace mirvane::test
