// Files whose headers claim far more than they hold, read every way the
// program reads them, in a child process whose address space is bounded:
// each must be refused as damaged, not end the process.
#include "fuzz/hostilefiles.h"
#include "support/browserfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
constexpr int kAddressSpaceMb = 512;
// A reading that spins is ended by this; one that waits, by the guard below.
constexpr int kCpuSeconds = 60;

struct Reading {
    bool ended = false; // ran to its end by itself
    int exitCode = -1;
    QStringList lines; // "file what: outcome"
};

Reading readInChild(const QStringList &arguments)
{
    QProcess child;
    child.start(QStringLiteral(READPICTURE_BINARY),
        QStringList {QStringLiteral("--address-space-mb"), QString::number(kAddressSpaceMb),
            QStringLiteral("--cpu-seconds"), QString::number(kCpuSeconds)}
            + arguments);
    Reading reading;
    // A generous guard against a reading that waits for ever, not a
    // measurement.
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
    void hostileFiles_data();
    void hostileFiles();
    void largeBitmapSlideIsSampled();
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

namespace {
// How a hostile file is put where a photo was listed.
enum class Making {
    Plain, // the bytes as they are
    Sparse, // the bytes, then nothing up to `size`: no disk used
    Fifo, // a named pipe, whose open and read would wait for a writer
    Link, // a symbolic link to `target`
};
} // namespace

void TstBombs::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("making");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("accepted");

    const QByteArray jpeg = BrowserFixture::pictureBytes(QSize(8, 8), "jpg");
    const QByteArray bitmap = BrowserFixture::pictureBytes(QSize(8, 8), "bmp");
    const QByteArray icon = BrowserFixture::pictureBytes(QSize(16, 16), "ico");
    constexpr qint64 kFourGb = qint64(4) << 30;
    constexpr qint64 kHundredMb = qint64(100) << 20;
    const int plain = int(Making::Plain), sparse = int(Making::Sparse);
    const int fifo = int(Making::Fifo), link = int(Making::Link);

    QTest::newRow("jpeg") << "a.jpg" << plain << jpeg << qint64(0) << QString() << true;
    QTest::newRow("icon") << "a.ico" << plain << icon << qint64(0) << QString() << true;
    QTest::newRow("bitmap") << "a.bmp" << plain << bitmap << qint64(0) << QString() << true;
    QTest::newRow("longest name") << QString(251, u'n') + ".jpg" << plain << jpeg << qint64(0)
                                  << QString() << true;
    for (const char *name : {"pipe.jpg", "pipe.bmp", "pipe.ico"})
        QTest::newRow(name) << name << fifo << QByteArray() << qint64(0) << QString() << false;
    QTest::newRow("jpeg header on 4 GB")
        << "big.jpg" << sparse << jpeg << kFourGb << QString() << false;
    QTest::newRow("8x8 jpeg header on 100 MB")
        << "big.jpg" << sparse << jpeg << kHundredMb << QString() << false;
    QTest::newRow("icon header on 4 GB")
        << "big.ico" << sparse << icon << kFourGb << QString() << false;
    QTest::newRow("icon header on 100 MB")
        << "big.ico" << sparse << icon << kHundredMb << QString() << false;
    QTest::newRow("bitmap header on 4 GB")
        << "big.bmp" << sparse << bitmap << kFourGb << QString() << false;
    QTest::newRow("15000x15000 bitmap on 4 GB")
        << "big.bmp" << sparse << hostile::bitmapClaim(QSize(15000, 15000), 24, 0) << kFourGb
        << QString() << false;
    for (const char *device : {"/dev/zero", "/dev/urandom"}) {
        for (const char *kind : {"jpg", "bmp", "ico"}) {
            const QString name = QStringLiteral("%1.%2").arg(QFileInfo(device).fileName(), kind);
            QTest::newRow(qPrintable(name))
                << name << link << QByteArray() << qint64(0) << device << false;
        }
    }
}

// Each file read every way the program reads it, in a child process bounded
// in memory and time: refused quickly, or read as the picture it is.
void TstBombs::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(int, making);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QString, target);
    QFETCH(bool, accepted);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    switch (Making(making)) {
    case Making::Fifo:
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Making::Link:
        QVERIFY(QFile::link(target, path));
        break;
    case Making::Plain:
    case Making::Sparse: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        if (Making(making) == Making::Sparse)
            QVERIFY(file.resize(size));
        break;
    }
    }

    const Reading reading = readInChild({path});
    QVERIFY2(reading.ended, "the reader was killed or waited for ever");
    QCOMPARE(reading.exitCode, 0);
    QVERIFY(reading.lines.size() >= 2); // as shown, and as a slide
    for (const QString &line : reading.lines)
        QVERIFY2(line.endsWith(QStringLiteral(": refused")) != accepted, qPrintable(line));
}

// A 12000 x 12000 bitmap is 550 MB as a picture, beyond the child's bound:
// shown, it is refused; its slide is read by sampling, never held whole.
void TstBombs::largeBitmapSlideIsSampled()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("large.bmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray header = hostile::bitmapClaim(QSize(12000, 12000), 24, 0);
    QCOMPARE(file.write(header), header.size());
    QVERIFY(file.resize(header.size() + qint64(12000) * 12000 * 3));
    file.close();
    const Reading reading = readInChild({file.fileName()});
    QVERIFY2(reading.ended, "the reader was killed");
    QCOMPARE(reading.lines.size(), 2);
    // Square, it keeps its shape in the 117 x 84 slide.
    QCOMPARE(reading.lines.last(), QStringLiteral("large.bmp slide: 84x84"));
}

QTEST_GUILESS_MAIN(TstBombs)
#include "tst_bombs.moc"
