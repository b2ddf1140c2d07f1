// The real program, started as a user would, under the offscreen platform.
#include "support/settingsfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TstProgram : public QObject {
    Q_OBJECT
private slots:
    void firstStartWritesSettingsAndSecondReadsThem();

private:
    // Starts the program in `folder`, waits until it is up, then asks it to
    // close the ordinary way, as the exit command does.
    void runOnce(const QString &folder, const QString &configHome);
};

namespace {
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
} // namespace

void TstProgram::runOnce(const QString &folder, const QString &configHome)
{
    QProcess program;
    program.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(BRINDLEWICK_BINARY), {});
    QVERIFY(program.waitForStarted());
    // Up once it catches the termination signal, which it does before it
    // reads its settings; the signal is handled once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(catchesTermination(program.processId()), 20000);
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TstProgram::firstStartWritesSettingsAndSecondReadsThem()
{
    QTemporaryDir folder;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    runOnce(folder.path(), config.path());
    QCOMPARE(storedValueCount(), 40);
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, folder.path());
    QCOMPARE(storedValue(QStringLiteral("pausa"))->number, 3u);

    // Marks a default start would wipe; the second run must keep them.
    storeString(QStringLiteral("namedir05"), QStringLiteral("/photos/kept"));
    storeInt(QStringLiteral("buttonpanel"), 0x336699);
    storeInt(QStringLiteral("down1"), 1);
    runOnce(folder.path(), config.path());
    QCOMPARE(storedValue(QStringLiteral("namedir05"))->text, QStringLiteral("/photos/kept"));
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, 0x336699u);
    QCOMPARE(storedValue(QStringLiteral("down1"))->number, 1u);
    QCOMPARE(storedValueCount(), 40);
}

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
