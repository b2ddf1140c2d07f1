// The slideshow: the main window's count, its switch and pause box, the
// steps by hand that end it, and the information line.
#include "support/browserfixture.h"
#include "support/settingsfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
const QString kDownHint = QStringLiteral("Включить листать кнопками|Листать кнопками назад/вперед");
const QString kUpHint = QStringLiteral(
    "Включить автолистание|Листать по кругу фото из альбома с установленной паузой");
} // namespace

class TstSlideshow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pauseSetsTheStepRate_data();
    void pauseSetsTheStepRate();
    void switchDownTakesTheStoredPause_data();
    void switchDownTakesTheStoredPause();
    void switchUpRestoresThePauseBox();
    void pickingAPauseStoresIt();
    void typedPauseStoresMinusOne();
    void typedPauseWithTheSwitchUpStaysAsTyped();
    void stepByHandStopsTheSlideshow_data();
    void stepByHandStopsTheSlideshow();
    void buildingTicksDoNotCount();
    void closingTheBrowserKeepsTheSwitchDown();
    void noStepWhileAWindowIsOpen_data();
    void noStepWhileAWindowIsOpen();
    void slideshowRunsPastAFileItCannotShow_data();
    void slideshowRunsPastAFileItCannotShow();
    void aStepByHandOntoItStillAsks_data();
    void aStepByHandOntoItStillAsks();
    void thePauseCountsFromTheShowing();
    void informationLine_data();
    void informationLine();
    void informationLineOfAnEmptyFolder();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // Opens `files` pictures in `mode` and lets the browser settle.
    TFormPreViews &openFolder(int mode, int files);
    // One second: the main window's tick, then the browser's own work.
    void second();
    // Seconds after which the file shown changed, within `seconds`.
    QList<int> stepsWithin(int seconds);
    void switchDown(); // a click on the slideshow switch, as the user's

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TForm1 *form = nullptr;
};

void TstSlideshow::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    form = fixture->form.get();
}

void TstSlideshow::cleanup()
{
    form = nullptr;
    fixture.reset();
}

TFormPreViews &TstSlideshow::openFolder(int mode, int files)
{
    for (int i = 0; i < files; ++i)
        BrowserFixture::touch(path(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

void TstSlideshow::second()
{
    form->Timer1Timer(form->Timer1);
    if (form->BrowserOpen)
        fixture->settle();
}

QList<int> TstSlideshow::stepsWithin(int seconds)
{
    QList<int> steps;
    for (int s = 1; s <= seconds; ++s) {
        const int before = fixture->browser().ListBox1->currentRow();
        second();
        if (fixture->browser().ListBox1->currentRow() != before)
            steps << s;
    }
    return steps;
}

void TstSlideshow::switchDown()
{
    QVERIFY(form->SpeedButton3->isEnabled());
    QVERIFY(!form->SpeedButton3->isDownState());
    form->SpeedButton3->click();
    QVERIFY(form->SpeedButton3->isDownState());
}

void TstSlideshow::pauseSetsTheStepRate_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<int>>("steps");
    QTest::newRow("index 0: every 4") << 0 << true << 13 << QList<int> {4, 8, 12};
    QTest::newRow("index 20: every 24") << 20 << true << 50 << QList<int> {24, 48};
    QTest::newRow("index 3: every 7") << 3 << true << 15 << QList<int> {7, 14};
    QTest::newRow("switch up: never") << 0 << false << 13 << QList<int> {};
}

void TstSlideshow::pauseSetsTheStepRate()
{
    QFETCH(int, stored);
    QFETCH(bool, down);
    QFETCH(int, seconds);
    QFETCH(QList<int>, steps);

    form->WriteSettingInt(QStringLiteral("pausa"), stored);
    TFormPreViews &browser = openFolder(0, 30);
    if (down)
        switchDown();
    QCOMPARE(form->TickCounter, 1);
    QCOMPARE(stepsWithin(seconds), steps);
    // Each step goes one file forward and starts the count again.
    QCOMPARE(browser.ListBox1->currentRow(), int(steps.size()));
    if (!down)
        QCOMPARE(form->TickCounter, 1 + seconds);
}

void TstSlideshow::switchDownTakesTheStoredPause_data()
{
    QTest::addColumn<std::function<void()>>("store");
    QTest::addColumn<int>("pauseIndex");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    const auto pausa = [](qint32 value) {
        return std::function<void()>([value] { storeInt(QStringLiteral("pausa"), value); });
    };
    QTest::newRow("3: seven seconds") << pausa(3) << 3 << 3 << QStringLiteral("7 сек.");
    QTest::newRow("below 0 counts as 0") << pausa(-5) << 0 << 0 << QStringLiteral("4 сек.");
    QTest::newRow("past the last item") << pausa(30) << 30 << -1 << QStringLiteral("34 сек.");
    QTest::newRow("missing: the store's fallback")
        << std::function<void()>([] { storeString(QStringLiteral("pausa"), QStringLiteral("x")); })
        << 16777215 << -1 << QStringLiteral("16777219 сек.");
    QTest::newRow("at the integer limit")
        << pausa(2147483647) << 2147483647 << -1 << QStringLiteral("2147483651 сек.");
}

void TstSlideshow::switchDownTakesTheStoredPause()
{
    QFETCH(std::function<void()>, store);
    QFETCH(int, pauseIndex);
    QFETCH(int, selected);
    QFETCH(QString, text);

    openFolder(0, 3);
    store();
    switchDown();
    QCOMPARE(form->PauseIndex, pauseIndex);
    QCOMPARE(form->ComboBox1->currentIndex(), selected);
    QCOMPARE(form->ComboBox1->currentText(), text);
    QVERIFY(form->ComboBox1->isEnabled());
    QCOMPARE(form->SpeedButton3->Hint(), kDownHint);
    // The switch touches neither the step buttons nor the count.
    QVERIFY(form->SpeedButton8->isEnabled());
    QCOMPARE(form->TickCounter, 1);
    // A long pause just waits; nothing overflows.
    second();
    QCOMPARE(fixture->browser().ListBox1->currentRow(), 0);
    QVERIFY(fixture->box->shown().isEmpty());
}

void TstSlideshow::switchUpRestoresThePauseBox()
{
    openFolder(0, 3);
    switchDown();
    form->SpeedButton3->click();
    QVERIFY(!form->SpeedButton3->isDownState());
    QCOMPARE(form->SpeedButton3->Hint(), kUpHint);
    QCOMPARE(form->SpeedButton3->statusTip(),
        QStringLiteral("Листать по кругу фото из альбома с установленной паузой"));
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("Пауза"));
    QVERIFY(!form->ComboBox1->isEnabled());
}

void TstSlideshow::pickingAPauseStoresIt()
{
    openFolder(0, 30);
    switchDown(); // the stored 3
    // The user moves to the next item, as with the arrow key.
    QTest::keyClick(form->ComboBox1, Qt::Key_Down);
    QCOMPARE(storedValue(QStringLiteral("pausa"))->number, 4u);
    QCOMPARE(form->PauseIndex, 4);
    QCOMPARE(form->ComboBox1->currentIndex(), 4);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral(" 8 сек."));
    QVERIFY(form->ComboBox1->isEnabled());
    QVERIFY(!form->SpeedButton8->isEnabled());
    QVERIFY(!form->SpeedButton7->isEnabled());
    QCOMPARE(stepsWithin(17), (QList<int> {8, 16}));
}

void TstSlideshow::typedPauseStoresMinusOne()
{
    openFolder(0, 30);
    switchDown();
    QTest::keyClicks(form->ComboBox1->lineEdit(), QStringLiteral("9"));
    QCOMPARE(qint32(storedValue(QStringLiteral("pausa"))->number), -1);
    QCOMPARE(form->PauseIndex, -1);
    QCOMPARE(form->ComboBox1->currentIndex(), -1);
    QCOMPARE(form->ComboBox1->currentText(), QString());
    QCOMPARE(form->ComboBox1->count(), 21);
    QVERIFY(!form->SpeedButton8->isEnabled());
    // A pause of 3 seconds.
    QCOMPARE(stepsWithin(7), (QList<int> {3, 6}));

    // The next start reads -1 as 0.
    storeInt(QStringLiteral("down1"), 1);
    QDir::setCurrent(fixture->startDir.path()); // the same start-up folder
    TForm1 next;
    next.FormCreate();
    QCOMPARE(next.PauseIndex, 0);
    QCOMPARE(next.ComboBox1->currentIndex(), 0);
}

void TstSlideshow::typedPauseWithTheSwitchUpStaysAsTyped()
{
    // At a first start the pause box is live until it is used.
    QVERIFY(form->ComboBox1->isEnabled());
    form->SpeedButton8->setEnabled(false);
    QTest::keyClicks(form->ComboBox1->lineEdit(), QStringLiteral("1"));
    QCOMPARE(qint32(storedValue(QStringLiteral("pausa"))->number), -1);
    QCOMPARE(form->PauseIndex, -1);
    QVERIFY(form->ComboBox1->currentText().endsWith(u'1'));
    QVERIFY(!form->ComboBox1->isEnabled());
    QVERIFY(form->SpeedButton8->isEnabled());
    QVERIFY(form->SpeedButton7->isEnabled());
}

void TstSlideshow::stepByHandStopsTheSlideshow_data()
{
    QTest::addColumn<std::function<void(TForm1 &)>>("step");
    QTest::addColumn<int>("shown");
    using Step = std::function<void(TForm1 &)>;
    QTest::newRow("forward button") << Step([](TForm1 &f) { f.SpeedButton8->click(); }) << 1;
    QTest::newRow("back button") << Step([](TForm1 &f) { f.SpeedButton7->click(); }) << 29;
    QTest::newRow("main menu forward") << Step([](TForm1 &f) { f.Tuda1->trigger(); }) << 1;
    QTest::newRow("main menu back") << Step([](TForm1 &f) { f.Suda1->trigger(); }) << 29;
    QTest::newRow("popup forward")
        << Step([](TForm1 &f) { f.FormPreViews->Tuda1->trigger(); }) << 1;
    QTest::newRow("popup back") << Step([](TForm1 &f) { f.FormPreViews->Suda1->trigger(); }) << 29;
}

void TstSlideshow::stepByHandStopsTheSlideshow()
{
    QFETCH(std::function<void(TForm1 &)>, step);
    QFETCH(int, shown);

    TFormPreViews &browser = openFolder(0, 30);
    switchDown();
    second();
    second();
    step(*form);
    QCOMPARE(browser.ListBox1->currentRow(), shown);
    QVERIFY(!form->SpeedButton3->isDownState());
    QCOMPARE(form->SpeedButton3->Hint(), kUpHint);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("Пауза"));
    QVERIFY(!form->ComboBox1->isEnabled());
    // No more steps by themselves.
    fixture->settle();
    QCOMPARE(stepsWithin(12), QList<int> {});
}

void TstSlideshow::buildingTicksDoNotCount()
{
    TFormPreViews &browser = openFolder(1, 30);
    form->WriteSettingInt(QStringLiteral("pausa"), 0);
    switchDown();
    for (int s = 0; s < 3; ++s)
        form->Timer1Timer(form->Timer1);
    QCOMPARE(form->TickCounter, 4);
    form->Timer1Timer(form->Timer1); // steps the full strip: its new last slide is built
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    QVERIFY(browser.SlideBuildActive);
    QCOMPARE(form->TickCounter, 1);
    for (int s = 0; s < 10; ++s)
        form->Timer1Timer(form->Timer1);
    QCOMPARE(form->TickCounter, 1);
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    fixture->settle();
    // Counting again once the slide is built: the next step after 4 more.
    QCOMPARE(stepsWithin(4), QList<int> {4});
}

void TstSlideshow::noStepWhileAWindowIsOpen_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("save dialog, then Enter") << QStringLiteral("save");
    QTest::newRow("save-as dialog, then Enter") << QStringLiteral("save as");
    QTest::newRow("delete question, answered No") << QStringLiteral("question");
    QTest::newRow("colour dialog, cancelled") << QStringLiteral("colour");
}

void TstSlideshow::noStepWhileAWindowIsOpen()
{
    QFETCH(QString, window);

    // Three photos, each of its own size, so a written file tells whose it is.
    for (int i = 0; i < 3; ++i) {
        BrowserFixture::writeFile(path(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
            BrowserFixture::pictureBytes(QSize(16 + 8 * i, 12), "jpg"));
    }
    const QByteArray own = [this] {
        QFile file(path(QStringLiteral("p00.jpg")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    form->WriteSettingInt(QStringLiteral("pausa"), 0);
    TFormPreViews &browser = openFolder(0, 0);
    switchDown();
    QCOMPARE(browser.ListBox1->currentRow(), 0);

    // The user leaves the window open for longer than two pauses.
    QList<int> rowsWhileOpen;
    fixture->box->whileOpen = [&] {
        for (int s = 0; s < 10; ++s) {
            second();
            rowsWhileOpen << browser.ListBox1->currentRow();
        }
    };
    if (window == u"save") {
        fixture->box->saveAnswers.push_back(
            ScriptedDialogs::SaveAnswer {path(QStringLiteral("p00.jpg"))});
        browser.Save1->trigger();
    } else if (window == u"save as") {
        fixture->box->saveAnswers.push_back(
            ScriptedDialogs::SaveAnswer {path(QStringLiteral("copy.jpg")), 1});
        browser.Save2->trigger();
    } else if (window == u"question") {
        fixture->box->boxAnswers.push_back(Dialogs::No);
        browser.Delete1->trigger();
    } else {
        fixture->box->colorAnswers.push_back(std::nullopt);
        form->ButtonColor->trigger();
    }
    fixture->box->whileOpen = nullptr;
    QCOMPARE(fixture->box->shown().size(), 1);
    QCOMPARE(rowsWhileOpen, QList<int>(10, 0));
    // What was written is the photo the command was given for.
    const QString written
        = window == u"save as" ? QStringLiteral("copy.jpg") : QStringLiteral("p00.jpg");
    QFile file(path(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), own);
    // Once the window is closed the slideshow goes on.
    QVERIFY(!stepsWithin(8).isEmpty());
}

void TstSlideshow::closingTheBrowserKeepsTheSwitchDown()
{
    form->WriteSettingInt(QStringLiteral("pausa"), 0);
    openFolder(0, 30);
    switchDown();
    second();
    fixture->closeBrowser();
    QVERIFY(!form->BrowserOpen);
    QVERIFY(form->SpeedButton3->isDownState());
    // With no browser the count stands still and the line is empty.
    for (int s = 0; s < 10; ++s)
        form->Timer1Timer(form->Timer1);
    QCOMPARE(form->TickCounter, 2);
    QCOMPARE(form->Edit1->text(), QString());
    QVERIFY(form->CoverOpen);

    // The next browser resumes, with the switch enabled again.
    QTemporaryDir other;
    for (int i = 0; i < 5; ++i)
        BrowserFixture::touch(QDir(other.path()).filePath(QStringLiteral("q%1.jpg").arg(i)));
    TFormPreViews &browser = fixture->open(0);
    browser.DirectoryListBox1->setDirectory(other.path());
    fixture->settle();
    QVERIFY(form->SpeedButton3->isEnabled());
    QVERIFY(form->SpeedButton3->isDownState());
    QCOMPARE(stepsWithin(9), (QList<int> {3, 7}));
}

void TstSlideshow::informationLine_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("slideSize");
    QTest::addColumn<QString>("line");
    QTest::newRow("third of 25, full scale, medium slides")
        << 2 << 0 << 2
        << QStringLiteral(" Ф.№ 3 - из 25. Компрессия .jpg - нет. Размер слайдов - средн.");
    QTest::newRow("half, largest")
        << 0 << 1 << 0
        << QStringLiteral(" Ф.№ 1 - из 25. Компрессия .jpg - 1/2. Размер слайдов - макс.");
    QTest::newRow("quarter, smallest")
        << 24 << 2 << 4
        << QStringLiteral(" Ф.№ 25 - из 25. Компрессия .jpg - 1/4. Размер слайдов - мин.");
    QTest::newRow("eighth, unknown size")
        << 9 << 3 << 1 << QStringLiteral(" Ф.№ 10 - из 25. Компрессия .jpg - 1/8.");
    QTest::newRow("unknown scale and size")
        << 9 << 7 << 3 << QStringLiteral(" Ф.№ 10 - из 25. Компрессия .jpg - ");
    QTest::newRow("nothing selected")
        << -1 << 0 << 2
        << QStringLiteral(" Ф.№ 0 - из 25. Компрессия .jpg - нет. Размер слайдов - средн.");
}

void TstSlideshow::informationLine()
{
    QFETCH(int, selected);
    QFETCH(int, scale);
    QFETCH(int, slideSize);
    QFETCH(QString, line);

    TFormPreViews &browser = openFolder(0, 25);
    browser.ListBox1->setCurrentRow(selected);
    browser.JpegScale = scale;
    browser.SlideSize = slideSize;
    form->Edit1->setText(QStringLiteral("stale"));
    form->Timer1Timer(form->Timer1);
    QCOMPARE(form->Edit1->text(), line);

    fixture->closeBrowser();
    form->Timer1Timer(form->Timer1);
    QCOMPARE(form->Edit1->text(), QString());
}

void TstSlideshow::informationLineOfAnEmptyFolder()
{
    QTemporaryDir empty;
    TFormPreViews &browser = fixture->open(1);
    browser.DirectoryListBox1->setDirectory(empty.path());
    form->Timer1Timer(form->Timer1);
    QCOMPARE(form->Edit1->text(),
        QStringLiteral(" Ф.№ 0 - из 0. Компрессия .jpg - нет. Размер слайдов - средн."));
}

namespace {
// Ways a listed file cannot be shown; each makes the file at `path`.
using Spoil = std::function<void(const QString &path)>;
} // namespace

void TstSlideshow::slideshowRunsPastAFileItCannotShow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Spoil>("spoil");
    QTest::newRow("cut short") << QStringLiteral("p01.jpg") << Spoil([](const QString &at) {
        BrowserFixture::writeFile(at, BrowserFixture::pictureBytes(QSize(64, 48), "jpg").left(40));
    });
    QTest::newRow("not a picture")
        << QStringLiteral("p01.jpg")
        << Spoil([](const QString &at) { BrowserFixture::writeFile(at, QByteArray(500, 'x')); });
    QTest::newRow("its data does not decode")
        << QStringLiteral("p01.jpg") << Spoil([](const QString &at) {
               BrowserFixture::writeFile(at, BrowserFixture::undecodableJpeg());
           });
    QTest::newRow("gone after the scan") << QStringLiteral(
        "p01.jpg") << Spoil([](const QString &at) { QVERIFY(QFile::remove(at)); });
    QTest::newRow("a damaged bitmap") << QStringLiteral("p01.bmp") << Spoil([](const QString &at) {
        BrowserFixture::writeFile(at, QByteArray("BM") + QByteArray(60, '\0'));
    });
}

void TstSlideshow::slideshowRunsPastAFileItCannotShow()
{
    QFETCH(QString, name);
    QFETCH(Spoil, spoil);
    BrowserFixture::touch(path(QStringLiteral("p00.jpg")));
    BrowserFixture::touch(path(name));
    BrowserFixture::touch(path(QStringLiteral("p02.jpg")));
    TFormPreViews &browser = fixture->open(0);
    BrowserFixture::layOut(browser);
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    spoil(path(name));
    form->WriteSettingInt(QStringLiteral("pausa"), 0);
    switchDown();

    QCOMPARE(stepsWithin(4), QList<int> {4});
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    // Told in the status line; no box waits for someone to click it.
    QCOMPARE(fixture->box->shown().size(), 0);
    QCOMPARE(form->StatusBar1->panelText(1), QStringLiteral("Не удалось показать файл ") + name);
    QVERIFY(form->SpeedButton3->isDownState());
    QVERIFY(!browser.Unattended);
    // The show goes on at the next pause.
    QCOMPARE(stepsWithin(4), QList<int> {4});
    QCOMPARE(browser.ListBox1->currentRow(), 2);
    QVERIFY(browser.showsCurrentFile());
    QCOMPARE(fixture->box->shown().size(), 0);
}

void TstSlideshow::aStepByHandOntoItStillAsks_data()
{
    QTest::addColumn<bool>("byHand"); // a step by hand, else a click on the file
    QTest::newRow("a step by hand") << true;
    QTest::newRow("a click on the file") << false;
}

void TstSlideshow::aStepByHandOntoItStillAsks()
{
    QFETCH(bool, byHand);
    TFormPreViews &browser = openFolder(0, 3);
    BrowserFixture::writeFile(path(QStringLiteral("p01.jpg")), QByteArray(500, 'x'));
    switchDown();
    if (byHand)
        form->SpeedButton8Click(form->SpeedButton8);
    else
        browser.ListBox1->setCurrentRow(1);
    fixture->settle();
    QCOMPARE(browser.ListBox1->currentRow(), 1);
    QCOMPARE(fixture->box->shown().size(), 1);
    QCOMPARE(fixture->box->shown().first().caption, QStringLiteral("Ошибка"));
    QVERIFY(fixture->box->shown().first().text.contains(path(QStringLiteral("p01.jpg"))));
}

void TstSlideshow::thePauseCountsFromTheShowing()
{
    form->WriteSettingInt(QStringLiteral("pausa"), 0);
    TFormPreViews &browser = openFolder(0, 3);
    switchDown();
    // The timer's second is to start once the picture is on show, not at
    // the tick that began reading it.
    form->Timer1->stop();
    QList<bool> runningWhenShown;
    connect(browser.Image1, &PictureControl::pictureChanged, this,
        [&] { runningWhenShown << form->Timer1->isActive(); });
    QCOMPARE(stepsWithin(4), QList<int> {4});
    QCOMPARE(runningWhenShown, QList<bool> {false});
    QVERIFY(form->Timer1->isActive());
    QCOMPARE(form->Timer1->interval(), 1000);
    QCOMPARE(form->TickCounter, 1);
}

QTEST_MAIN(TstSlideshow)
#include "tst_slideshow.moc"
