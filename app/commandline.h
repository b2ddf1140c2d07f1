#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A folder to browse and, in it, the file to show first (empty: the
// folder's first file, as when the folder is opened in the folder list).
struct StartPlace {
    QString folder; // absolute and clean
    QString fileName;
};

// What the arguments ask for, worked out before any window or setting is
// touched.
struct CommandLine {
    std::optional<StartPlace> place; // none: start with the cover, as always
    QString error; // not empty: tell the user and start nothing
};

// True when the arguments ask for the help or version text, which needs
// no display; the program name comes first.
bool asksForTextOnly(const QStringList &arguments);

// Reads the arguments (the program name first). Answers --help, --help-all
// and --version on standard output and ends the process.
CommandLine readCommandLine(const QStringList &arguments);

// Where a path argument leads, or an error that says why it cannot be shown.
CommandLine placeOf(const QString &path);

// Tells the user why the program does not start: on standard error, after
// the program's name, and, unless standard error is a terminal, in a
// message box too.
void reportRefusal(const QString &program, const QString &error, bool onTerminal);

// The message box that tells why a path cannot be shown.
void showRefusal(const QString &error);
