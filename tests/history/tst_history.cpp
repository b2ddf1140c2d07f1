// The folder history dialog and the main window's history command.
#include "app/programwide.h"
#include "history/history.h"
#include "support/browserfixture.h"
#include "support/settingsfixture.h"
#include "widgets/colors.h"
#include "widgets/folderlist.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
// Pads the number to two digits, so slot 7 is stored under namedir07 and slot 19 under namedir19.
QString slotName(int slot)
{
    return QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0'));
}

// A missing value gives a text that no folder has, so a comparison fails and shows the reason
// instead of reading through an empty result.
QString filedir()
{
    const auto value = storedValue(QStringLiteral("filedir"));
    return value ? value->text : QStringLiteral("<none>");
}

QStringList listed(const THistoryForm &form)
{
    QStringList texts;
    for (int row = 0; row < form.ListBox1->count(); ++row)
        texts << form.ListBox1->item(row)->text();
    return texts;
}

// Selects the one row whose text is exactly `folder`. A failed check returns from this helper and
// marks the test as failed, but the calling test may run on.
void select(THistoryForm &form, const QString &folder)
{
    const auto found = form.ListBox1->findItems(folder, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    form.ListBox1->setCurrentItem(found.constFirst());
    QVERIFY(found.constFirst()->isSelected());
}
} // namespace

// Qt Test runs `init` before and `cleanup` after each test function, and for each data row of one,
// so every case starts with a new fixture. The tests fill the settings or record real folders,
// drive the dialog directly or through the main window, and then compare `filedir`, the dialog's
// state and the messages kept by the fixture's box.
class TstHistory : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layoutAndFonts();
    void listsTheRecordedFoldersInSlotOrder();
    void colorsComeFromTheSettings();
    void missingColorsStillOpen();
    void goesToTheSelectedFolder_data();
    void goesToTheSelectedFolder();
    void nothingSelectedDoesNothing();
    void enterWithoutASelectionClosesThroughOk();
    void escapeDoesNotClose();
    void doubleClickGoesAtOnce();
    void missingFolderIsReportedAndChangesNothing();
    void historyOpensThePhotoBrowserWhenNoneIsOpen();
    void historyKeepsTheBrowsersViewMode_data();
    void historyKeepsTheBrowsersViewMode();
    void leavingWithoutAChoiceReturnsToFiledir();
    void eachOpeningIsANewDialogWithTodaysColors();

private:
    // Records `count` folders with pictures through the browser's own scan.
    void recordFolders(int count);

    std::unique_ptr<BrowserFixture> fixture;
    // Owns the recorded folders, which are deleted from disk with their objects. Tests use the
    // index as the order of recording, so `folders[0]` is the earliest.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

void TstHistory::init()
{
    fixture = std::make_unique<BrowserFixture>();
}

void TstHistory::cleanup()
{
    // Only the pointer is cleared, nothing is deleted. The last test sets it to a dialog whose
    // parent is the fixture's main form, so it must not outlast the fixture.
    HistoryForm = nullptr;
    fixture.reset();
    // Emptied after the fixture is gone, since its browser may still stand in one of these
    // folders.
    folders.clear();
}

// Walks a browser in mode 0 through new folders and closes it again, so tests start with a history
// and no open browser. Each folder gets two picture files, the count that later tests expect in
// the browser's list.
void TstHistory::recordFolders(int count)
{
    TFormPreViews &browser = fixture->open(0);
    for (int i = 0; i < count; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        BrowserFixture::touch(QDir(folders.back()->path()).filePath(QStringLiteral("a.jpg")));
        BrowserFixture::touch(QDir(folders.back()->path()).filePath(QStringLiteral("b.jpg")));
        QVERIFY(browser.DirectoryListBox1->setDirectory(folders.back()->path()));
    }
    fixture->closeBrowser();
}

void TstHistory::layoutAndFonts()
{
    THistoryForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("История просмотров(Список директорий)"));
    QCOMPARE(form.size(), QSize(684, 476));
    QCOMPARE(form.minimumSize(), form.maximumSize()); // not resizable
    // Called by hand because the form is never shown here; the geometry below is checked after it.
    form.FormCreate();
    // The text is shown whole and centred, at least as wide as designed.
    const int textWidth = form.StaticText1->width();
    QVERIFY(textWidth >= 574);
    QVERIFY(textWidth >= form.StaticText1->sizeHint().width());
    // Centred on the form's middle at 342: the designed width of 574 would put the left edge at
    // 342 - 287 = 55.
    QCOMPARE(form.StaticText1->geometry(), QRect(684 / 2 - textWidth / 2, 5, textWidth, 22));
    QCOMPARE(form.ListBox1->geometry(), QRect(50, 32, 584, 393));
    // The two buttons meet at the middle: this one spans 69 to 342 and the other 342 to 615.
    QCOMPARE(form.Button1->geometry(), QRect(342 - 273, 430, 273, 33));
    QCOMPARE(form.OKButton->geometry(), QRect(342, 430, 273, 33));
    QCOMPARE(form.StaticText1->text(),
        QStringLiteral("Двадцать последних  папок, в которых были найдены фотографии или рисунки"));
    QCOMPARE(form.Button1->text(), QStringLiteral("Перейти в выбранную папку"));
    QCOMPARE(form.OKButton->text(), QStringLiteral("Не менять папку просмотра"));
    QVERIFY(form.OKButton->isDefault());
    QVERIFY(!form.Button1->isDefault());
    QCOMPARE(form.ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
    for (QWidget *control : std::initializer_list<QWidget *> {
             form.OKButton, form.StaticText1, form.ListBox1, form.Button1}) {
        QCOMPARE(control->font().family(), QStringLiteral("Arial"));
        QCOMPARE(control->font().pixelSize(), 16);
        QCOMPARE(control->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }
    // Tab order: the default button first, then the list, then Button1.
    QCOMPARE(form.OKButton->nextInFocusChain(), form.StaticText1);
    QCOMPARE(form.StaticText1->nextInFocusChain(), form.ListBox1);
}

void TstHistory::listsTheRecordedFoldersInSlotOrder()
{
    // Written out of order on purpose, so that a list in order of writing would fail.
    storeString(slotName(7), QStringLiteral("/photos/seven"));
    storeString(slotName(1), QStringLiteral("/photos/one"));
    storeString(slotName(19), QStringLiteral("/photos/nineteen"));
    storeInt(slotName(4), 5); // not text: skipped
    THistoryForm form;
    QCOMPARE(listed(form),
        (QStringList {QStringLiteral("/photos/one"), QStringLiteral("/photos/seven"),
            QStringLiteral("/photos/nineteen")}));
    QCOMPARE(form.ListBox1->visualItemRect(form.ListBox1->item(1)).height(), 18);

    // Folders recorded by the scan, earliest first.
    for (int slot : {1, 7, 19})
        storeString(slotName(slot), QString());
    // The slots used above were blanked first, so the made-up paths cannot appear among the
    // folders the scan records.
    recordFolders(3);
    THistoryForm recorded;
    QCOMPARE(listed(recorded),
        (QStringList {folders[0]->path(), folders[1]->path(), folders[2]->path()}));
}

void TstHistory::colorsComeFromTheSettings()
{
    // Colour values keep red in the lowest byte, so 0x00ff00 is green and 0x0000ff is red, not
    // blue.
    storeInt(QStringLiteral("panelphoto"), 0x00ff00);
    storeInt(QStringLiteral("filepanel"), 0x0000ff);
    THistoryForm form;
    QCOMPARE(toColorValue(form.palette().color(QPalette::Window)), 0x00ff00);
    QVERIFY(form.autoFillBackground());
    QCOMPARE(backgroundColor(form.ListBox1), 0x0000ff);
    QCOMPARE(toColorValue(form.ListBox1->palette().color(QPalette::Base)), 0x0000ff);
    // The text takes the dialog's colour; the buttons keep their own.
    QCOMPARE(toColorValue(form.StaticText1->palette().color(QPalette::Window)), 0x00ff00);
    // The label carries the dialog's colour in its palette but does not paint it; the dialog's own
    // background shows behind the text.
    QVERIFY(!form.StaticText1->autoFillBackground());
    QVERIFY(toColorValue(form.OKButton->palette().color(QPalette::Button)) != 0x00ff00);
}

void TstHistory::missingColorsStillOpen()
{
    // Text where a number belongs makes the colour unusable. The dialog must still list its
    // folders and raise no message.
    storeString(QStringLiteral("panelphoto"), QStringLiteral("green"));
    storeString(slotName(2), QStringLiteral("/photos/two"));
    THistoryForm form;
    QCOMPARE(listed(form), QStringList {QStringLiteral("/photos/two")});
    QVERIFY(fixture->box->shown().isEmpty());

    forgetSettings(); // no key at all
    THistoryForm empty;
    QCOMPARE(empty.ListBox1->count(), 0);
    // With an empty list there is no selection either, and the button must stay silent.
    empty.Button1Click(nullptr);
    QVERIFY(fixture->box->shown().isEmpty());
}

void TstHistory::goesToTheSelectedFolder_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("written");
    // The placeholder stands for a temporary folder whose path is known only when the test runs;
    // the test replaces it in both columns.
    QTest::newRow("a folder") << QStringLiteral("<temp>") << QStringLiteral("<temp>");
    QTest::newRow("the root stays /") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("a bare drive gets its backslash")
        << QStringLiteral("C:") << QStringLiteral("C:\\");
}

void TstHistory::goesToTheSelectedFolder()
{
    QFETCH(QString, recorded);
    QFETCH(QString, written);

    QTemporaryDir there;
    // A drive name is relative here, so the drive's root is a folder of
    // that name in the current folder.
    QVERIFY(QDir(fixture->startDir.path()).mkdir(QStringLiteral("C:\\")));
    recorded.replace(QStringLiteral("<temp>"), there.path());
    written.replace(QStringLiteral("<temp>"), there.path());
    // A second folder in the list, so that taking the first row instead of the selected one would
    // be noticed.
    storeString(slotName(3), QStringLiteral("/elsewhere"));
    storeString(slotName(5), recorded);
    // A value that differs from every expected result, so an unchanged setting cannot pass for a
    // written one.
    storeString(QStringLiteral("filedir"), QStringLiteral("/before"));

    THistoryForm form;
    form.show();
    select(form, recorded);
    form.Button1->click();
    QCOMPARE(filedir(), written);
    QVERIFY(!form.isVisible());
    // Choosing a folder closes the dialog as rejected, while the button that keeps the folder
    // closes it as accepted. Code that reads the result must not take acceptance for a choice.
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QVERIFY(fixture->box->shown().isEmpty());
}

void TstHistory::nothingSelectedDoesNothing()
{
    storeString(slotName(1), QStringLiteral("/"));
    storeString(QStringLiteral("filedir"), QStringLiteral("/before"));
    THistoryForm form;
    form.show();
    // A current row is not a selected row: the button has to go by the selection, and with
    // `NoUpdate` the two differ.
    form.ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate); // focus, no selection
    form.Button1->click();
    QVERIFY(form.isVisible());
    QCOMPARE(filedir(), QStringLiteral("/before"));
}

void TstHistory::enterWithoutASelectionClosesThroughOk()
{
    storeString(slotName(1), QStringLiteral("/"));
    storeString(QStringLiteral("filedir"), QStringLiteral("/before"));
    THistoryForm form;
    form.show();
    // Pressed in the list, Enter goes on to the dialog's default button.
    QTest::keyClick(form.ListBox1, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(filedir(), QStringLiteral("/before"));
}

void TstHistory::escapeDoesNotClose()
{
    THistoryForm form;
    form.show();
    // A plain QDialog would close on Escape, so this holds only while the form handles the key
    // itself.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    form.close(); // the close box leaves without a choice
    QVERIFY(!form.isVisible());
}

void TstHistory::doubleClickGoesAtOnce()
{
    storeString(slotName(1), QStringLiteral("/"));
    storeString(QStringLiteral("filedir"), QStringLiteral("/before"));
    THistoryForm form;
    form.show();
    // The row's rectangle and the clicks are only dependable once the window is on screen and laid
    // out.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect place = form.ListBox1->visualItemRect(form.ListBox1->item(0));
    // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and not
    // to the list widget.
    QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(filedir(), QStringLiteral("/before")); // a click only selects
    QVERIFY(form.isVisible());
    QTest::mouseDClick(form.ListBox1->viewport(), Qt::LeftButton, {}, place.center());
    QCOMPARE(filedir(), QStringLiteral("/"));
    QVERIFY(!form.isVisible());
}

void TstHistory::missingFolderIsReportedAndChangesNothing()
{
    QTemporaryDir gone;
    const QString path = gone.path();
    // The folder is removed but its path kept, which gives a recorded folder that surely no longer
    // exists.
    gone.remove();
    storeString(slotName(1), path);
    storeString(QStringLiteral("filedir"), QStringLiteral("/before"));
    THistoryForm form;
    form.show();
    select(form, path);
    form.Button1->click();
    const auto &shown = fixture->box->shown();
    // Must come before the accesses below: on a mismatch the test returns here and never indexes
    // an empty list.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, QStringLiteral("box"));
    QCOMPARE(shown[0].caption, QStringLiteral("Ошибка"));
    QVERIFY2(shown[0].text.contains(path), qPrintable(shown[0].text));
    QVERIFY(shown[0].text.contains(QStringLiteral("не найдена")));
    QCOMPARE(filedir(), QStringLiteral("/before"));
    QVERIFY(form.isVisible()); // another folder can still be chosen
    QCOMPARE(listed(form), QStringList {path});
}

void TstHistory::historyOpensThePhotoBrowserWhenNoneIsOpen()
{
    recordFolders(2);
    // Queues an answer that acts as the user once the command opens its dialog. It has to be
    // queued before the command runs, and the cast to a reference throws if some other dialog
    // appears.
    fixture->box->modalAnswers.push_back([this](QDialog &window) {
        auto &form = dynamic_cast<THistoryForm &>(window);
        select(form, folders[0]->path());
        form.Button1Click(nullptr);
        return form.result();
    });
    fixture->form->N8->trigger();
    // The answer has been used up, which shows that the dialog really was opened.
    QVERIFY(fixture->box->modalAnswers.empty());
    QVERIFY(fixture->form->BrowserOpen);
    TFormPreViews &browser = fixture->browser();
    QCOMPARE(browser.ViewMode, 0);
    QVERIFY(!fixture->form->SpeedButton1->isEnabled());
    fixture->tick(); // the mode switch completes at the chosen folder
    QCOMPARE(browser.DirectoryListBox1->Directory(), folders[0]->path());
    // The two files that `recordFolders` put into each folder.
    QCOMPARE(browser.ListBox1->count(), 2);
    QCOMPARE(browser.ListBox1->currentRow(), 0);
}

void TstHistory::historyKeepsTheBrowsersViewMode_data()
{
    QTest::addColumn<int>("mode");
    // The numbers are the browser's `ViewMode` values and also the positions in the test's list of
    // mode buttons, so both must keep the same order.
    QTest::newRow("photo") << 0;
    QTest::newRow("slides") << 1;
    QTest::newRow("panorama") << 2;
}

void TstHistory::historyKeepsTheBrowsersViewMode()
{
    QFETCH(int, mode);
    recordFolders(2);
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    fixture->box->modalAnswers.push_back([this](QDialog &window) {
        auto &form = dynamic_cast<THistoryForm &>(window);
        select(form, folders[0]->path());
        form.Button1->click();
        return form.result();
    });
    fixture->form->N8Click(fixture->form->N8);
    // Compares addresses: the open browser is used again and not replaced by a new one.
    QCOMPARE(&fixture->browser(), &browser);
    QCOMPARE(browser.DirectoryListBox1->Directory(), folders[0]->path());
    QCOMPARE(browser.ListBox1->count(), 2);
    QCOMPARE(browser.ViewMode, mode);
    QVERIFY(browser.ModeSwitchPending); // the mode is applied again
    const QList<SpeedButton *> modeButtons {
        fixture->form->SpeedButton1, fixture->form->SpeedButton2, fixture->form->SpeedButton12};
    // Just the button of the current mode is disabled. In mode 1 the first and third are enabled
    // and the second is not.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(modeButtons[i]->isEnabled(), i != mode);
    // Lets the pending mode switch finish, which must not move the browser away from the chosen
    // folder.
    fixture->tick();
    QCOMPARE(browser.DirectoryListBox1->Directory(), folders[0]->path());
}

void TstHistory::leavingWithoutAChoiceReturnsToFiledir()
{
    recordFolders(2);
    TFormPreViews &browser = fixture->open(0);
    QVERIFY(browser.DirectoryListBox1->setDirectory(folders[0]->path()));
    QTemporaryDir noPictures;
    // A folder without pictures moves the browser but leaves `filedir` alone, so the two now
    // differ. Without that difference the return checked at the end would prove nothing.
    QVERIFY(browser.DirectoryListBox1->setDirectory(noPictures.path()));
    QCOMPARE(filedir(), folders[0]->path());
    fixture->box->modalAnswers.push_back([](QDialog &window) {
        auto &form = dynamic_cast<THistoryForm &>(window);
        form.OKButton->click();
        return form.result();
    });
    fixture->form->N8Click(nullptr);
    QCOMPARE(filedir(), folders[0]->path());
    // The browser has left the folder without pictures, though nothing was chosen in the dialog.
    QCOMPARE(browser.DirectoryListBox1->Directory(), folders[0]->path());
}

void TstHistory::eachOpeningIsANewDialogWithTodaysColors()
{
    TForm1 &main = *fixture->form;
    // A dialog already exists when the command runs, which would tempt the command to show it
    // again; the checks at the end make sure it stays hidden.
    HistoryForm = new THistoryForm(&main); // as at start-up
    fixture->open(0);
    QList<QPair<qint32, qint32>> seen; // window and list colours at each opening
    // Addresses kept for comparison only. The dialogs may be gone once the command returns, so
    // they must not be dereferenced.
    QList<const QDialog *> opened;
    for (int opening = 0; opening < 2; ++opening) {
        // One answer for each opening. The lambda holds references to the local lists, so both
        // openings have to happen before this test returns.
        fixture->box->modalAnswers.push_back([&](QDialog &window) {
            opened << &window;
            seen.append({toColorValue(window.palette().color(QPalette::Window)),
                backgroundColor(dynamic_cast<THistoryForm &>(window).ListBox1)});
            return int(QDialog::Accepted);
        });
    }
    main.N8Click(nullptr);
    // Used in the order of the two commands below: the first colour for the panel, the second for
    // the file list.
    fixture->box->colorAnswers = {QColor(0x11, 0x22, 0x33), QColor(0x44, 0x55, 0x66)};
    main.PreViewPanel1->trigger();
    main.Filepanel->trigger();
    main.N8Click(nullptr);
    QCOMPARE(seen.size(), 2);
    // Nothing was stored before the first opening, so both colours are the default, 16777194 or
    // 0xffffea.
    QCOMPARE(seen[0], qMakePair(16777194, 16777194));
    // Red comes lowest, so the colour 11, 22, 33 reads back as 0x332211. Seeing it at the second
    // opening shows that the settings are read anew each time.
    QCOMPARE(seen[1], qMakePair(0x332211, 0x665544));
    QVERIFY(!opened.contains(HistoryForm));
    QVERIFY(!HistoryForm->isVisible());
    QCOMPARE(fixture->box->texts(QStringLiteral("modal")),
        (QStringList {QStringLiteral("THistoryForm"), QStringLiteral("THistoryForm")}));
}

// Supplies `main` with an application object. The moc output is included after it because the
// class with `Q_OBJECT` is defined in a source file and not in a header.
QTEST_MAIN(TstHistory)
#include "tst_history.moc"
