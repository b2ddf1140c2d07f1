#include "app/commandline.h"

#include "browser/preview.h"
#include "dialogs/dialogs.h"
#include "imaging/pictureformat.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {
void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Просмотр фотографий папки по одной, со слайдами или панорамой."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("путь"),
        QStringLiteral("Папка, которую открыть в режиме просмотра по одной фотографии,\n"
                       "или файл %1, который в ней показать.")
            .arg(readableKindsText()),
        QStringLiteral("[путь]"));
}

// A mistake in how the program was called: say so and where to read more.
CommandLine misuse(const QStringList &arguments, const QString &text)
{
    const QString name = QFileInfo(arguments.value(0)).fileName();
    return {std::nullopt, QStringLiteral("%1\nСправка: %2 --help").arg(text, name)};
}

CommandLine failure(const QString &path, const QString &reason)
{
    return {std::nullopt, QStringLiteral("«%1»: %2").arg(path, reason)};
}

// The nearest existing folder above a path that cannot be seen, if the user
// may not enter it: the path may well be there, behind it.
QString closedFolderAbove(const QString &path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return QString();
        folder = parent;
    }
    const QFileInfo above(folder);
    return above.isDir() && !above.isExecutable() ? above.absoluteFilePath() : QString();
}

// A bundle of short options such as -hv, made of the text-only ones alone.
bool textOnlyShortOptions(const QString &argument)
{
    if (argument.size() < 2 || argument.at(0) != u'-' || argument.at(1) == u'-')
        return false;
    for (const QChar c : QStringView(argument).mid(1)) {
        if (c != u'h' && c != u'v')
            return false;
    }
    return true;
}
} // namespace

bool asksForTextOnly(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument == u"--")
            return false;
        if (argument == u"--help" || argument == u"--help-all" || argument == u"--version"
            || textOnlyShortOptions(argument))
            return true;
    }
    return false;
}

CommandLine readCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    describe(parser);
    if (!parser.parse(arguments))
        return misuse(arguments, parser.errorText());
    // Help and version, answered and ended the usual way.
    parser.process(arguments);

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return {};
    if (paths.size() > 1)
        return misuse(arguments, QStringLiteral("укажите одну папку или один файл"));
    return placeOf(paths.first());
}

CommandLine placeOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        const QString closed = closedFolderAbove(path);
        if (!closed.isEmpty())
            return failure(path, QStringLiteral("нет права войти в папку «%1»").arg(closed));
        // A name whose bytes are not UTF-8 text reaches the program with
        // their place taken by U+FFFD, and no file has that name.
        if (path.contains(QChar::ReplacementCharacter))
            return failure(path,
                QStringLiteral("имя содержит байты, которые не являются текстом UTF-8; "
                               "переименуйте файл или папку"));
        return failure(path, QStringLiteral("нет такой папки или такого файла"));
    }
    if (info.isDir()) {
        // Listing a folder needs both the right to read and to enter it.
        if (!info.isReadable() || !info.isExecutable())
            return failure(path, QStringLiteral("нет права читать эту папку"));
        return {StartPlace {QDir::cleanPath(info.absoluteFilePath()), QString()}, QString()};
    }
    // A file the folder's list would not show under its entry for every
    // picture (empty, not regular, not a picture kind) would leave the
    // browser on another one.
    if (!TFormPreViews::ListsFile(info, everyPictureFilterEntry()))
        return failure(path, QStringLiteral("это не папка и не файл %1").arg(readableKindsText()));
    if (!info.isReadable())
        return failure(path, QStringLiteral("нет права читать этот файл"));
    return {StartPlace {QDir::cleanPath(info.absolutePath()), info.fileName()}, QString()};
}

void reportRefusal(const QString &program, const QString &error, bool onTerminal)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(error));
    // Started from a menu or by "open with", nobody reads standard error.
    if (!onTerminal)
        showRefusal(error);
}

void showRefusal(const QString &error)
{
    dialogs().messageBox(
        error, QStringLiteral("Ошибка"), Dialogs::Buttons::Ok, Dialogs::Icon::Error);
}
