// Files whose headers claim far more than they hold, read every way the
// program reads them, in a child process whose address space is bounded:
// each must be refused as damaged, not end the process.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kAddressSpaceMb = 512;

struct Reading {
    bool ended = false; // ran to its end by itself
    int exitCode = -1;
    QStringList lines; // "file what: outcome"
};

Reading readInChild(const QStringList &arguments)
{
    QProcess child;
    child.start(QStringLiteral(READPICTURE_BINARY),
        QStringList {QStringLiteral("--address-space-mb"), QString::number(kAddressSpaceMb)}
            + arguments);
    Reading reading;
    // A generous guard against a hang, not a measurement.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return reading;
    }
    reading.ended = child.exitStatus() == QProcess::NormalExit;
    reading.exitCode = child.exitCode();
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(QStringLiteral("no address-space limit")))
            reading.lines << line;
    }
    return reading;
}

void verifyAllRefused(const QStringList &files, int readingsAtLeast)
{
    const Reading reading = readInChild(files);
    QVERIFY2(reading.ended, "the reader was killed");
    QCOMPARE(reading.exitCode, 0);
    QVERIFY2(reading.lines.size() >= readingsAtLeast, qPrintable(reading.lines.join(u'\n')));
    for (const QString &line : reading.lines)
        QVERIFY2(line.endsWith(QStringLiteral(": refused")), qPrintable(line));
}
} // namespace

class TstBombs : public QObject {
    Q_OBJECT
private slots:
    void corpusBombsAreRefused_data();
    void corpusBombsAreRefused();
    void hugeFilesOfNothingAreNotReadWhole_data();
    void hugeFilesOfNothingAreNotReadWhole();
};

void TstBombs::corpusBombsAreRefused_data()
{
    QTest::addColumn<QString>("path");
    QDirIterator found(QStringLiteral(REGRESSIONS_DIR), {QStringLiteral("bomb-*")}, QDir::Files,
        QDirIterator::Subdirectories);
    int count = 0;
    while (found.hasNext()) {
        const QString path = found.next();
        QTest::newRow(qPrintable(QDir(QStringLiteral(REGRESSIONS_DIR)).relativeFilePath(path)))
            << path;
        ++count;
    }
    QVERIFY(count >= 5);
}

void TstBombs::corpusBombsAreRefused()
{
    QFETCH(QString, path);
    verifyAllRefused({path}, 2);
}

void TstBombs::hugeFilesOfNothingAreNotReadWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg") << QStringLiteral("zeros.jpg");
    QTest::newRow("icon") << QStringLiteral("zeros.ico");
    QTest::newRow("bitmap") << QStringLiteral("zeros.bmp");
}

// Two gigabytes of zeros, held sparse, so the file costs no disk: read whole,
// it could not fit the child's address space.
void TstBombs::hugeFilesOfNothingAreNotReadWhole()
{
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(2) << 30));
    file.close();
    // As the browser shows it; slides read their own way.
    const Reading reading = readInChild({QStringLiteral("--shown"), file.fileName()});
    QVERIFY2(reading.ended, "the reader was killed");
    QCOMPARE(reading.exitCode, 0);
    QVERIFY(!reading.lines.isEmpty());
    for (const QString &line : reading.lines)
        QVERIFY2(line.endsWith(QStringLiteral(": refused")), qPrintable(line));
}

QTEST_GUILESS_MAIN(TstBombs)
#include "tst_bombs.moc"
