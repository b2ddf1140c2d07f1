// The end of the session arriving while the browser decodes a picture on
// the interface thread, where the event loop hears of it only once the
// decode returns. A process of its own: once the signal has come, it stays.
#include "support/browserfixture.h"
#include "system/terminationsignal.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QListWidget>
#include <QTest>

#include <csignal>

class TstEndOfSession : public QObject {
    Q_OBJECT
private slots:
    void theDecodeUnderWayGivesUp();
};

// The decode gives up at once instead of running to its end: no picture
// and no box, the one shown before stays, and the loop then hears the signal.
void TstEndOfSession::theDecodeUnderWayGivesUp()
{
    BrowserFixture fixture;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BrowserFixture::writeFile(folder.filePath(QStringLiteral("a.jpg")),
        BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    BrowserFixture::writeFile(folder.filePath(QStringLiteral("b.jpg")),
        BrowserFixture::pictureBytes(QSize(64, 48), "jpg"));
    BrowserFixture::writeFile(folder.filePath(QStringLiteral("c.jpg")),
        BrowserFixture::pictureBytes(QSize(640, 480), "jpg"));
    TFormPreViews &browser = fixture.open(0);
    BrowserFixture::layOut(browser);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folder.path()));
    QCOMPARE(browser.Image1->picture().image.size(), QSize(64, 48));

    int heard = 0;
    QObject session;
    onTerminationSignal(&session, [&heard] { ++heard; });
    QVERIFY(!terminationRequested());
    QCOMPARE(::raise(SIGTERM), 0); // handled before raise returns
    QVERIFY(terminationRequested());
    QCOMPARE(heard, 0);

    browser.ListBox1->setCurrentRow(2); // c.jpg, not read ahead
    QCOMPARE(browser.Image1->picture().image.size(), QSize(64, 48));
    QVERIFY(fixture.box->shown().isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(heard, 1);
}

QTEST_MAIN(TstEndOfSession)
#include "tst_endofsession.moc"
