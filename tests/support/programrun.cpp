/*
 * Runs a program as a child process and gathers its exit code and output. Both kinds of run go
 * through start, which applies the environment just before launch and opens a pseudo-terminal if
 * one is asked for; once the process has ended, collect fills the public results. The environment
 * and the terminal flag must therefore be set before a run, and a run that fails earlier leaves
 * the results as they were.
 */
#include "support/programrun.h"

#include "support/testenv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The program catches the termination signal before it reads its settings;
// the signal is handled once its event loop runs.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The field is a hexadecimal mask with signal n at bit n - 1: SIGTERM is 15 on Linux, so
        // bit 14, 0x4000.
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

ProgramRun::~ProgramRun()
{
    if (terminal >= 0)
        ::close(terminal);
    if (terminalDevice >= 0)
        ::close(terminalDevice);
}

bool ProgramRun::start(const QStringList &arguments)
{
    process.setProcessEnvironment(environment);
    if (errorToTerminal && terminal < 0) {
        // O_NOCTTY keeps the new terminal from becoming the test process's own controlling
        // terminal.
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            return false;
        terminalDevice = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
        if (terminalDevice < 0)
            return false;
        ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
        const int device = terminalDevice;
        // Runs in the child after QProcess has set up its channels, so the terminal takes the
        // place of the standard error pipe.
        process.setChildProcessModifier([device] { ::dup2(device, STDERR_FILENO); });
    }
    process.start(binary, arguments);
    return process.waitForStarted();
}

bool ProgramRun::runToEnd(const QStringList &arguments)
{
    if (!start(arguments))
        return false;
    if (!process.waitForFinished(kPatience))
        return false;
    collect();
    return process.exitStatus() == QProcess::NormalExit;
}

bool ProgramRun::runUntil(const QStringList &arguments, const std::function<bool()> &ready)
{
    if (!start(arguments))
        return false;
    const QDeadlineTimer deadline(kPatience);
    // A SIGTERM sent before the handler is in place would kill the program outright, so readiness
    // alone is not enough.
    while (!(catchesTermination(process.processId()) && ready())) {
        if (deadline.hasExpired() || process.state() != QProcess::Running)
            return false;
        // Keeps the event loop turning between checks, so QProcess can notice that the program has
        // ended.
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
    QByteArray error = process.readAllStandardError();
    if (terminal >= 0) {
        char buffer[4096];
        // The device is still open on this side, so a drained terminal gives no end of file; the
        // non-blocking flag set in start makes read return -1 and ends the loop.
        for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            error.append(buffer, got);
        error.replace("\r\n", "\n"); // the terminal's own line ends
    }
    QStringList lines;
    for (const QString &line : QString::fromUtf8(error).split(u'\n')) {
        if (!line.startsWith(u"QStandardPaths:"))
            lines << line;
    }
    err = lines.join(u'\n');
}
