// The picture preview of the save dialog: the file pointed at, read with
// the program's readers and fitted to the preview; nothing for a file that
// cannot be read. A camera's photo looks as in the view: upright by its tag
// (as the view's setting says) and in sRGB.
#include "dialogs/picturepreview.h"
#include "imaging/jpegcodec.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "support/taggedjpeg.h"
#include "widgets/folderlist.h"

#include <QAction>
#include <QColorSpace>
#include <QColorTransform>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {
const QSize kUpright(64, 48); // whole blocks, so a camera's lossless lay fits

// A photo as a camera tags it: its blocks laid as `orientation` says, so
// that shown upright it is the four quadrants again.
QByteArray taggedPhoto(int orientation)
{
    const QByteArray upright = encodeJpeg(BrowserFixture::quadrants(kUpright), 95).value();
    ExifFields fields;
    fields.orientation = orientation;
    fields.bigEndian = orientation % 2 == 0;
    return withExif(storedJpegForOrientation(upright, orientation), fields);
}

// The four corners, top left, top right, bottom left, bottom right.
QString corners(const QImage &image)
{
    return quadrantCorners(image, 2);
}
} // namespace

class TstSavePreview : public QObject {
    Q_OBJECT
private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }

    void showsTheFilePointedAt_data();
    void showsTheFilePointedAt();
    void showsTheNameItOpensWith();
    void taggedPhotoStandsAsInTheView_data();
    void taggedPhotoStandsAsInTheView();
    void profiledPhotoInSrgb();
    void saveDialogFollowsTheViewSetting();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> folder;
};

void TstSavePreview::showsTheFilePointedAt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("fitted"); // as a share of the preview: 0 for nothing shown
    QTest::addColumn<QRgb>("topLeft");

    const QRgb red = qRgb(255, 0, 0);
    QTest::newRow("large JPEG, wider than high")
        << QStringLiteral("wide.jpg") << BrowserFixture::pictureBytes(QSize(1600, 800), "jpg")
        << QSize(2, 1) << red;
    QTest::newRow("small bitmap, higher than wide")
        << QStringLiteral("tall.bmp") << BrowserFixture::pictureBytes(QSize(30, 60), "bmp")
        << QSize(1, 2) << red;
    QTest::newRow("icon") << QStringLiteral("i.ico")
                          << BrowserFixture::pictureBytes(QSize(16, 16), "ico") << QSize(1, 1)
                          << red;
    QTest::newRow("JPEG that does not decode")
        << QStringLiteral("bad.jpg") << BrowserFixture::undecodableJpeg() << QSize() << QRgb(0);
    QTest::newRow("bitmap that is text")
        << QStringLiteral("text.bmp") << QByteArray("not a picture") << QSize() << QRgb(0);
    QTest::newRow("no picture kind")
        << QStringLiteral("notes.txt") << BrowserFixture::pictureBytes(QSize(16, 12), "jpg")
        << QSize() << QRgb(0);
}

void TstSavePreview::showsTheFilePointedAt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, fitted);
    QFETCH(QRgb, topLeft);

    BrowserFixture::writeFile(path(name), bytes);
    BrowserFixture::writeFile(
        path(QStringLiteral("before.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    QFileDialog dialog(nullptr, QString(), folder->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *preview = addPicturePreview(dialog, true);
    QVERIFY(preview);
    // Beside the file list, in the dialog's own layout.
    QVERIFY(dialog.layout()->indexOf(preview) >= 0);

    // The user points at another picture first: what it showed goes.
    emit dialog.currentChanged(path(QStringLiteral("before.jpg")));
    QVERIFY(!preview->pixmap().isNull());
    emit dialog.currentChanged(path(name));
    const QPixmap shown = preview->pixmap();
    if (fitted.isEmpty()) {
        QVERIFY(shown.isNull());
        return;
    }
    const QSize box = preview->contentsRect().size();
    const QSize expected = fitted.scaled(box, Qt::KeepAspectRatio);
    QCOMPARE(shown.size(), expected);
    const QRgb corner = shown.toImage().pixel(2, 2);
    QVERIFY(qAbs(qRed(corner) - qRed(topLeft)) < 48 && qAbs(qBlue(corner) - qBlue(topLeft)) < 48);
}

void TstSavePreview::showsTheNameItOpensWith()
{
    BrowserFixture::writeFile(
        path(QStringLiteral("p.jpg")), BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    QFileDialog dialog(nullptr, QString(), folder->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QLabel *preview = addPicturePreview(dialog, true);
    QVERIFY(preview);
    dialog.selectFile(QStringLiteral("p.jpg"));
    dialog.show();
    QVERIFY(!preview->pixmap().isNull());
}

void TstSavePreview::taggedPhotoStandsAsInTheView_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("upright"); // the view's "Поворачивать по EXIF"
    for (int orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("tag %d, upright", orientation) << orientation << true;
        QTest::addRow("tag %d, as stored", orientation) << orientation << false;
    }
}

void TstSavePreview::taggedPhotoStandsAsInTheView()
{
    QFETCH(int, orientation);
    QFETCH(bool, upright);
    const QByteArray photo = taggedPhoto(orientation);
    QVERIFY(!photo.isEmpty());
    BrowserFixture::writeFile(path(QStringLiteral("tagged.jpg")), photo);

    // As the view shows it: the quadrants when upright, else the stored lay.
    const QImage expected = upright
        ? BrowserFixture::quadrants(kUpright)
        : storedForOrientation(BrowserFixture::quadrants(kUpright), orientation);
    const QSize box(200, 200);
    const QImage shown = previewPicture(path(QStringLiteral("tagged.jpg")), box, upright);
    QCOMPARE(shown.size(), expected.size().scaled(box, Qt::KeepAspectRatio));
    QCOMPARE(corners(shown), corners(expected));

    // The dialog's preview passes the setting on.
    QFileDialog dialog(nullptr, QString(), folder->path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *preview = addPicturePreview(dialog, upright);
    QVERIFY(preview);
    emit dialog.currentChanged(path(QStringLiteral("tagged.jpg")));
    QCOMPARE(corners(preview->pixmap().toImage()), corners(expected));
}

void TstSavePreview::profiledPhotoInSrgb()
{
    const QColor stored(40, 200, 90);
    QImage solid(kUpright, QImage::Format_RGB32);
    solid.fill(stored);
    const QByteArray file = withIccProfile(
        encodeJpeg(solid, 100).value(), QColorSpace(QColorSpace::DisplayP3).iccProfile());
    BrowserFixture::writeFile(path(QStringLiteral("p3.jpg")), file);

    const QColor decoded = decodeJpeg(file, 1).value().pixelColor(10, 10);
    const QColor expected = QColorSpace(QColorSpace::DisplayP3)
                                .transformationToColorSpace(QColorSpace::SRgb)
                                .map(decoded);
    QVERIFY(qAbs(expected.red() - decoded.red()) > 10); // the check can tell
    const QImage shown = previewPicture(path(QStringLiteral("p3.jpg")), QSize(200, 200), true);
    QVERIFY(!shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    QVERIFY2(qAbs(centre.red() - expected.red()) <= 3
            && qAbs(centre.green() - expected.green()) <= 3
            && qAbs(centre.blue() - expected.blue()) <= 3,
        qPrintable(centre.name() + QStringLiteral(" ") + expected.name()));
}

// The save dialog the browser opens previews as the view shows, whichever
// way "Поворачивать по EXIF" stood when the browser opened or was set since.
void TstSavePreview::saveDialogFollowsTheViewSetting()
{
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")), taggedPhoto(6));
    BrowserFixture fixture;
    const auto savedUpright = [&] {
        fixture.box->saveAnswers.push_back(std::nullopt);
        fixture.form->Save1->trigger();
        return fixture.box->saveDialogs.constLast().Upright;
    };
    const auto openHere = [&]() -> TFormPreViews & {
        TFormPreViews &browser = fixture.open(0);
        BrowserFixture::layOut(browser);
        browser.DirectoryListBox1->setDirectory(folder->path());
        fixture.settle();
        return browser;
    };

    openHere();
    QVERIFY(savedUpright());
    fixture.form->ExifRotate1->trigger();
    QVERIFY(!fixture.form->ExifRotate);
    QVERIFY(!savedUpright());
    fixture.closeBrowser();
    openHere();
    QVERIFY(!savedUpright());
    fixture.form->ExifRotate1->trigger();
    QVERIFY(savedUpright());
    QCOMPARE(fixture.box->saveDialogs.size(), 4);
}

QTEST_MAIN(TstSavePreview)
#include "tst_savepreview.moc"
