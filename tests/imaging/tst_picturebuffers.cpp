// Reuse of large picture buffers by decodes and turns.
#include "imaging/picturebuffers.h"
#include "imaging/quarterturn.h"

#include <QTest>

class TstPictureBuffers : public QObject {
    Q_OBJECT
private slots:
    void reusesOnlyWhatNobodyHolds();
    void turnWritesIntoItsTarget();
};

void TstPictureBuffers::reusesOnlyWhatNobodyHolds()
{
    PictureBuffers buffers;
    QImage first = buffers.take(QSize(64, 48), QImage::Format_RGB32);
    const uchar *memory = first.constBits();
    QImage onScreen = first; // still shown somewhere
    buffers.giveBack(first);
    buffers.giveBack(onScreen); // the same buffer handed back twice is kept once
    first = QImage();

    QImage whileShown = buffers.take(QSize(64, 48), QImage::Format_RGB32);
    QVERIFY(whileShown.constBits() != memory);
    onScreen = QImage();
    QCOMPARE(buffers.take(QSize(64, 48), QImage::Format_RGB32).constBits(), memory);

    // Another size or format is never handed out.
    QImage other(32, 32, QImage::Format_RGB32);
    const uchar *otherMemory = other.constBits();
    const qint64 otherKey = other.cacheKey();
    buffers.giveBack(std::move(other));
    QVERIFY(buffers.take(QSize(32, 32), QImage::Format_ARGB32).constBits() != otherMemory);
    QVERIFY(buffers.take(QSize(32, 33), QImage::Format_RGB32).constBits() != otherMemory);

    // At most a few are kept: the oldest goes.
    for (int i = 0; i < 3; ++i)
        buffers.giveBack(QImage(8 + i, 8, QImage::Format_RGB32));
    QVERIFY(buffers.take(QSize(32, 32), QImage::Format_RGB32).cacheKey() != otherKey);
}

void TstPictureBuffers::turnWritesIntoItsTarget()
{
    QImage source(30, 20, QImage::Format_RGB32);
    source.fill(Qt::red);
    QImage target(20, 30, QImage::Format_RGB32);
    const uchar *memory = target.constBits();
    QVERIFY(quarterTurnInto(source, 90, target));
    QCOMPARE(target.constBits(), memory);
    QCOMPARE(target.pixel(19, 29), qRgb(255, 0, 0));
    // A target of the wrong size is replaced; other formats are turned too.
    QVERIFY(quarterTurnInto(source.convertToFormat(QImage::Format_RGB888), 180, target));
    QCOMPARE(target.size(), QSize(30, 20));
    QVERIFY(!quarterTurnInto(source, 45, target));
}

QTEST_GUILESS_MAIN(TstPictureBuffers)
#include "tst_picturebuffers.moc"
