// The settings store: the four value operations and what the main window
// loads at start-up and keeps at close.
#include "app/main.h"
#include "support/scripteddialogs.h"
#include "support/settingsfixture.h"
#include "support/testenv.h"
#include "system/screenarea.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/speedbutton.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {
// What ReadSettingString answers when the key is missing or the value is not a string. A value
// that is merely absent from an existing key reads as an empty string instead.
const QString kUnreadable = QStringLiteral("C:\\");
// 0xFFFFFF, the answer of ReadSettingInt whenever no integer is there: no key, no value, or a
// value of another type.
constexpr qint32 kWhite = 16777215;
// 0xFFFFEA, the default of the colour settings; the settings file spells it dword:00ffffea, which
// mistypedValueEndsTheProgram relies on.
constexpr qint32 kDesigned = 16777194;

// Pads the slot to two digits, so 4 gives "namedir04". The first start writes slots 0 to 19.
QString slotName(int slot)
{
    return QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0'));
}

// One start of the program against the settings file as it stands, without showing the window.
// Calling it twice in a test plays a first and a second start. FormCreate may throw, and the form
// is then lost with it; unwritableKey therefore creates its form by hand.
std::unique_ptr<TForm1> startedForm()
{
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    return form;
}

// What the program asked of its key: each reading and each writing is one
// pass over the settings file.
struct KeyUse {
    // Counted from the const values(), which is possible because WatchedKey holds its KeyUse by
    // reference.
    int reads = 0;
    QList<bool> busyAtWrites; // for every write, whether the busy cursor showed
};

// The program's key, noting every reading and writing of it.
class WatchedKey : public SettingsKey {
public:
    // The counters live outside the key, so one KeyUse adds up the work of every key that
    // SettingsKeyMaker hands out.
    explicit WatchedKey(KeyUse &use) : use(use) { }

    bool open(bool create) override { return key->open(create); }
    bool isOpen() const override { return key->isOpen(); }
    void close() override { key->close(); }
    SettingValues values() const override
    {
        ++use.reads;
        return key->values();
    }
    // The cursor is looked at before the write is passed on, so the note tells whether the caller
    // had already put the busy cursor up. overrideCursor() is null when none is set, which counts
    // as not busy.
    void write(const SettingWrites &writes) override
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        use.busyAtWrites << (cursor && cursor->shape() == Qt::WaitCursor);
        key->write(writes);
    }
    QString location() const override { return key->location(); }

private:
    // The key that does the real work on the settings file; this class only counts and forwards.
    std::unique_ptr<SettingsKey> key = programKey();
    KeyUse &use;
};
} // namespace

// Each test lays down a settings file, starts a form on it, and then checks both the form and what
// is stored. init() removes the settings before every test, so a test that needs a complete file
// first calls startedForm() and lets the program write its defaults, then changes single values
// with storeInt, storeString or removeStoredValue. A start leaves 43 values; the 44th,
// "maximized", comes with the close. Message boxes go to the scripted dialogs, where an empty list
// means that the start had nothing to complain about.
class TstSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Leaves the temporary folder before it is deleted together with the test object.
    void cleanupTestCase() { QDir::setCurrent(originalDir); }

    void reads_data();
    void reads();
    void writes();
    void firstStartWritesDefaults();
    void secondStartAppliesStored();
    void startFolderComparison_data();
    void startFolderComparison();
    void pauseAndScaleOutOfRange_data();
    void pauseAndScaleOutOfRange();
    void mistypedValueEndsTheProgram();
    void badWidthKeepsTheStoredPlace();
    void storedPlaceKeptOnTheScreens_data();
    void storedPlaceKeptOnTheScreens();
    void maximisedAtCloseStartsMaximised_data();
    void maximisedAtCloseStartsMaximised();
    void storedMaximisedState_data();
    void storedMaximisedState();
    void storedExifRotate_data();
    void storedExifRotate();
    void unwritableKey();
    void failedWriteAtCloseStillCloses();
    void writesShowTheBusyCursor();
    void eachOperationPassesOverTheKeyOnce_data();
    void eachOperationPassesOverTheKeyOnce();
    void tooLargeFileSetAsideAtStart();

private:
    // Set once in initTestCase and emptied before each test, so the counts of boxes concern the
    // running test alone.
    ScriptedDialogs *box = nullptr;
    // The current folder during the tests. The program stores the folder it was started from as
    // "dirprogramm", so it has to stay the same between two starts of one test.
    QTemporaryDir startDir;
    QString originalDir;
};

void TstSettings::initTestCase()
{
    box = &ScriptedDialogs::install();
    originalDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startDir.path()));
}

void TstSettings::init()
{
    // Without this a test would meet the key of the one before it, and a first start would be
    // taken for a second.
    forgetSettings();
    box->clear();
}

// The stored column is the raw text to the right of the equals sign in the settings file, quotes
// and type prefix included.
void TstSettings::reads_data()
{
    QTest::addColumn<QString>("stored"); // "none": no key; "": key without the value
    QTest::addColumn<QString>("expectedString");
    QTest::addColumn<qint32>("expectedInt");

    QTest::newRow("key missing") << QStringLiteral("none") << kUnreadable << kWhite;
    // Only the key's header is written for this row. It differs from the row above in the string
    // alone: empty here, kUnreadable there.
    QTest::newRow("value missing") << QString() << QString() << kWhite;
    QTest::newRow("string") << QStringLiteral("\"/photos/2024\"") << QStringLiteral("/photos/2024")
                            << kWhite;
    QTest::newRow("empty string") << QStringLiteral("\"\"") << QString() << kWhite;
    // An integer is not turned into text when read as a string, and the full 32 bits come back
    // signed: ffffffff is -1.
    QTest::newRow("integer") << QStringLiteral("dword:ffffffff") << kUnreadable << qint32(-1);
    QTest::newRow("expand string unexpanded")
        << QStringLiteral("hex(2):24,00,48,00,4f,00,4d,00,45,00,00,00") << QStringLiteral("$HOME")
        << kWhite;
    QTest::newRow("another type") << QStringLiteral("hex:00,01") << kUnreadable << kWhite;
}

void TstSettings::reads()
{
    QFETCH(QString, stored);
    QFETCH(QString, expectedString);
    QFETCH(qint32, expectedInt);

    // The file is written by hand so that the reader meets exactly these bytes, including types
    // that storeString and storeInt do not produce here.
    if (stored != QStringLiteral("none")) {
        QVERIFY(QDir().mkpath(QFileInfo(programKeyPath()).absolutePath()));
        QFile file(programKeyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick]\n");
        // The "empty string" row holds two quote characters, so it is not empty here and does
        // write its value.
        if (!stored.isEmpty())
            file.write(("\"v\"=" + stored + "\n").toUtf8());
    }
    // FormCreate is not called: it would write the defaults, and the missing key would no longer
    // be missing.
    TForm1 form;
    QCOMPARE(form.ReadSettingString(QStringLiteral("v")), expectedString);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("v")), expectedInt);
}

void TstSettings::writes()
{
    TForm1 form;
    // Without a key nothing happens and nothing is created.
    form.WriteSettingString(QStringLiteral("s"), QStringLiteral("x"));
    form.WriteSettingInt(QStringLiteral("i"), 5);
    // A write goes only into a key that exists; creating it is left to the start-up.
    QVERIFY(!QFile::exists(programKeyPath()));

    // This also brings the key into being, so the form's writes from here on are kept.
    storeString(QStringLiteral("was string"), QStringLiteral("text"));
    storeInt(QStringLiteral("was int"), 3);
    form.WriteSettingString(QStringLiteral("created"), QStringLiteral("new"));
    // A write replaces the type along with the value, in both directions.
    form.WriteSettingInt(QStringLiteral("was string"), -2);
    form.WriteSettingString(QStringLiteral("was int"), QStringLiteral("now text"));
    form.WriteSettingInt(QStringLiteral("overwritten"), 1);
    form.WriteSettingInt(QStringLiteral("overwritten"), 2);

    QCOMPARE(form.ReadSettingString(QStringLiteral("created")), QStringLiteral("new"));
    QCOMPARE(form.ReadSettingInt(QStringLiteral("was string")), -2);
    QCOMPARE(form.ReadSettingString(QStringLiteral("was int")), QStringLiteral("now text"));
    // The value is now text, so reading it as an integer falls back to white although a number
    // stood there before.
    QCOMPARE(form.ReadSettingInt(QStringLiteral("was int")), kWhite);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("overwritten")), 2);
}

void TstSettings::firstStartWritesDefaults()
{
    const auto form = startedForm();

    // The 22 integers below, the start folder and the 20 history slots: 22 + 1 + 20 = 43. A new
    // default has to be added to this count and to the others in the tests.
    QCOMPARE(storedValueCount(), 43);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QList<std::pair<const char *, qint32>> integers {{"left", 50}, {"top", 50},
        {"width", screen.width() - 100}, {"height", screen.height() - 100}, {"down1", 0},
        {"pausa", 3}, {"compres", 0}, {"slides", 2}, {"numhistory", 0}, {"buttonpanel", kDesigned},
        {"panelphoto", kDesigned}, {"listdir", kDesigned}, {"filepanel", kDesigned},
        {"navpancolor", kDesigned}, {"windowsdisk", kDesigned}, {"directory", kDesigned},
        {"filterfile", kDesigned}, {"pauzacolor", kDesigned}, {"panelslides", kDesigned},
        {"exifrotate", 1}, {"thumbcache", 1}, {"filterindex", 4}};
    for (const auto &[name, value] : integers) {
        // The result may be empty, so the check for presence and type comes before the number is
        // read.
        const auto stored = storedValue(QString::fromLatin1(name));
        // The name is given as the message because the loop would otherwise not tell which setting
        // failed.
        QVERIFY2(stored && stored->kind == SettingValue::Kind::DWord, name);
        QCOMPARE(qint32(stored->number), value);
    }
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, QDir::currentPath());
    for (int slot = 0; slot < 20; ++slot) {
        const auto stored = storedValue(slotName(slot));
        QVERIFY(stored && stored->kind == SettingValue::Kind::String && stored->text.isEmpty());
    }
    // Not one of the defaults. With the key now present, reading it gives an empty string and not
    // kUnreadable.
    QVERIFY(!storedValue(QStringLiteral("filedir")));
    QCOMPARE(form->ReadSettingString(QStringLiteral("filedir")), QString());

    QCOMPARE(form->pos(), QPoint(50, 50));
    // The default size leaves 100 pixels of the screen in each direction; a screen of 1920 x 1080
    // gives 1820 x 980.
    QCOMPARE(form->size(), screen - QSize(100, 100));
    QVERIFY(form->ComboBox1->isEnabled());
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral(" Пауза"));
    // The default pause of 3 has been stored but not applied in this session; the second start is
    // the one that shows 3.
    QCOMPARE(form->PauseIndex, 0);
    QVERIFY(!form->FullSize1->isChecked());
    QVERIFY(box->shown().isEmpty());
}

void TstSettings::secondStartAppliesStored()
{
    // Writes a complete set with the present folder in it, so the next start applies the stored
    // values and does not reset them.
    startedForm();
    storeInt(QStringLiteral("buttonpanel"), 0x0000ff);
    storeInt(QStringLiteral("pauzacolor"), 0x00ff00);
    storeInt(QStringLiteral("left"), 120);
    storeInt(QStringLiteral("top"), 70);
    storeInt(QStringLiteral("width"), 640);
    storeInt(QStringLiteral("height"), 480);
    storeInt(QStringLiteral("compres"), 2);

    auto form = startedForm();
    QCOMPARE(form->Panel->Color(), 0x0000ff);
    QCOMPARE(backgroundColor(form->ComboBox1), 0x00ff00);
    QCOMPARE(backgroundColor(form->Edit1), 0x00ff00);
    // The stored size is that of the window without its frame, while the stored place, compared
    // below with pos(), is that of the frame.
    QCOMPARE(form->geometry().size(), QSize(640, 480));
    QCOMPARE(form->pos(), QPoint(120, 70));
    QVERIFY(form->QuarterSize1->isChecked());
    // "down1" is still 0 from the defaults. The pause box is then disabled, though the stored
    // pause of 3 has been taken over into PauseIndex.
    QVERIFY(!form->ComboBox1->isEnabled());
    QCOMPARE(form->SpeedButton3->Hint(),
        QStringLiteral("Включить автолистание|Листать по кругу фото из альбома с "
                       "установленной паузой"));
    QCOMPARE(form->PauseIndex, 3);

    // Closing keeps the place, the switch and the toolbar colour.
    form->move(200, 90);
    // Changed on the controls and not in the store, so the checks after close() see values that
    // only the close can have written.
    form->SpeedButton3->setDownState(true);
    form->Panel->setColor(0x123456);
    form->close();
    QCOMPARE(storedValue(QStringLiteral("left"))->number, 200u);
    QCOMPARE(storedValue(QStringLiteral("top"))->number, 90u);
    QCOMPARE(storedValue(QStringLiteral("down1"))->number, 1u);
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, 0x123456u);

    // With the switch down the pause box is live and the step buttons wait.
    storeInt(QStringLiteral("pausa"), 2);
    // The third start reads what the close has just saved, with the pause changed to 2 in between.
    form = startedForm();
    QVERIFY(form->SpeedButton3->isDownState());
    QVERIFY(form->ComboBox1->isEnabled());
    QCOMPARE(form->ComboBox1->currentIndex(), 2);
    QCOMPARE(form->ComboBox1->currentText(), QStringLiteral(" 6 сек."));
    QVERIFY(!form->SpeedButton8->isEnabled());
    QVERIFY(!form->SpeedButton7->isEnabled());
    QCOMPARE(form->SpeedButton3->Hint(),
        QStringLiteral("Включить листать кнопками|Листать кнопками назад/вперед"));
    QVERIFY(box->shown().isEmpty());
}

// The stored folder decides between three outcomes: the same folder changes nothing, another one
// only replaces "dirprogramm", and an empty or missing one brings back all the defaults.
void TstSettings::startFolderComparison_data()
{
    QTest::addColumn<QString>("stored"); // "none": no "dirprogramm" at all
    QTest::addColumn<bool>("reset"); // the defaults replace everything
    QTest::addColumn<QString>("storedAfter");
    const QString here = QDir::currentPath();
    const QString other = here + QStringLiteral("/other");
    QTest::newRow("same") << here << false << here;
    // Case is ignored in the comparison, and a match leaves the stored spelling as it is, here in
    // capitals.
    QTest::newRow("upper case: the same folder") << here.toUpper() << false << here.toUpper();
    QTest::newRow("blanks and tab around: the same folder")
        << (QStringLiteral("  ") + here + QStringLiteral(" \t")) << false
        << (QStringLiteral("  ") + here + QStringLiteral(" \t"));
    QTest::newRow("another folder: only noted") << other << false << here;
    QTest::newRow("the home folder: only noted") << QDir::homePath() << false << here;
    // An empty name is taken as a start-up that never finished writing, so the remaining values
    // are not relied on.
    QTest::newRow("empty: never completed") << QString() << true << here;
    QTest::newRow("missing: never completed") << QStringLiteral("none") << true << here;
}

void TstSettings::startFolderComparison()
{
    QFETCH(QString, stored);
    QFETCH(bool, reset);
    QFETCH(QString, storedAfter);

    // Gives a complete file; the values below are then moved away from their defaults so that a
    // reset shows in each of them.
    startedForm();
    if (stored == u"none")
        removeStoredValue(QStringLiteral("dirprogramm"));
    else
        storeString(QStringLiteral("dirprogramm"), stored);
    storeString(slotName(4), QStringLiteral("/photos/summer"));
    storeInt(QStringLiteral("numhistory"), 4);
    storeInt(QStringLiteral("left"), 77);
    storeInt(QStringLiteral("panelphoto"), 0x123456);
    storeInt(QStringLiteral("buttonpanel"), 0x654321);
    storeString(QStringLiteral("filedir"), QStringLiteral("/photos/summer"));

    const auto form = startedForm();
    // Slot 4 and "numhistory" stand for the history, the edge for the place and two panels for the
    // colours. All go back together or stay together.
    QCOMPARE(storedValue(slotName(4))->text, reset ? QString() : QStringLiteral("/photos/summer"));
    QCOMPARE(storedValue(QStringLiteral("numhistory"))->number, reset ? 0u : 4u);
    QCOMPARE(storedValue(QStringLiteral("left"))->number, reset ? 50u : 77u);
    QCOMPARE(storedValue(QStringLiteral("panelphoto"))->number, reset ? 16777194u : 0x123456u);
    // Survives even a reset, because the defaults do not include it.
    QCOMPARE(storedValue(QStringLiteral("filedir"))->text, QStringLiteral("/photos/summer"));
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, storedAfter);
    QCOMPARE(form->Panel->Color(), reset ? kDesigned : 0x654321);
    QCOMPARE(form->x(), reset ? 50 : 77);
    QVERIFY(box->shown().isEmpty());
}

// Numbers outside their lists are still integers, so they are tolerated, unlike a value of the
// wrong type. The checkedScale column counts the menu items in the order full, half, quarter,
// eighth.
void TstSettings::pauseAndScaleOutOfRange_data()
{
    QTest::addColumn<qint32>("pausa");
    QTest::addColumn<qint32>("compres");
    QTest::addColumn<int>("pauseIndex");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("checkedScale"); // -1: none

    // A negative pause is raised to 0, which is also the entry selected.
    QTest::newRow("pausa -5 is 0") << -5 << 0 << 0 << 0 << 0;
    // A pause too large is not cut down: PauseIndex keeps 30, while the box has no such entry and
    // its index becomes -1.
    QTest::newRow("pausa 30 selects nothing") << 30 << 1 << 30 << -1 << 1;
    QTest::newRow("compres 7 checks nothing") << 3 << 7 << 3 << 3 << -1;
    // A pause of 20 still lies within the box's entries, and 3 is the last of the four scales.
    QTest::newRow("compres 3 is an eighth") << 20 << 3 << 20 << 20 << 3;
}

void TstSettings::pauseAndScaleOutOfRange()
{
    QFETCH(qint32, pausa);
    QFETCH(qint32, compres);
    QFETCH(int, pauseIndex);
    QFETCH(int, selected);
    QFETCH(int, checkedScale);

    startedForm();
    storeInt(QStringLiteral("pausa"), pausa);
    storeInt(QStringLiteral("compres"), compres);
    storeInt(QStringLiteral("down1"), 1);

    const auto form = startedForm();
    QCOMPARE(form->PauseIndex, pauseIndex);
    QCOMPARE(form->ComboBox1->currentIndex(), selected);
    const QList<QAction *> scales {
        form->FullSize1, form->HalfSize1, form->QuarterSize1, form->EighthSize11};
    // With checkedScale at -1 no index matches, so the loop requires every item to be unchecked.
    for (int i = 0; i < scales.size(); ++i)
        QCOMPARE(scales[i]->isChecked(), i == checkedScale);
    QVERIFY(box->shown().isEmpty());
    // The start goes on as usual; only a mistyped value asks for the close.
    QVERIFY(!form->CloseRequested);
}

// Covers the failure in the middle of loading: one value of the wrong type stops the reading, a
// single box explains it, and the form closes itself.
void TstSettings::mistypedValueEndsTheProgram()
{
    startedForm();
    // The digit is right but the type is not: a string where the start-up requires an integer.
    storeString(QStringLiteral("down1"), QStringLiteral("1"));
    storeInt(QStringLiteral("left"), 66);
    // A value read after the failing one is missing: the close writes it.
    {
        QFile file(programKeyPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        // The line has to match what the program writes, including the eight hexadecimal digits of
        // kDesigned.
        content.replace("\"buttonpanel\"=dword:00ffffea\n", "");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The error is dealt with inside FormCreate, so it returns normally here. An unwritable key,
    // by contrast, makes it throw.
    const auto form = startedForm();
    QCOMPARE(box->shown().size(), 1);
    QCOMPARE(box->shown()[0].kind, QStringLiteral("box"));
    QCOMPARE(box->shown()[0].caption, QStringLiteral("Ошибка"));
    // The key is a file here: the message names it, so the user knows what
    // to delete.
    QCOMPARE(box->shown()[0].text,
        QStringLiteral("Ошибка работы с реестромю. Удалите в реестре \n"
                       "раздел HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick\n"
                       "(файл %1)\n"
                       "Стартуйте приложение вновь!")
            .arg(programKeyPath()));
    QVERIFY(form->CloseRequested);
    // The close ran: the values applied before the error were kept and the
    // switch was written back as an integer; the defaults were not written.
    QCOMPARE(storedValue(QStringLiteral("left"))->number, 66u);
    QCOMPARE(storedValue(QStringLiteral("down1"))->kind, SettingValue::Kind::DWord);
    // The start never came to this colour, so the panel still had its designed one, and the close
    // stored that.
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, quint32(kDesigned));
    // The folder matched, so nothing about the start-up folder had to be changed.
    QCOMPARE(storedValue(QStringLiteral("dirprogramm"))->text, QDir::currentPath());
}

void TstSettings::badWidthKeepsTheStoredPlace()
{
    startedForm();
    storeInt(QStringLiteral("left"), 66);
    storeInt(QStringLiteral("top"), 77);
    // The width comes after left and top in the reading, so those two have been applied when it
    // fails.
    storeString(QStringLiteral("width"), QStringLiteral("wide"));

    // The edges read before the bad width were applied, so the close that
    // follows the message keeps them.
    const auto form = startedForm();
    QVERIFY(form->CloseRequested);
    QCOMPARE(box->shown().size(), 1);
    QCOMPARE(storedValue(QStringLiteral("left"))->number, 66u);
    QCOMPARE(storedValue(QStringLiteral("top"))->number, 77u);
    // The close stored the window's real width, replacing the text by an integer, so the next
    // start does not stumble over it again.
    QCOMPARE(storedValue(QStringLiteral("width"))->kind, SettingValue::Kind::DWord);
}

void TstSettings::storedPlaceKeptOnTheScreens_data()
{
    // The stored edges as four numbers: a damaged size makes no QRect.
    QTest::addColumn<QList<int>>("stored"); // left, top, width, height
    QTest::addColumn<QRect>("expected"); // an empty size: the smallest the window can be

    // Most rows are worked out from the present screens, so they hold for whatever size the
    // platform offers.
    const QRect area = screenArea();
    const int l = area.left(), t = area.top(), w = area.width(), h = area.height();
    constexpr int huge = 0x7fffffff;
    QTest::newRow("fits: as stored") << QList {120, 70, 640, 480} << QRect(120, 70, 640, 480);
    // The largest int: adding the left edge of 50 to this width would overflow, so the edges
    // cannot simply be summed before the size has been limited.
    QTest::newRow("huge size: the whole area") << QList {50, 50, huge, huge} << area;
    QTest::newRow("a little too large") << QList {l, t, w + 1, h + 1} << area;
    // The window keeps its size and is moved back until its far edges touch. On an area of 1920 x
    // 1080 at the origin, 500 x 300 ends up at 1420, 780.
    QTest::newRow("past the right and bottom edges")
        << QList {6000, 5000, 500, 300} << QRect(l + w - 500, t + h - 300, 500, 300);
    // Here 400 of the 500 pixels hang over on the right, so the window moves left by 400, and by
    // 200 upwards.
    QTest::newRow("partly past them")
        << QList {l + w - 100, t + h - 100, 500, 300} << QRect(l + w - 500, t + h - 300, 500, 300);
    QTest::newRow("before the left and top edges")
        << QList {l - 500, t - 500, 500, 300} << QRect(l, t, 500, 300);
    QTest::newRow("the most negative place")
        << QList {INT_MIN, INT_MIN, 500, 300} << QRect(l, t, 500, 300);
    // The place is good and stays; only the size is replaced. The empty rectangle tells the test
    // to fill in the form's own minimum.
    QTest::newRow("no size") << QList {l + 10, t + 20, 0, -5} << QRect(l + 10, t + 20, 0, 0);
}

void TstSettings::storedPlaceKeptOnTheScreens()
{
    QFETCH(QList<int>, stored);
    QFETCH(QRect, expected);
    // The first row uses fixed numbers, so the test needs screens that hold that rectangle.
    QVERIFY(screenArea().contains(QRect(120, 70, 640, 480)));

    startedForm();
    storeInt(QStringLiteral("left"), stored[0]);
    storeInt(QStringLiteral("top"), stored[1]);
    storeInt(QStringLiteral("width"), stored[2]);
    storeInt(QStringLiteral("height"), stored[3]);

    const auto form = startedForm();
    // The smallest size depends on the form's controls and is known only once a form exists, not
    // when the table is built.
    if (expected.isEmpty())
        expected.setSize(form->minimumSizeHint());
    QVERIFY(!expected.isEmpty());
    QCOMPARE(QRect(form->pos(), form->geometry().size()), expected);
    // What is kept is saved back, so the next start is sound too.
    form->close();
    // The store holds unsigned 32-bit numbers, so a negative coordinate, as on a screen to the
    // left of the main one, is compared in its wrapped form.
    QCOMPARE(storedValue(QStringLiteral("left"))->number, quint32(expected.x()));
    QCOMPARE(storedValue(QStringLiteral("width"))->number, quint32(expected.width()));
    QCOMPARE(storedValue(QStringLiteral("height"))->number, quint32(expected.height()));
    QVERIFY(box->shown().isEmpty());
}

void TstSettings::maximisedAtCloseStartsMaximised_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << true;
    QTest::newRow("normal") << false;
}

// Goes the whole way round: the state at close, what is stored, the next start, and the return to
// the normal window.
void TstSettings::maximisedAtCloseStartsMaximised()
{
    QFETCH(bool, maximised);
    const QRect normal(120, 70, 640, 480);
    QVERIFY(screenArea().contains(normal));

    auto form = startedForm();
    form->show();
    form->move(normal.topLeft()); // the frame's place, as stored
    form->resize(normal.size());
    // Placing and maximising mean something only when the window system has the window, so the
    // test waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (maximised) {
        form->showMaximized();
        // The window system answers in its own time.
        QTRY_VERIFY(form->geometry().size() != normal.size());
    }
    QVERIFY(form->close());
    // The place it goes back to is kept, not the maximised bounds.
    QCOMPARE(storedValue(QStringLiteral("left"))->number, quint32(normal.x()));
    QCOMPARE(storedValue(QStringLiteral("top"))->number, quint32(normal.y()));
    QCOMPARE(storedValue(QStringLiteral("width"))->number, quint32(normal.width()));
    QCOMPARE(storedValue(QStringLiteral("height"))->number, quint32(normal.height()));
    QCOMPARE(storedValue(QStringLiteral("maximized"))->number, maximised ? 1u : 0u);

    form = startedForm();
    // The state is already set before the window is shown; the second check makes sure that
    // showing does not undo it.
    QCOMPARE(form->isMaximized(), maximised);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->isMaximized(), maximised);
    if (maximised)
        QTRY_COMPARE(form->frameGeometry(), form->screen()->availableGeometry());
    // Leaving the maximised state has to bring back the stored place, which proves that it was
    // applied beneath the maximised one.
    form->showNormal();
    QTRY_COMPARE(QRect(form->pos(), form->size()), normal);
    QVERIFY(box->shown().isEmpty());
}

// The two switches follow the same rules, so each gets the same four rows. A missing or mistyped
// value means on, and is no error as it would be for "down1".
void TstSettings::storedExifRotate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // "none": the value is missing
    QTest::addColumn<bool>("on");
    for (const char *name : {"exifrotate", "thumbcache"}) {
        const QString setting = QString::fromLatin1(name);
        QTest::addRow("%s missing, as from before the item: on", name)
            << setting << QStringLiteral("none") << true;
        QTest::addRow("%s 0: off", name) << setting << QStringLiteral("0") << false;
        QTest::addRow("%s 1: on", name) << setting << QStringLiteral("1") << true;
        QTest::addRow("%s a string: on", name) << setting << QStringLiteral("text") << true;
    }
}

void TstSettings::storedExifRotate()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(bool, on);

    startedForm();
    // The first start stored 1 for both; it has to go so that the "none" rows really find nothing.
    removeStoredValue(name);
    bool isNumber = false;
    // Neither "none" nor "text" converts, so isNumber tells the numeric rows from the others. Of
    // those two, "text" is stored as a string and "none" leaves the value missing.
    const int number = stored.toInt(&isNumber);
    if (isNumber)
        storeInt(name, number);
    else if (stored != u"none")
        storeString(name, stored);

    const auto form = startedForm();
    const bool exif = name == u"exifrotate";
    // The flag, and the menu item checked further down, must agree; either alone would leave the
    // menu showing the wrong state.
    QCOMPARE(exif ? form->ExifRotate : form->ThumbCache, on);
    QCOMPARE(exif ? form->ThumbCache : form->ExifRotate, true); // the other is left alone
    QAction *item = exif ? form->ExifRotate1 : form->ThumbCache1;
    QVERIFY(item->isCheckable());
    QCOMPARE(item->isChecked(), on);
    QCOMPARE(item->text(),
        exif ? QStringLiteral("Поворачивать по EXIF") : QStringLiteral("Сохранять эскизы"));
    QVERIFY(box->shown().isEmpty());
}

void TstSettings::storedMaximisedState_data()
{
    QTest::addColumn<QString>("stored"); // "none": the value is missing
    QTest::addColumn<bool>("maximised");
    QTest::newRow("missing: normal") << QStringLiteral("none") << false;
    QTest::newRow("0: normal") << QStringLiteral("0") << false;
    QTest::newRow("1: maximised") << QStringLiteral("1") << true;
    QTest::newRow("any other number: maximised") << QStringLiteral("7") << true;
    QTest::newRow("a string: normal") << QStringLiteral("text") << false;
}

void TstSettings::storedMaximisedState()
{
    QFETCH(QString, stored);
    QFETCH(bool, maximised);

    // A start does not write "maximized", so the "none" row needs no removal.
    startedForm();
    bool isNumber = false;
    const int number = stored.toInt(&isNumber);
    if (isNumber)
        storeInt(QStringLiteral("maximized"), number);
    else if (stored != u"none")
        storeString(QStringLiteral("maximized"), stored);

    const auto form = startedForm();
    // Any number but 0 means maximised; a missing value and a string both mean normal.
    QCOMPARE(form->isMaximized(), maximised);
    // Never a reason to give up the stored settings.
    QVERIFY(!form->CloseRequested);
    QVERIFY(box->shown().isEmpty());
}

void TstSettings::unwritableKey()
{
    // A regular file where the key's folder should be: the key can be
    // neither opened nor created.
    const QString folder = QFileInfo(programKeyPath()).absolutePath();
    // Makes only the parent of the key's folder, leaving the folder's own name free for the
    // blocking file.
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Created by hand, because the exception from FormCreate would take the form out of reach, and
    // the checks below need it afterwards.
    TForm1 form;
    QVERIFY_THROWS_EXCEPTION(SettingsError, form.FormCreate());
    // The rest of the creation was skipped. The session goes on from the
    // defaults and its own writes, kept in memory (the slides need their
    // size); a value never set falls back.
    QCOMPARE(form.TickCounter, 0);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("slides")), 2);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("exifrotate")), 1);
    QCOMPARE(form.ReadSettingString(QStringLiteral("namedir00")), QString());
    // Differs from a first start with a writable key, where the same reading gives an empty
    // string.
    QCOMPARE(form.ReadSettingString(QStringLiteral("filedir")), kUnreadable);
    QCOMPARE(form.ReadSettingInt(QStringLiteral("panelslides")), kDesigned);
    form.WriteSettingInt(QStringLiteral("slides"), 4);
    form.WriteSettingString(QStringLiteral("filedir"), QStringLiteral("/photos"));
    // The form answers from its own memory: the value written last wins over the default of 2.
    QCOMPARE(form.ReadSettingInt(QStringLiteral("slides")), 4);
    QCOMPARE(form.ReadSettingString(QStringLiteral("filedir")), QStringLiteral("/photos"));
    QVERIFY(QFileInfo(folder).isFile()); // nothing was written
    // The tests that follow need a real folder under this name.
    QFile::remove(folder);
}

void TstSettings::failedWriteAtCloseStillCloses()
{
    const auto form = startedForm();
    // Another copy of the program holds the key's lock; this one gives up
    // on it sooner than the program does.
    form->SettingsKeyMaker = [] { return programKey(std::chrono::milliseconds(20)); };
    form->show();
    // The lock file lies next to the settings file; while this object holds it, the form's key
    // cannot write.
    QLockFile held(programKeyPath() + QStringLiteral(".lock"));
    QVERIFY(held.lock());

    // The write error is reported, and the window closes all the same.
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(box->texts(QStringLiteral("error")).size(), 1);
    // The busy cursor was already gone when the error box came up, so the user was not asked to
    // answer it under a waiting cursor.
    QVERIFY(!box->shown()[0].busy);
    QVERIFY(!QGuiApplication::overrideCursor());

    // It closes again later, and with the lock free it saves as ever.
    held.unlock();
    form->show();
    form->move(130, 90);
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(storedValue(QStringLiteral("left"))->number, 130u);
    // Still the one error from the first close; the second close added none.
    QCOMPARE(box->shown().size(), 1);
}

void TstSettings::writesShowTheBusyCursor()
{
    const auto form = startedForm();
    KeyUse use;
    // The maker is called for a new key as the form needs one; all of them report into the same
    // KeyUse.
    form->SettingsKeyMaker = [&use] { return std::make_unique<WatchedKey>(use); };
    form->WriteSettingInt(QStringLiteral("pausa"), 5);
    form->WriteSettingString(QStringLiteral("filedir"), QStringLiteral("/photos"));
    form->SaveWindowSettings();
    // Two single writes and one for the whole of the window's settings make three, each with the
    // busy cursor up.
    QCOMPARE(use.busyAtWrites, QList<bool>(3, true));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(storedValue(QStringLiteral("pausa"))->number, 5u);
}

// Limits the work on the file: however many values an operation touches, it reads at most once and
// writes at most once.
void TstSettings::eachOperationPassesOverTheKeyOnce_data()
{
    QTest::addColumn<QString>("before"); // "none", "same folder", "another folder"
    QTest::addColumn<int>("startReads");
    QTest::addColumn<int>("startWrites");
    // Without a key there is nothing to read, and the 43 defaults go out in a single write.
    QTest::newRow("first start: the defaults at once") << QStringLiteral("none") << 0 << 1;
    QTest::newRow("second start: one reading") << QStringLiteral("same folder") << 1 << 0;
    // The one reading finds a different start folder, and the one write replaces its name.
    QTest::newRow("from another folder: and its name")
        << QStringLiteral("another folder") << 1 << 1;
}

void TstSettings::eachOperationPassesOverTheKeyOnce()
{
    QFETCH(QString, before);
    QFETCH(int, startReads);
    QFETCH(int, startWrites);
    if (before != QStringLiteral("none"))
        startedForm();
    if (before == QStringLiteral("another folder"))
        storeString(QStringLiteral("dirprogramm"), QStringLiteral("/elsewhere"));

    KeyUse use;
    // The form is built in two steps so that the watched key is in place before FormCreate first
    // touches the settings.
    TForm1 form;
    form.SettingsKeyMaker = [&use] { return std::make_unique<WatchedKey>(use); };
    form.FormCreate();
    QCOMPARE(use.reads, startReads);
    QCOMPARE(use.busyAtWrites.size(), startWrites);
    QCOMPARE(storedValueCount(), 43);

    // Emptied in place: the keys refer to this very object, so it must not be exchanged for
    // another.
    use = {};
    form.SaveWindowSettings();
    // Saving does not read first; it hands over its values in one write, which adds "maximized" as
    // the 44th.
    QCOMPARE(use.reads, 0);
    QCOMPARE(use.busyAtWrites.size(), 1);
    QCOMPARE(storedValueCount(), 44);
}

void TstSettings::tooLargeFileSetAsideAtStart()
{
    startedForm();
    // A colour other than the default, so that the reset at the end can be seen.
    storeInt(QStringLiteral("buttonpanel"), 0x336699);
    QFile file(programKeyPath());
    QVERIFY(file.open(QIODevice::Append));
    // Lines of 100 bytes appended behind valid settings until the file passes 2 MiB, well above
    // the limit of 1 MB that the message names.
    const QByteArray junk = QByteArray(99, 'x') + '\n';
    while (file.size() <= 2 * 1024 * 1024)
        file.write(junk);
    file.close();
    // Read before the next start moves the file away, to compare it whole with the copy set aside.
    const QByteArray large = [&file] {
        QFile again(file.fileName());
        return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
    }();

    startedForm();
    // Told once, where the file went; it is kept whole there.
    QCOMPARE(box->shown().size(), 1);
    // The message has four lines, and the third is the full path of the file set aside, which the
    // test takes from there as a user would.
    const QStringList lines = box->shown()[0].text.split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Файл настроек больше 1 МБ, и программа его не читает."));
    const QString aside = lines[2];
    QVERIFY(aside.startsWith(programKeyPath() + QStringLiteral(".too-large-")));
    QFile kept(aside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() == large);
    // The defaults took its place.
    QCOMPARE(storedValueCount(), 43);
    QCOMPARE(storedValue(QStringLiteral("buttonpanel"))->number, quint32(kDesigned));
    // The size shows that a new file was begun and that nothing of the large one was carried over.
    QVERIFY(QFileInfo(programKeyPath()).size() < 4096);

    // The next start reads the new file; nothing more is told.
    startedForm();
    // The count is still that of the earlier start, as the boxes were not cleared in between.
    QCOMPARE(box->shown().size(), 1);
    QVERIFY(QFile::exists(aside));
}

// The form is made of widgets and needs a full application object, which this macro creates before
// running the tests.
QTEST_MAIN(TstSettings)
#include "tst_settings.moc"
