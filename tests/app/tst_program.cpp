// The real program, started as a user would, under the offscreen platform.
#include "support/programrun.h"
#include "support/settingsfixture.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstProgram : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesSettingsAndSecondReadsThem();
    void terminationClosesAnOpenBox();

private:
    // Starts the program without arguments in `folder`, waits until it is
    // up, then asks it to close the ordinary way, as the exit command does.
    void runOnce(const QString &folder);
};

void TstProgram::runOnce(const QString &folder)
{
    ProgramRun program(QStringLiteral(BRINDLEWICK_BINARY), folder);
    QVERIFY(program.runUntil({}, [] { return true; }));
    QCOMPARE(program.exitCode, 0);
}

void TstProgram::firstStartWritesSettingsAndSecondReadsThem()
{
    forgetSettings();
    QTemporaryDir folder;

    runOnce(folder.path());
    // The defaults, and whether the window was maximised, kept at close.
    QCOMPARE(storedValueCount(), 44);
    QCOMPARE(storedValue(QStringLiteral("maximized"))->number, 0u);
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, folder.path());
    QCOMPARE(storedValue(QStringLiteral("pausa"))->number, 3u);
    QCOMPARE(storedValue(QStringLiteral("filterindex"))->number, 4u);

    // Marks a default start would wipe; the second run must keep them.
    storeString(QStringLiteral("namedir05"), QStringLiteral("/photos/kept"));
    storeInt(QStringLiteral("buttonpanel"), 0x336699);
    storeInt(QStringLiteral("down1"), 1);
    runOnce(folder.path());
    QCOMPARE(storedValue(QStringLiteral("namedir05"))->text, QStringLiteral("/photos/kept"));
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, 0x336699u);
    QCOMPARE(storedValue(QStringLiteral("down1"))->number, 1u);
    QCOMPARE(storedValueCount(), 44);

    // Started from another folder, as a menu entry or a terminal does: only
    // the start-up folder changes.
    QTemporaryDir elsewhere;
    runOnce(elsewhere.path());
    QCOMPARE(storedValue(QStringLiteral("namedir05"))->text, QStringLiteral("/photos/kept"));
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, 0x336699u);
    QCOMPARE(storedValue(QStringLiteral("down1"))->number, 1u);
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, elsewhere.path());
    QCOMPARE(storedValueCount(), 44);
}

void TstProgram::terminationClosesAnOpenBox()
{
    forgetSettings();
    // A settings file too large to read: the start-up tells where it was
    // set aside, in a box that waits for the user.
    const QString path = programKeyPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile large(path);
    QVERIFY(large.open(QIODevice::WriteOnly));
    QVERIFY(large.write(QByteArray(2 * 1024 * 1024, 'x')) > 0);
    large.close();
    const QDir folder = QFileInfo(path).absoluteDir();
    const auto setAside = [&folder] {
        return !folder.entryList({QStringLiteral("Brindlewick.reg.too-large-*")}, QDir::Files)
                    .isEmpty();
    };

    QTemporaryDir start;
    ProgramRun program(QStringLiteral(BRINDLEWICK_BINARY), start.path());
    // The end of the session comes while the box is open; the program ends
    // at once all the same, the ordinary way.
    QVERIFY(program.runUntil({}, setAside));
    QCOMPARE(program.exitCode, 0);
    // The defaults were written and the close kept its settings.
    QCOMPARE(storedValueCount(), 44);
    QCOMPARE(storedValue(QStringLiteral("maximized"))->number, 0u);
}

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
