// "Свойства" and the full-screen information line: the groups and texts a
// photo's data makes, the window following the current file, and the key I
// in full screen kept as a setting.
#include "browser/fullscreen.h"
#include "browser/photoproperties.h"
#include "support/browserfixture.h"
#include "support/metadatafiles.h"
#include "widgets/folderlist.h"
#include "widgets/propertieswindow.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {
// Checks the properties window and the full-screen information line at two levels. The first tests
// feed hand-built PhotoInfo and ShownFileFacts values straight to photoProperties and
// photoInfoLine and compare the Russian texts that come back. The later ones write two JPEGs with
// different EXIF data, open them in a real browser window and wait for the same kind of texts to
// appear on screen. The data there arrives some time after the action that asks for it, so the
// first check after a step polls and the ones behind it compare at once.
PhotoInfo cameraInfo()
{
    PhotoInfo info;
    info.pixelSize = QSize(6000, 4000);
    // EXIF orientation 6 means a quarter turn clockwise for display, so the stored 6000 × 4000 is
    // expected as 4000 × 6000 when shown.
    info.orientation = 6;
    info.make = QStringLiteral("Canon");
    info.model = QStringLiteral("Canon EOS R5");
    info.lens = QStringLiteral("RF24-105mm F4 L IS USM");
    // The offset is in seconds: 3 * 3600 must come out as "UTC+03:00" in the properties, while the
    // information line leaves it out.
    info.dateTaken = QDateTime(QDate(2023, 5, 1), QTime(12, 30), Qt::OffsetFromUTC, 3 * 3600);
    info.exposureText = QStringLiteral("1/250 с");
    info.fNumber = 2.8;
    info.iso = 400;
    info.focalLength = 24;
    info.focalLength35mm = 36;
    info.exposureBias = 0.7;
    info.latitude = 55.7558;
    info.longitude = -37.6173;
    info.altitude = -12.5;
    return info;
}

// The value of `name` in the group `title`; empty when it is not there.
QString value(const QList<PropertyGroup> &groups, const QString &title, const QString &name)
{
    // The first matching row wins. A group of the right title without the row does not end the
    // search, so a later group of the same title is still looked at.
    for (const PropertyGroup &group : groups) {
        if (group.title != title)
            continue;
        for (const auto &[rowName, rowValue] : group.rows) {
            if (rowName == name)
                return rowValue;
        }
    }
    // A missing group, a missing row and a row with an empty text all look alike here, so only a
    // comparison with a non-empty text proves that a row exists. It also lets a polling check go
    // on while the groups are not filled yet.
    return {};
}

// Order and repeats are kept, so comparing the result checks the sequence of the groups as well as
// their presence.
QStringList titles(const QList<PropertyGroup> &groups)
{
    QStringList result;
    for (const PropertyGroup &group : groups)
        result << group.title;
    return result;
}
} // namespace

// Qt Test runs init and cleanup around each test, and around each data row of rows() too, so no
// window or folder is carried over from one to the next.
class TstProperties : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rows_data();
    void rows();
    void groupsAFileHas();
    void infoLine();

    void windowFollowsTheCurrentFile();
    void fromBothMenusWithAltEnter();
    void keyIInFullScreenIsKept();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    TFormPreViews &openFolder(int mode);

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
};

void TstProperties::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
}

void TstProperties::cleanup()
{
    // Holds for the whole class: a message box that appears during a test fails it, even if the
    // test's own checks passed.
    QCOMPARE(fixture->box->shown().size(), 0);
    // The browser goes before the folder it is showing. Left to the destructor the order would be
    // the reverse, as folder is declared last.
    fixture.reset();
    folder.reset();
}

// Gives a browser on two files and leaves a.jpg as the current one, which the tests rely on
// without selecting it.
TFormPreViews &TstProperties::openFolder(int mode)
{
    // Both files share these picture bytes, so only the EXIF data and the name can tell a stale
    // window from one that followed the step.
    const QByteArray jpeg = BrowserFixture::pictureBytes(QSize(64, 48), "jpg");
    BrowserFixture::writeFile(path(QStringLiteral("a.jpg")),
        withExif(jpeg, {0, false, "Brindle Cam A", "2021:06:01 10:00:00"}));
    BrowserFixture::writeFile(path(QStringLiteral("b.jpg")),
        withExif(jpeg, {0, false, "Other Maker", "2020:01:02 03:04:05"}));
    TFormPreViews &browser = fixture->open(mode);
    BrowserFixture::layOut(browser);
    // The files have to be on disk by now for the listing to find them.
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

void TstProperties::rows_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Digits are grouped with no-break spaces. They look like plain ones in a failure message but
    // do not compare equal, hence the text put together by hand.
    const QString nbsp(QChar(0x00a0));
    // 1234567 bytes give 1,2 whether a megabyte is counted as 1000000 (1.23) or as 1048576 (1.18),
    // so this row does not pin down the divisor.
    QTest::newRow("bytes and megabytes") << "Файл"
                                         << "Размер"
                                         << QStringLiteral("1") + nbsp + QStringLiteral("234")
            + nbsp + QStringLiteral("567 байт (1,2 МБ)");
    QTest::newRow("as stored") << "Снимок"
                               << "Размер в файле"
                               << "6000 × 4000";
    QTest::newRow("as shown") << "Снимок"
                              << "Размер при показе"
                              << "4000 × 6000";
    QTest::newRow("format") << "Снимок"
                            << "Формат"
                            << "JPEG";
    QTest::newRow("orientation") << "Снимок"
                                 << "Ориентация"
                                 << "6 — повёрнут на 90° по часовой";
    QTest::newRow("make") << "Камера"
                          << "Производитель"
                          << "Canon";
    QTest::newRow("lens") << "Камера"
                          << "Объектив"
                          << "RF24-105mm F4 L IS USM";
    QTest::newRow("date with its offset") << "Съёмка"
                                          << "Дата съёмки"
                                          << "01.05.2023 12:30:00 (UTC+03:00)";
    QTest::newRow("exposure") << "Съёмка"
                              << "Выдержка"
                              << "1/250 с";
    QTest::newRow("f-number") << "Съёмка"
                              << "Диафрагма"
                              << "f/2,8";
    QTest::newRow("ISO") << "Съёмка"
                         << "ISO"
                         << "400";
    QTest::newRow("focal length") << "Съёмка"
                                  << "Фокусное расстояние"
                                  << "24 мм (36 мм в пересчёте на 35 мм)";
    // A positive bias carries its plus sign; the zero case, without a sign, is in
    // groupsAFileHas().
    QTest::newRow("bias") << "Съёмка"
                          << "Экспокоррекция"
                          << "+0,7 EV";
    QTest::newRow("latitude") << "Место"
                              << "Широта"
                              << "55,7558°";
    // West is told by the minus sign alone, with no letter for the hemisphere.
    QTest::newRow("longitude, west") << "Место"
                                     << "Долгота"
                                     << "-37,6173°";
    QTest::newRow("altitude, below the sea") << "Место"
                                             << "Высота"
                                             << "-12,5 м";
}

void TstProperties::rows()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The size here is the turned one, while cameraInfo() holds the stored one, so a row taking
    // the wrong source would show its two numbers swapped.
    ShownFileFacts facts {QStringLiteral("/photos/IMG_0001.JPG"), 1234567,
        QDateTime(QDate(2023, 5, 2), QTime(8, 0)), QSize(4000, 6000), QStringLiteral("JPEG")};
    QCOMPARE(value(photoProperties(facts, cameraInfo()), title, name), expected);
}

void TstProperties::groupsAFileHas()
{
    // 900 bytes is too little for a megabyte figure, so the size row has no brackets. The null
    // date, the invalid size and the empty format must not bring up a group of their own.
    ShownFileFacts facts {QStringLiteral("/photos/scan.png"), 900, QDateTime(), QSize(), QString()};
    // Unreadable, or without any data: the file's own group alone.
    QCOMPARE(titles(photoProperties(facts, std::nullopt)), QStringList {"Файл"});
    QCOMPARE(value(photoProperties(facts, std::nullopt), "Файл", "Размер"), "900 байт");
    QCOMPARE(value(photoProperties(facts, std::nullopt), "Файл", "Папка"), "/photos");
    // With nothing but a pixel size, the camera, shooting and place groups would have no rows, and
    // they are left out rather than shown empty.
    PhotoInfo noCamera;
    noCamera.pixelSize = QSize(10, 10);
    QCOMPARE(titles(photoProperties(facts, noCamera)), (QStringList {"Файл", "Снимок"}));
    QCOMPARE(titles(photoProperties(facts, cameraInfo())),
        (QStringList {"Файл", "Снимок", "Камера", "Съёмка", "Место"}));
    // Zero is a recorded value, not a missing one: it makes a row of its own.
    PhotoInfo zeroBias;
    zeroBias.exposureBias = 0.0;
    QCOMPARE(value(photoProperties(facts, zeroBias), "Съёмка", "Экспокоррекция"), "0 EV");
}

void TstProperties::infoLine()
{
    // The model already starts with "Canon", so the make is not put before it again. Seconds, the
    // lens and the 35 mm equivalent are left out too.
    QCOMPARE(photoInfoLine(cameraInfo()),
        QStringLiteral("01.05.2023 12:30  ·  Canon EOS R5  ·  1/250 с f/2,8 ISO 400 24 мм"));
    // This model does not contain the make, so both are joined. The absent date and exposure leave
    // no separators behind.
    PhotoInfo makeOnly;
    makeOnly.make = QStringLiteral("Nikon");
    makeOnly.model = QStringLiteral("D750");
    QCOMPARE(photoInfoLine(makeOnly), QStringLiteral("Nikon D750"));
    QCOMPARE(photoInfoLine(PhotoInfo {}), QString());
}

void TstProperties::windowFollowsTheCurrentFile()
{
    TFormPreViews &browser = openFolder(0);
    browser.Properties1->trigger();
    QVERIFY(browser.findChild<PropertiesWindow *>());
    // The reference is used to the end of the test: closing only hides the window, and the same
    // object is shown again later.
    PropertiesWindow &window = *browser.findChild<PropertiesWindow *>();
    QTRY_VERIFY(window.isVisible());
    // Polled because the file's data comes after the window is asked for. Once the make is there,
    // the other rows are there too and need no waiting.
    QTRY_COMPARE(
        value(window.groups(), "Камера", "Производитель"), QStringLiteral("Brindle Cam A"));
    QCOMPARE(value(window.groups(), "Файл", "Имя"), QStringLiteral("a.jpg"));
    QCOMPARE(value(window.groups(), "Снимок", "Размер при показе"), QStringLiteral("64 × 48"));
    QCOMPARE(
        value(window.groups(), "Съёмка", "Дата съёмки"), QStringLiteral("01.06.2021 10:00:00"));
    // Every value can be selected and copied.
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    QVERIFY(!labels.isEmpty());
    for (const QLabel *label : labels) {
        if (label->text() == QStringLiteral("Brindle Cam A"))
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // A step: it follows.
    browser.RunViewCommand(ViewCommand::Forward);
    fixture->settle();
    QTRY_COMPARE(value(window.groups(), "Камера", "Производитель"), QStringLiteral("Other Maker"));
    QCOMPARE(value(window.groups(), "Файл", "Имя"), QStringLiteral("b.jpg"));
    // The labels on screen say so too, whether made anew or refilled.
    QStringList texts;
    // The labels are looked up afresh, since a refill may have replaced the ones found before the
    // step.
    for (const QLabel *label : window.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Other Maker")));
    QVERIFY(!texts.contains(QStringLiteral("Brindle Cam A")));

    // Escape closes it, from a value too; closed, it reads nothing; opened
    // again, it shows the file of now.
    QLabel *shownValue = window.findChildren<QLabel *>().constLast();
    QTest::keyClick(shownValue, Qt::Key_Escape);
    QVERIFY(window.isHidden());
    // The current file becomes a.jpg while the window is closed. That the groups still name b.jpg
    // afterwards shows that nothing was read for it.
    browser.RunViewCommand(ViewCommand::Back);
    fixture->settle();
    QCOMPARE(value(window.groups(), "Файл", "Имя"), QStringLiteral("b.jpg"));
    browser.Properties1->trigger();
    // Never shown with the last file's data meanwhile.
    QVERIFY(window.isHidden());
    QTRY_VERIFY(window.isVisible());
    // No polling is needed: the window becomes visible only when the new file's data is in it.
    QCOMPARE(value(window.groups(), "Файл", "Имя"), QStringLiteral("a.jpg"));
    QCOMPARE(value(window.groups(), "Камера", "Производитель"), QStringLiteral("Brindle Cam A"));
}

void TstProperties::fromBothMenusWithAltEnter()
{
    TFormPreViews &browser = openFolder(0);
    for (QAction *item : {fixture->form->Properties1, browser.Properties1}) {
        QCOMPARE(item->text(), QStringLiteral("Свойства"));
        // Qt has separate key codes for the main Return key and the keypad's Enter, so each needs
        // its own shortcut.
        QVERIFY(item->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Return)));
        QVERIFY(item->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Enter)));
    }
    // In the browser's menu right after the turns.
    const QList<QAction *> items = browser.PopupMenu1->actions();
    // A missing Properties1 would give -1 on the left, which the right side, at least 0, can never
    // equal.
    QCOMPARE(items.indexOf(browser.Properties1), items.indexOf(browser.InitialPlace) + 1);
    fixture->form->Properties1->trigger();
    QVERIFY(browser.findChild<PropertiesWindow *>());
    QTRY_COMPARE(
        value(browser.findChild<PropertiesWindow *>()->groups(), "Камера", "Производитель"),
        QStringLiteral("Brindle Cam A"));
}

void TstProperties::keyIInFullScreenIsKept()
{
    TFormPreViews &browser = openFolder(0);
    browser.FullScreen1Click(nullptr);
    fixture->settle();
    FullScreenWindow *full = browser.FullScreen;
    QVERIFY(full);
    // Off until asked for.
    QVERIFY(full->InfoLine->isHidden());
    QTest::keyClick(full, Qt::Key_I);
    // The setting is written on the key press itself, before the line has its text.
    QCOMPARE(fixture->form->ReadSettingInt(QStringLiteral("fullscreeninfo")), 1);
    QTRY_VERIFY(!full->InfoLine->isHidden());
    // The files hold only a make and a date, so the line has two parts and no exposure.
    QCOMPARE(full->InfoLine->text(), QStringLiteral("01.06.2021 10:00  ·  Brindle Cam A"));
    // A step: the next file's line.
    QTest::keyClick(full, Qt::Key_Space);
    fixture->settle();
    QTRY_COMPARE(full->InfoLine->text(), QStringLiteral("02.01.2020 03:04  ·  Other Maker"));

    // Kept: the next full screen starts with it.
    browser.LeaveFullScreen();
    fixture->settle();
    browser.FullScreen1Click(nullptr);
    fixture->settle();
    // The pointer is fetched again, as the window of the first full screen may be gone after
    // leaving it.
    full = browser.FullScreen;
    QTRY_VERIFY(!full->InfoLine->isHidden());
    // The second press turns the line off and stores 0, so the setting follows both directions.
    QTest::keyClick(full, Qt::Key_I);
    QVERIFY(full->InfoLine->isHidden());
    QCOMPARE(fixture->form->ReadSettingInt(QStringLiteral("fullscreeninfo")), 0);
}

QTEST_MAIN(TstProperties)
#include "tst_properties.moc"
