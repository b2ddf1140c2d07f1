#include "support/programrun.h"

#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <csignal>

namespace {
// The program catches the termination signal before it reads its settings;
// the signal is handled once its event loop runs.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

constexpr int kPatience = 20000; // ms; only reached when something is wrong
} // namespace

ProgramRun::ProgramRun(const QString &binary, const QString &folder) : binary(binary)
{
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), testConfigDir());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setWorkingDirectory(folder);
}

bool ProgramRun::runToEnd(const QStringList &arguments)
{
    process.setProcessEnvironment(environment);
    process.start(binary, arguments);
    if (!process.waitForFinished(kPatience))
        return false;
    collect();
    return process.exitStatus() == QProcess::NormalExit;
}

bool ProgramRun::runUntil(const QStringList &arguments, const std::function<bool()> &ready)
{
    process.setProcessEnvironment(environment);
    process.start(binary, arguments);
    if (!process.waitForStarted())
        return false;
    const QDeadlineTimer deadline(kPatience);
    while (!(catchesTermination(process.processId()) && ready())) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        QTest::qWait(20);
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(kPatience))
        return false;
    collect();
    return process.exitStatus() == QProcess::NormalExit;
}

void ProgramRun::collect()
{
    exitCode = process.exitCode();
    out = QString::fromUtf8(process.readAllStandardOutput());
    QStringList lines;
    for (const QString &line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        if (!line.startsWith(u"QStandardPaths:"))
            lines << line;
    }
    err = lines.join(u'\n');
}
