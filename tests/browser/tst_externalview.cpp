// HEIC, AVIF, JPEG XL and camera RAW in the browser, decoded in the
// decoding process: listed under their filter entries, shown upright,
// damaged files reported as any other, "Сохранить" writing a JPEG beside
// the original, slides drawn, and a decoding process killed replaced.
#include "browser/readahead.h"
#include "fuzz/rawfiles.h"
#include "imaging/external/decoderpool.h"
#include "imaging/slidepicture.h"
#include "support/browserfixture.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QImageReader>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {
// A file the test makes, and the picture it shows upright.
struct Fixture {
    // Encoded file as the tests write it to disk; left empty when the encoder did not start,
    // failed or took too long, which `write` turns into a test failure.
    QByteArray bytes;
    // What `sameQuadrants` compares against. For the DNG it is the preview after its turn, so 24 x
    // 32 and not the stored 32 x 24.
    QImage upright;
};

// A file that cannot be opened reads the same as an empty one, so a caller that cares has to
// compare with bytes it knows are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `picture` written as PNG and given to the encoder `program`, which
// writes `out` in the same scratch folder.
QByteArray encoded(const QImage &picture, const QString &program, QStringList arguments)
{
    // Removed with both files in it when the function returns, so the result is read into memory
    // before that.
    QTemporaryDir scratch;
    const QString in = scratch.filePath(QStringLiteral("in.png"));
    const QString out = scratch.filePath(QStringLiteral("out"));
    if (!picture.save(in, "png"))
        return {};
    // The paths exist only once the scratch folder does, so callers pass the placeholders "@in"
    // and "@out". `arguments` is taken by value, which leaves the caller's list alone.
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("@in"), in).replace(QStringLiteral("@out"), out);
    QProcess encoder;
    // The encoder's error output goes to the test's own, where the reason for an empty result can
    // be read.
    encoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    encoder.start(program, arguments);
    // Also false when the program could not be started, so a missing encoder and a failed one both
    // give an empty array. The limit is two minutes.
    if (!encoder.waitForFinished(120000) || encoder.exitCode() != 0)
        return {};
    return contents(out);
}

// Made once: the encoders take a while.
const Fixture &fixture(const QString &kind)
{
    // Lives as long as the process, so the tests share one encoded copy per kind. QMap keeps its
    // nodes in place, and a reference handed out earlier stays good when another kind is added.
    static QMap<QString, Fixture> made;
    if (made.contains(kind))
        return made[kind];
    // A kind named in no branch below stays empty, and a failed encoding is kept too: it is not
    // tried again, and `write` fails for that kind each time.
    Fixture f;
    if (kind == u"heic") {
        // Large enough for a thumbnail of its own that covers a slide.
        f.upright = BrowserFixture::quadrants(QSize(640, 480));
        // "-t 320" asks for an embedded thumbnail with 320 as its longer side: 320 x 240 for this
        // picture, more than the 117 x 84 of a slide.
        f.bytes = encoded(f.upright, QStringLiteral("heif-enc"),
            {QStringLiteral("-t"), QStringLiteral("320"), QStringLiteral("@in"),
                QStringLiteral("-o"), QStringLiteral("@out")});
    } else if (kind == u"avif") {
        f.upright = BrowserFixture::quadrants(QSize(128, 96));
        // "-A" makes the same encoder write AVIF instead of HEIC.
        f.bytes = encoded(f.upright, QStringLiteral("heif-enc"),
            {QStringLiteral("-A"), QStringLiteral("@in"), QStringLiteral("-o"),
                QStringLiteral("@out")});
    } else if (kind == u"jxl") {
        f.upright = BrowserFixture::quadrants(QSize(128, 96));
        f.bytes = encoded(
            f.upright, QStringLiteral("cjxl"), {QStringLiteral("@in"), QStringLiteral("@out")});
    } else if (kind == u"dng") {
        // The camera was held turned a quarter clockwise: its preview
        // stands upright only once turned.
        rawfiles::Dng options;
        // Orientation 6 means the stored picture needs a quarter turn clockwise to stand upright.
        options.orientation = 6;
        options.preview = rawfiles::quadrantsJpeg(QSize(32, 24));
        f.bytes = rawfiles::dng(options);
        // The reference gets the same turn, 32 x 24 becoming 24 x 32. A preview shown without its
        // turn then fails on size before any colour is compared.
        f.upright = rawfiles::quadrants(QSize(32, 24)).transformed(QTransform().rotate(90));
    }
    return made[kind] = f;
}

// The colours at the four quadrants' centres agree, within what a lossy
// codec changes, and the sizes are the same.
bool sameQuadrants(const QImage &shown, const QImage &expected)
{
    // Also turns down a null `shown`, whose size is 0 x 0, before a pixel is asked of it.
    if (shown.size() != expected.size())
        return false;
    // For 640 x 480 this gives 160 and 120, so the points are (160, 120), (480, 120), (160, 360)
    // and (480, 360), far from the edges between quadrants, where a codec blends the colours.
    const int w = expected.width() / 4;
    const int h = expected.height() / 4;
    for (const QPoint at :
        {QPoint(w, h), QPoint(3 * w, h), QPoint(w, 3 * h), QPoint(3 * w, 3 * h)}) {
        const QRgb a = shown.pixel(at);
        const QRgb b = expected.pixel(at);
        // Up to 48 of 255 per channel may be lost to the codec. The channels are checked one by
        // one, so a large shift in one is not hidden by the other two.
        if (qAbs(qRed(a) - qRed(b)) > 48 || qAbs(qGreen(a) - qGreen(b)) > 48
            || qAbs(qBlue(a) - qBlue(b)) > 48)
            return false;
    }
    return true;
}

// Bytes no decoder takes for a picture.
QByteArray garbage()
{
    QByteArray out;
    // A fixed seed gives the same 4096 bytes on each run, so a failure can be repeated. The
    // arithmetic wraps at 32 bits, as unsigned arithmetic may.
    quint32 state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a short
        // period.
        out += char(state >> 24);
    }
    return out;
}

// Dead or a zombie: the pool has not yet noticed.
bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The line reads like "123 (name) Z 1 ...". The name may hold spaces and brackets itself, so
    // the state letter is looked for two characters after the last ")".
    const qsizetype close = line.lastIndexOf(')');
    // An empty read, when the process vanishes between opening and reading, gives false; a caller
    // that polls finds the file gone on its next try.
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}
} // namespace

// A test writes its files first, then opens the folder, then selects by name and compares what the
// browser shows with the reference picture. The window and the folder are new for each test; the
// encoded files are shared through the free function `fixture`.
class TstExternalView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        fixture = std::make_unique<BrowserFixture>();
        // Replacing the pointer here is what removes the previous test's folder. `cleanup` leaves
        // it, so the folder is still there while the browser showing it is taken down.
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The window was handed out by the fixture, so the pointer is dropped before the fixture
        // goes.
        browser = nullptr;
        fixture.reset();
    }

    void listedUnderTheirEntriesAndShownUpright();
    void damagedFileIsReported_data();
    void damagedFileIsReported();
    void fifoIsNeitherListedNorRead();
    void saveWritesAJpegBesideTheOriginal_data();
    void saveWritesAJpegBesideTheOriginal();
    void slideIsDrawn();
    void killedDecoderIsReplaced();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void write(const QString &name, const QString &kind)
    {
        // The "::" is needed: inside the class, the member `fixture` hides the function of that
        // name.
        const QByteArray &bytes = ::fixture(kind).bytes;
        // A failure here returns from this helper only. The test is marked as failed but its body
        // runs on.
        QVERIFY2(!bytes.isEmpty(), qPrintable(kind));
        BrowserFixture::writeFile(path(name), bytes);
    }
    // The folder is listed when it is set, so the files have to be written before this is called.
    void openFolder(int mode = 0)
    {
        browser = &fixture->open(mode);
        BrowserFixture::layOut(*browser);
        QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
        setFilter(4);
    }
    void setFilter(int entry)
    {
        browser->FilterComboBox1->setCurrentIndex(entry);
        // Called directly, so the list is filled again even when the entry was already the current
        // one and the box has no change to signal.
        browser->FilterComboBox1Change(browser->FilterComboBox1);
    }
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < browser->ListBox1->count(); ++row)
            names << browser->ListBox1->item(row)->text();
        return names;
    }
    void select(const QString &name)
    {
        const auto found = browser->ListBox1->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        // Making the item current is what loads the picture; the tests read `shown` straight
        // after, without running the event loop.
        browser->ListBox1->setCurrentItem(found.first());
    }
    void stepForward() { fixture->form->SpeedButton8Click(fixture->form->SpeedButton8); }
    QImage shown() const { return browser->Image1->picture().image; }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    // Not owned. Null until the test opens a window, so the helpers that read it come after
    // `openFolder` or an open of the test's own.
    TFormPreViews *browser = nullptr;
};

void TstExternalView::listedUnderTheirEntriesAndShownUpright()
{
    const QStringList kinds {QStringLiteral("avif"), QStringLiteral("dng"), QStringLiteral("heic"),
        QStringLiteral("jxl")};
    for (const QString &kind : kinds)
        write(QStringLiteral("a.") + kind, kind);
    openFolder();
    // Filter entry to the files it has to list: 4 takes the four kinds, 5 to 7 split them up.
    const QMap<int, QStringList> entries {
        {4,
            {QStringLiteral("a.avif"), QStringLiteral("a.dng"), QStringLiteral("a.heic"),
                QStringLiteral("a.jxl")}},
        {5, {QStringLiteral("a.avif"), QStringLiteral("a.heic")}},
        {6, {QStringLiteral("a.dng")}},
        {7, {QStringLiteral("a.jxl")}},
    };
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        setFilter(entry.key());
        QStringList names = listed();
        // Sorted so that only membership is compared here; the list's order is no concern of this
        // test.
        names.sort();
        QCOMPARE(names, entry.value());
    }
    // The loop ends on entry 7, which lists the JPEG XL file alone, and the others could not be
    // selected.
    setFilter(4);
    for (const QString &kind : kinds) {
        select(QStringLiteral("a.") + kind);
        QVERIFY2(sameQuadrants(shown(), ::fixture(kind).upright), qPrintable(kind));
        // Fitted in the shape it stands in.
        const QSize upright = ::fixture(kind).upright.size();
        // Two shapes agree when w1 * h2 equals h1 * w2; the slack allows for about a pixel of
        // rounding per side. The DNG, 24 x 32 upright, fitted as if still lying at 200 x 150 gives
        // 200 * 32 - 150 * 24 = 2800, far over the 56 allowed.
        const QSize fitted(browser->PictureWidth, browser->PictureHeight);
        QVERIFY2(qAbs(fitted.width() * upright.height() - fitted.height() * upright.width())
                <= upright.width() + upright.height(),
            qPrintable(kind));
    }
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstExternalView::damagedFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // The format's name in the message, which is not always the extension: "heic" is reported as
    // "heic(heif)" and "dng" as "raw".
    QTest::addColumn<QString>("messageName");
    QTest::newRow("heic") << QStringLiteral("heic") << garbage() << QStringLiteral("heic(heif)");
    // Starts as a real HEIC file and breaks off halfway, unlike the garbage rows, which are wrong
    // from the first byte.
    QTest::newRow("heic cut short")
        << QStringLiteral("heic")
        << ::fixture(QStringLiteral("heic"))
               .bytes.left(::fixture(QStringLiteral("heic")).bytes.size() / 2)
        << QStringLiteral("heic(heif)");
    QTest::newRow("avif") << QStringLiteral("avif") << garbage() << QStringLiteral("avif");
    QTest::newRow("jxl") << QStringLiteral("jxl") << garbage() << QStringLiteral("jxl");
    QTest::newRow("dng") << QStringLiteral("dng") << garbage() << QStringLiteral("raw");
}

void TstExternalView::damagedFileIsReported()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, messageName);
    // Between two good files, so it is not the one shown on opening.
    const QString damaged = QStringLiteral("b.") + kind;
    BrowserFixture::writeFile(path(damaged), bytes);
    write(QStringLiteral("a.") + kind, kind);
    write(QStringLiteral("c.") + kind, kind);
    openFolder();
    select(damaged);
    // The whole list is compared, so a second box for the same file would fail as well.
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {QStringLiteral("Файл ") + path(damaged)
            + QStringLiteral(" не является файлом ") + messageName
            + QStringLiteral(" или файл отсутствует\n на диске. Удалите "
                             "файл если он присутствует на диске!")});
    // The picture of "a", shown on opening, must not stay under the name of the damaged file.
    QVERIFY(shown().isNull());
    // The window goes on as before.
    stepForward();
    // `value` gives an empty string for a row outside the list, so a lost selection fails the
    // comparison instead of stopping the program.
    QCOMPARE(listed().value(browser->ListBox1->currentRow()), QStringLiteral("c.") + kind);
    QVERIFY(sameQuadrants(shown(), ::fixture(kind).upright));
    // Still the one box from before: neither the step nor the good file added another.
    QCOMPARE(fixture->box->shown().size(), 1);
    QCOMPARE(contents(path(damaged)), bytes);
}

void TstExternalView::fifoIsNeitherListedNorRead()
{
    const QString fifo = path(QStringLiteral("photo.heic"));
    // Opening a FIFO to read normally blocks until someone opens it to write, which would freeze
    // the window. The name fits the HEIC filters, so only the kind of file can keep it out.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    write(QStringLiteral("b.heic"), QStringLiteral("heic"));
    openFolder();
    for (const int entry : {4, 5}) {
        setFilter(entry);
        QCOMPARE(listed(), QStringList {QStringLiteral("b.heic")});
    }
    select(QStringLiteral("b.heic"));
    QVERIFY(sameQuadrants(shown(), ::fixture(QStringLiteral("heic")).upright));
    // Asked for directly, it is refused without waiting for a writer.
    QVERIFY(readSlidePicture(fifo, QSize(117, 84)).outcome != SlidePicture::Outcome::Ready);
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstExternalView::saveWritesAJpegBesideTheOriginal_data()
{
    QTest::addColumn<bool>("turned");
    QTest::newRow("as shown") << false;
    QTest::newRow("after Alt+Left, a quarter clockwise") << true;
}

void TstExternalView::saveWritesAJpegBesideTheOriginal()
{
    QFETCH(bool, turned);
    write(QStringLiteral("a.heic"), QStringLiteral("heic"));
    // Taken before the browser opens, to show after the save that the original was not rewritten.
    const QByteArray stored = contents(path(QStringLiteral("a.heic")));
    openFolder();
    select(QStringLiteral("a.heic"));
    if (turned)
        browser->RightRotate1->trigger(); // what Alt+Left does
    // Queued before the click, since the scripted dialog has to find its answer when `Save1Click`
    // opens it.
    fixture->box->saveAnswers.push_back(
        ScriptedDialogs::SaveAnswer {path(QStringLiteral("saved.jpg")), 0});
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->saveDialogs.size(), 1);
    const SavePictureDialog &opened = fixture->box->saveDialogs.constFirst();
    // The filter alternates description and pattern, and the index counts from 1. Index 2
    // therefore has its description at element 2 * (2 - 1) = 2 of the split string.
    QCOMPARE(opened.Filter.split(u'|').value(2 * (opened.shownFilterIndex() - 1)),
        QStringLiteral("JPG Image File (*.jpg)"));
    QCOMPARE(contents(path(QStringLiteral("a.heic"))), stored);
    // The start of a JPEG stream, so a copy of the HEIC bytes under a new extension would fail.
    QVERIFY(contents(path(QStringLiteral("saved.jpg"))).startsWith("\xff\xd8\xff"));
    // QImageReader applies no orientation tag unless told to, so a turn has to be in the saved
    // pixels themselves.
    const QImage saved = QImageReader(path(QStringLiteral("saved.jpg")), "jpeg").read();
    const QImage upright = ::fixture(QStringLiteral("heic")).upright;
    QVERIFY(sameQuadrants(saved, turned ? upright.transformed(QTransform().rotate(90)) : upright));
    QCOMPARE(fixture->box->shown().size(), 1); // the save dialog, nothing else
}

void TstExternalView::slideIsDrawn()
{
    write(QStringLiteral("a.heic"), QStringLiteral("heic"));
    browser = &fixture->open(1);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
    setFilter(4);
    // Setting the folder only starts the strip; the slides are filled in afterwards.
    fixture->settle();
    const PictureControl *slide = browser->SlideImages[0];
    // At the slide's height of 84 a 640 x 480 picture is 84 * 640 / 480 = 112 wide, which fits in
    // 117; that is the size expected below.
    QVERIFY(slide && !slide->isHidden());
    // The 117 x 84 slide, the picture's shape kept.
    QVERIFY(sameQuadrants(slide->picture().image,
        ::fixture(QStringLiteral("heic"))
            .upright.scaled(112, 84, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstExternalView::killedDecoderIsReplaced()
{
    write(QStringLiteral("a.heic"), QStringLiteral("heic"));
    write(QStringLiteral("b.heic"), QStringLiteral("heic"));
    openFolder();
    select(QStringLiteral("a.heic"));
    QVERIFY(!shown().isNull());
    // Nothing read ahead: the step has to ask a decoding process.
    browser->readAhead->waitForDone();
    browser->readAhead->release();
    const QList<pid_t> killed = decoderPool().processIds();
    QVERIFY(!killed.isEmpty());
    for (const pid_t pid : killed)
        QCOMPARE(::kill(pid, SIGKILL), 0);
    // `kill` only sends the signal. Without the wait the step could reach a process that has not
    // died yet.
    for (const pid_t pid : killed)
        QTRY_VERIFY(processGone(pid));
    stepForward();
    QCOMPARE(listed().value(browser->ListBox1->currentRow()), QStringLiteral("b.heic"));
    QVERIFY(sameQuadrants(shown(), ::fixture(QStringLiteral("heic")).upright));
    QCOMPARE(fixture->box->shown().size(), 0);
    // The dead ids must have left the pool, not merely been joined by a new one.
    for (const pid_t pid : decoderPool().processIds())
        QVERIFY(!killed.contains(pid));
}

QTEST_MAIN(TstExternalView)
#include "tst_externalview.moc"
