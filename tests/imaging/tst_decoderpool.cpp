/*
 * Runs the decoder pool against two programs: the built decoder, whose answers must match decoding
 * the same bytes in this process, and the fake one, whose failures the pool must survive. A
 * typical test writes a file, opens a descriptor on it and hands that to the pool with a request;
 * the pool answers with a picture or with nothing. The process ids the pool reports then show
 * whether a process was kept, dropped or replaced. The last test asks the built decoder itself
 * about its limits, without a pool.
 */
#include "decoder/serve.h"
#include "fuzz/rawfiles.h"
#include "imaging/external/decoderpool.h"
#include "system/sanitizers.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
// An open descriptor, closed when it goes.
struct Descriptor {
    int value = -1;
    explicit Descriptor(int value) : value(value) { }
    // A copy would close the same number twice, so values are only built in place; openFile
    // returns a temporary, which is constructed straight into the caller's variable.
    ~Descriptor()
    {
        // A failed open leaves -1 here, which must not be closed.
        if (value >= 0)
            ::close(value);
    }
};

Descriptor openFile(const QString &path)
{
    // Close-on-exec keeps a process started by the pool from inheriting the descriptor by
    // accident.
    return Descriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

// Gives the path, or an empty string if the open or a full write failed. The file closes on
// return, which flushes the bytes before a caller opens the path again.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

DecodeRequest ask(ExternalFormat format, ExternalWant want, QSize atLeast = {})
{
    return DecodeRequest {format, ExternalRequest {want, atLeast}};
}
} // namespace

class TestDecoderPool : public QObject {
    Q_OBJECT
private slots:
    void answersAsTheDecoderInProcess_data();
    void answersAsTheDecoderInProcess();
    void decodesWithItsThreadsInsideTheLimits_data();
    void decodesWithItsThreadsInsideTheLimits();
    void refusesWhatIsNoFile();
    void replacesAProcessThatFails_data();
    void replacesAProcessThatFails();
    void replacesAProcessEndedWhileIdle();
    void headersDoNotWaitBehindPictures();
    void givesUpWhenStopped();
    void holdsItsLimits();
};

void TestDecoderPool::answersAsTheDecoderInProcess_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("want");
    const QByteArray preview
        = rawfiles::dng({QSize(64, 48), 6, rawfiles::quadrantsJpeg({40, 30}), 0});
    const QByteArray developed = rawfiles::dng({QSize(64, 48), 3, {}, 0});
    QTest::newRow("header") << preview << int(ExternalWant::Header);
    QTest::newRow("preview, turned by the camera") << preview << int(ExternalWant::Preview);
    QTest::newRow("developed, no preview") << developed << int(ExternalWant::Full);
}

// The picture crosses the process boundary whole: size, turn and every pixel.
void TestDecoderPool::answersAsTheDecoderInProcess()
{
    QFETCH(QByteArray, file);
    QFETCH(int, want);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "photo.dng", file);
    const DecodeRequest request = ask(ExternalFormat::Raw, ExternalWant(want));
    // The reference answer comes from the bytes in memory, while the pool below gets only a
    // descriptor on the same bytes.
    const auto expected = decodeRequest(request, file);
    QVERIFY(expected);

    DecoderPool pool(BRINDLEWICK_DECODER_BUILT, 1, 10s);
    const Descriptor descriptor = openFile(path);
    const auto answered = pool.decode(descriptor.value, request);
    QVERIFY(answered);
    QCOMPARE(answered->size, expected->size);
    QCOMPARE(answered->orientation, expected->orientation);
    QCOMPARE(answered->image.isNull(), expected->image.isNull());
    QCOMPARE(answered->image, expected->image);
    // Processes start on demand: a single request leaves exactly one, kept alive after its answer.
    QCOMPARE(pool.processIds().size(), 1);
}

void TestDecoderPool::decodesWithItsThreadsInsideTheLimits_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("HEIC, libde265") << "heif-enc"
                                    << "photo.heic" << int(ExternalFormat::Heif);
    QTest::newRow("AVIF, dav1d") << "heif-enc"
                                 << "photo.avif" << int(ExternalFormat::Heif);
    QTest::newRow("JPEG XL, libjxl") << "cjxl"
                                     << "photo.jxl" << int(ExternalFormat::Jxl);
}

// The decoders start threads and allocate as they please: the filter and
// the bound on memory must leave them room for a real photo's work.
void TestDecoderPool::decodesWithItsThreadsInsideTheLimits()
{
    QFETCH(QString, encoder);
    QFETCH(QString, name);
    QFETCH(int, format);
    QTemporaryDir dir;
    QImage source(1280, 960, QImage::Format_RGB32);
    source.fill(qRgb(200, 40, 40));
    QVERIFY(source.save(dir.filePath("source.png")));
    QStringList arguments {dir.filePath("source.png"), "-o", dir.filePath(name)};
    // The name's ending picks the codec: heif-enc writes HEVC unless -A asks for AV1.
    if (name.endsWith(".avif"))
        arguments.prepend("-A");
    // cjxl takes its output as a second plain argument, not after -o.
    if (encoder == "cjxl")
        arguments = QStringList {dir.filePath("source.png"), dir.filePath(name)};
    // An encoder that is not installed gives -2 here, so the test fails rather than skips.
    QCOMPARE(QProcess::execute(encoder, arguments), 0);

    DecoderPool pool(BRINDLEWICK_DECODER_BUILT, 1, 10s);
    const Descriptor file = openFile(dir.filePath(name));
    const auto answered = pool.decode(file.value, ask(ExternalFormat(format), ExternalWant::Full));
    QVERIFY(answered);
    QCOMPARE(answered->image.size(), source.size());
    const QRgb centre = answered->image.pixel(640, 480);
    // The encoding is lossy, so the colour may drift: a red of 189 to 211 passes for the 200
    // painted.
    QVERIFY2(qAbs(qRed(centre) - 200) < 12 && qAbs(qGreen(centre) - 40) < 12,
        qPrintable(QString::number(centre, 16)));
}

// A pipe where a file should be is no picture, and no fault of the process.
void TestDecoderPool::refusesWhatIsNoFile()
{
    DecoderPool pool(BRINDLEWICK_DECODER_BUILT, 1, 10s);
    int pipeEnds[2];
    QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
    // The writing end stays open and nothing is written, so a read of the pipe would wait instead
    // of meeting the end of the file.
    const Descriptor reading(pipeEnds[0]), writing(pipeEnds[1]);
    QVERIFY(!pool.decode(reading.value, ask(ExternalFormat::Heif, ExternalWant::Full)));
    // The second refusal must leave the same processes as the first did, whichever those are.
    const auto before = pool.processIds();
    QVERIFY(!pool.decode(reading.value, ask(ExternalFormat::Raw, ExternalWant::Header)));
    QCOMPARE(pool.processIds(), before);
}

// Each row picks one failure of the fake decoder by format and want: Raw raises SIGKILL, Jxl
// pauses for ever, and a full Heif answers with orientation 9, outside the 1 to 8 that EXIF
// defines.
void TestDecoderPool::replacesAProcessThatFails_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("want");
    QTest::newRow("killed in the middle") << int(ExternalFormat::Raw) << int(ExternalWant::Preview);
    QTest::newRow("never answers") << int(ExternalFormat::Jxl) << int(ExternalWant::Preview);
    QTest::newRow("answers unsoundly") << int(ExternalFormat::Heif) << int(ExternalWant::Full);
}

// The request counts as a damaged file; the next one finds a new process.
void TestDecoderPool::replacesAProcessThatFails()
{
    QFETCH(int, format);
    QFETCH(int, want);
    QTemporaryDir dir;
    // The content does not matter, as the fake decoder closes the descriptor unread.
    const Descriptor file = openFile(writeFile(dir, "any.heic", "x"));
    // The short time limit is what ends the row that never answers.
    DecoderPool pool(BRINDLEWICK_FAKE_DECODER, 1, 300ms);
    const DecodeRequest sound = ask(ExternalFormat::Heif, ExternalWant::Preview);
    QVERIFY(pool.decode(file.value, sound));
    const auto first = pool.processIds();
    QCOMPARE(first.size(), 1);

    QVERIFY(!pool.decode(file.value, ask(ExternalFormat(format), ExternalWant(want))));
    QVERIFY(pool.processIds().isEmpty());
    // Signal 0 sends nothing and only asks whether the process exists. A zombie still counts as
    // existing, so -1 shows that the pool has waited for it too.
    QCOMPARE(::kill(first.first(), 0), -1); // ended and reaped

    const auto answered = pool.decode(file.value, sound);
    QVERIFY(answered);
    QCOMPARE(answered->image.size(), QSize(2, 2));
    QCOMPARE(pool.processIds().size(), 1);
    QVERIFY(pool.processIds() != first);
}

void TestDecoderPool::replacesAProcessEndedWhileIdle()
{
    QTemporaryDir dir;
    const Descriptor file = openFile(writeFile(dir, "any.heic", "x"));
    DecoderPool pool(BRINDLEWICK_FAKE_DECODER, 1, 10s);
    const DecodeRequest sound = ask(ExternalFormat::Heif, ExternalWant::Preview);
    QVERIFY(pool.decode(file.value, sound));
    const pid_t idle = pool.processIds().first();
    QCOMPARE(::kill(idle, SIGKILL), 0);
    siginfo_t ended {};
    // Waits until the process is really dead, so the next request cannot race with its end.
    // WNOWAIT leaves it unreaped, for the pool to find and collect.
    QCOMPARE(::waitid(P_PID, id_t(idle), &ended, WEXITED | WNOWAIT), 0);
    // The death must not cost this request its answer, unlike a failure in the middle of one.
    QVERIFY(pool.decode(file.value, sound));
}

// The window reads headers as it lays out the panorama: a process of their
// own answers them while every other one is busy.
void TestDecoderPool::headersDoNotWaitBehindPictures()
{
    QTemporaryDir dir;
    const Descriptor file = openFile(writeFile(dir, "any.heic", "x"));
    // With ten minutes allowed, only the stop flag can end the hanging request within the test.
    DecoderPool pool(BRINDLEWICK_FAKE_DECODER, 1, 10min);
    std::atomic<bool> stop {false};
    // Written by the other thread and read only after wait() has returned, so it needs no lock.
    std::optional<ExternalPicture> hanging;
    QThread *busy = QThread::create([&] {
        hanging = pool.decode(file.value, ask(ExternalFormat::Jxl, ExternalWant::Full), &stop);
    });
    busy->start();
    // Once a process is listed, the hanging request has taken the pool's one place for pictures.
    QTRY_COMPARE(pool.processIds().size(), 1);
    const auto header = pool.decode(file.value, ask(ExternalFormat::Heif, ExternalWant::Header));
    QVERIFY(header);
    QCOMPARE(header->size, QSize(10, 20));
    stop = true;
    QVERIFY(busy->wait());
    delete busy;
    QVERIFY(!hanging);
}

void TestDecoderPool::givesUpWhenStopped()
{
    QTemporaryDir dir;
    const Descriptor file = openFile(writeFile(dir, "any.heic", "x"));
    DecoderPool pool(BRINDLEWICK_FAKE_DECODER, 1, 10min);
    std::atomic<bool> stop {false};
    // Raises the flag after 100 ms, while decode() is blocking this thread.
    QThread *stopper = QThread::create([&stop] {
        QThread::msleep(100);
        stop = true;
    });
    stopper->start();
    QVERIFY(!pool.decode(file.value, ask(ExternalFormat::Jxl, ExternalWant::Full), &stop));
    QVERIFY(stopper->wait());
    delete stopper;
    // A process abandoned in the middle of a request is not kept for the next one.
    QVERIFY(pool.processIds().isEmpty());
}

// What a hostile file could reach from inside the process.
void TestDecoderPool::holdsItsLimits()
{
    QProcess process;
    process.start(BRINDLEWICK_DECODER_BUILT, {"--limits"});
    QVERIFY(process.waitForFinished());
    const QStringList lines
        = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Counted before the skip, so a sanitized build must still report on all six limits, held or
    // not.
    QCOMPARE(lines.size(), 6);
    if (kAddressSanitized)
        QSKIP("the sanitized build runs without the address-space bound and the filter");
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(": held"), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestDecoderPool)
#include "tst_decoderpool.moc"
