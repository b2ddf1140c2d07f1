// The folder tree, the volume choice and the file-type choice: what each
// shows, and when each reports a change.
#include "widgets/drivebox.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <sys/stat.h>

namespace {
// These tests drive the folder list, the volume box and the filter box through public calls and
// synthetic input, and count change signals with spies. Test folders are built once in a temporary
// tree, and the process's current directory is set to that tree before a test row and put back
// after it. That matters because the folder list starts in the current directory and moves it
// along when a folder is opened. The helpers read rows back as indent, text and stored path. The
// filter text here alternates labels and pattern lists between bars, so it makes five entries.
const QString kFilter
    = QStringLiteral("Image Files (*.bmp,*.jpg,*.jpeg, *.ico)|*.bmp;*.jpg;*.jpeg;*.ico|"
                     "Bitmap Files (*.bmp)|*.bmp|"
                     "JPG Files(*.jpg,*jpeg)|*.jpg;*.jpeg|"
                     "Icons (*.ico)|*.ico|"
                     "Все изображения (*.jpg, *.png, *.gif, *.webp, *.tif …)|"
                     "*.jpg;*.jpeg;*.bmp;*.ico;*.png;*.gif;*.webp;*.tif;*.tiff");

// The tree has no nesting of its own to ask for: a row's level shows as leading blanks in its
// text. A text made wholly of blanks gives its full length, since the size is tested before the
// character is read.
int depthOf(const QListWidgetItem *item)
{
    const QString text = item->text();
    int blanks = 0;
    while (blanks < text.size() && text[blanks] == QLatin1Char(' '))
        ++blanks;
    return blanks;
}

// The full path travels with the row as user data, so tests can tell rows apart even when two
// folders on the chain share a name.
QString pathOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toString();
}

// Taken before and after a call, this snapshot shows whether the rows, their order or their indent
// changed.
QStringList texts(const QListWidget &list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    return result;
}

// The first row with exactly this path wins, and nullptr means no row has it, so callers must
// check before use. The list keeps ownership of the item.
QListWidgetItem *entryFor(const QListWidget &list, const QString &path)
{
    for (int i = 0; i < list.count(); ++i) {
        if (pathOf(list.item(i)) == path)
            return list.item(i);
    }
    return nullptr;
}

// Works on the text of the path alone, without resolving links. That suits the tree's base, which
// is already canonical; for a folder directly below the root the result is "/".
QString parentOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}
} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without the ending, and
// QTest runs init() and cleanup() around each row. The tests share the tree on disk but build
// their own widgets, so a row depends on no earlier one.
class TstNavigator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setsFolder_data();
    void setsFolder();
    void listsChainThenSubfolders_data();
    void listsChainThenSubfolders();
    void refusesWithoutChange_data();
    void refusesWithoutChange();
    void opensEntryOnce_data();
    void opensEntryOnce();

    void filterEntries();
    void filterSignalsOnlyUserChoice();
    void closedFilterKeepsItsChoiceOnKeys_data();
    void closedFilterKeepsItsChoiceOnKeys();
    void filterChosenFromItsList();

    void drivesRootFirstOnce();
    void drivesSkipPseudoFileSystems_data();
    void drivesSkipPseudoFileSystems();
    void driveFollowsList();
    void driveOfCurrentVolumeKeepsFolder();
    void driveReturnsToLastFolderOnOtherVolume();

private:
    // Where the process stood before the tests, read before init() first moves it.
    QString startDir;
    // A member, so the folders outlive the single tests; the directory is removed when the test
    // object is destroyed.
    QTemporaryDir tree;
    QString base; // the tree's real path, as the process reports it
};

// Builds the tree once for the whole run. The tests that follow read it and leave its contents as
// they are, so the expected rows can be fixed lists.
void TstNavigator::initTestCase()
{
    startDir = QDir::currentPath();
    QVERIFY(tree.isValid());
    // The temporary path may lead through a symbolic link, while the current directory is reported
    // with links resolved. Without the canonical form, comparisons with Directory() and
    // currentPath() would fail on such a system.
    base = QFileInfo(tree.path()).canonicalFilePath();
    QDir dir(base);
    // Mixed case shows whether sorting ignores case, ".hidden" must stay out of the list, and
    // "Alpha/inner" gives one folder a child. mkpath() accepts "Alpha" existing already when it
    // makes "inner".
    for (const char *name : {"Gamma", "beta", "Alpha", "delta", ".hidden", "Alpha/inner"})
        QVERIFY(dir.mkpath(QString::fromLatin1(name)));
    QFile photo(dir.filePath(QStringLiteral("photo.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    // Entries that are no folders, though a folder's filter may take them
    // for some: links to devices, a FIFO, a link that leads nowhere.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.jpg"))));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/urandom"), dir.filePath(QStringLiteral("urandom.jpg"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("null"))));
    // The target "gone" is never created, so this link dangles.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("lost"))));
    // mkfifo() is a system call wrapper taking a byte path, hence encodeName(); it returns 0 on
    // success.
    QCOMPARE(
        mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.jpg"))).constData(), 0600), 0);
}

// Opening a folder moves the whole process, so without this a row would start wherever the
// previous one ended, and relative paths such as "Alpha" would not resolve.
void TstNavigator::init()
{
    QVERIFY(QDir::setCurrent(base));
}

// Runs after a failed row too, so a failure does not leave the process inside the tree when that
// is removed.
void TstNavigator::cleanup()
{
    QDir::setCurrent(startDir);
}

void TstNavigator::setsFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // relative to the tree, or absolute

    QTest::newRow("absolute") << base + QStringLiteral("/Alpha") << QStringLiteral("Alpha");
    QTest::newRow("trailing slash") << base + QStringLiteral("/Alpha/") << QStringLiteral("Alpha");
    QTest::newRow("relative") << QStringLiteral("Alpha") << QStringLiteral("Alpha");
    // Cleaned step by step: "beta/.." cancels out, the doubled slash counts as one and "." drops
    // away, leaving Alpha/inner.
    QTest::newRow("dot segments") << QStringLiteral("./beta/..//Alpha/./inner")
                                  << QStringLiteral("Alpha/inner");
    QTest::newRow("parent") << QStringLiteral("..") << parentOf(base);
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
    QTest::newRow("root by double slash") << QStringLiteral("//") << QStringLiteral("/");
    // The root is its own parent, so surplus ".." segments vanish there instead of making the path
    // invalid.
    QTest::newRow("above the root") << QStringLiteral("/..") << QStringLiteral("/");
    QTest::newRow("above the root and down")
        << QStringLiteral("/../..") + base + QStringLiteral("/Alpha") << QStringLiteral("Alpha");
}

void TstNavigator::setsFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // A relative expectation is joined to the tree, while an absolute one such as "/" passes
    // through unchanged, so one column serves both kinds.
    const QString folder = QDir(base).absoluteFilePath(expected);

    FolderList list;
    // A new list takes the current directory as its folder; init() has just made that the tree's
    // base.
    QCOMPARE(list.Directory(), base);
    QSignalSpy changed(&list, &FolderList::changed);
    QVERIFY(list.setDirectory(path));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.Directory(), folder);
    // The process must move together with the list, and both must name the folder in its cleaned
    // form, whatever spelling was passed in.
    QCOMPARE(QDir::currentPath(), folder);
    QVERIFY(list.currentItem());
    QCOMPARE(pathOf(list.currentItem()), folder);
}

void TstNavigator::listsChainThenSubfolders_data()
{
    QTest::addColumn<QString>("folder"); // within the tree; empty: where the list starts
    QTest::addColumn<QStringList>("subfolders");

    // Alphabetical without regard to case: by character code "Gamma" would come before "beta". The
    // hidden folder, the photo, the device links, the FIFO and the dangling link must not appear.
    QTest::newRow("starting folder")
        << QString() << QStringList {"Alpha", "beta", "delta", "Gamma"};
    QTest::newRow("one subfolder") << QStringLiteral("Alpha") << QStringList {"inner"};
    QTest::newRow("no subfolders") << QStringLiteral("Gamma") << QStringList();
}

void TstNavigator::listsChainThenSubfolders()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, subfolders);
    // For the empty folder the joined path ends in a slash, which cleanPath() removes.
    const QString current = QDir::cleanPath(base + QLatin1Char('/') + folder);

    FolderList list;
    if (!folder.isEmpty())
        QVERIFY(list.setDirectory(folder));

    const QStringList names = current.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // One row for the root, one for each name on the way down, then the subfolders. For a base of
    // /tmp/t and the folder Alpha that is 1 + 3 + 1 = 5 rows.
    QCOMPARE(list.count(), 1 + names.size() + subfolders.size());
    QCOMPARE(list.item(0)->text(), QStringLiteral("/"));
    QCOMPARE(pathOf(list.item(0)), QStringLiteral("/"));
    // The width of one indent level is measured from the first row below the root, so the test
    // fixes the proportions and not a number of blanks.
    const int step = depthOf(list.item(1));
    QVERIFY(step > 0);

    // Grows by one name per turn, so each chain row is checked against the full path down to it:
    // /tmp, then /tmp/t, and so on.
    QString path;
    for (int i = 0; i < names.size(); ++i) {
        path += QLatin1Char('/') + names[i];
        const QListWidgetItem *entry = list.item(1 + i);
        QCOMPARE(depthOf(entry), (i + 1) * step);
        QCOMPARE(entry->text().trimmed(), names[i]);
        QCOMPARE(pathOf(entry), path);
    }
    // The root holds row 0, so the last of n names, the open folder, is in row n.
    QCOMPARE(list.currentRow(), int(names.size()));

    for (int i = 0; i < subfolders.size(); ++i) {
        const QListWidgetItem *entry = list.item(1 + int(names.size()) + i);
        // Subfolders stand one level deeper than the open folder: with three names on the chain
        // they are indented four steps.
        QCOMPARE(depthOf(entry), int(names.size() + 1) * step);
        QCOMPARE(entry->text().trimmed(), subfolders[i]);
        QCOMPARE(pathOf(entry), current + QLatin1Char('/') + subfolders[i]);
    }
}

// Two kinds of refusal share these rows: the folder already open under another spelling, and paths
// that name no folder. Both must return false and stay silent.
void TstNavigator::refusesWithoutChange_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("same folder") << base;
    QTest::newRow("same with trailing slash") << base + QLatin1Char('/');
    QTest::newRow("same by dot") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("missing") << base + QStringLiteral("/nowhere");
    QTest::newRow("regular file") << base + QStringLiteral("/photo.jpg");
    QTest::newRow("relative file") << QStringLiteral("photo.jpg");
    QTest::newRow("drive letter") << QStringLiteral("C:\\");
    // Counts on file names being case-sensitive: "ALPHA" is then a missing folder, and must not be
    // matched to "Alpha".
    QTest::newRow("other case") << base + QStringLiteral("/ALPHA");
}

void TstNavigator::refusesWithoutChange()
{
    QFETCH(QString, path);

    FolderList list;
    // Comparing the texts later catches a list that was emptied or refilled even though its folder
    // stayed the same.
    const QStringList before = texts(list);
    QSignalSpy changed(&list, &FolderList::changed);
    QVERIFY(!list.setDirectory(path));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(list.Directory(), base);
    QCOMPARE(QDir::currentPath(), base);
    QCOMPARE(texts(list), before);
}

// Targets lie below, above and at the far end of the chain, since rows of both the chain and the
// subfolders can be opened.
void TstNavigator::opensEntryOnce_data()
{
    QTest::addColumn<int>("key"); // 0: double click
    QTest::addColumn<QString>("target");

    const QString beta = base + QStringLiteral("/beta");
    QTest::newRow("double click on subfolder") << 0 << beta;
    QTest::newRow("Return on subfolder") << int(Qt::Key_Return) << beta;
    QTest::newRow("Enter on subfolder") << int(Qt::Key_Enter) << beta;
    QTest::newRow("double click on parent") << 0 << parentOf(base);
    QTest::newRow("Return on parent") << int(Qt::Key_Return) << parentOf(base);
    QTest::newRow("double click on root") << 0 << QStringLiteral("/");
}

void TstNavigator::opensEntryOnce()
{
    QFETCH(int, key);
    QFETCH(QString, target);

    FolderList list;
    list.resize(300, 1000);
    list.show();
    // Mouse positions are taken from the laid-out viewport, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QListWidgetItem *entry = entryFor(list, target);
    QVERIFY(entry);

    QSignalSpy changed(&list, &FolderList::changed);
    if (key == 0) {
        list.scrollToItem(entry);
        // As the system delivers it: a click, then the second press as a
        // double click, then its release.
        const QPoint at = list.visualItemRect(entry).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    } else {
        list.setCurrentItem(entry);
        // The platform marks the keypad's Enter with the keypad modifier, so the test sends it the
        // same way.
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(&list, Qt::Key(key), modifiers);
    }
    // Lets posted events run before counting, so that a second, delayed report would be seen as
    // well.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.Directory(), target);
    QCOMPARE(QDir::currentPath(), target);
}

// Labels contain commas, blanks and brackets, which must survive unsplit. The patterns come from
// the part after the bar, not from the label.
void TstNavigator::filterEntries()
{
    FilterBox box(kFilter);
    const QStringList expected = {"Image Files (*.bmp,*.jpg,*.jpeg, *.ico)", "Bitmap Files (*.bmp)",
        "JPG Files(*.jpg,*jpeg)", "Icons (*.ico)",
        "Все изображения (*.jpg, *.png, *.gif, *.webp, *.tif …)"};
    QStringList shown;
    for (int i = 0; i < box.count(); ++i)
        shown << box.itemText(i);
    QCOMPARE(shown, expected);
    QCOMPARE(box.currentIndex(), 0);
    QVERIFY(!box.isEditable());
    QCOMPARE(box.Mask(), QStringLiteral("*.bmp;*.jpg;*.jpeg;*.ico"));
    box.setCurrentIndex(2);
    // The label of this entry says "*jpeg" without a dot, yet the filter must be "*.jpeg", which
    // shows where it was read from.
    QCOMPARE(box.nameFilters(), (QStringList {"*.jpg", "*.jpeg"}));
    box.setCurrentIndex(4);
    QCOMPARE(box.nameFilters(),
        (QStringList {
            "*.jpg", "*.jpeg", "*.bmp", "*.ico", "*.png", "*.gif", "*.webp", "*.tif", "*.tiff"}));
}

// Sets a choice by wheel against one by code: the first must be reported, the second must change
// the index silently.
void TstNavigator::filterSignalsOnlyUserChoice()
{
    FilterBox box(kFilter);
    QSignalSpy changed(&box, &FilterBox::changed);
    // The wheel over the closed box is the user's choice.
    const QPointF at(box.width() / 2.0, box.height() / 2.0);
    // An angle delta of -120 is one wheel notch towards the user, which moves the choice from
    // entry 0 to entry 1.
    QWheelEvent notch(at, box.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&box, &notch);
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(changed.count(), 1);
    box.setCurrentIndex(3);
    QCOMPARE(changed.count(), 1);
}

void TstNavigator::closedFilterKeepsItsChoiceOnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Typed as the flag set because a table cell must have exactly the type its column was
    // declared with; a bare enum value would not match. The rows with a modifier are wrapped for
    // the same reason.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << none;
    QTest::newRow("Down") << int(Qt::Key_Down) << none;
    QTest::newRow("Up") << int(Qt::Key_Up) << none;
    QTest::newRow("Home") << int(Qt::Key_Home) << none;
    QTest::newRow("End") << int(Qt::Key_End) << none;
    QTest::newRow("Right") << int(Qt::Key_Right) << none;
    QTest::newRow("Left") << int(Qt::Key_Left) << none;
    QTest::newRow("keypad Page Down")
        << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Ctrl+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier);
    // Entries 0 and 3 begin with "I" and the chosen entry 1 does not, so a combo box's usual
    // search by letter would move the choice.
    QTest::newRow("a letter beginning an entry") << int(Qt::Key_I) << none;
}

// The three checks cover the ways a key could take effect: moving the choice, reporting a change,
// or opening the list.
void TstNavigator::closedFilterKeepsItsChoiceOnKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    FilterBox box(kFilter);
    box.setCurrentIndex(1); // room to move either way
    QSignalSpy changed(&box, &FilterBox::changed);
    QTest::keyClick(&box, Qt::Key(key), modifiers);
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!box.view()->isVisible());
}

void TstNavigator::filterChosenFromItsList()
{
    QWidget window;
    // The window owns the box and deletes it on leaving the test.
    auto *box = new FilterBox(kFilter, &window);
    window.resize(300, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    QSignalSpy changed(box, &FilterBox::changed);
    QSignalSpy closed(box, &FilterBox::listClosed);

    // Alt+Down opens the list; Escape closes it, choosing nothing.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    // Opening and closing may take some turns of the event loop, so visibility is polled rather
    // than tested once.
    QTRY_VERIFY(box->view()->isVisible());
    QCOMPARE(closed.count(), 0);
    QTest::keyClick(box->view(), Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    // Closing is reported even when nothing was chosen, apart from the report of a change.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(changed.count(), 0);

    // In the open list the keys choose.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    // Starting from entry 0, two presses of Down highlight entry 2 and Return takes it. Passing
    // over entry 1 must not be reported, so the change count ends at one.
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentIndex(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(closed.count(), 2);
}

// The root must be listed first, and no mount point twice.
void TstNavigator::drivesRootFirstOnce()
{
    DriveBox box;
    QVERIFY(box.count() >= 1);
    QCOMPARE(box.mountPoint(0), QStringLiteral("/"));
    QStringList mounts;
    for (int i = 0; i < box.count(); ++i) {
        const QString mount = box.mountPoint(i);
        QVERIFY2(!mounts.contains(mount), qPrintable(mount));
        mounts << mount;
        const QString text = box.itemText(i);
        const QString name = QStorageInfo(mount).name();
        // A volume without a name shows its mount point alone; one named "data" at /mnt/d shows as
        // "/mnt/d [DATA]".
        QCOMPARE(text, name.isEmpty() ? mount : mount + " [" + name.toUpper() + "]");
    }
}

void TstNavigator::drivesSkipPseudoFileSystems_data()
{
    QTest::addColumn<QString>("mount");
    for (const char *mount :
        {"/proc", "/sys", "/dev", "/dev/pts", "/dev/shm", "/sys/fs/cgroup", "/run"})
        QTest::newRow(mount) << QString::fromLatin1(mount);
}

void TstNavigator::drivesSkipPseudoFileSystems()
{
    QFETCH(QString, mount);
    DriveBox box;
    for (int i = 0; i < box.count(); ++i) {
        QVERIFY2(box.mountPoint(i) != mount, qPrintable(box.itemText(i)));
        // Entry 0 is the root, which is listed whatever file system it is on, so its type is not
        // held against it.
        if (i > 0) {
            const QByteArray type = QStorageInfo(box.mountPoint(i)).fileSystemType();
            QVERIFY2(type != "proc" && type != "sysfs" && type != "tmpfs" && type != "devpts"
                    && type != "cgroup" && type != "cgroup2",
                qPrintable(box.itemText(i)));
        }
    }
}

// The link works one way here: the list moves and the box shows the volume, without the list being
// told to move again.
void TstNavigator::driveFollowsList()
{
    DriveBox box;
    FolderList list;
    // The entry holding the tree: the longest listed mount point above it.
    int expected = 0;
    for (int i = 1; i < box.count(); ++i) {
        const QString mount = box.mountPoint(i);
        if (base.startsWith(mount + '/') && mount.size() > box.mountPoint(expected).size())
            expected = i;
    }

    box.setFolderList(&list);
    QCOMPARE(box.currentIndex(), expected);
    QSignalSpy changed(&list, &FolderList::changed);
    QVERIFY(list.setDirectory(QStringLiteral("/")));
    QCOMPARE(box.currentIndex(), 0);
    QVERIFY(list.setDirectory(base + QStringLiteral("/Alpha")));
    QCOMPARE(box.currentIndex(), expected);
    // The box's own selection never feeds back into the list.
    QCOMPARE(changed.count(), 2);

    // A mount point only holds what lies below it as a whole path component.
    for (int i = 1; i < box.count(); ++i) {
        const QString mount = box.mountPoint(i);
        QCOMPARE(box.volumeIndex(mount), i);
        QCOMPARE(box.volumeIndex(mount + QStringLiteral("/sub")), i);
        QVERIFY2(box.volumeIndex(mount + QStringLiteral("x")) != i, qPrintable(mount));
    }
}

void TstNavigator::driveOfCurrentVolumeKeepsFolder()
{
    DriveBox box;
    FolderList list;
    box.setFolderList(&list);
    QVERIFY(list.setDirectory(QStringLiteral("Alpha")));
    const int volume = box.currentIndex();

    QSignalSpy changed(&list, &FolderList::changed);
    // A combo box emits activated() when the user picks an entry, the present one included, so
    // emitting it stands in for that pick. Choosing the volume already shown must not throw the
    // user back to its mount point.
    emit box.activated(volume);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(list.Directory(), base + QStringLiteral("/Alpha"));
    QCOMPARE(box.currentIndex(), volume);
}

void TstNavigator::driveReturnsToLastFolderOnOtherVolume()
{
    DriveBox box;
    FolderList list;
    box.setFolderList(&list);
    const QString alpha = base + QStringLiteral("/Alpha");
    QVERIFY(list.setDirectory(alpha));
    const int home = box.currentIndex();
    int other = -1;
    for (int i = 0; i < box.count() && other < 0; ++i) {
        // A mount point can also be a single file, as when one is bind-mounted; the list could not
        // open that as a folder.
        if (i != home && QFileInfo(box.mountPoint(i)).isDir())
            other = i;
    }
    if (other < 0)
        QSKIP("only one real volume is mounted here");

    QSignalSpy changed(&list, &FolderList::changed);
    emit box.activated(other);
    QCOMPARE(changed.count(), 1);
    // No folder has been visited on that volume yet, so its mount point is opened.
    QCOMPARE(list.Directory(), box.mountPoint(other));
    QCOMPARE(box.currentIndex(), other);

    // Selecting by code moves the box alone; the folder on the other volume stays open.
    box.setCurrentIndex(home);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.Directory(), box.mountPoint(other));

    emit box.activated(home);
    QCOMPARE(changed.count(), 2);
    // Back on the first volume the folder last open there returns, not the volume's mount point.
    QCOMPARE(list.Directory(), alpha);
    QCOMPARE(QDir::currentPath(), alpha);
    QCOMPARE(box.currentIndex(), home);
}

// Supplies main() with the application object that widgets need before they are built. The include
// after it brings in the meta-object code for the class declared in this source file.
QTEST_MAIN(TstNavigator)
#include "tst_navigator.moc"
