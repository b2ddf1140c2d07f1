// The busy cursor around long work, and the ordinary pointer for a question
// asked in the middle of it.
#include "widgets/busycursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

namespace {
// The shape the application shows instead of each window's own, if any.
std::optional<Qt::CursorShape> overriding()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}
} // namespace

class TstBusyCursor : public QObject {
    Q_OBJECT
private slots:
    void busyWhileAGuardLives();
    void guardsNest();
    void askingInTheMiddleOfLongWork();
    void askingOtherwiseChangesNothing();
};

void TstBusyCursor::busyWhileAGuardLives()
{
    QVERIFY(!overriding());
    {
        const BusyCursor busy;
        QCOMPARE(overriding(), Qt::WaitCursor);
    }
    QVERIFY(!overriding());
}

void TstBusyCursor::guardsNest()
{
    {
        const BusyCursor outer;
        {
            const BusyCursor inner;
            QCOMPARE(overriding(), Qt::WaitCursor);
        }
        QCOMPARE(overriding(), Qt::WaitCursor);
    }
    QVERIFY(!overriding());
}

void TstBusyCursor::askingInTheMiddleOfLongWork()
{
    const BusyCursor busy;
    {
        const AskingCursor asking;
        QCOMPARE(overriding(), Qt::ArrowCursor);
    }
    QCOMPARE(overriding(), Qt::WaitCursor);
}

void TstBusyCursor::askingOtherwiseChangesNothing()
{
    {
        const AskingCursor asking;
        QVERIFY(!overriding());
    }
    QVERIFY(!overriding());
}

QTEST_MAIN(TstBusyCursor)
#include "tst_busycursor.moc"
