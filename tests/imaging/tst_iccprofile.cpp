// A JPEG's embedded ICC profile is applied only when it describes the
// picture's colour model: a grey profile in a colour photo (or an RGB one
// in a greyscale photo) is ignored, and the photo shown as stored.
#include "fuzz/hostilefiles.h"
#include "imaging/jpegcodec.h"
#include "imaging/jpeglook.h"
#include "imaging/slidepicture.h"
#include "support/browserfixture.h"
#include "support/jpegfiles.h"
#include "support/metadatafiles.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QSize kPicture(64, 48);

QByteArray displayP3()
{
    return QColorSpace(QColorSpace::DisplayP3).iccProfile();
}

bool close(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
        && qAbs(a.blue() - b.blue()) <= 2;
}
} // namespace

class TstIccProfile : public QObject {
    Q_OBJECT
private slots:
    void appliedOnlyToItsColourModel_data();
    void appliedOnlyToItsColourModel();
};

void TstIccProfile::appliedOnlyToItsColourModel_data()
{
    QTest::addColumn<bool>("grey"); // the picture: greyscale, or colour (YCbCr)
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<bool>("applied");
    const QByteArray greyProfile = hostile::greyIccProfile();
    QVERIFY(QColorSpace::fromIccProfile(greyProfile).isValid()); // Qt would apply it
    QTest::newRow("an RGB profile in a colour photo") << false << displayP3() << true;
    QTest::newRow("a grey profile in a greyscale photo") << true << greyProfile << true;
    QTest::newRow("a grey profile in a colour photo: ignored") << false << greyProfile << false;
    QTest::newRow("an RGB profile in a greyscale photo: ignored") << true << displayP3() << false;
}

// The look says so, and the slide made from the file shows it.
void TstIccProfile::appliedOnlyToItsColourModel()
{
    QFETCH(bool, grey);
    QFETCH(QByteArray, profile);
    QFETCH(bool, applied);
    QImage solid(kPicture, QImage::Format_RGB32);
    solid.fill(grey ? QColor(90, 90, 90) : QColor(220, 30, 30));
    const QByteArray plain = grey ? multiScanJpeg(solid, JpegScans::Sequential, 1, 1, true)
                                  : encodeJpeg(solid).value();
    const QByteArray file = withIccProfile(plain, profile);

    const QColorSpace space = readJpegLook(file, true).colorSpace;
    QCOMPARE(space.isValid(), applied);
    if (applied)
        QCOMPARE(space, QColorSpace::fromIccProfile(profile));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    BrowserFixture::writeFile(path, file);
    const SlidePicture slide = readSlidePicture(path, QSize(200, 150));
    QCOMPARE(slide.outcome, SlidePicture::Outcome::Ready);
    const QColor stored = decodeJpeg(plain, 8).value().pixelColor(4, 3);
    const QColor expected = applied ? QColorSpace::fromIccProfile(profile)
                                          .transformationToColorSpace(QColorSpace::SRgb)
                                          .map(stored)
                                    : stored;
    QVERIFY(!applied || !close(expected, stored)); // the check can tell
    const QColor shown = slide.picture.image.pixelColor(4, 3);
    QVERIFY2(close(shown, expected), qPrintable(shown.name() + u' ' + expected.name()));
}

QTEST_MAIN(TstIccProfile)
#include "tst_iccprofile.moc"
