// The PNG, GIF, WebP and TIFF rows in the browser: listed and shown under
// the every-picture entry, another kind under their names reported, and
// "Сохранить" writing PNG.
#include "support/browserfixture.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QListWidget>
#include <QTest>

namespace {
// Opens folders of small test pictures in the browser and checks what is listed, shown, reported
// and saved. The pictures are made in memory, by Qt's writers or by a small GIF encoder here, and
// written to a temporary folder before the browser reads it. Each test then goes through
// openFolder and select, and the saving ones queue the dialog's answer before they click. Saved
// files are read back and compared pixel by pixel, which works because PNG loses nothing.
const QSize kSize(64, 48);

// Needs the Qt image plugin for the format; without one the data stays empty and the picture made
// from it cannot be shown.
QByteArray qtWritten(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return data;
}

// Qt writes no GIF: one of four colours, each pixel coded alone after a
// clear code so the codes stay three bits wide.
QByteArray quadrantsGif(const QImage &image)
{
    // A colour's place here is its code. The picture may hold only these four: another colour
    // would give 4, the clear code, and its pixel would be lost.
    const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    QByteArray out("GIF89a");
    // GIF stores its 16-bit numbers low byte first: 64 becomes 40 00 in hex.
    const auto little = [&out](int value) {
        out += char(value & 0xff);
        out += char(value >> 8);
    };
    little(image.width());
    little(image.height());
    // 0xf1 announces a global colour table of four entries; background index and aspect ratio
    // follow as zeros. The explicit length keeps those zeros, which would otherwise end the
    // string.
    out += QByteArray("\xf1\x00\x00", 3);
    for (const QRgb c : colours) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    out += char(0x2c);
    little(0);
    little(0);
    little(image.width());
    little(image.height());
    out += char(0);
    // A minimum code size of 2 makes 0 to 3 the colours, 4 the clear code and 5 the end code, each
    // three bits wide at first.
    out += char(2);
    QByteArray codes;
    quint32 bits = 0;
    int used = 0;
    // Codes are packed from the lowest bit up. The codes 4, 0, 4 make 260 in nine bits: byte 4
    // goes out, and one bit, a 1, waits for the next code.
    const auto put = [&](int code) {
        bits |= quint32(code) << used;
        for (used += 3; used >= 8; used -= 8, bits >>= 8)
            codes += char(bits & 0xff);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            put(4);
            put(int(std::find(std::begin(colours), std::end(colours), image.pixel(x, y))
                - std::begin(colours)));
        }
    }
    put(5);
    // For 64 × 48 pixels at six bits each, 2304 bytes are full and the end code leaves three bits,
    // which need a last byte.
    if (used > 0)
        codes += char(bits & 0xff);
    // GIF data comes in blocks of at most 255 bytes, each after its length: 2305 bytes make nine
    // full blocks and one of 10. The zero length after the loop ends them.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        out += char(qMin<qsizetype>(255, codes.size() - at));
        out += codes.mid(at, 255);
    }
    out += char(0);
    out += char(0x3b);
    return out;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One pixel format for all, since images of different formats do not compare equal.
QImage readAs(const QString &path, const char *format)
{
    return QImageReader(path, format).read().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class TstQtFormatView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        fixture = std::make_unique<BrowserFixture>();
        folder = std::make_unique<QTemporaryDir>();
    }
    void cleanup() { fixture.reset(); }

    void everyKindIsListedAndShown();
    void anotherKindUnderTheNameIsReported();
    void saveOfAGifWritesPngAndLeavesIt();
    void saveOfATurnedPngWritesItTurned();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void openFolder()
    {
        browser = &fixture->open(0);
        BrowserFixture::layOut(*browser);
        QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
        // The entry has to be set before the handler runs, as the handler is what applies it to
        // the list.
        browser->FilterComboBox1->setCurrentIndex(4);
        browser->FilterComboBox1Change(browser->FilterComboBox1);
    }
    void select(const QString &name)
    {
        const auto found = browser->ListBox1->findItems(name, Qt::MatchExactly);
        // On failure this returns from select only; the calling test goes on, already marked as
        // failed.
        QVERIFY(!found.isEmpty());
        browser->ListBox1->setCurrentItem(found.first());
    }
    void answer(const QString &chosen)
    {
        // Has to be queued before Save1Click, which asks for the name while it runs.
        fixture->box->saveAnswers.push_back(ScriptedDialogs::SaveAnswer {chosen, 0});
    }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    // Not owned here; set by openFolder and of no use once cleanup has dropped the fixture.
    TFormPreViews *browser = nullptr;
};

void TstQtFormatView::everyKindIsListedAndShown()
{
    const QImage picture = BrowserFixture::quadrants(kSize);
    BrowserFixture::writeFile(path(QStringLiteral("a.png")), qtWritten(picture, "png"));
    BrowserFixture::writeFile(path(QStringLiteral("b.gif")), quadrantsGif(picture));
    BrowserFixture::writeFile(path(QStringLiteral("c.webp")), qtWritten(picture, "webp"));
    BrowserFixture::writeFile(path(QStringLiteral("d.tif")), qtWritten(picture, "tiff"));
    BrowserFixture::writeFile(
        path(QStringLiteral("e.jpg")), BrowserFixture::pictureBytes(kSize, "jpg"));
    openFolder();
    QStringList listed;
    for (int row = 0; row < browser->ListBox1->count(); ++row)
        listed << browser->ListBox1->item(row)->text();
    QCOMPARE(listed,
        (QStringList {QStringLiteral("a.png"), QStringLiteral("b.gif"), QStringLiteral("c.webp"),
            QStringLiteral("d.tif"), QStringLiteral("e.jpg")}));
    QSize fitted;
    for (const QString &name : listed) {
        select(name);
        QVERIFY2(!browser->Image1->picture().isEmpty(), qPrintable(name));
        // The source is 4 to 3, so width * 3 should equal height * 4. The slack of 4 covers
        // rounding: 641 × 480 is off by 3 and passes, 642 × 480 is off by 6 and fails.
        const QSize shown(browser->PictureWidth, browser->PictureHeight);
        // Fitted alike whatever the kind: the same shape in the same place.
        QVERIFY2(!shown.isEmpty() && qAbs(shown.width() * 3 - shown.height() * 4) <= 4,
            qPrintable(name));
        // The first file sets the measure for the rest, JPEG included.
        if (fitted.isEmpty())
            fitted = shown;
        QCOMPARE(shown, fitted);
    }
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstQtFormatView::anotherKindUnderTheNameIsReported()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("a.jpg")), BrowserFixture::pictureBytes(kSize, "jpg"));
    // JPEG bytes under a PNG name: the name decides what is expected, and the contents must not be
    // shown as if they fitted.
    BrowserFixture::writeFile(
        path(QStringLiteral("x.png")), BrowserFixture::pictureBytes(kSize, "jpg"));
    openFolder();
    select(QStringLiteral("x.png"));
    QCOMPARE(fixture->box->texts(QStringLiteral("box")),
        QStringList {QStringLiteral("Файл ") + path(QStringLiteral("x.png"))
            + QStringLiteral(" не является файлом png или файл отсутствует\n на диске. Удалите "
                             "файл если он присутствует на диске!")});
    // The good a.jpg must not stay on screen in place of the file that failed.
    QVERIFY(browser->Image1->picture().isEmpty());
}

void TstQtFormatView::saveOfAGifWritesPngAndLeavesIt()
{
    const QImage picture = BrowserFixture::quadrants(kSize);
    BrowserFixture::writeFile(path(QStringLiteral("b.gif")), quadrantsGif(picture));
    const QByteArray stored = contents(path(QStringLiteral("b.gif")));
    openFolder();
    select(QStringLiteral("b.gif"));
    answer(path(QStringLiteral("b.png")));
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->saveDialogs.size(), 1);
    const SavePictureDialog &opened = fixture->box->saveDialogs.constFirst();
    const QStringList entries = opened.Filter.split(u'|');
    // The filter alternates names and patterns, and its index counts from 1, so entry i has its
    // name at 2 * (i - 1): index 2 is at place 2.
    QCOMPARE(entries.value(2 * (opened.shownFilterIndex() - 1)),
        QStringLiteral("PNG Image File (*.png)"));
    QCOMPARE(contents(path(QStringLiteral("b.gif"))), stored);
    QCOMPARE(readAs(path(QStringLiteral("b.png")), "png"), picture);
}

void TstQtFormatView::saveOfATurnedPngWritesItTurned()
{
    const QImage picture = BrowserFixture::quadrants(kSize);
    BrowserFixture::writeFile(path(QStringLiteral("a.png")), qtWritten(picture, "png"));
    openFolder();
    select(QStringLiteral("a.png"));
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4); // a quarter clockwise
    // The same name as the source, so the save replaces the file it was read from.
    answer(path(QStringLiteral("a.png")));
    browser->Save1Click(nullptr);
    QVERIFY(contents(path(QStringLiteral("a.png"))).startsWith("\x89PNG\r\n\x1a\n"));
    // With y pointing down, rotate(90) turns clockwise, so the 64 × 48 picture is expected back as
    // 48 × 64.
    QCOMPARE(readAs(path(QStringLiteral("a.png")), "png"),
        picture.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(90)));
}

QTEST_MAIN(TstQtFormatView)
#include "tst_qtformatview.moc"
