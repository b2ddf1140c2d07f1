// Pictures made upright by an EXIF orientation: placed as they are decoded,
// or turned and mirrored afterwards, and a user's turn composed with the
// orientation; each way gives exactly the same pixels.
#include "imaging/jpegcodec.h"
#include "imaging/orientation.h"
#include "imaging/quarterturn.h"
#include "support/jpegfiles.h"

#include <QTest>

namespace {
QImage oriented(QImage picture, int orientation)
{
    QImage spare;
    return orientInPlace(picture, orientation, spare) ? picture : QImage();
}
} // namespace

class TstUprightDecode : public QObject {
    Q_OBJECT
private slots:
    void placedAsDecoded_data();
    void placedAsDecoded();
    void turnsCompose_data();
    void turnsCompose();
};

void TstUprightDecode::placedAsDecoded_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    // Odd sizes, so every edge row and column is checked. The large one has
    // many strips of rows and is placed on a thread of its own while the
    // next strip is decoded.
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const int scale : {1, 2, 8})
            QTest::addRow("%d at 1/%d", orientation, scale)
                << orientation << scale << QSize(77, 41);
        QTest::addRow("%d, large", orientation) << orientation << 1 << QSize(1031, 1021);
    }
}

void TstUprightDecode::placedAsDecoded()
{
    QFETCH(int, orientation);
    QFETCH(int, scale);
    QFETCH(QSize, size);

    const QByteArray jpeg = encodeJpeg(detailedPicture(size)).value();
    const QImage stored = decodeJpeg(jpeg, scale).value();
    QImage placed;
    // A buffer of the right size already holding other pixels is reused.
    placed = QImage(orientedSize(stored.size(), orientation), QImage::Format_RGB32);
    placed.fill(Qt::magenta);
    QVERIFY(decodeJpegUprightInto(jpeg, scale, DctMethod::Default, orientation, placed, {}));
    QCOMPARE(placed, oriented(stored, orientation));
}

void TstUprightDecode::turnsCompose_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("degrees");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const int degrees : {90, 180, 270})
            QTest::addRow("%d then %d", orientation, degrees) << orientation << degrees;
    }
}

void TstUprightDecode::turnsCompose()
{
    QFETCH(int, orientation);
    QFETCH(int, degrees);

    const QImage stored = detailedPicture(QSize(9, 5)).convertToFormat(QImage::Format_RGB32);
    const QImage expected = quarterTurn(oriented(stored, orientation), degrees);
    QImage once = stored;
    QImage spare;
    QVERIFY(applySteps(once, turnedSteps(orientation, degrees), spare));
    QCOMPARE(once, expected);
    QCOMPARE(oriented(stored, orientationOf(turnedSteps(orientation, degrees))), expected);
}

QTEST_MAIN(TstUprightDecode)
#include "tst_uprightdecode.moc"
