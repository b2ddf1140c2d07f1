// Copying the shown picture to the clipboard: the picture as shown, at the
// scale in use or turned whole; icons are refused.
#include "support/browserfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QTest>

namespace {
const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);

// JPEG coding shifts colours a little, so a channel may be off by up to 47. Pure red and pure blue
// differ by 255 in two channels and cannot pass for each other.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 48 && qAbs(qGreen(a) - qGreen(b)) < 48
        && qAbs(qBlue(a) - qBlue(b)) < 48;
}

const QString kIconMessage = QStringLiteral("Ошибка сохранения файла!\n   Файлы в формате .ico\n"
                                            " не поддерживаются при копировании\n в буфер обмена");
} // namespace

// A test writes its files first, then calls openFolder(), so that the folder is scanned with the
// files in it. `browser` belongs to the fixture and may be used only between openFolder() and the
// closing of the browser.
class TstClipboard : public QObject {
    Q_OBJECT
private slots:
    void init();
    // The windows go here, while the folder they show still exists; init() replaces the folder
    // later.
    void cleanup() { fixture.reset(); }

    void copiesThePictureAsShown_data();
    void copiesThePictureAsShown();
    void iconLeavesTheClipboard();
    void nothingWithoutABrowser();
    void copyKeyWhereverTheFocusIs_data();
    void copyKeyWhereverTheFocusIs();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    void openFolder();

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
    TFormPreViews *browser = nullptr;
};

// The clipboard is shared by the whole program and outlives a test, so it starts with a known
// text. Finding "before" afterwards means that nothing was copied.
void TstClipboard::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

// A failed QVERIFY leaves this helper alone, not the test that called it.
void TstClipboard::openFolder()
{
    browser = &fixture->open(0);
    BrowserFixture::layOut(*browser);
    QVERIFY(browser->DirectoryListBox1->setDirectory(folder->path()));
}

// `scale` is a power of two: 3 stands for 1/8, which makes 64 x 48 into 8 x 6. A turn to the right
// swaps the sides and brings the blue bottom left quadrant to the top left.
void TstClipboard::copiesThePictureAsShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<QSize>("copied");
    QTest::addColumn<QRgb>("topLeft");

    const QString jpg = QStringLiteral("p.jpg");
    const QString bmp = QStringLiteral("p.bmp");
    QTest::newRow("JPEG at full size")
        << jpg << QSize(64, 48) << 0 << false << QSize(64, 48) << red;
    // 33 / 2 and 25 / 2 are rounded up to 17 and 13.
    QTest::newRow("JPEG at 1/2, rounded up")
        << jpg << QSize(33, 25) << 1 << false << QSize(17, 13) << red;
    QTest::newRow("JPEG at 1/8") << jpg << QSize(64, 48) << 3 << false << QSize(8, 6) << red;
    // The turned picture is copied from the full size, so the scale of 1/8 has no part in the 48 x
    // 64.
    QTest::newRow("JPEG at 1/8, turned: whole")
        << jpg << QSize(64, 48) << 3 << true << QSize(48, 64) << blue;
    QTest::newRow("bitmap") << bmp << QSize(40, 30) << 0 << false << QSize(40, 30) << red;
    QTest::newRow("bitmap, turned") << bmp << QSize(40, 30) << 0 << true << QSize(30, 40) << blue;
}

void TstClipboard::copiesThePictureAsShown()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(bool, turned);
    QFETCH(QSize, copied);
    QFETCH(QRgb, topLeft);

    BrowserFixture::writeFile(
        path(name), BrowserFixture::pictureBytes(size, name.endsWith(u".jpg") ? "jpg" : "bmp"));
    openFolder();
    browser->JpegScale = scale;
    // The picture must be shown again before the turn or the copy, so that both meet the new
    // scale.
    browser->Redisplay();
    if (turned)
        fixture->form->SpeedButton6Click(fixture->form->SpeedButton4);

    browser->CopyClip1->trigger();
    const QImage image = QGuiApplication::clipboard()->image();
    QCOMPARE(image.size(), copied);
    // Pixel (1, 1) lies inside the top left quadrant even at 8 x 6, where a quadrant is 4 x 3.
    QVERIFY(near(image.pixel(1, 1), topLeft));
    QVERIFY(fixture->box->shown().isEmpty());
}

void TstClipboard::iconLeavesTheClipboard()
{
    BrowserFixture::touch(path(QStringLiteral("a.ico")));
    openFolder();
    QCOMPARE(browser->Image1->picture().kind, Picture::Kind::Icon);
    QVERIFY(!browser->CopyClip1->isEnabled());

    // The main menu's item stays available and reports why nothing happens.
    fixture->form->CopyClipBoard2->trigger();
    QCOMPARE(fixture->box->texts(QStringLiteral("message")), QStringList {kIconMessage});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
}

void TstClipboard::nothingWithoutABrowser()
{
    BrowserFixture::touch(path(QStringLiteral("a.jpg")));
    openFolder();
    // This copy works, so the silence further down comes from the closed browser.
    fixture->form->CopyClipBoard2->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(16, 12));

    // The copied picture is replaced by a text, against which a second copy would show.
    QGuiApplication::clipboard()->setText(QStringLiteral("after"));
    fixture->closeBrowser();
    // Called directly, since triggering a disabled action would not reach the handler.
    fixture->form->CopyClipBoard2Click(nullptr);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("after"));
    QVERIFY(fixture->box->shown().isEmpty());
}

void TstClipboard::copyKeyWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("mode");
    const QString files = QStringLiteral("files");
    QTest::newRow("icon, file list") << QStringLiteral("a.ico") << files << 0;
    QTest::newRow("icon, folder list") << QStringLiteral("a.ico") << QStringLiteral("folders") << 0;
    QTest::newRow("photo, file list") << QStringLiteral("a.jpg") << files << 0;
    QTest::newRow("photo, folder list")
        << QStringLiteral("a.jpg") << QStringLiteral("folders") << 0;
    // No copy in the panorama, and the list's own is not let in either.
    QTest::newRow("panorama, file list") << QStringLiteral("a.jpg") << files << 2;
}

void TstClipboard::copyKeyWhereverTheFocusIs()
{
    QFETCH(QString, name);
    QFETCH(QString, focus);
    QFETCH(int, mode);

    BrowserFixture::touch(path(name));
    openFolder();
    // The switch to the panorama runs over several ticks; the limit of 100 keeps one that does not
    // end from hanging the test.
    if (mode == 2) {
        fixture->form->SpeedButton12Click(nullptr);
        for (int i = 0; i < 100 && (browser->ModeSwitchPending || browser->SlideBuildActive); ++i)
            fixture->tick();
        QVERIFY(!browser->CopyClip1->isEnabled());
        QVERIFY(!fixture->form->CopyClipBoard2->isEnabled());
    }
    TForm1 &form = *fixture->form;
    form.show();
    form.activateWindow();
    // A widget has the focus only in an active window, so the window must be active before
    // setFocus() is checked.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *control = focus == u"files" ? static_cast<QWidget *>(browser->ListBox1)
                                         : static_cast<QWidget *>(browser->DirectoryListBox1);
    control->setFocus();
    QVERIFY(control->hasFocus());

    // Ctrl+C as the user presses it, not the list's own copy of its text.
    QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
    // Three outcomes: an icon is refused with the message, the panorama stays silent, and a photo
    // is copied at its 16 x 12.
    if (name.endsWith(u".ico") || mode == 2) {
        QCOMPARE(fixture->box->texts(QStringLiteral("message")),
            mode == 2 ? QStringList() : QStringList {kIconMessage});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasImage());
    } else {
        QVERIFY(fixture->box->shown().isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(16, 12));
    }
}

// The widgets need the QApplication that this macro creates. The moc file is included because the
// class with Q_OBJECT stands in a source file.
QTEST_MAIN(TstClipboard)
#include "tst_clipboard.moc"
