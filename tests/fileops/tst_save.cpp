// Saving and converting the shown picture: what is written for each kind,
// the target's name, read-only and unwritable targets, interrupted writes
// and the dialog's filter entry.
#include "fuzz/hostilefiles.h"
#include "imaging/exiforientation.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpegmetadata.h"
#include "imaging/orientation.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"
#include "system/fileattributes.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QClipboard>
#include <QDirIterator>
#include <QFileDevice>
#include <QGuiApplication>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <turbojpeg.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The colours of the top left quadrant and of the bottom left one, which a turn to the right
// brings to the top left.
const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);

// Compared whole with the text of the box, leading spaces and line breaks included.
const QString kPointless = QStringLiteral("    Выбранная Вами конвертация файлов возможна, но для\n"
                                          "фото не имеет смысла, поэтому в программе не "
                                          "предусмотрена!");
// The one message for a save that fails, whatever the cause: the tests below expect it for a full
// disk, a bad target, a missing folder and a replaced file alike.
const QString kWriteFailed = QStringLiteral("    Ошибка сохранения файла!\n"
                                            "Возможно Файл вместо которого Вы пишите\n"
                                            "данный имеет атрибут только для чтения\n"
                                            "и мне не удалось снять данный атрибут");
// The tests give the filter index counted from 1 over these pairs: 1 is .jpg, 2 .jpeg, 3 .bmp, 4
// .ico and 5 .png.
const QString kAllEntries = QStringLiteral(
    "JPG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|BMP Image File (*.bmp)|*.bmp|"
    "ICO Image File (*.ico)|*.ico|PNG Image File (*.png)|*.png");

QString unreadable(const QString &path, const QString &kind)
{
    return QStringLiteral("Файл ") + path + QStringLiteral(" не является файлом ") + kind
        + QStringLiteral(" или файл отсутствует\n на диске. Удалите файл если он присутствует "
                         "на диске!");
}

// The marker segments of a JPEG file up to its first scan.
QList<std::pair<int, QByteArray>> segments(const QByteArray &jpeg)
{
    QList<std::pair<int, QByteArray>> out;
    // The first two bytes are the start marker, which has no length and no body.
    qsizetype at = 2;
    // Four bytes are needed for a marker and its length. The walk also ends at a byte other than
    // 0xFF, where no marker begins.
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const int marker = uchar(jpeg[at + 1]);
        // The length is big-endian and counts its own two bytes but not the marker. A length of 16
        // means a body of 14 bytes, with the next marker 18 bytes after this one.
        const int length = (uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]);
        out.append({marker, jpeg.mid(at + 4, length - 2)});
        // The scan header is kept, but the coded data behind it has no length to step over.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return out;
}

// A marker may occur several times, as EXIF and XMP both use 0xE1, so the result is a list in file
// order. It is empty when the marker does not occur before the first scan.
QList<QByteArray> bodies(const QByteArray &jpeg, int marker)
{
    QList<QByteArray> out;
    for (const auto &[m, body] : segments(jpeg))
        if (m == marker)
            out << body;
    return out;
}

// A colour baseline JPEG whose quantisation tables are those of quality 90.
bool baselineQuality90(const QByteArray &jpeg)
{
    // 0xC0 marks a baseline frame and 0xC2 a progressive one. The body of the frame holds one byte
    // of precision and two each for height and width, so byte 5 is the number of components: 3 for
    // colour.
    const QList<QByteArray> frames = bodies(jpeg, 0xC0);
    if (frames.size() != 1 || !bodies(jpeg, 0xC2).isEmpty() || frames[0].size() < 6
        || frames[0][5] != 3)
        return false;
    // The tables follow from the quality, not from the picture, so any small picture encoded at 90
    // gives the ones to compare with.
    QImage any(8, 8, QImage::Format_RGB32);
    any.fill(Qt::gray);
    return bodies(jpeg, 0xDB) == bodies(encodeJpeg(any, 90).value(), 0xDB);
}

// The bit count is a little-endian number at bytes 28 and 29, hence the minimum of 30 bytes. A
// file that is too short or does not begin with "BM" gives 0, which no test expects.
int bitsPerPixel(const QByteArray &bmp)
{
    if (bmp.size() < 30 || !bmp.startsWith("BM"))
        return 0;
    return uchar(bmp[28]) | (uchar(bmp[29]) << 8);
}

// Up to 47 per channel is allowed for what JPEG coding loses; the quadrant colours lie much
// further apart.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 48 && qAbs(qGreen(a) - qGreen(b)) < 48
        && qAbs(qBlue(a) - qBlue(b)) < 48;
}

// The tests copy this and change the orientation and the byte order; the other fields stay the
// same.
const ExifFields kCamera {1, false, "Brindlewick Camera", "2024:05:17 10:42:07"};

// A phone's photo: the upright picture stored as the tag says, with EXIF,
// XMP and an ICC profile.
QByteArray cameraFile(const QByteArray &upright, int orientation, bool bigEndian = false)
{
    ExifFields fields = kCamera;
    fields.orientation = orientation;
    fields.bigEndian = bigEndian;
    // With orientation 1 the stored picture is the upright one, so its bytes are taken as they
    // are.
    const QByteArray stored
        = orientation == 1 ? upright : storedJpegForOrientation(upright, orientation);
    // The segments are joined in this order: EXIF, XMP, ICC. The byte order affects the EXIF body
    // alone.
    return withMarkers(stored, jpegMarker(0xE1, exifBody(fields)) + xmpSegment() + iccSegment());
}

// The metadata of `saved` is that of `original` but for an upright tag.
void checkMetadataKept(const QByteArray &saved, const QByteArray &original)
{
    QCOMPARE(readExifOrientation(saved).value, 1);
    QList<QByteArray> expected = metadataSegments(original);
    // The expected segments come from a copy of the original whose tag is set to upright. If there
    // is no tag to set, the call returns false and the original's segments are expected as they
    // stand.
    QByteArray upright = original;
    if (setOrientationUpright(upright))
        expected = metadataSegments(upright);
    // Compared byte for byte and in order, so a segment lost, added or moved is noticed too. A
    // failure here ends this helper and not the test that called it.
    QCOMPARE(metadataSegments(saved), expected);
}

// What cannot be opened for reading gives no bytes. That goes for folders too, which everything()
// therefore lists with empty contents.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// All the mode bits of a file, set-user-ID and sticky bits included.
uint modeBits(const QString &path)
{
    struct stat status { };
    // stat() follows links, so the bits are those of the file a link leads to. The mask drops the
    // file type, and a file that is not there gives 0.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every entry under a folder, hidden ones included, with its bytes.
QMap<QString, QByteArray> everything(const QString &folder)
{
    // The map is sorted by path, so two snapshots compare equal whatever order the folder is read
    // in. Taken before and after a command, they show a changed byte, a missing file or a
    // temporary file left behind.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(path, contents(path));
    }
    return out;
}
} // namespace

// Most tests go the same way: write pictures, open the folder, perhaps turn the picture with
// SpeedButton6Click(), queue the answers for the windows, run a command, then compare the files
// and the messages. The answers must be queued first, as the command asks and writes within one
// call. Some tests call WritePicture() directly, which passes by the dialog and its questions.
class TstSave : public QObject {
    Q_OBJECT
    using ShownFile = TFormPreViews::ShownFile;

private slots:
    void init();
    // The browser goes with the fixture, and with it the writer that holds a pointer to this
    // object.
    void cleanup() { fixture.reset(); }

    void saveOffersTheFilesOwnKind_data();
    void saveOffersTheFilesOwnKind();
    void saveWritesJpegBytesBack();
    void saveAfterTurnTurnsTheFileWithoutLoss();
    void saveAs_data();
    void saveAs();
    void pointlessConversions_data();
    void pointlessConversions();
    void targetName_data();
    void targetName();
    void readOnlyTargetIsReplaced_data();
    void readOnlyTargetIsReplaced();
    void unwritableTarget_data();
    void unwritableTarget();
    void interruptedSaveKeepsTheOriginal();
    void aFailedSaveLeavesAReadOnlyTargetReadOnly_data();
    void aFailedSaveLeavesAReadOnlyTargetReadOnly();
    void writingShowsTheBusyCursor();
    void filterEntryKeptPerWindow();
    void cancelledOrNothingToSave();
    void mainMenuForwards();
    void savesThePictureShownWhenItStarted_data();
    void savesThePictureShownWhenItStarted();
    void cameraNamesKeepTheirSpelling_data();
    void cameraNamesKeepTheirSpelling();
    void replacingAnotherFileAsks_data();
    void replacingAnotherFileAsks();
    void savedFileIsShown_data();
    void savedFileIsShown();
    void aFileThatCannotBeShownIsLeftAlone_data();
    void aFileThatCannotBeShownIsLeftAlone();
    void aFolderGoneIsNotSavedIntoItsParent_data();
    void aFolderGoneIsNotSavedIntoItsParent();
    void longNamesAreSaved_data();
    void longNamesAreSaved();
    void turnRightThenSave_data();
    void turnRightThenSave();
    void turnedJpegIsTurnedWithoutLoss_data();
    void turnedJpegIsTurnedWithoutLoss();
    void raggedSizeIsTurnedByItsTag_data();
    void raggedSizeIsTurnedByItsTag();
    void turnedPhotoKeepsItsPreviewAlongside_data();
    void turnedPhotoKeepsItsPreviewAlongside();
    void turnOfADamagedJpegIsNotWritten_data();
    void turnOfADamagedJpegIsNotWritten();
    void aFileReplacedSinceItWasShownIsNotSaved_data();
    void aFileReplacedSinceItWasShownIsNotSaved();
    void aLinkShownAsSuchIsSavedThroughIt();
    void xmpOrientationIsSavedWithTheTag_data();
    void xmpOrientationIsSavedWithTheTag();
    void aPhotoSavedUnturnedKeepsWhatFollowsItsPicture_data();
    void aPhotoSavedUnturnedKeepsWhatFollowsItsPicture();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void write(const QString &name, QSize size);
    void openFolder(int mode = 0, const QString &where = QString());
    void select(const QString &name);
    // Queues one answer of the save dialog. A filter index of 0 leaves the entry that the dialog
    // shows.
    void answer(const QString &chosen, int filterIndex = 0)
    {
        fixture->box->saveAnswers.push_back(ScriptedDialogs::SaveAnswer {chosen, filterIndex});
    }

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TFormPreViews *browser = nullptr;
    // Filled by the writer that openFolder() installs. A test that sets its own writer gets no
    // entries here.
    QStringList written; // files the window began to write
};

// The test object lives through all the tests, so the list of written files must be emptied by
// hand.
void TstSave::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    written.clear();
}

// The format is taken from the suffix as it stands, with "jpeg" mapped to "jpg". Names in upper
// case therefore go through BrowserFixture::writeFile() with the format given.
void TstSave::write(const QString &name, QSize size)
{
    const QByteArray format = QFileInfo(name).suffix().toLatin1();
    BrowserFixture::writeFile(
        path(name), BrowserFixture::pictureBytes(size, format == "jpeg" ? "jpg" : format.data()));
}

// The files must be in place before this call, which enters the folder and so fills the list. An
// empty `where` means the test's own folder.
void TstSave::openFolder(int mode, const QString &where)
{
    browser = &fixture->open(mode);
    BrowserFixture::layOut(*browser);
    // The writer notes the target and then writes as usual. The name is noted before the first
    // byte, so an empty `written` proves that the command gave up before it began to write.
    browser->PictureDataWriter = [this](QIODevice &device, const QByteArray &bytes) {
        written << device.objectName();
        return writeWhole(device, bytes);
    };
    QVERIFY(browser->DirectoryListBox1->setDirectory(where.isEmpty() ? folder->path() : where));
}

// The check must come before first(), which is not allowed on an empty list. Changing the current
// item is enough to make the browser show the file.
void TstSave::select(const QString &name)
{
    const auto found = browser->ListBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(!found.isEmpty());
    browser->ListBox1->setCurrentItem(found.first());
}

// The dialog offers one entry, that of the file's own kind. JPG and JPEG count as two kinds here,
// each with its own extension, and the case of the file's name does not matter for the choice.
void TstSave::saveOffersTheFilesOwnKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("target");
    QTest::newRow("jpg") << QStringLiteral("p.jpg")
                         << QStringLiteral("JPG Image File (*.jpg)|*.jpg")
                         << QStringLiteral("new.jpg");
    QTest::newRow("JPEG, upper case")
        << QStringLiteral("p.JPEG") << QStringLiteral("JPEG Image File (*.jpeg)|*.jpeg")
        << QStringLiteral("new.jpeg");
    QTest::newRow("bmp") << QStringLiteral("p.bmp")
                         << QStringLiteral("BMP Image File (*.bmp)|*.bmp")
                         << QStringLiteral("new.bmp");
    QTest::newRow("ico") << QStringLiteral("p.ico")
                         << QStringLiteral("ICO Image File (*.ico)|*.ico")
                         << QStringLiteral("new.ico");
}

void TstSave::saveOffersTheFilesOwnKind()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, target);

    const QString format = QFileInfo(name).suffix().toLower();
    // The suffix is lowered first, so that p.JPEG is written as a JPEG.
    BrowserFixture::writeFile(path(name),
        BrowserFixture::pictureBytes(
            QSize(16, 16), format == u"jpeg" ? "jpg" : format.toLatin1().constData()));
    openFolder();
    answer(path(QStringLiteral("new.png"))); // the typed extension is replaced
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->saveDialogs.constFirst().Filter, filter);
    QCOMPARE(fixture->box->saveDialogs.constFirst().FileName, name);
    // The path noted is that of the file to be saved, with .png already replaced by the extension
    // of the kind.
    QCOMPARE(written, QStringList {path(target)});
    QVERIFY(QFile::exists(path(target)));
    // The save dialog was the one window: no question and no message.
    QCOMPARE(fixture->box->shown().size(), 1);
}

void TstSave::saveWritesJpegBytesBack()
{
    // The first file of the folder, so that b.jpg stands in row 1 and a rescan that lost the
    // selection would be seen.
    write(QStringLiteral("a.jpg"), QSize(16, 12));
    write(QStringLiteral("b.jpg"), QSize(64, 48));
    const QByteArray stored = contents(path(QStringLiteral("b.jpg")));
    openFolder();
    // Emptied first, so that the value found at the end must have been stored since.
    fixture->form->WriteSettingString(QStringLiteral("filedir"), QString());
    // A scale of 2 means a quarter: b.jpg is shown at 16 x 12 while its file holds 64 x 48.
    browser->JpegScale = 2;
    browser->Redisplay();
    select(QStringLiteral("b.jpg"));

    answer(path(QStringLiteral("b.jpg")));
    browser->Save1->trigger();
    const SavePictureDialog &opened = fixture->box->saveDialogs.constFirst();
    QCOMPARE(opened.Filter, QStringLiteral("JPG Image File (*.jpg)|*.jpg"));
    QCOMPARE(opened.FileName, QStringLiteral("b.jpg"));
    QCOMPARE(opened.InitialDir, folder->path());
    QCOMPARE(written, QStringList {path(QStringLiteral("b.jpg"))});
    // Equal bytes prove that neither the reduced picture nor a new encoding was written.
    QCOMPARE(contents(path(QStringLiteral("b.jpg"))), stored);
    // The folder was scanned again and the saved file is shown.
    QCOMPARE(browser->ListBox1->currentRow(), 1);
    // a.jpg would be shown at 4 x 3, so this size also tells that b.jpg is on the screen.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(16, 12));
    QCOMPARE(fixture->form->ReadSettingString(QStringLiteral("filedir")), folder->path());
    QCOMPARE(fixture->box->shown().size(), 1);
}

void TstSave::saveAfterTurnTurnsTheFileWithoutLoss()
{
    write(QStringLiteral("b.jpg"), QSize(64, 48));
    const QByteArray stored = contents(path(QStringLiteral("b.jpg")));
    openFolder();
    browser->JpegScale = 3; // shown at 8 x 6, turned and saved whole
    browser->Redisplay();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(QStringLiteral("b.jpg")));
    browser->Save1Click(nullptr);
    const QByteArray saved = contents(path(QStringLiteral("b.jpg")));
    QVERIFY(saved != stored);
    // The pixels are compared, not the files, since two files may hold the same picture in
    // different bytes. A new encoding would change pixels, while a turn of the stored blocks gives
    // exactly those of turboTransform().
    QCOMPARE(
        decodeJpeg(saved, 1).value(), decodeJpeg(turboTransform(stored, TJXOP_ROT90), 1).value());
    const QImage back = decodeJpeg(saved, 1).value_or(QImage());
    QCOMPARE(back.size(), QSize(48, 64));
    // Turned right: blue top left, red top right, green bottom right.
    QVERIFY(near(back.pixel(3, 3), blue));
    // In the 48 x 64 picture the quadrants meet at (24, 32), so these points lie well inside the
    // right half, near its top and its bottom.
    QVERIFY(near(back.pixel(44, 3), red));
    QVERIFY(near(back.pixel(44, 60), qRgb(0, 255, 0)));
    // The view shows the saved file again, unturned.
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Jpeg);
    // The saved 48 x 64 at 1/8. The turn is now in the file, so the view must not apply it a
    // second time.
    QCOMPARE(browser->Image1->picture().image.size(), QSize(6, 8));
}

// What is written depends on the target: a bitmap gets the picture at the scale shown, while an
// unturned JPEG saved as a JPEG gets the file's bytes at full size. A turned picture is whole in
// either case.
void TstSave::saveAs_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expect"); // "copy", "bmp", "jpeg" or "lossless"
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QRgb>("topLeft");

    const QString jpg = QStringLiteral("p.jpg");
    const QString bmp = QStringLiteral("p.bmp");
    const QString copy = QStringLiteral("copy");
    // 33 / 2 and 25 / 2 rounded up give 17 x 13.
    QTest::newRow("JPEG at 1/2 as BMP: half size, rounded up")
        << jpg << QSize(33, 25) << 1 << false << 3 << QStringLiteral("copy.bmp")
        << QStringLiteral("copy.bmp") << QStringLiteral("bmp") << QSize(17, 13) << red;
    QTest::newRow("JPEG at 1/2 as JPEG: the file as stored")
        << jpg << QSize(33, 25) << 1 << false << 2 << copy << QStringLiteral("copy.jpeg")
        << QStringLiteral("copy") << QSize(33, 25) << red;
    // The view shows 8 x 6 here, yet the copy keeps 64 x 48.
    QTest::newRow("JPEG at 1/8 as JPG: the file as stored")
        << jpg << QSize(64, 48) << 3 << false << 1 << copy << QStringLiteral("copy.jpg")
        << QStringLiteral("copy") << QSize(64, 48) << red;
    QTest::newRow("turned JPEG at 1/8 as BMP: turned, whole")
        << jpg << QSize(64, 48) << 3 << true << 3 << copy << QStringLiteral("copy.bmp")
        << QStringLiteral("bmp") << QSize(48, 64) << blue;
    QTest::newRow("turned JPEG as JPEG: turned without loss")
        << jpg << QSize(64, 48) << 0 << true << 2 << copy << QStringLiteral("copy.jpeg")
        << QStringLiteral("lossless") << QSize(48, 64) << blue;
    // A bitmap has no coded blocks to carry over, so it has to be encoded.
    QTest::newRow("BMP as JPG: baseline, quality 90")
        << bmp << QSize(40, 30) << 0 << false << 1 << copy << QStringLiteral("copy.jpg")
        << QStringLiteral("jpeg") << QSize(40, 30) << red;
    QTest::newRow("BMP as BMP") << bmp << QSize(40, 30) << 0 << false << 3 << copy
                                << QStringLiteral("copy.bmp") << QStringLiteral("bmp")
                                << QSize(40, 30) << red;
    QTest::newRow("turned BMP as JPEG")
        << bmp << QSize(40, 30) << 0 << true << 2 << copy << QStringLiteral("copy.jpeg")
        << QStringLiteral("jpeg") << QSize(30, 40) << blue;
    QTest::newRow("icon as ICO: the file as stored")
        << QStringLiteral("p.ico") << QSize(16, 16) << 0 << false << 4 << copy
        << QStringLiteral("copy.ico") << QStringLiteral("copy") << QSize(16, 16) << red;
}

void TstSave::saveAs()
{
    QFETCH(QString, source);
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(bool, turned);
    QFETCH(int, filterIndex);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QFETCH(QString, expect);
    QFETCH(QSize, expectedSize);
    QFETCH(QRgb, topLeft);

    write(source, size);
    // This name sorts before the others. Without it the source would be the first file, and a list
    // that jumps back to its first row would go unnoticed.
    write(QStringLiteral("0first.bmp"), QSize(8, 6));
    openFolder();
    browser->JpegScale = scale;
    // The new scale is applied before the file is selected and turned, so that both start from it.
    browser->Redisplay();
    select(source);
    if (turned)
        fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(typed), filterIndex);
    browser->Save2->trigger();
    // "Save as" offers all the kinds, whatever the kind of the file shown.
    QCOMPARE(fixture->box->saveDialogs.constFirst().Filter, kAllEntries);
    QCOMPARE(fixture->box->saveDialogs.constFirst().FileName, source);
    // One write, under the final name with its extension.
    QCOMPARE(written, QStringList {path(target)});
    const QByteArray saved = contents(path(target));
    if (expect == u"copy") {
        QCOMPARE(saved, contents(path(source)));
    } else if (expect == u"bmp") {
        // The bitmap must be written with 24 bits per pixel, whatever depth the picture has in
        // memory.
        QCOMPARE(bitsPerPixel(saved), 24);
        const QImage back = QImage::fromData(saved, "bmp");
        QCOMPARE(back.size(), expectedSize);
        QVERIFY(near(back.pixel(0, 0), topLeft));
    } else {
        // Both remaining cases are JPEG files: one must match the source turned by its blocks, the
        // other must be a new baseline file of quality 90.
        if (expect == u"lossless")
            QCOMPARE(decodeJpeg(saved, 1).value(),
                decodeJpeg(turboTransform(contents(path(source)), TJXOP_ROT90), 1).value());
        else
            QVERIFY(baselineQuality90(saved));
        const QImage back = decodeJpeg(saved, 1).value_or(QImage());
        QCOMPARE(back.size(), expectedSize);
        // Compared with a tolerance, as this picture has been through JPEG coding.
        QVERIFY(near(back.pixel(2, 2), topLeft));
    }
    // After the rescan the new file is selected, not the source.
    QCOMPARE(browser->ListBox1->currentItem()->text(), target);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
    QCOMPARE(fixture->box->texts(QStringLiteral("box")), QStringList());
}

// An icon cannot become a photo, nor a photo an icon; an icon saved as an icon is allowed and
// tested in saveAs().
void TstSave::pointlessConversions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("filterIndex");
    QTest::newRow("BMP as ICO") << QStringLiteral("p.bmp") << 4;
    QTest::newRow("JPEG as ICO") << QStringLiteral("p.jpg") << 4;
    QTest::newRow("icon as JPG") << QStringLiteral("p.ico") << 1;
    QTest::newRow("icon as BMP") << QStringLiteral("p.ico") << 3;
}

void TstSave::pointlessConversions()
{
    QFETCH(QString, source);
    QFETCH(int, filterIndex);

    // Gives the list a first row other than the source, so that a rescan would move the selection.
    write(QStringLiteral("0first.bmp"), QSize(8, 6));
    write(source, QSize(16, 16));
    openFolder();
    select(source);
    const auto before = everything(folder->path());

    answer(path(QStringLiteral("copy")), filterIndex);
    browser->Save2Click(nullptr);
    // The refusal comes after the dialog is closed, since the kind is known only once the entry is
    // chosen.
    QCOMPARE(fixture->box->texts(QStringLiteral("box")), QStringList {kPointless});
    QCOMPARE(fixture->box->shown().constLast().caption, QStringLiteral("А зачем??"));
    QVERIFY(written.isEmpty());
    // The writer was not called, and the folder also shows no empty or temporary file.
    QCOMPARE(everything(folder->path()), before);
    // No rescan: the file stays selected.
    QCOMPARE(browser->ListBox1->currentItem()->text(), source);
}

// The entry chosen decides the extension, and an extension typed for another kind is replaced by
// it. The cut may touch the last part of the path alone: "album.2024/copy" has its one dot in the
// folder's name and must not become "album.jpg".
void TstSave::targetName_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("target");
    QTest::newRow("copy.bmp typed with the JPG entry")
        << QString() << QStringLiteral("copy.bmp") << 1 << QStringLiteral("copy.jpg");
    QTest::newRow("no extension, folder with a dot")
        << QStringLiteral("album.2024") << QStringLiteral("album.2024/copy") << 1
        << QStringLiteral("album.2024/copy.jpg");
    // Cutting at the first dot would give copy.bmp instead.
    QTest::newRow("only the last dot goes")
        << QString() << QStringLiteral("copy.old.bmp") << 3 << QStringLiteral("copy.old.bmp");
    QTest::newRow("dots in folder and name")
        << QStringLiteral("v1.2") << QStringLiteral("v1.2/shot.jpeg") << 3
        << QStringLiteral("v1.2/shot.bmp");
}

void TstSave::targetName()
{
    QFETCH(QString, subfolder);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, target);

    write(QStringLiteral("p.jpg"), QSize(16, 12));
    // The dialog's answer names a file in this folder, which must exist for the save to work.
    if (!subfolder.isEmpty())
        QVERIFY(QDir(folder->path()).mkdir(subfolder));
    openFolder();
    auto expected = everything(folder->path());

    answer(path(typed), filterIndex);
    browser->Save2Click(nullptr);
    QCOMPARE(written, QStringList {path(target)});
    // The target's contents are taken from the file itself, because the keys alone are compared:
    // one new file and no other.
    expected.insert(path(target), contents(path(target)));
    QCOMPARE(everything(folder->path()).keys(), expected.keys());
}

void TstSave::readOnlyTargetIsReplaced_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("target");
    QTest::newRow("JPG") << QStringLiteral("p.jpg") << 1 << QStringLiteral("copy.jpg");
    QTest::newRow("BMP") << QStringLiteral("p.jpg") << 3 << QStringLiteral("copy.bmp");
    QTest::newRow("ICO") << QStringLiteral("p.ico") << 4 << QStringLiteral("copy.ico");
    QTest::newRow("the shown file itself")
        << QStringLiteral("p.jpg") << 1 << QStringLiteral("p.jpg");
}

void TstSave::readOnlyTargetIsReplaced()
{
    QFETCH(QString, source);
    QFETCH(int, filterIndex);
    QFETCH(QString, target);

    write(source, QSize(16, 16));
    const QByteArray picture = contents(path(source));
    // The contents are no picture, so a target left as it was could not pass for the saved one.
    if (source != target)
        BrowserFixture::writeFile(path(target), "old contents");
    // Taken away after the file is written and before the folder is opened. The next line makes
    // sure that the program sees the file as read-only at all.
    QVERIFY(QFile::setPermissions(path(target), QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(isReadOnlyFile(path(target)));
    openFolder();
    select(source);

    // A file saved over itself raises no question, so an answer must not be queued for it.
    if (source != target)
        fixture->box->boxAnswers.push_back(Dialogs::Yes); // replace the other file
    // The name is typed without its extension, which the program adds from the entry: copy and
    // entry 3 give copy.bmp.
    answer(path(QFileInfo(target).completeBaseName()), filterIndex);
    browser->Save2Click(nullptr);
    QCOMPARE(written, QStringList {path(target)});
    // The new file does not take over the read-only attribute of the one it replaced.
    QVERIFY(!isReadOnlyFile(path(target)));
    const QByteArray saved = contents(path(target));
    // From the JPEG a bitmap is made anew; the other targets are byte copies of the source.
    if (target.endsWith(u".bmp"))
        QCOMPARE(bitsPerPixel(saved), 24);
    else
        QCOMPARE(saved, picture);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
}

// Each target fails in the file system itself: its parent is a regular file, its name is longer
// than the 255 bytes Linux allows, or a folder already has the name.
void TstSave::unwritableTarget_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<bool>("rescanned"); // a failed BMP write ends the command

    // After a failed JPEG write the folder is scanned again, which brings back the first row;
    // after a failed bitmap write the view stays as it was.
    QTest::newRow("JPG under a regular file") << QStringLiteral("0first.bmp/copy") << 1 << true;
    QTest::newRow("BMP under a regular file") << QStringLiteral("0first.bmp/copy") << 3 << false;
    QTest::newRow("JPEG name too long") << QString(300, u'n') << 2 << true;
    QTest::newRow("BMP name that is a folder") << QStringLiteral("album.bmp") << 3 << false;
    QTest::newRow("JPG name that is a folder") << QStringLiteral("album.jpg") << 1 << true;
}

void TstSave::unwritableTarget()
{
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(bool, rescanned);

    write(QStringLiteral("0first.bmp"), QSize(8, 6));
    write(QStringLiteral("p.jpg"), QSize(16, 12));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("album.bmp")));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("album.jpg")));
    openFolder();
    select(QStringLiteral("p.jpg"));
    // The turn makes the 16 x 12 photo 12 x 16 on the screen, so a picture loaded again from the
    // file can be told from the one that stayed.
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    const auto before = everything(folder->path());

    answer(path(typed), filterIndex);
    browser->Save2Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    // The two empty folders are part of the snapshot, so neither may have been removed or filled.
    QCOMPARE(everything(folder->path()), before);
    // A rescan shows the first file; without one the turned picture stays.
    QCOMPARE(browser->ListBox1->currentRow(), rescanned ? 0 : 1);
    QCOMPARE(browser->Image1->picture().image.size(), rescanned ? QSize(8, 6) : QSize(12, 16));
}

void TstSave::interruptedSaveKeepsTheOriginal()
{
    write(QStringLiteral("p.jpg"), QSize(64, 48));
    const QByteArray stored = contents(path(QStringLiteral("p.jpg")));
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    const auto before = everything(folder->path());
    // The disk fills up halfway through the new data.
    qint64 partly = 0;
    // Half of the bytes really reach the device before the writer reports failure, as on a full
    // disk.
    browser->PictureDataWriter = [&](QIODevice &device, const QByteArray &bytes) {
        partly = device.write(bytes.left(bytes.size() / 2));
        return false;
    };

    answer(path(QStringLiteral("p.jpg")));
    browser->Save1Click(nullptr);
    // Without this the test would also pass if the save had failed before writing anything, which
    // would say nothing about the original.
    QVERIFY(partly > 0);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    QCOMPARE(contents(path(QStringLiteral("p.jpg"))), stored);
    // Besides the photo itself, the half-written data must be gone from the folder.
    QCOMPARE(everything(folder->path()), before);
}

// The modes differ on purpose: 0444, 0440 and 0400 all lack the right to write, and the very same
// bits must be there afterwards, not just any read-only mode.
void TstSave::aFailedSaveLeavesAReadOnlyTargetReadOnly_data()
{
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<uint>("mode");
    QTest::newRow("over itself") << false << QStringLiteral("p.jpg") << 0 << 0444u;
    QTest::newRow("turned, over itself") << true << QStringLiteral("p.jpg") << 0 << 0440u;
    QTest::newRow("onto another photo") << false << QStringLiteral("copy.jpg") << 1 << 0400u;
    QTest::newRow("onto another bitmap") << true << QStringLiteral("copy.bmp") << 3 << 0444u;
}

// The disk fills up: the file the save was to replace keeps its own mode,
// read-only as it was, and its picture.
void TstSave::aFailedSaveLeavesAReadOnlyTargetReadOnly()
{
    QFETCH(bool, turned);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(uint, mode);

    write(QStringLiteral("p.jpg"), QSize(64, 48));
    // For a save over itself the target is the photo just written and must not be replaced by a
    // smaller one.
    if (typed != u"p.jpg")
        write(typed, QSize(16, 12));
    // The mode is set after the writing, since a read-only file could not be written by an
    // ordinary user. The owner may still read it, which the snapshot needs.
    QCOMPARE(::chmod(QFile::encodeName(path(typed)).constData(), mode), 0);
    const auto before = everything(folder->path());
    openFolder();
    select(QStringLiteral("p.jpg"));
    if (turned)
        fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    // Replaces the writer of openFolder(), so it has to be set after that call.
    browser->PictureDataWriter = [&](QIODevice &device, const QByteArray &bytes) {
        device.write(bytes.left(bytes.size() / 2));
        return false;
    };

    if (typed != u"p.jpg")
        fixture->box->boxAnswers.push_back(Dialogs::Yes); // replace the other file
    answer(path(typed), filterIndex);
    browser->Save2Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    QCOMPARE(everything(folder->path()), before);
    // A save that cleared the attribute to write would have to put it back on failure; this
    // compares all the bits and not the right to write alone.
    QCOMPARE(modeBits(path(typed)), mode);
    QVERIFY(isReadOnlyFile(path(typed)));
}

void TstSave::writingShowsTheBusyCursor()
{
    write(QStringLiteral("p.jpg"), QSize(64, 48));
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    bool busyWhileWriting = false;
    // The cursor can be examined only from within the write, so the writer does it. It then fails
    // without writing, which also brings up the message checked below.
    browser->PictureDataWriter = [&](QIODevice &, const QByteArray &) {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        // overrideCursor() is null when no cursor is set, hence the test of the pointer first.
        busyWhileWriting = cursor && cursor->shape() == Qt::WaitCursor;
        return false;
    };

    answer(path(QStringLiteral("q.jpg")));
    browser->Save1Click(nullptr);
    QVERIFY(busyWhileWriting);
    // The failure is reported once the write is over.
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    // The message must come up with the ordinary cursor, as the user has to answer it.
    QVERIFY(!fixture->box->shown().constLast().busy);
    // The override cursors are stacked, so one that was set and not taken back would stay for the
    // rest of the program.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TstSave::filterEntryKeptPerWindow()
{
    write(QStringLiteral("p.jpg"), QSize(16, 12));
    openFolder();
    // The filter index the dialog showed when it opened, by the number of the dialog in this test,
    // counted from 0.
    const auto shownIndex
        = [this](int dialog) { return fixture->box->saveDialogs.at(dialog).shownFilterIndex(); };

    answer(path(QStringLiteral("a")), 3);
    browser->Save2Click(nullptr);
    QCOMPARE(shownIndex(0), 1); // the first entry at first use
    answer(path(QStringLiteral("b"))); // the entry shown is taken
    browser->Save2Click(nullptr);
    // The entry 3 chosen in the first dialog is offered again, and taking it gives b.bmp.
    QCOMPARE(shownIndex(1), 3);
    QVERIFY(QFile::exists(path(QStringLiteral("b.bmp"))));

    // A plain save shows one entry, which is then the one chosen.
    answer(path(QStringLiteral("c")));
    browser->Save1Click(nullptr);
    answer(path(QStringLiteral("d")));
    browser->Save2Click(nullptr);
    // The plain save had one entry, so 1 replaced the remembered 3, and d becomes a .jpg.
    QCOMPARE(shownIndex(3), 1);
    QVERIFY(QFile::exists(path(QStringLiteral("d.jpg"))));

    // A new browser window has a new dialog.
    answer(path(QStringLiteral("e")), 2);
    // Leaves entry 2 in the old window's dialog, so that the 1 seen in the new window cannot come
    // from it.
    browser->Save2Click(nullptr);
    fixture->closeBrowser();
    browser = &fixture->open(0);
    QTemporaryDir elsewhere;
    // The list goes to another folder and back, so that the test's folder is entered anew in the
    // new window.
    browser->DirectoryListBox1->setDirectory(elsewhere.path());
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
    answer(path(QStringLiteral("f")));
    browser->Save2Click(nullptr);
    // Dialogs a to e had the numbers 0 to 4, so f is number 5.
    QCOMPARE(shownIndex(5), 1);
}

void TstSave::cancelledOrNothingToSave()
{
    write(QStringLiteral("0first.bmp"), QSize(8, 6));
    write(QStringLiteral("p.jpg"), QSize(16, 12));
    openFolder();
    select(QStringLiteral("p.jpg"));
    // One snapshot serves for all the commands below, none of which may write.
    const auto before = everything(folder->path());

    fixture->box->saveAnswers.push_back(std::nullopt); // cancelled
    browser->Save1Click(nullptr);
    fixture->box->saveAnswers.push_back(std::nullopt);
    browser->Save2Click(nullptr);
    // There are five entries, so 6 belongs to none of them and gives no kind to save as.
    answer(path(QStringLiteral("copy")), 6); // no such entry
    browser->Save2Click(nullptr);
    QCOMPARE(fixture->box->saveDialogs.size(), 3);
    QCOMPARE(browser->ListBox1->currentRow(), 1);

    // A name without a dot, and no selected file: no dialog at all.
    {
        // The row is added by hand and no such file exists. With the signals blocked the browser
        // does not try to show it.
        const QSignalBlocker quiet(browser->ListBox1);
        browser->ListBox1->addItem(QStringLiteral("README"));
        // The rows are 0first.bmp, p.jpg and then README.
        browser->ListBox1->setCurrentRow(2);
    }
    browser->Save1Click(nullptr);
    browser->Save2Click(nullptr);
    // -1 means that no row is selected; both commands must cope with the missing item.
    browser->ListBox1->setCurrentRow(-1);
    browser->Save1Click(nullptr);
    browser->Save2Click(nullptr);
    // Still the three dialogs from above: the last four calls returned before opening one.
    QCOMPARE(fixture->box->saveDialogs.size(), 3);
    QVERIFY(written.isEmpty());
    QCOMPARE(everything(folder->path()), before);
    // No message and no question came with any of the seven calls.
    QCOMPARE(fixture->box->shown().size(), 3);
}

void TstSave::mainMenuForwards()
{
    write(QStringLiteral("p.jpg"), QSize(16, 12));
    openFolder();
    TForm1 &form = *fixture->form;
    // The first command takes the single entry of the file's own kind and gives one.jpg; the
    // second one chooses entry 3 and gives two.bmp.
    answer(path(QStringLiteral("one")));
    form.Save1->trigger();
    answer(path(QStringLiteral("two")), 3);
    form.Save2->trigger();
    QCOMPARE(
        written, (QStringList {path(QStringLiteral("one.jpg")), path(QStringLiteral("two.bmp"))}));

    fixture->closeBrowser();
    // Called directly after the browser is closed, so that the handlers run even if their menu
    // items are disabled. No further dialog may open.
    form.Save1Click(nullptr);
    form.Save2Click(nullptr);
    QCOMPARE(fixture->box->saveDialogs.size(), 2);
}

// The first photo is 64 x 48 and the second 32 x 24, so the size of the saved file tells which of
// them was written.
void TstSave::savesThePictureShownWhenItStarted_data()
{
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("savedSize");
    QTest::newRow("save") << 1 << false << QStringLiteral("p00.jpg") << QSize(64, 48);
    QTest::newRow("save as") << 2 << false << QStringLiteral("copy.jpg") << QSize(64, 48);
    QTest::newRow("turned, saved") << 1 << true << QStringLiteral("p00.jpg") << QSize(48, 64);
}

void TstSave::savesThePictureShownWhenItStarted()
{
    QFETCH(int, command);
    QFETCH(bool, turned);
    QFETCH(QString, target);
    QFETCH(QSize, savedSize);

    write(QStringLiteral("p00.jpg"), QSize(64, 48));
    write(QStringLiteral("p01.jpg"), QSize(32, 24));
    // Read before the command, as the save may replace this very file.
    const QByteArray own = contents(path(QStringLiteral("p00.jpg")));
    openFolder();
    if (turned)
        fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    // While the dialog is open the view moves on to the next photo.
    fixture->box->whileOpen = [this] {
        select(QStringLiteral("p01.jpg"));
        browser->ListBox1Click(browser->ListBox1);
    };

    answer(path(target), 1);
    if (command == 1)
        browser->Save1Click(nullptr);
    else
        browser->Save2Click(nullptr);
    const QByteArray saved = contents(path(target));
    // An unturned photo is copied byte for byte; a turned one can be compared by its size alone
    // here.
    if (!turned)
        QCOMPARE(saved, own);
    QCOMPARE(decodeJpeg(saved, 1).value_or(QImage()).size(), savedSize);
}

// A typed extension that fits the kind chosen keeps its spelling, whatever the case. Any other is
// replaced by the kind's own extension in lower case.
void TstSave::cameraNamesKeepTheirSpelling_data()
{
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("target");
    const QString camera = QStringLiteral("IMG_0001.JPG");
    QTest::newRow("save under its own name") << 1 << camera << 0 << camera;
    QTest::newRow("save, no extension typed")
        << 1 << QStringLiteral("IMG_0002") << 0 << QStringLiteral("IMG_0002.jpg");
    QTest::newRow("save, another kind typed")
        << 1 << QStringLiteral("IMG_0002.BMP") << 0 << QStringLiteral("IMG_0002.jpg");
    QTest::newRow("save as JPG, upper case typed")
        << 2 << QStringLiteral("copy.JPG") << 1 << QStringLiteral("copy.JPG");
    QTest::newRow("save as JPEG, mixed case typed")
        << 2 << QStringLiteral("copy.Jpeg") << 2 << QStringLiteral("copy.Jpeg");
    // JPG and JPEG are different kinds, so even this extension does not fit the entry chosen.
    QTest::newRow("save as JPEG, JPG typed: a new kind")
        << 2 << QStringLiteral("copy.JPG") << 2 << QStringLiteral("copy.jpeg");
    QTest::newRow("save as BMP, JPG typed: a new kind")
        << 2 << QStringLiteral("copy.JPG") << 3 << QStringLiteral("copy.bmp");
}

void TstSave::cameraNamesKeepTheirSpelling()
{
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, target);

    const QString camera = QStringLiteral("IMG_0001.JPG");
    // Written with the format given, since write() would pass on the upper-case suffix.
    BrowserFixture::writeFile(path(camera), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    openFolder();
    // The turn makes a photo saved over itself differ from the original: 48 x 64 instead of 64 x
    // 48.
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(typed), filterIndex);
    if (command == 1)
        browser->Save1Click(nullptr);
    else
        browser->Save2Click(nullptr);
    QCOMPARE(written, QStringList {path(target)});
    QStringList expected {camera, target};
    // Saving under the own name leaves one file, not two. This matters where IMG_0001.JPG and
    // IMG_0001.jpg are different files, since a changed spelling would leave both.
    expected.removeDuplicates();
    // Sorted like the folder listing, with upper case before lower case.
    expected.sort();
    QCOMPARE(QDir(folder->path()).entryList(QDir::Files, QDir::Name), expected);
    // Saved under its own name the photo is replaced by the turned one.
    if (target == camera)
        QCOMPARE(decodeJpeg(contents(path(camera)), 1).value_or(QImage()).size(), QSize(48, 64));
    // The save dialog alone: a file saved under its own name, or under a new one, raises no
    // question.
    QCOMPARE(fixture->box->shown().size(), 1);
}

// The question concerns a file other than the one shown. Saving over the shown file is what the
// user asked for, so it goes without one.
void TstSave::replacingAnotherFileAsks_data()
{
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("replaced");
    QTest::newRow("save as onto another file, Yes")
        << 2 << QStringLiteral("other.jpg") << int(Dialogs::Yes) << true;
    QTest::newRow("save as onto another file, No")
        << 2 << QStringLiteral("other.jpg") << int(Dialogs::No) << false;
    // "other" has no extension and names no file as typed. The question must be asked about
    // other.jpg, the name after the extension is added.
    QTest::newRow("save onto another file, No")
        << 1 << QStringLiteral("other") << int(Dialogs::No) << false;
    QTest::newRow("save under its own name") << 1 << QStringLiteral("p.jpg") << 0 << true;
    QTest::newRow("save as under its own name") << 2 << QStringLiteral("p") << 0 << true;
}

void TstSave::replacingAnotherFileAsks()
{
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    write(QStringLiteral("other.jpg"), QSize(16, 12));
    write(QStringLiteral("p.jpg"), QSize(64, 48));
    openFolder();
    select(QStringLiteral("p.jpg"));
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    // Taken after the turn, which must not have changed the file yet.
    const auto before = everything(folder->path());
    const QString target = typed.contains(u'.') ? typed : typed + QStringLiteral(".jpg");

    if (answer != 0)
        fixture->box->boxAnswers.push_back(answer);
    // The local variable `answer` hides the method of the same name, hence this->.
    this->answer(path(typed), 1);
    if (command == 1)
        browser->Save1Click(nullptr);
    else
        browser->Save2Click(nullptr);
    const QStringList asked = fixture->box->texts(QStringLiteral("box"));
    if (answer == 0) {
        QCOMPARE(asked, QStringList());
    } else {
        // The path in the question is the full one, with the extension added.
        QCOMPARE(asked,
            QStringList {QStringLiteral("   Файл ") + path(target)
                + QStringLiteral(" уже существует.\n Заменить его?")});
        // The question comes after the save dialog, so it is the last window shown.
        const ScriptedDialogs::Shown &box = fixture->box->shown().constLast();
        QCOMPARE(box.caption, QStringLiteral("Вопрос?"));
        // Enter must not replace a file, so No is the default button.
        QCOMPARE(box.buttons, Dialogs::Buttons::YesNoDefaultNo);
    }
    if (replaced) {
        QCOMPARE(written, QStringList {path(target)});
        // The size of the turned p.jpg; the file that was there before had 16 x 12.
        QCOMPARE(decodeJpeg(contents(path(target)), 1).value_or(QImage()).size(), QSize(48, 64));
    } else {
        QVERIFY(written.isEmpty());
        QCOMPARE(everything(folder->path()), before);
        // Nothing happened: the turned photo is still shown.
        QCOMPARE(browser->ListBox1->currentItem()->text(), QStringLiteral("p.jpg"));
        QCOMPARE(browser->Image1->picture().image.size(), QSize(48, 64));
    }
}

// The saved file is selected if the list has it. If it went into another folder, or the browser's
// filter hides its kind, the first file is shown instead.
void TstSave::savedFileIsShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex"); // of the dialog
    QTest::addColumn<int>("fileFilter"); // of the browser
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QSize>("shownSize");
    // The 64 x 48 photo turned to the right and written whole.
    QTest::newRow("into the folder shown")
        << QStringLiteral("copy") << 3 << 0 << QStringLiteral("copy.bmp") << QSize(48, 64);
    QTest::newRow("into another folder: the first file")
        << QStringLiteral("sub/copy") << 3 << 0 << QStringLiteral("0first.jpg") << QSize(8, 6);
    // With the browser's filter 2 the new .bmp does not get into the list.
    QTest::newRow("a kind the filter hides: the first file")
        << QStringLiteral("copy") << 3 << 2 << QStringLiteral("0first.jpg") << QSize(8, 6);
}

void TstSave::savedFileIsShown()
{
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(int, fileFilter);
    QFETCH(QString, shown);
    QFETCH(QSize, shownSize);

    write(QStringLiteral("0first.jpg"), QSize(8, 6));
    write(QStringLiteral("p.jpg"), QSize(64, 48));
    write(QStringLiteral("z.jpg"), QSize(16, 12));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("sub")));
    openFolder();
    // The filter is set before the file is selected, since a new filter fills the list anew.
    browser->FilterComboBox1->setCurrentIndex(fileFilter);
    select(QStringLiteral("p.jpg"));
    browser->ListBox1Click(browser->ListBox1);
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(typed), filterIndex);
    browser->Save2Click(nullptr);
    QCOMPARE(written, QStringList {path(typed + QStringLiteral(".bmp"))});
    QCOMPARE(browser->ListBox1->currentItem()->text(), shown);
    QCOMPARE(browser->Image1->picture().image.size(), shownSize);
    // The folder stored is the one the browser shows, even when the file went into "sub".
    QCOMPARE(fixture->form->ReadSettingString(QStringLiteral("filedir")), folder->path());
}

// The files fail at different stages: one by the size in its header, one by the memory it would
// need, others when their data is decoded. To the user they are alike: one message, and nothing
// left to act on.
void TstSave::aFileThatCannotBeShownIsLeftAlone_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("kind"); // as the message names it

    const QString jpeg = QStringLiteral("jpg(jpeg)");
    const QList<std::tuple<const char *, QString, QByteArray, QString>> files {
        {"JPEG beyond the pixel bound", QStringLiteral("b.jpg"),
            hostile::baselineJpeg(QSize(65500, 65500)), jpeg},
        {"progressive JPEG beyond the decoder's memory", QStringLiteral("b.jpg"),
            hostile::progressiveJpeg(QSize(16384, 16384), hostile::Sampling::Full), jpeg},
        {"JPEG whose data does not decode", QStringLiteral("b.jpg"),
            BrowserFixture::undecodableJpeg(), jpeg},
        {"bitmap that is text", QStringLiteral("b.bmp"), QByteArray("not a picture"),
            QStringLiteral("bmp")},
        {"icon that is text", QStringLiteral("b.ico"), QByteArray("not a picture"),
            QStringLiteral("ico")},
    };
    // The same files go through the photo view and the slides, each row named after both.
    for (const int mode : {0, 1}) {
        for (const auto &[row, name, bytes, kind] : files)
            QTest::addRow("%s, %s", mode == 0 ? "photo" : "slides", row)
                << mode << name << bytes << kind;
    }
    // Behind the panorama only a JPEG's header is read.
    QTest::newRow("panorama, JPEG beyond the pixel bound")
        << 2 << QStringLiteral("b.jpg") << hostile::baselineJpeg(QSize(65500, 65500)) << jpeg;
}

// The picture shown before must not pass for a file that could not be
// shown: saved, it would overwrite that file with another photo.
void TstSave::aFileThatCannotBeShownIsLeftAlone()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, kind);

    // A good photo comes first in the list, so there is an earlier picture that could be mistaken
    // for the bad file.
    write(QStringLiteral("a.jpg"), QSize(64, 48));
    BrowserFixture::writeFile(path(name), bytes);
    // Taken before the browser opens, so that even showing the file must leave the folder
    // untouched.
    const auto before = everything(folder->path());
    openFolder(mode);
    QCOMPARE(browser->ListBox1->currentRow(), 0);
    // The photo view takes the way of the reading ahead, where the failure happens before the user
    // gets to the file; the other modes select it directly. Both must end the same way.
    if (mode == 0) {
        // Stepped onto, with the file read ahead while a.jpg was shown.
        browser->readNextAhead();
        QVERIFY(browser->Step(1));
    } else {
        select(name);
    }
    QCOMPARE(browser->ListBox1->currentItem()->text(), name);
    // One message, not one for the reading ahead and another for the showing.
    QCOMPARE(
        fixture->box->texts(QStringLiteral("box")), QStringList {unreadable(path(name), kind)});
    QVERIFY(browser->Image1->picture().isEmpty());
    // The list stands on the bad file while the view has no picture of it. This difference is what
    // keeps the commands off.
    QVERIFY(!browser->showsCurrentFile());
    TForm1 &form = *fixture->form;
    QVERIFY(!browser->Save1->isEnabled() && !form.Save1->isEnabled());
    QVERIFY(!form.SpeedButton4->isEnabled() && !form.CopyClipBoard2->isEnabled());
    // The message asks for the file to be deleted.
    QCOMPARE(form.Delete1->isEnabled(), mode != 2);

    // Save, save as, copy and the turns find nothing of the file to act on.
    QImage marker(3, 3, QImage::Format_RGB32);
    // The marker is 3 x 3, a size no picture here has, so a copy to the clipboard would be
    // noticed.
    marker.fill(Qt::magenta);
    QGuiApplication::clipboard()->setImage(marker);
    // The answers are there in case a dialog does open: the save would then run and change the
    // folder.
    answer(path(name));
    browser->Save1Click(nullptr);
    answer(path(name), 1);
    // The handlers are called directly, past the disabled menu items, so each must check for
    // itself that there is a picture.
    form.Save2Click(nullptr);
    form.CopyClipBoard2Click(nullptr);
    form.Right1Click(nullptr);
    form.TurnClick(nullptr);
    QVERIFY(fixture->box->saveDialogs.isEmpty());
    QVERIFY(written.isEmpty());
    QCOMPARE(everything(folder->path()), before);
    QCOMPARE(QGuiApplication::clipboard()->image().size(), marker.size());
    QVERIFY(browser->Image1->picture().isEmpty());
    // A turn must not leave a bitmap behind either, as a later save would write it.
    QVERIFY(browser->RotatedBitmap.isNull());
    QCOMPARE(fixture->box->shown().size(), 1);
    // The answers were not used up and are removed.
    fixture->box->saveAnswers.clear();

    // The next picture shown is that file's own, and brings them back.
    select(QStringLiteral("a.jpg"));
    // In the panorama the file does not count as shown even when it is good, so the commands stay
    // off there.
    QCOMPARE(browser->showsCurrentFile(), mode != 2);
    QCOMPARE(form.Save1->isEnabled(), mode != 2);
}

// The folder can vanish before the command starts, when no dialog may open, or while the dialog is
// open, when the answer already given must be refused.
void TstSave::aFolderGoneIsNotSavedIntoItsParent_data()
{
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<bool>("whileOpen"); // gone while the dialog is open, else before
    QTest::newRow("save, gone before") << 1 << false;
    QTest::newRow("save as, gone before") << 2 << false;
    QTest::newRow("save, gone while the dialog is open") << 1 << true;
    QTest::newRow("save as, gone while the dialog is open") << 2 << true;
}

// A folder moved away under the browser: the save dialog would fall back to
// the folder above it, where another photo of the same name lives.
void TstSave::aFolderGoneIsNotSavedIntoItsParent()
{
    QFETCH(int, command);
    QFETCH(bool, whileOpen);

    // The photo above has the same name as the one in the album but another size and other bytes,
    // so a wrong write would be seen.
    write(QStringLiteral("b.jpg"), QSize(32, 24));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("album")));
    write(QStringLiteral("album/b.jpg"), QSize(64, 48));
    const QByteArray parentPhoto = contents(path(QStringLiteral("b.jpg")));
    const QByteArray albumPhoto = contents(path(QStringLiteral("album/b.jpg")));
    openFolder(0, path(QStringLiteral("album")));
    QVERIFY(browser->showsCurrentFile());

    // Once, at the first window that opens.
    const auto moveAway = [this] {
        if (QFileInfo::exists(path(QStringLiteral("album"))))
            QVERIFY(QDir(folder->path()).rename(QStringLiteral("album"), QStringLiteral("moved")));
    };
    if (whileOpen) {
        fixture->box->whileOpen = moveAway;
        answer(path(QStringLiteral("album/b.jpg")), 1);
    } else {
        moveAway();
        // Where the dialog, opening on the folder above, would point.
        answer(path(QStringLiteral("b.jpg")), 1);
        // Even the question about replacing is answered with Yes, so that a save into the parent
        // folder would go all the way and be caught.
        fixture->box->boxAnswers.push_back(Dialogs::Yes);
    }
    if (command == 1)
        fixture->form->Save1Click(nullptr);
    else
        fixture->form->Save2Click(nullptr);
    // The hook must not run for windows that open after this point.
    fixture->box->whileOpen = nullptr;

    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    // With the folder gone beforehand the command must fail before it opens a dialog.
    QCOMPARE(fixture->box->saveDialogs.size(), whileOpen ? 1 : 0);
    QVERIFY(written.isEmpty());
    // The list has no "album": the folder must not be created again just to have somewhere to
    // write.
    QCOMPARE(everything(folder->path()).keys(),
        (QStringList {path(QStringLiteral("b.jpg")), path(QStringLiteral("moved")),
            path(QStringLiteral("moved/b.jpg"))}));
    QCOMPARE(contents(path(QStringLiteral("b.jpg"))), parentPhoto);
    QCOMPARE(contents(path(QStringLiteral("moved/b.jpg"))), albumPhoto);
}

// A save that first writes to a temporary file cannot simply lengthen the target's name: at 255
// bytes there is no room for one more, and at 249 and 252 for just a few.
void TstSave::longNamesAreSaved_data()
{
    QTest::addColumn<QString>("name");
    // The longest names a Linux file system takes are 255 bytes.
    for (const int bytes : {249, 252, 255})
        QTest::addRow("%d bytes", bytes) << QString(bytes - 4, u'n') + QStringLiteral(".jpg");
    // The limit counts bytes, not characters. A Cyrillic letter takes two in UTF-8, so 125 of them
    // and "a.jpg" make 250 + 5 = 255.
    QTest::newRow("255 bytes, Cyrillic") << QString(125, u'ф') + QStringLiteral("a.jpg");
}

// A turned photo of a name as long as the file system allows is saved over
// itself like any other.
void TstSave::longNamesAreSaved()
{
    QFETCH(QString, name);
    // Guards the rows themselves: a longer name would fail for another reason than the one tested.
    QCOMPARE(QFile::encodeName(name).size() <= 255, true);
    write(name, QSize(64, 48));
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(name));
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
    QCOMPARE(written, QStringList {path(name)});
    QCOMPARE(decodeJpeg(contents(path(name)), 1).value_or(QImage()).size(), QSize(48, 64));
    // The photo is the only entry left, so no temporary file with a shortened name stays behind.
    QCOMPARE(everything(folder->path()).keys(), QStringList {path(name)});
}

void TstSave::turnRightThenSave_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("untagged") << 0;
    QTest::newRow("phone portrait, tag 6") << 6;
    QTest::newRow("tag 8") << 8;
}

void TstSave::turnRightThenSave()
{
    QFETCH(int, orientation);
    const QByteArray uprightJpeg = BrowserFixture::pictureBytes(QSize(64, 48), "jpg");
    // An orientation of 0 is passed on as 1, for which cameraFile() takes the upright JPEG as it
    // is.
    const QByteArray original = cameraFile(uprightJpeg, orientation ? orientation : 1);
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), original);
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    answer(path(QStringLiteral("p.jpg")));
    browser->Save1Click(nullptr);

    QVERIFY(fixture->box->texts(QStringLiteral("message")).isEmpty());
    const QByteArray saved = contents(path(QStringLiteral("p.jpg")));
    // The turn is applied to the upright picture, whatever the tag. With tag 6 the saved file must
    // therefore hold the turn for the tag and the user's turn together.
    const QByteArray expected = turboTransform(uprightJpeg, TJXOP_ROT90);
    QCOMPARE(decodeJpeg(saved, 1).value(), decodeJpeg(expected, 1).value());
    // The blocks were moved, so the tag must now say upright, or viewers would turn the photo
    // again.
    checkMetadataKept(saved, original);
    // The check the description names, where the tool is at hand.
    const QString jpegtran = QStandardPaths::findExecutable(QStringLiteral("jpegtran"));
    // Without the tool this part is left out and the test still passes.
    if (!jpegtran.isEmpty()) {
        BrowserFixture::writeFile(path(QStringLiteral("upright.bin")), uprightJpeg);
        QProcess run;
        run.start(jpegtran,
            {QStringLiteral("-rotate"), QStringLiteral("90"), path(QStringLiteral("upright.bin"))});
        // False as well when the tool cannot be started. The turned JPEG arrives on its standard
        // output.
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(decodeJpeg(saved, 1).value(), decodeJpeg(run.readAllStandardOutput(), 1).value());
    }
}

// All eight orientations are covered, the mirrored ones included. The remaining rows change one
// thing at a time: the byte order, the direction of the turn, the target's kind, or whether the
// tag is obeyed.
void TstSave::turnedJpegIsTurnedWithoutLoss_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("upright");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<QString>("toKind");
    for (int orientation = 1; orientation <= 8; ++orientation)
        QTest::addRow("tag %d, turned right", orientation)
            << orientation << true << 90 << false << QStringLiteral("JPG");
    QTest::newRow("tag 6, MM, turned left, as JPEG")
        << 6 << true << 270 << true << QStringLiteral("JPEG");
    QTest::newRow("tag 3, turned over") << 3 << true << 180 << false << QStringLiteral("JPG");
    // With the tag not applied the user turned the stored picture.
    QTest::newRow("tag 6 not applied, turned right")
        << 6 << false << 90 << false << QStringLiteral("JPG");
}

void TstSave::turnedJpegIsTurnedWithoutLoss()
{
    QFETCH(int, orientation);
    QFETCH(bool, upright);
    QFETCH(int, turn);
    QFETCH(bool, bigEndian);
    QFETCH(QString, toKind);
    const QByteArray uprightJpeg = BrowserFixture::pictureBytes(QSize(64, 48), "jpg");
    const QByteArray original = cameraFile(uprightJpeg, orientation, bigEndian);
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), original);
    openFolder();
    // What the user saw: the turn of the upright picture, or of the stored
    // one when the tag was not applied.
    const QByteArray seenFrom
        = upright ? uprightJpeg : storedJpegForOrientation(uprightJpeg, orientation);
    // The turn is counted clockwise, so 270 is a turn to the left.
    const int op = turn == 90 ? TJXOP_ROT90 : turn == 180 ? TJXOP_ROT180 : TJXOP_ROT270;
    const QByteArray expected = turboTransform(seenFrom, op);
    QVERIFY(!expected.isEmpty());
    // What the view would hand over: the file, its format, the picture as turned, the turn,
    // whether the tag was obeyed, and the identity of the file. The identity is taken while the
    // file is unchanged, since a save checks it before writing.
    const ShownFile from {path(QStringLiteral("p.jpg")), formatOfKind(QStringLiteral("JPG")),
        Picture::bitmap(decodeJpeg(expected, 1).value()), turn, upright,
        fileIdentity(path(QStringLiteral("p.jpg")))};

    // Saved as JPG the photo replaces itself; saved as JPEG it goes to a second file, and the
    // original stays.
    const QString target
        = path(toKind == u"JPG" ? QStringLiteral("p.jpg") : QStringLiteral("q.jpeg"));
    browser->WritePicture(from, toKind, target);
    QVERIFY(fixture->box->shown().isEmpty());
    const QByteArray saved = contents(target);
    // The same blocks as a lossless turn of what was seen: the same pixels.
    QCOMPARE(decodeJpeg(saved, 1).value(), decodeJpeg(expected, 1).value());
    // The metadata is carried over from the original in both byte orders, with the tag alone set
    // to upright.
    checkMetadataKept(saved, original);
}

// When the blocks cannot be moved whole, the turn is written into the EXIF tag. That needs a tag
// that can be changed or a file without an EXIF block, and a view that obeys tags; otherwise the
// picture is encoded again.
void TstSave::raggedSizeIsTurnedByItsTag_data()
{
    QTest::addColumn<int>("orientation"); // 0: an Exif block without the tag
    QTest::addColumn<bool>("exif");
    QTest::addColumn<bool>("upright");
    QTest::addColumn<int>("turn");
    QTest::addColumn<bool>("tagged"); // or encoded anew
    QTest::newRow("tag 6, turned right") << 6 << true << true << 90 << true;
    QTest::newRow("tag 1, turned over") << 1 << true << true << 180 << true;
    QTest::newRow("tag 8, turned left") << 8 << true << true << 270 << true;
    QTest::newRow("tag 3, turned right: a mirror-free lay") << 3 << true << true << 90 << true;
    QTest::newRow("no Exif block: one is added") << 1 << false << true << 90 << true;
    QTest::newRow("Exif without the tag: encoded") << 0 << true << true << 90 << false;
    // The user has switched the tags off, so a turn stored in the tag would not be seen in this
    // view.
    QTest::newRow("tags not obeyed: encoded") << 1 << true << false << 270 << false;
}

void TstSave::raggedSizeIsTurnedByItsTag()
{
    QFETCH(int, orientation);
    QFETCH(bool, exif);
    QFETCH(bool, upright);
    QFETCH(int, turn);
    QFETCH(bool, tagged);
    // Neither side a whole number of blocks: no lay but the transposition
    // keeps the edge pixels when the blocks are moved.
    const QImage uprightPicture = BrowserFixture::quadrants(QSize(1001, 751));
    // Orientation 0 stands for a missing tag, and such a photo is stored upright, as with 1.
    const QByteArray storedJpeg
        = encodeJpeg(storedForOrientation(uprightPicture, qMax(orientation, 1))).value();
    ExifFields fields = kCamera;
    fields.orientation = orientation;
    const QByteArray metadata = xmpSegment() + iccSegment();
    // XMP and ICC are present in both cases, so "no Exif block" does not mean a file without
    // metadata.
    const QByteArray original
        = withMarkers(storedJpeg, exif ? jpegMarker(0xE1, exifBody(fields)) + metadata : metadata);
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), original);
    openFolder();
    // A positive angle turns clockwise on the screen; by 90 degrees 1001 x 751 becomes 751 x 1001.
    const QImage seen = uprightPicture.transformed(QTransform().rotate(turn));
    const ShownFile from {path(QStringLiteral("p.jpg")), formatOfKind(QStringLiteral("JPG")),
        Picture::bitmap(seen), turn, upright, fileIdentity(path(QStringLiteral("p.jpg")))};

    browser->WritePicture(from, QStringLiteral("JPG"), path(QStringLiteral("p.jpg")));
    // Not an error: nothing is said.
    QVERIFY(fixture->box->shown().isEmpty());
    const QByteArray saved = contents(path(QStringLiteral("p.jpg")));
    QImage back = decodeJpeg(saved, 1).value();
    if (tagged) {
        // The pixels untouched, the lay seen written into the tag.
        QCOMPARE(back, decodeJpeg(original, 1).value());
        QImage spare;
        // Applies the saved tag to the saved pixels, as a viewer would. From here on `back` is
        // comparable with `seen` whichever way the file was written.
        QVERIFY(orientInPlace(back, readExifOrientation(saved).value, spare));
        if (exif) {
            QCOMPARE(saved.size(), original.size());
            qsizetype differing = 0;
            for (qsizetype i = 0; i < saved.size(); ++i)
                differing += saved[i] != original[i];
            // The orientation is a two-byte number changed where it stands: the file keeps its
            // length and no more than those two bytes may differ.
            QVERIFY(differing <= 2);
        } else {
            // The new EXIF block comes first and is skipped; the original segments follow
            // unchanged.
            QCOMPARE(metadataSegments(saved).mid(1), metadataSegments(original));
        }
    } else {
        QVERIFY(baselineQuality90(saved));
        // The new encoding holds the pixels as seen, so a tag that is present has to say upright.
        checkMetadataKept(saved, original);
    }
    QCOMPARE(back.size(), seen.size()); // no edge pixel dropped
    // Two pixels in from each corner, to check the direction of the turn and not just the size.
    for (const QPoint corner : {QPoint(2, 2), QPoint(seen.width() - 3, 2),
             QPoint(2, seen.height() - 3), QPoint(seen.width() - 3, seen.height() - 3)})
        QVERIFY(near(back.pixel(corner), seen.pixel(corner)));
}

// Four orientations by three turns, each with two preview sizes: 128 x 96 divides evenly into
// blocks of 16, while 160 x 120 does not, as 120 / 16 is 7.5.
void TstSave::turnedPhotoKeepsItsPreviewAlongside_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("turn");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("preview");
    for (const int orientation : {1, 3, 6, 8}) {
        for (const int turn : {90, 180, 270}) {
            const QByteArray lay
                = "tag " + QByteArray::number(orientation) + ", " + QByteArray::number(turn);
            QTest::newRow(lay + ": preview moved whole")
                << orientation << turn << QSize(64, 48) << QSize(128, 96);
            QTest::newRow(lay + ": preview encoded anew")
                << orientation << turn << QSize(64, 48) << QSize(160, 120);
        }
    }
    // Here the photo's own blocks stay where they are and its tag changes, so the preview must fit
    // that new tag and not an upright one.
    QTest::newRow("ragged photo, turned by its tag")
        << 6 << 90 << QSize(1001, 751) << QSize(160, 120);
}

void TstSave::turnedPhotoKeepsItsPreviewAlongside()
{
    QFETCH(int, orientation);
    QFETCH(int, turn);
    QFETCH(QSize, photo);
    QFETCH(QSize, preview);
    const QImage uprightPicture = BrowserFixture::quadrants(photo);
    const QByteArray storedJpeg
        = encodeJpeg(storedForOrientation(uprightPicture, orientation)).value();
    // The preview is stored in the same lay as the photo, as it shares the photo's tag.
    const QByteArray previewJpeg
        = encodeJpeg(storedForOrientation(BrowserFixture::quadrants(preview), orientation)).value();
    ExifFields fields = kCamera;
    fields.orientation = orientation;
    const QByteArray original = withMarkers(
        storedJpeg, jpegMarker(0xE1, exifBody(fields, CameraPreview {previewJpeg})) + xmpSegment());
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), original);
    openFolder();
    const QImage seen = uprightPicture.transformed(QTransform().rotate(turn));
    const ShownFile from {path(QStringLiteral("p.jpg")), formatOfKind(QStringLiteral("JPG")),
        Picture::bitmap(seen), turn, true, fileIdentity(path(QStringLiteral("p.jpg")))};

    browser->WritePicture(from, QStringLiteral("JPG"), path(QStringLiteral("p.jpg")));
    QVERIFY(fixture->box->shown().isEmpty());
    const QByteArray saved = contents(path(QStringLiteral("p.jpg")));
    // Gives the place of the preview within the saved file; without found() the offset and length
    // below would mean nothing.
    const ExifPreview where = readExifPreview(saved);
    QVERIFY(where.found());
    // Both stand as the saved file's tag says, as every viewer shows them.
    const int tag = readExifOrientation(saved).value;
    QImage spare;
    QImage savedPhoto = decodeJpeg(saved, 1).value();
    // One tag serves both pictures. If the photo were turned and the preview forgotten, they would
    // now stand differently.
    QVERIFY(orientInPlace(savedPhoto, tag, spare));
    QImage savedPreview
        = decodeJpeg(QByteArrayView(saved).sliced(where.offset, where.length), 1).value();
    QVERIFY(orientInPlace(savedPreview, tag, spare));
    QCOMPARE(savedPhoto.size(), seen.size());
    // Brought to the preview's size, so that the same point can be compared in both.
    const QImage small = savedPhoto.scaled(savedPreview.size());
    for (const QPointF at :
        {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        // A quarter and three quarters of each side give the centres of the four quadrants, far
        // from their blurred edges. For a preview of 120 x 160 the first point is (30, 40).
        const QPoint point(int(at.x() * small.width()), int(at.y() * small.height()));
        QVERIFY2(near(savedPreview.pixel(point), small.pixel(point)),
            qPrintable(QStringLiteral("at %1,%2").arg(point.x()).arg(point.y())));
    }
}

// Two sorts of damage: data that does not decode under a sound EXIF block, and a file cut off
// after 200 bytes.
void TstSave::turnOfADamagedJpegIsNotWritten_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<QString>("target");
    const QByteArray undecodable
        = withMarkers(BrowserFixture::undecodableJpeg(), jpegMarker(0xE1, exifBody(kCamera)));
    QTest::newRow("over itself") << undecodable << QStringLiteral("p.jpg");
    QTest::newRow("as another file") << undecodable << QStringLiteral("q.jpg");
    QTest::newRow("header only") << BrowserFixture::pictureBytes(QSize(64, 48), "jpg").left(200)
                                 << QStringLiteral("p.jpg");
}

void TstSave::turnOfADamagedJpegIsNotWritten()
{
    QFETCH(QByteArray, damaged);
    QFETCH(QString, target);
    write(QStringLiteral("p.jpg"), QSize(64, 48));
    openFolder();
    // The file was turned while whole, then damaged before the save.
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), damaged);
    const auto before = everything(folder->path());
    // The identity is read after the damage, so the file counts as the one shown. It is then the
    // damaged data, and not a changed file, that has to stop the save.
    const ShownFile from {path(QStringLiteral("p.jpg")), formatOfKind(QStringLiteral("JPG")),
        Picture::bitmap(browser->RotatedBitmap), 90, true,
        fileIdentity(path(QStringLiteral("p.jpg")))};

    browser->WritePicture(from, QStringLiteral("JPG"), path(target));
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    // The damage is found before the target is opened, so a good file there would not be lost.
    QVERIFY(written.isEmpty());
    QCOMPARE(everything(folder->path()), before);
}

// An unturned photo is copied from its file and a turned one has its stored blocks turned, so both
// depend on the file still being the one shown. The bitmap rows and the copies under a new name
// must be refused just the same.
void TstSave::aFileReplacedSinceItWasShownIsNotSaved_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("replacement"); // "link", "photo" or "same stamp"
    QTest::addColumn<bool>("turned");
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    const QString jpg = QStringLiteral("p.jpg");
    QTest::newRow("made a link to another photo, saved over itself")
        << jpg << QStringLiteral("link") << false << 1 << jpg << 0;
    QTest::newRow("turned, made a link to another photo, saved over itself")
        << jpg << QStringLiteral("link") << true << 1 << jpg << 0;
    QTest::newRow("replaced by another photo, saved over itself")
        << jpg << QStringLiteral("photo") << false << 1 << jpg << 0;
    QTest::newRow("turned, replaced by another photo, saved over itself")
        << jpg << QStringLiteral("photo") << true << 1 << jpg << 0;
    QTest::newRow("replaced by another photo, saved as a copy")
        << jpg << QStringLiteral("photo") << false << 2 << QStringLiteral("copy") << 1;
    QTest::newRow("turned, replaced by another photo, saved as a copy")
        << jpg << QStringLiteral("photo") << true << 2 << QStringLiteral("copy") << 2;
    QTest::newRow("replaced by another photo, saved as a bitmap")
        << jpg << QStringLiteral("photo") << false << 2 << QStringLiteral("copy") << 3;
    QTest::newRow("replaced by a photo of the same size and time")
        << jpg << QStringLiteral("same stamp") << false << 1 << jpg << 0;
    QTest::newRow("bitmap made a link to another picture")
        << QStringLiteral("p.bmp") << QStringLiteral("link") << false << 1
        << QStringLiteral("p.bmp") << 0;
    QTest::newRow("icon made a link to another icon")
        << QStringLiteral("p.ico") << QStringLiteral("link") << false << 1
        << QStringLiteral("p.ico") << 0;
}

// Another program puts another file, or a link to one, where the shown
// file was: what the user saw is not that file's, so nothing is written,
// neither over the file the name leads to now nor from it.
void TstSave::aFileReplacedSinceItWasShownIsNotSaved()
{
    QFETCH(QString, shown);
    QFETCH(QString, replacement);
    QFETCH(bool, turned);
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);

    const QString kind = QFileInfo(shown).suffix();
    write(shown, QSize(64, 48));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("other")));
    // The file the link will lead to, of the same kind and with a size of its own. It stands in
    // for a photo elsewhere that a save through the link would overwrite.
    const QString victim = path(QStringLiteral("other/v.") + kind);
    write(QStringLiteral("other/v.") + kind, QSize(32, 24));
    openFolder();
    // Makes sure that the first picture was really shown before it is exchanged.
    QVERIFY(browser->showsCurrentFile());
    if (turned)
        fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    if (replacement == u"link") {
        QVERIFY(QFile::remove(path(shown)));
        QVERIFY(QFile::link(victim, path(shown)));
    } else if (replacement == u"photo") {
        // The new photo has another size, so its length and time may give it away; the next case
        // takes away that help.
        write(shown, QSize(40, 30));
    } else {
        // Another file of the same size and time renamed into its place:
        // only where it lives tells it apart.
        QByteArray other = contents(path(shown));
        // One changed byte near the end keeps the length and makes the contents differ, so an
        // unwanted write would be seen in the snapshot.
        other[other.size() - 10] = char(other[other.size() - 10] ^ 0x55);
        BrowserFixture::writeFile(path(QStringLiteral("new.tmp")), other);
        QVERIFY(BrowserFixture::sameTime(path(QStringLiteral("new.tmp")), path(shown)));
        // The system's rename() puts the file in place of the existing one, which QFile::rename()
        // refuses to do.
        QCOMPARE(::rename(QFile::encodeName(path(QStringLiteral("new.tmp"))).constData(),
                     QFile::encodeName(path(shown)).constData()),
            0);
    }
    // Taken after the exchange: from here on nothing may change, neither the new file nor the one
    // behind the link.
    const auto before = everything(folder->path());

    answer(path(typed), filterIndex);
    if (command == 1)
        browser->Save1Click(nullptr);
    else
        browser->Save2Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kWriteFailed});
    QVERIFY(written.isEmpty());
    QCOMPARE(everything(folder->path()), before);
    // A save that replaced the link by a regular file would leave the victim whole and still be
    // wrong.
    QCOMPARE(QFileInfo(path(shown)).isSymLink(), replacement == u"link");
}

// A link that was the shown file when it was shown is saved as ever: the
// photo it leads to is replaced, and the link stays.
void TstSave::aLinkShownAsSuchIsSavedThroughIt()
{
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("other")));
    write(QStringLiteral("other/v.jpg"), QSize(64, 48));
    // The link exists before the folder is opened, so the file identified at showing time is the
    // one behind it.
    QVERIFY(QFile::link(path(QStringLiteral("other/v.jpg")), path(QStringLiteral("p.jpg"))));
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(QStringLiteral("p.jpg")));
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
    // Writing a new file and renaming it onto the link's own name would have removed the link.
    QVERIFY(QFileInfo(path(QStringLiteral("p.jpg"))).isSymLink());
    QCOMPARE(decodeJpeg(contents(path(QStringLiteral("other/v.jpg"))), 1).value_or(QImage()).size(),
        QSize(48, 64));
}

// Tag 6 asks for a quarter turn to the right, and one more makes a half turn, which is tag 3. From
// tag 1 a single quarter turn gives tag 6. Where the blocks can be moved, both places say 1.
void TstSave::xmpOrientationIsSavedWithTheTag_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("saved"); // the orientation both say afterwards
    QTest::newRow("blocks moved: upright") << QSize(64, 48) << 6 << 1;
    QTest::newRow("blocks moved from upright: upright") << QSize(64, 48) << 1 << 1;
    // Neither side a whole number of blocks: the turn goes into the tags.
    QTest::newRow("ragged, tag 6 turned right: 3") << QSize(1001, 751) << 6 << 3;
    QTest::newRow("ragged, tag 1 turned right: 6") << QSize(1001, 751) << 1 << 6;
}

// A phone writes the orientation into its XMP packet too: a program that
// reads XMP must find there what the EXIF tag says after a lossless save.
void TstSave::xmpOrientationIsSavedWithTheTag()
{
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    QFETCH(int, saved);
    const QByteArray digit = QByteArray::number(orientation);
    // The orientation stands in the packet twice, as an attribute and as an element, since XMP
    // allows either form. Both must be changed.
    const QByteArray packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                              "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                              "<rdf:Description xmlns:tiff='http://ns.adobe.com/tiff/1.0/' "
                              "tiff:Orientation=\""
        + digit + "\"><tiff:Orientation>" + digit
        + "</tiff:Orientation></rdf:Description></rdf:RDF></x:xmpmeta>";
    // The length of 29 is given so that the zero byte ending the 28 characters of the identifier
    // is kept.
    const QByteArray xmp
        = jpegMarker(0xE1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + packet);
    ExifFields fields = kCamera;
    fields.orientation = orientation;
    const QImage upright = BrowserFixture::quadrants(size);
    const QByteArray original
        = withMarkers(encodeJpeg(storedForOrientation(upright, orientation)).value(),
            jpegMarker(0xE1, exifBody(fields)) + xmp);
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), original);
    openFolder();
    fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    answer(path(QStringLiteral("p.jpg")));
    browser->Save1Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
    const QByteArray file = contents(path(QStringLiteral("p.jpg")));
    QCOMPARE(readExifOrientation(file).value, saved);
    const QByteArray savedDigit = QByteArray::number(saved);
    const QList<QByteArray> segments = metadataSegments(file);
    // EXIF and XMP, no more: the old packet must not stay beside a new one.
    QCOMPARE(segments.size(), 2);
    // The quotes and brackets belong to the search, so that other digits in the packet, such as
    // those of the version numbers, are left alone. The rest of the packet must stay byte for
    // byte.
    QCOMPARE(segments.constLast(),
        QByteArray(xmp)
            .replace("\"" + digit + "\"", "\"" + savedDigit + "\"")
            .replace(">" + digit + "<", ">" + savedDigit + "<"));
}

void TstSave::aPhotoSavedUnturnedKeepsWhatFollowsItsPicture_data()
{
    QTest::addColumn<int>("command"); // 1 save, 2 save as
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::newRow("over itself") << 1 << QStringLiteral("p.jpg") << 0;
    QTest::newRow("as a copy") << 2 << QStringLiteral("copy.jpg") << 1;
    QTest::newRow("as a copy, JPEG") << 2 << QStringLiteral("copy.jpeg") << 2;
}

// A phone writes a motion photo's video after the picture's end: the view
// holds the picture alone, yet a photo saved unturned is written byte for
// byte as its file holds it.
void TstSave::aPhotoSavedUnturnedKeepsWhatFollowsItsPicture()
{
    QFETCH(int, command);
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    const QByteArray picture = BrowserFixture::pictureBytes(QSize(64, 48), "jpg");
    // The bytes begin with zeros, so the length of 12 must be given: four bytes and eight letters.
    // The literal is split because the f would otherwise be read as another hex digit of \x18.
    QByteArray video("\0\0\0\x18"
                     "ftypmp42",
        12);
    // A long run of bytes that is the same in every run of the test and does not just repeat one
    // value.
    for (int i = 0; i < 200000; ++i)
        video += char((i * 131 + i / 7) & 0xFF);
    const QByteArray file = picture + video;
    BrowserFixture::writeFile(path(QStringLiteral("p.jpg")), file);
    openFolder();
    // The view's copy ends with the picture, so a save that wrote these bytes would lose the video
    // without any error.
    QCOMPARE(browser->Image1->picture().fileBytes, picture);

    answer(path(typed), filterIndex);
    if (command == 1)
        browser->Save1Click(nullptr);
    else
        browser->Save2Click(nullptr);
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList());
    QCOMPARE(written, QStringList {path(typed)});
    QCOMPARE(contents(path(typed)), file);
    // Saving a copy must leave the original whole, and saving over itself must give back the same
    // bytes.
    QCOMPARE(contents(path(QStringLiteral("p.jpg"))), file);
}

QTEST_MAIN(TstSave)
#include "tst_save.moc"
