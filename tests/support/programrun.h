#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// The real program, started as a user would from `folder`, under the
// offscreen platform, with this test's own configuration folder.
class ProgramRun {
public:
    ProgramRun(const QString &binary, const QString &folder);
    ~ProgramRun();

    // For calls that end by themselves (help, version, a refused path):
    // runs to the end; false if it did not end in time.
    bool runToEnd(const QStringList &arguments);
    // Starts the program, waits until it is up and `ready` holds, then asks it
    // to close the ordinary way, as at the end of a desktop session; false if
    // it never got there or did not end.
    bool runUntil(const QStringList &arguments, const std::function<bool()> &ready);

    QProcessEnvironment environment;
    // Standard error goes to a terminal, as when started from a shell; else
    // to a pipe, as when started from a menu.
    bool errorToTerminal = false;
    int exitCode = -1;
    QString out; // standard output
    QString err; // standard error, without the platform's own notices

private:
    bool start(const QStringList &arguments);
    void collect();

    QProcess process;
    QString binary;
    int terminal = -1; // the terminal's controlling side while errorToTerminal
    int terminalDevice = -1; // its device, the program's standard error
};
