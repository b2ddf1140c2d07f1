// The command line of the real program, under the offscreen platform:
// help and version, a folder or a file to open, and paths it refuses.
#include "app/commandline.h"
#include "support/browserfixture.h"
#include "support/programrun.h"
#include "support/scripteddialogs.h"
#include "support/settingsfixture.h"
#include "support/testenv.h"
#include "system/qttranslations.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString binary()
{
    return QStringLiteral(BRINDLEWICK_BINARY);
}

bool settingsExist()
{
    return QFileInfo::exists(programKeyPath());
}

// How the help text begins.
QString usageStart()
{
    return QCoreApplication::translate("QCommandLineParser", "Usage: %1").arg(QString());
}

// The stored "filedir", or an empty text while there is none.
QString storedFolder()
{
    const auto value = storedValue(QStringLiteral("filedir"));
    return value ? value->text : QString();
}
} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void answersWithText_data();
    void answersWithText();
    void refuses_data();
    void refuses();
    void refusalOffTheTerminalShowsABox_data();
    void refusalOffTheTerminalShowsABox();
    void folderWinsOverTheStoredOne();
    void fileOpensItsFolder();
    void aNameThatIsNotTextIsNamedAsSuch();

private:
    QTemporaryDir scratch; // pictures and the folder the program starts from
    QString album; // three pictures
    QString other; // the folder "filedir" points at before a run
};

void TstCommandLine::initTestCase()
{
    // The program speaks with Qt's Russian texts where they are installed;
    // the expected texts below come from the same translation.
    installQtTranslations(*qApp);
}

void TstCommandLine::init()
{
    forgetSettings();
    QDir dir(scratch.path());
    dir.mkpath(QStringLiteral("start"));
    dir.mkpath(QStringLiteral("album"));
    dir.mkpath(QStringLiteral("other"));
    album = dir.filePath(QStringLiteral("album"));
    other = dir.filePath(QStringLiteral("other"));
    for (const char *name : {"a.jpg", "b.jpg", "c.bmp"})
        BrowserFixture::touch(album + u'/' + QLatin1String(name));
    BrowserFixture::touch(other + QStringLiteral("/x.jpg"));
    BrowserFixture::touch(dir.filePath(QStringLiteral("notes.txt")));
    QFile empty(dir.filePath(QStringLiteral("empty.jpg")));
    QVERIFY(empty.open(QIODevice::WriteOnly)); // 0 bytes
}

void TstCommandLine::answersWithText_data()
{
    const QString usage = usageStart();
    const QString version = QStringLiteral("Brindlewick " BRINDLEWICK_VERSION "\n");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display"); // false: no platform to show windows on
    QTest::addColumn<QString>("expected"); // the start of the output
    QTest::newRow("--help") << QStringList {"--help"} << true << usage;
    QTest::newRow("-h, no display") << QStringList {"-h"} << false << usage;
    QTest::newRow("help beside a path") << QStringList {"/nowhere", "--help"} << true << usage;
    QTest::newRow("--version") << QStringList {"--version"} << true << version;
    QTest::newRow("-v, no display") << QStringList {"-v"} << false << version;
}

void TstCommandLine::answersWithText()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(QString, expected);
    ProgramRun program(binary(), scratch.path());
    if (!display) {
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            program.environment.remove(QLatin1String(name));
    }
    QVERIFY(program.runToEnd(arguments));
    QCOMPARE(program.exitCode, 0);
    QVERIFY2(program.out.startsWith(expected), qPrintable(program.out));
    if (expected == usageStart()) {
        QVERIFY(program.out.contains(QStringLiteral("[путь]")));
        // The help wraps its lines where it pleases.
        QVERIFY2(program.out.simplified().contains(QStringLiteral(
                     "файл JPEG, BMP, ICO, PNG, GIF, WebP, TIFF, HEIC, AVIF, JPEG XL или RAW")),
            qPrintable(program.out));
        QVERIFY(program.out.contains(QStringLiteral("--version")));
    }
    QCOMPARE(program.err.trimmed(), QString());
    QVERIFY(!settingsExist());
}

void TstCommandLine::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // after "brindlewick: "
    const QString root = scratch.path();
    const QString notes = root + QStringLiteral("/notes.txt");
    const QString missing = root + QStringLiteral("/missing");
    const QString underFile = notes + QStringLiteral("/a.jpg");
    const QString pipe = root + QStringLiteral("/pipe.jpg");
    if (!QFileInfo::exists(pipe))
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    QTest::newRow("missing") << QStringList {
        missing} << QStringLiteral("«%1»: нет такой папки или такого файла").arg(missing);
    QTest::newRow("under a regular file") << QStringList {
        underFile} << QStringLiteral("«%1»: нет такой папки или такого файла").arg(underFile);
    QTest::newRow("not a picture")
        << QStringList {notes}
        << QStringLiteral("«%1»: это не папка и не файл JPEG, BMP, ICO, PNG, GIF, WebP, TIFF, "
                          "HEIC, AVIF, JPEG XL или RAW")
               .arg(notes);
    QTest::newRow("not a regular file")
        << QStringList {pipe}
        << QStringLiteral("«%1»: это не папка и не файл JPEG, BMP, ICO, PNG, GIF, WebP, TIFF, "
                          "HEIC, AVIF, JPEG XL или RAW")
               .arg(pipe);
    // The folder's list would not show it, and the browser would open on
    // another file.
    const QString empty = root + QStringLiteral("/empty.jpg");
    QTest::newRow("empty picture")
        << QStringList {empty}
        << QStringLiteral("«%1»: это не папка и не файл JPEG, BMP, ICO, PNG, GIF, WebP, TIFF, "
                          "HEIC, AVIF, JPEG XL или RAW")
               .arg(empty);
    QTest::newRow("two paths") << QStringList {root, root}
                               << QStringLiteral("укажите одну папку или один файл\n"
                                                 "Справка: brindlewick --help");
    QTest::newRow("unknown option")
        << QStringList {"--slides"}
        << QCoreApplication::translate("QCommandLineParser", "Unknown option '%1'.")
                .arg(QStringLiteral("slides"))
            + QStringLiteral("\nСправка: brindlewick --help");
}

void TstCommandLine::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    ProgramRun program(binary(), scratch.path());
    // From a shell: the terminal tells, no box waits for an answer.
    program.errorToTerminal = true;
    QVERIFY(program.runToEnd(arguments));
    QCOMPARE(program.exitCode, 1);
    QCOMPARE(program.err.trimmed(), QStringLiteral("brindlewick: ") + message);
    QCOMPARE(program.out, QString());
    // Refused before the settings are read: nothing is written.
    QVERIFY(!settingsExist());
}

void TstCommandLine::refusalOffTheTerminalShowsABox_data()
{
    QTest::addColumn<bool>("onTerminal");
    QTest::newRow("from a shell: standard error only") << true;
    QTest::newRow("from a menu: a box too") << false;
}

void TstCommandLine::refusalOffTheTerminalShowsABox()
{
    QFETCH(bool, onTerminal);
    ScriptedDialogs &box = ScriptedDialogs::install();
    const QString error = QStringLiteral("«/x/empty.jpg»: это не папка и не файл JPEG, BMP, ICO, "
                                         "PNG, GIF, WebP, TIFF, HEIC, AVIF, JPEG XL или RAW");
    reportRefusal(QStringLiteral("brindlewick"), error, onTerminal);
    if (onTerminal) {
        QVERIFY(box.shown().isEmpty());
        return;
    }
    QCOMPARE(box.shown().size(), 1);
    QCOMPARE(box.shown()[0].kind, QStringLiteral("box"));
    QCOMPARE(box.shown()[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(box.shown()[0].text, error);
}

void TstCommandLine::folderWinsOverTheStoredOne()
{
    // The browser's own start goes to the stored folder first.
    storeString(QStringLiteral("filedir"), other);
    ProgramRun program(binary(), scratch.path() + QStringLiteral("/start"));
    QVERIFY(program.runUntil({album}, [this] { return storedFolder() == album; }));
    QCOMPARE(program.exitCode, 0);
    QCOMPARE(storedFolder(), album);
}

void TstCommandLine::fileOpensItsFolder()
{
    // Relative to the folder the program is started from.
    ProgramRun program(binary(), scratch.path());
    QVERIFY(program.runUntil(
        {QStringLiteral("album/b.jpg")}, [this] { return storedFolder() == album; }));
    QCOMPARE(program.exitCode, 0);
    QCOMPARE(storedFolder(), album);
    // A start with a path keeps the settings as any start does.
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, scratch.path());
}

void TstCommandLine::aNameThatIsNotTextIsNamedAsSuch()
{
    // Made with a byte that cannot start UTF-8 text: the program sees the
    // name as its folder listing and its arguments give it, with U+FFFD.
    const QByteArray raw = QFile::encodeName(scratch.path()) + "/photo\xff.jpg";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QString seen = QDir(scratch.path()).filePath(QStringLiteral("photo\uFFFD.jpg"));
    const CommandLine command = placeOf(seen);
    QVERIFY(!command.place);
    QVERIFY2(command.error.contains(QStringLiteral("не являются текстом UTF-8")),
        qPrintable(command.error));
    ::unlink(raw.constData());
}

QTEST_MAIN(TstCommandLine)
#include "tst_commandline.moc"
