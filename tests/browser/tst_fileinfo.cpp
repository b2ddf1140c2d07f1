// The file information line in the main window's status bar: its text,
// when the pointer writes it, and its periodic wipe.
#include "support/browserfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QListWidget>
#include <QTest>

// Checks the panel text through the same calls the pointer makes. Two things outlive a single test
// and have to be set by hand: the default locale and the counter `InfoClearTicks`.
class TstFileInfo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sizeText_data();
    void sizeText();
    void russianLine_data();
    void russianLine();
    void midnight();
    void pointerOverPictureAndSlides();
    void missingFileLeavesLineAndPicture();
    void wipedEvery999Ticks();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void openFolder(int mode);
    QString line() const { return fixture->form->StatusBar1->panelText(1); }
    void setTime(const QString &name, const QDateTime &time);

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TFormPreViews *browser = nullptr;
};

void TstFileInfo::init()
{
    // A known starting point on any machine; `russianLine` replaces it with the locale of its row.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

void TstFileInfo::cleanup()
{
    // The windows go first. The folder they show is kept until the next `init` replaces it.
    fixture.reset();
    QLocale::setDefault(QLocale::system());
}

void TstFileInfo::openFolder(int mode)
{
    browser = &fixture->open(mode);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
    // Lets the slide strip finish, so that later ticks and pointer moves meet complete slides. The
    // limit of 100 keeps a strip that never ends from hanging the test.
    for (int tick = 0; tick < 100 && browser->SlideBuildActive; ++tick)
        fixture->tick();
}

void TstFileInfo::setTime(const QString &name, const QDateTime &time)
{
    QFile file(path(name));
    // The file must be open for its time to be set, and ReadWrite keeps its contents where
    // WriteOnly alone would cut it to nothing and spoil the size shown.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

void TstFileInfo::sizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    // The units are decimal: 2048 is 2 * 1000 + 48, and 1234567 splits into 1, 234 and 567. Lower
    // units are written even when zero, higher ones only once reached.
    QTest::newRow("512") << qint64(512) << QStringLiteral("512б.");
    QTest::newRow("999") << qint64(999) << QStringLiteral("999б.");
    QTest::newRow("1000") << qint64(1000) << QStringLiteral("1Кб. 0б.");
    QTest::newRow("2048") << qint64(2048) << QStringLiteral("2Кб. 48б.");
    QTest::newRow("1000000") << qint64(1000000) << QStringLiteral("1Мб. 0Кб. 0б.");
    QTest::newRow("1000005") << qint64(1000005) << QStringLiteral("1Мб. 0Кб. 5б.");
    QTest::newRow("1234567") << qint64(1234567) << QStringLiteral("1Мб. 234Кб. 567б.");
    // More than 32 bits can hold. There is no unit above the megabyte, so its count just grows to
    // 5000.
    QTest::newRow("over 4 GB") << qint64(5000000123) << QStringLiteral("5000Мб. 0Кб. 123б.");
}

void TstFileInfo::sizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    // Takes the first row, so the file of the wanted size, which holds no picture, is not the one
    // shown on opening.
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    {
        QFile file(path(QStringLiteral("b.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size)); // sparse: no disk is spent on it
    }
    openFolder(0);
    QVERIFY(browser->ShowFileInfo(1));
    // The label before and after the size is part of the match; otherwise "567б." would also be
    // found at the end of a longer size.
    const QString expected = QStringLiteral(". Размер: ") + text + QStringLiteral(" Файл создан: ");
    QVERIFY2(line().contains(expected), qPrintable(line()));
}

void TstFileInfo::russianLine_data()
{
    // The interface is Russian whatever the user's locale, dates included.
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Russian locale") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("English locale") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German locale") << QLocale(QLocale::German, QLocale::Germany);
}

void TstFileInfo::russianLine()
{
    QFETCH(QLocale, locale);
    // Set before the window is made, so its building runs under the foreign locale too.
    QLocale::setDefault(locale);
    BrowserFixture::writeFile(path(QStringLiteral("IMG_0001.JPG")), QByteArray(1234567, 'x'));
    // Chosen for its single digits: the day stays "5" while the minutes become "07". The seconds
    // are left out of the line.
    setTime(QStringLiteral("IMG_0001.JPG"), QDateTime(QDate(2005, 3, 5), QTime(14, 7, 31)));
    openFolder(0);
    QVERIFY(browser->ShowFileInfo(0));
    QCOMPARE(line(),
        QStringLiteral(" Файл фото: IMG_0001.JPG. Размер: 1Мб. 234Кб. 567б. Файл создан: "
                       "5 марта(суббота) 2005г.  14ч.07м. "));
}

void TstFileInfo::midnight()
{
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    // Hour and minute are both zero and must appear as "00", on the last day of a year.
    setTime(QStringLiteral("a.jpg"), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    openFolder(0);
    QVERIFY(browser->ShowFileInfo(0));
    QVERIFY2(line().endsWith(QStringLiteral("31 декабря(вторник) 2024г.  00ч.00м. ")),
        qPrintable(line()));
}

void TstFileInfo::pointerOverPictureAndSlides()
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        BrowserFixture::touch(path(QString::fromLatin1(name)));
    openFolder(1);
    TForm1 &form = *fixture->form;

    // Over a slide: that slide's file.
    emit browser->SlideImages[2]->mouseMoved(Qt::NoModifier, QPoint(1, 1));
    QVERIFY2(line().startsWith(QStringLiteral(" Файл фото: c.jpg.")), qPrintable(line()));
    // Over the picture: the selected file.
    browser->Image1MouseMove(Qt::NoModifier, 5, 5);
    QVERIFY2(line().startsWith(QStringLiteral(" Файл фото: a.jpg.")), qPrintable(line()));

    // While the back button is off (the slideshow) a slide says nothing,
    // and the picture still does.
    form.StatusBar1->setPanelText(1, QStringLiteral("kept"));
    form.SpeedButton7->setEnabled(false);
    browser->SlideMouseMove(browser->SlideImages[1], Qt::NoModifier, 1, 1);
    QCOMPARE(line(), QStringLiteral("kept"));
    browser->Image1MouseMove(Qt::NoModifier, 5, 5);
    QVERIFY(line().startsWith(QStringLiteral(" Файл фото: a.jpg.")));
    // Back on, or the checks below would pass just because the button is off.
    form.SpeedButton7->setEnabled(true);

    // A slide whose file left the list, no name selected, or a mode switch
    // under way: the panel is left alone.
    form.StatusBar1->setPanelText(1, QStringLiteral("kept"));
    // `Tag` is the slide's row in the list. With three files, 7 lies past the end.
    browser->SlideImages[1]->Tag = 7;
    browser->SlideMouseMove(browser->SlideImages[1], Qt::NoModifier, 1, 1);
    browser->ListBox1->setCurrentRow(-1);
    browser->Image1MouseMove(Qt::NoModifier, 5, 5);
    browser->ModeSwitchPending = true;
    browser->SlideMouseMove(browser->SlideImages[2], Qt::NoModifier, 1, 1);
    // One comparison for the three moves above: any of them writing its line would have replaced
    // "kept".
    QCOMPARE(line(), QStringLiteral("kept"));
}

void TstFileInfo::missingFileLeavesLineAndPicture()
{
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    openFolder(0);
    // Removed only after the folder was listed and the picture shown, so the row still names it.
    QVERIFY(QFile::remove(path(QStringLiteral("a.jpg"))));
    fixture->form->StatusBar1->setPanelText(1, QStringLiteral("kept"));
    const QPoint before = browser->Image1->pos();
    // Alt with the left button starts a pan, so the move of 100 would shift the picture if the
    // file were there.
    browser->Image1MouseDown(Qt::LeftButton, Qt::AltModifier, 0, 0);
    browser->Image1MouseMove(Qt::AltModifier, 100, 0);
    QCOMPARE(line(), QStringLiteral("kept"));
    QCOMPARE(browser->Image1->pos(), before); // no pan step either
}

void TstFileInfo::wipedEvery999Ticks()
{
    openFolder(0);
    // A global that keeps its count from test to test, so it is zeroed for the tick numbers below
    // to hold.
    InfoClearTicks = 0;
    QList<int> wipes;
    for (int tick = 1; tick <= 3000; ++tick) {
        // Written anew before each tick, so an empty panel afterwards means the wipe came on that
        // very tick.
        fixture->form->StatusBar1->setPanelText(1, QStringLiteral("line"));
        fixture->tick();
        if (line().isEmpty())
            wipes << tick;
    }
    // The wipes lie 999 ticks apart, while the first, counted from zero, comes at 1000.
    QCOMPARE(wipes, (QList<int> {1000, 1999, 2998}));
}

QTEST_MAIN(TstFileInfo)
#include "tst_fileinfo.moc"
