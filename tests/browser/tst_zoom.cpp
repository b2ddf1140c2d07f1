// Zooming the picture through the browser window and full screen, as the
// user does it: Ctrl+wheel at the pointer, the zoom keys, panning by arrows
// and drag, the full-size detail of a JPEG shown at a reduced scale, and
// pictures of awkward shapes.
#include "browser/detaildecode.h"
#include "browser/fullscreen.h"
#include "support/browserfixture.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"
#include "widgets/picturezoom.h"
#include "widgets/statuspanels.h"
#include "widgets/zoomview.h"

#include <QAction>
#include <QCursor>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <optional>
#include <utility>

using Files = QList<std::pair<QString, QByteArray>>;

// Drives the browser with synthetic wheel, key and mouse events and checks the outcome three ways:
// the picture's zoom state, its widget geometry and the status text. Each test calls openBrowser()
// first, so that the room has its size, then openFolder() with generated files, some of them sized
// from that room. The expected positions come from the namespace helpers, which convert between
// photo pixels and the coordinates of the picture's parent. The fixture and folder are made anew
// by init() and released by cleanup(), so no zoom carries over to the next test or data row.
class TstZoom : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ctrlWheelZoomsAtThePointer_data();
    void ctrlWheelZoomsAtThePointer();
    void plainWheelStillSteps();
    void keysZoom_data();
    void keysZoom();
    void oneAndTwoZoomAtThePointerOverThePicture_data();
    void oneAndTwoZoomAtThePointerOverThePicture();
    void plusAndMinusStepFromTheFittedView_data();
    void plusAndMinusStepFromTheFittedView();
    void keysWhileZoomed_data();
    void keysWhileZoomed();
    void theFileListKeepsTheZoomKeys_data();
    void theFileListKeepsTheZoomKeys();
    void dragPans();
    void zoomFromTheOwnSize();
    void modeChangeEndsTheZoom_data();
    void modeChangeEndsTheZoom();

    void detailAtFullSize();
    void stepDropsTheDetail();
    void damagedFileKeepsTheEnlargedPicture();

    void keysZoomInFullScreen_data();
    void keysZoomInFullScreen();

    void awkwardPicturesStayWithinTheScales_data();
    void awkwardPicturesStayWithinTheScales();
    void manyNotchesInARow();

private:
    QString path(const QString &name) const { return QDir(folder->path()).filePath(name); }
    // Numbers files from 0, as jpegs() does, so that with the few files used here p0.jpg is row 0
    // and the tests can compare current() with an index into their size list.
    static QString name(int index) { return QStringLiteral("p%1.jpg").arg(index); }
    static Files jpegs(const QList<QSize> &sizes);
    TFormPreViews &openBrowser();
    TFormPreViews &openFolder(const Files &files);
    QString status() const { return fixture->form->StatusBar1->panelText(1); }
    int current() { return fixture->browser().ListBox1->currentRow(); }
    // Ctrl+wheel (or the plain wheel) over `at`, a point of the picture's parent.
    static void wheel(PictureControl *picture, QPointF at, int angleDeltaY,
        Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
    static QRect fitted(const TFormPreViews &browser);

    std::unique_ptr<BrowserFixture> fixture;
    std::unique_ptr<QTemporaryDir> folder;
};

namespace {
const QSize kPhoto(1600, 1200); // larger than the room at 100 %, smaller at the fitted scale

// The scale and corner of the picture as drawn, zoomed or not, in the
// room's logical pixels.
ZoomView viewOf(const PictureControl &picture, QRect room, QSize photo)
{
    // A zoomed picture already holds its scale and its corner relative to the room. Without a zoom
    // both have to be worked out from the rectangle drawn.
    if (picture.zoom())
        return *picture.zoom();
    // pictureRect() is relative to the control, so adding the control's position gives parent
    // coordinates; taking off the room's corner below makes them room-relative, like a ZoomView's
    // origin. The scale counts device pixels per photo pixel: 400 logical pixels at a device ratio
    // of 2 for a photo 1600 wide give 800 / 1600 = 0.5.
    const QRect drawn = picture.pictureRect().translated(picture.pos());
    return {drawn.width() * picture.devicePixelRatioF() / photo.width(),
        QPointF(drawn.topLeft() - room.topLeft())};
}

// The photo point under `at`, a point of the picture's parent.
QPointF photoPointAt(const PictureControl &picture, QRect room, QSize photo, QPointF at)
{
    // The inverse of drawnAt(). With the room at (10, 10), an origin of (-100, -50), scale 2 and a
    // device ratio of 1, the parent point (60, 60) is (150, 100) from the picture's corner, which
    // is photo point (75, 50).
    const ZoomView view = viewOf(picture, room, photo);
    return (at - room.topLeft() - view.origin) * picture.devicePixelRatioF() / view.scale;
}

// Where a photo point is drawn, in the picture's parent.
QPointF drawnAt(const PictureControl &picture, QRect room, QSize photo, QPointF point)
{
    // The origin is in logical pixels while the scale yields device pixels, so only the scaled
    // point is divided by the device ratio.
    const ZoomView view = viewOf(picture, room, photo);
    return room.topLeft() + view.origin + point * view.scale / picture.devicePixelRatioF();
}

// The tolerance holds for each axis by itself, not for the distance: points 0.5 apart both across
// and down still pass with a tolerance of 0.5.
bool near(QPointF a, QPointF b, double tolerance)
{
    return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
}

QString text(QPointF point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}
} // namespace

// Qt Test runs this before every test function and again for every data row, so each row starts
// with an unzoomed browser and an empty folder.
void TstZoom::init()
{
    fixture = std::make_unique<BrowserFixture>();
    folder = std::make_unique<QTemporaryDir>();
    // The pointer away from every window, so 1 and 2 zoom at the room's centre.
    QCursor::setPos(-5000, -5000);
}

void TstZoom::cleanup()
{
    // No test may raise a message box.
    QCOMPARE(fixture->box->shown().size(), 0);
    // The browser goes first, while the folder it lists still exists; resetting the folder deletes
    // it from disk.
    fixture.reset();
    folder.reset();
}

Files TstZoom::jpegs(const QList<QSize> &sizes)
{
    Files files;
    for (int i = 0; i < sizes.size(); ++i)
        files.append({name(i), BrowserFixture::pictureBytes(sizes[i], "jpg")});
    return files;
}

// The layout has to be settled before a test reads ZoomRoom() or the fitted rectangle, since photo
// sizes and expected positions are derived from them.
TFormPreViews &TstZoom::openBrowser()
{
    TFormPreViews &browser = fixture->open(0);
    BrowserFixture::layOut(browser);
    return browser;
}

// The files are written before the directory is chosen, so the listing finds them all. Settling
// afterwards lets the tests look at the first picture straight away.
TFormPreViews &TstZoom::openFolder(const Files &files)
{
    for (const auto &[fileName, bytes] : files)
        BrowserFixture::writeFile(path(fileName), bytes);
    TFormPreViews &browser = fixture->browser();
    browser.DirectoryListBox1->setDirectory(folder->path());
    fixture->settle();
    return browser;
}

void TstZoom::wheel(
    PictureControl *picture, QPointF at, int angleDeltaY, Qt::KeyboardModifiers modifiers)
{
    // The control moves when a zoom starts, from the fitted rectangle to the whole room. Tests
    // therefore keep one fixed parent point and it is converted here from the current position for
    // each event.
    const QPointF local = at - QPointF(picture->pos());
    QWheelEvent event(local, picture->mapToGlobal(local), QPoint(), QPoint(0, angleDeltaY),
        Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // sendEvent() delivers at once, so the caller can read the new zoom on the next line without
    // running the event loop.
    QCoreApplication::sendEvent(picture, &event);
}

// The rectangle the browser has computed for the unzoomed picture, in the same parent coordinates
// as the control's geometry, so the two can be compared directly.
QRect TstZoom::fitted(const TFormPreViews &browser)
{
    return QRect(
        browser.PictureLeft, browser.PictureTop, browser.PictureWidth, browser.PictureHeight);
}

void TstZoom::ctrlWheelZoomsAtThePointer_data()
{
    // Qt counts 120 units of angle for a standard wheel notch. The third row splits one notch into
    // 60 + 60 and must end one step in; the last goes in twice and out once, which leaves one
    // step.
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("notches"); // ladder steps from the fitted view
    QTest::newRow("a notch away: in") << QList<int> {120} << 1;
    QTest::newRow("two notches: in twice") << QList<int> {120, 120} << 2;
    QTest::newRow("a touchpad's halves add up") << QList<int> {60, 60} << 1;
    QTest::newRow("a notch toward: out") << QList<int> {-120} << -1;
    QTest::newRow("in, then out: back a stop") << QList<int> {120, 120, -120} << 1;
}

void TstZoom::ctrlWheelZoomsAtThePointer()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, notches);
    TFormPreViews &browser = openBrowser();
    const QRect room = browser.ZoomRoom();
    // The room's shape, a little more than twice its size: the fitted view
    // fills it and a step in overflows it on both axes, so the point under
    // the pointer can stay where it is.
    const QSize photo = room.size() * 2.2;
    openFolder(jpegs({photo}));
    PictureControl *picture = browser.Image1;
    QCOMPARE(picture->geometry(), fitted(browser));
    const double fittedScale = viewOf(*picture, room, photo).scale;
    // Near the top-left corner of the photo.
    const QPointF at = fitted(browser).topLeft() + QPointF(37, 29);

    for (const int delta : deltas) {
        // Taken anew before every notch, as the photo point under the pointer is what this notch
        // has to hold in place.
        const QPointF under = photoPointAt(*picture, room, photo, at);
        const double before = viewOf(*picture, room, photo).scale;
        const std::optional<ZoomView> was = picture->zoom();
        wheel(picture, at, delta);
        if (picture->zoom() == was)
            continue; // half a notch: nothing yet
        QVERIFY(picture->zoom());
        QCOMPARE(picture->geometry(), room);
        // Each step is checked against the scale just before it, so a wrong intermediate stop is
        // caught even if the last scale happens to be right.
        QCOMPARE(picture->zoom()->scale, zoomview::stepped(before, delta > 0 ? 1 : -1));
        // Only a step in is sure to overflow the room. After a step out the picture may be smaller
        // than the room, and then the point cannot be held under the pointer.
        if (delta > 0) {
            const QPointF now = drawnAt(*picture, room, photo, under);
            QVERIFY2(near(now, at, 0.5), qPrintable(text(now) + " for " + text(at)));
        }
    }
    QVERIFY(picture->zoom());
    // Net steps are enough here, because stepping out from the second stop comes back to the
    // first. For {120, 120, -120} that is one step from the fitted scale.
    double expected = fittedScale;
    for (int i = 0; i < qAbs(notches); ++i)
        expected = zoomview::stepped(expected, notches > 0 ? 1 : -1);
    QCOMPARE(picture->zoom()->scale, expected);
    // The first step may be of any size, as it goes from the fitted scale to a stop; from one stop
    // to the next the factor is the square root of 2.
    if (notches == 2)
        QCOMPARE(picture->zoom()->scale, zoomview::stepped(fittedScale, 1) * std::sqrt(2.0));
    QCOMPARE(current(), 0); // zoomed, not stepped
    QCOMPARE(status(), QStringLiteral("Масштаб %1 %").arg(browser.pictureZoom->percent()));
}

void TstZoom::plainWheelStillSteps()
{
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto, kPhoto}));
    const QPointF at = fitted(browser).center();
    wheel(browser.Image1, at, 120);
    QVERIFY(browser.Image1->zoom());
    // Zoomed, the control fills the room, so its centre is used now. Without Ctrl a notch toward
    // the user goes to the next file, and the new picture comes up fitted.
    wheel(browser.Image1, browser.ZoomRoom().center(), -120, Qt::NoModifier);
    fixture->settle();
    QCOMPARE(current(), 1);
    QVERIFY(browser.showsCurrentFile());
    QVERIFY(!browser.Image1->zoom());
    QCOMPARE(browser.Image1->geometry(), fitted(browser));
}

void TstZoom::oneAndTwoZoomAtThePointerOverThePicture_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("percent");
    QTest::newRow("1") << int(Qt::Key_1) << 100;
    QTest::newRow("2") << int(Qt::Key_2) << 200;
}

void TstZoom::oneAndTwoZoomAtThePointerOverThePicture()
{
    QFETCH(int, key);
    QFETCH(int, percent);
    TFormPreViews &browser = openBrowser();
    const QRect room = browser.ZoomRoom();
    // Four times the room, so the picture overflows it on both axes at 100 % as well as 200 % and
    // the point under the pointer can be kept in place.
    const QSize photo = room.size() * 4;
    openFolder(jpegs({photo}));
    PictureControl *picture = browser.Image1;
    picture->setFocus();
    // Over the picture, away from its centre and its edges, on a whole pixel
    // as a pointer is.
    const QRect place = fitted(browser);
    // Integer division keeps the point on a whole pixel: a width of 605 gives an offset of 423,
    // not 423.5.
    const QPointF at(place.x() + place.width() * 7 / 10, place.y() + place.height() * 3 / 10);
    const QPointF under = photoPointAt(*picture, room, photo, at);
    // A key event carries no position, so the real cursor has to be over the picture for the key
    // to zoom there; init() had put it far away.
    QCursor::setPos(picture->parentWidget()->mapToGlobal(at.toPoint()));
    QTest::keyClick(picture, Qt::Key(key));
    QCOMPARE(browser.pictureZoom->percent(), percent);
    const QPointF now = drawnAt(*picture, room, photo, under);
    QVERIFY2(near(now, at, 1.0), qPrintable(text(now) + " for " + text(at)));
}

void TstZoom::keysZoom_data()
{
    // Qt Test checks each value's type against its column, hence the int() around the keys and the
    // explicit Qt::KeyboardModifiers in the last row. The rows also serve keysZoomInFullScreen(),
    // so a change here changes both tests.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("percent"); // after 200 %; 0: the fitted view
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("2: 200 %") << int(Qt::Key_2) << none << 200;
    QTest::newRow("1: 100 %") << int(Qt::Key_1) << none << 100;
    // One step is a factor of the square root of 2: 200 × 1.4142 is 282.8, shown as 283, and 200 /
    // 1.4142 is 141.4, shown as 141.
    QTest::newRow("+: a step in") << int(Qt::Key_Plus) << none << 283;
    QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << 283;
    QTest::newRow("Shift and +") << int(Qt::Key_Plus) << shift << 283;
    QTest::newRow("=") << int(Qt::Key_Equal) << none << 283;
    QTest::newRow("Shift+=") << int(Qt::Key_Equal) << shift << 283;
    QTest::newRow("-: a step out") << int(Qt::Key_Minus) << none << 141;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << 141;
    QTest::newRow("0: fitted") << int(Qt::Key_0) << none << 0;
    QTest::newRow("/: fitted") << int(Qt::Key_Slash) << none << 0;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << keypad << 0;
    QTest::newRow("Ctrl+2: not a zoom key")
        << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ControlModifier) << 200;
}

// Goes to 200 % first, so that every row starts from the same known scale whatever the room's
// size, and then presses the row's key.
void TstZoom::keysZoom()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, percent);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto}));
    QVERIFY(!status().startsWith(QStringLiteral("Масштаб")));
    QTest::keyClick(browser.Image1, Qt::Key_2);
    QCOMPARE(browser.pictureZoom->percent(), 200);
    QCOMPARE(status(), QStringLiteral("Масштаб 200 %"));

    QTest::keyClick(browser.Image1, Qt::Key(key), modifiers);
    QCOMPARE(current(), 0);
    // Leaving the zoom has to undo all of it: the zoom state, the percentage, the control's
    // rectangle and the status text.
    if (percent == 0) {
        QVERIFY(!browser.Image1->zoom());
        QCOMPARE(browser.pictureZoom->percent(), 0);
        QCOMPARE(browser.Image1->geometry(), fitted(browser));
        QVERIFY(!status().startsWith(QStringLiteral("Масштаб")));
    } else {
        QVERIFY(browser.Image1->zoom());
        QCOMPARE(browser.pictureZoom->percent(), percent);
        QCOMPARE(browser.Image1->geometry(), browser.ZoomRoom());
        QCOMPARE(status(), QStringLiteral("Масштаб %1 %").arg(percent));
    }
}

void TstZoom::plusAndMinusStepFromTheFittedView_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("steps");
    QTest::newRow("+") << int(Qt::Key_Plus) << 1;
    QTest::newRow("-") << int(Qt::Key_Minus) << -1;
}

void TstZoom::plusAndMinusStepFromTheFittedView()
{
    QFETCH(int, key);
    QFETCH(int, steps);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto}));
    // The fitted scale depends on the room, so the expected stop is computed from it and not
    // written down as a percentage.
    const double fittedScale = viewOf(*browser.Image1, browser.ZoomRoom(), kPhoto).scale;
    QTest::keyClick(browser.Image1, Qt::Key(key));
    QVERIFY(browser.Image1->zoom());
    QCOMPARE(browser.Image1->zoom()->scale, zoomview::stepped(fittedScale, steps));
}

void TstZoom::keysWhileZoomed_data()
{
    QTest::addColumn<int>("key");
    // The pan is the shift of the picture's corner, as a fraction of the room. In a room 600 wide,
    // Left adds 60 to the origin's x: the picture moves right and more of its left side comes into
    // view.
    QTest::addColumn<QPointF>("pan"); // in parts of the room
    QTest::addColumn<int>("to"); // the file reached
    QTest::newRow("Left: the picture moves right") << int(Qt::Key_Left) << QPointF(0.1, 0) << 1;
    QTest::newRow("Right") << int(Qt::Key_Right) << QPointF(-0.1, 0) << 1;
    QTest::newRow("Up") << int(Qt::Key_Up) << QPointF(0, 0.1) << 1;
    QTest::newRow("Down") << int(Qt::Key_Down) << QPointF(0, -0.1) << 1;
    QTest::newRow("Space steps") << int(Qt::Key_Space) << QPointF() << 2;
    QTest::newRow("PageDown steps") << int(Qt::Key_PageDown) << QPointF() << 2;
    QTest::newRow("Backspace steps back") << int(Qt::Key_Backspace) << QPointF() << 0;
}

void TstZoom::keysWhileZoomed()
{
    QFETCH(int, key);
    QFETCH(QPointF, pan);
    QFETCH(int, to);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto, kPhoto}));
    // The middle one of three files, so that a step forward and a step back both have somewhere to
    // go, and row 1 at the end means no step was taken.
    browser.ListBox1->setCurrentRow(1);
    fixture->settle();
    QTest::keyClick(browser.Image1, Qt::Key_2);
    const ZoomView before = *browser.Image1->zoom();

    QTest::keyClick(browser.Image1, Qt::Key(key));
    fixture->settle();
    QCOMPARE(current(), to);
    // Reaching another file ends the zoom, so there is no pan to measure and the new picture has
    // to be fitted.
    if (to != 1) {
        QVERIFY(browser.showsCurrentFile());
        QVERIFY(!browser.Image1->zoom());
        QCOMPARE(browser.Image1->geometry(), fitted(browser));
        QVERIFY(!status().startsWith(QStringLiteral("Масштаб")));
        return;
    }
    QVERIFY(browser.Image1->zoom());
    const ZoomView after = *browser.Image1->zoom();
    QCOMPARE(after.scale, before.scale);
    const QSize room = browser.ZoomRoom().size();
    // At 200 % the photo is 3200 by 2400, which leaves enough of it outside the room for a tenth
    // of the room to be panned in full.
    const QPointF expected
        = before.origin + QPointF(pan.x() * room.width(), pan.y() * room.height());
    QVERIFY2(near(after.origin, expected, 0.5),
        qPrintable(text(after.origin) + " for " + text(expected)));
}

void TstZoom::theFileListKeepsTheZoomKeys_data()
{
    QTest::addColumn<bool>("zoomedFirst");
    QTest::addColumn<int>("key");
    QTest::newRow("1") << false << int(Qt::Key_1);
    QTest::newRow("2") << false << int(Qt::Key_2);
    QTest::newRow("+") << false << int(Qt::Key_Plus);
    // Zoomed first, because on a fitted picture a 0 that was wrongly obeyed would change nothing
    // and the row would pass.
    QTest::newRow("0 leaves the zoom alone") << true << int(Qt::Key_0);
}

void TstZoom::theFileListKeepsTheZoomKeys()
{
    QFETCH(bool, zoomedFirst);
    QFETCH(int, key);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto}));
    if (zoomedFirst)
        QTest::keyClick(browser.Image1, Qt::Key_2);
    // Sent to the list and not to the picture: the keys zoom only from the picture, so the
    // percentage must stay at 200 or 0, as it was.
    QTest::keyClick(browser.ListBox1, Qt::Key(key));
    fixture->settle();
    QCOMPARE(browser.pictureZoom->percent(), zoomedFirst ? 200 : 0);
    QCOMPARE(current(), 0);
}

void TstZoom::dragPans()
{
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto}));
    PictureControl *picture = browser.Image1;
    QTest::keyClick(picture, Qt::Key_2);
    const ZoomView before = *picture->zoom();
    const QPointF from(200, 200);
    const QPointF by(30, -20);
    QMouseEvent press(QEvent::MouseButtonPress, from, picture->mapToGlobal(from), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    // The drag comes in two halves, at (15, -10) and (30, -20) from the press. Code that added the
    // whole offset from the press at each move would end at 45 across instead of 30.
    for (int part = 1; part <= 2; ++part) {
        const QPointF to = from + by * part / 2;
        // As in a real drag, a move names no button as its cause but reports the left one as held;
        // the release below is the opposite.
        QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &move);
    }
    const QPointF end = from + by;
    QMouseEvent release(QEvent::MouseButtonRelease, end, picture->mapToGlobal(end), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);

    QVERIFY(picture->zoom());
    QCOMPARE(picture->zoom()->scale, before.scale);
    QVERIFY2(near(picture->zoom()->origin, before.origin + by, 0.5),
        qPrintable(text(picture->zoom()->origin)));
    // The picture pans inside its room; the control itself stays.
    QCOMPARE(picture->geometry(), browser.ZoomRoom());
}

void TstZoom::zoomFromTheOwnSize()
{
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto}));
    // Shows the photo at its own size, where the control is as large as the photo and nothing is
    // scaled.
    browser.Nature1->trigger();
    QVERIFY(browser.Image1->AutoSize);
    QCOMPARE(browser.Image1->size(), kPhoto);
    QTest::keyClick(browser.Image1, Qt::Key_Plus);
    // From 100 %, not from the fitted view's scale.
    QCOMPARE(browser.pictureZoom->percent(), 141);
    // 0 leads to the fitted view and not back to the own size the zoom started from, so Stretch,
    // AutoSize and the menu action must all be as they are for a fitted picture.
    QTest::keyClick(browser.Image1, Qt::Key_0);
    QVERIFY(!browser.Image1->zoom());
    QCOMPARE(browser.Image1->geometry(), fitted(browser));
    QVERIFY(browser.Image1->Stretch);
    QVERIFY(!browser.Image1->AutoSize);
    QVERIFY(browser.Nature1->isEnabled());
}

void TstZoom::modeChangeEndsTheZoom_data()
{
    // The number is both the value expected in ViewMode and the choice of the button to press.
    QTest::addColumn<int>("mode");
    QTest::newRow("slides") << 1;
    QTest::newRow("panorama") << 2;
}

void TstZoom::modeChangeEndsTheZoom()
{
    QFETCH(int, mode);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto, kPhoto}));
    QTest::keyClick(browser.Image1, Qt::Key_2);
    QVERIFY(browser.Image1->zoom());
    if (mode == 1)
        fixture->form->SpeedButton2Click(nullptr);
    else
        fixture->form->SpeedButton12Click(nullptr);
    fixture->settle();
    QCOMPARE(browser.ViewMode, mode);
    QVERIFY(!browser.Image1->zoom());
    QVERIFY(!status().startsWith(QStringLiteral("Масштаб")));
    if (mode == 1)
        QCOMPARE(browser.Image1->geometry(), fitted(browser));
}

void TstZoom::detailAtFullSize()
{
    TFormPreViews &browser = openBrowser();
    const QSize large(3200, 2400);
    openFolder(jpegs({large}));
    browser.EighthSize1->trigger();
    fixture->settle();
    // The scale is an exponent of two: 3 stands for 1/8, so the 3200 by 2400 file is decoded to
    // 400 by 300.
    QCOMPARE(browser.JpegScale, 3);
    QCOMPARE(browser.Image1->picture().image.size(), large / 8);
    QTest::keyClick(browser.Image1, Qt::Key_1);
    // The percentage refers to the file's full size. Measured against the 400 by 300 decode, the
    // same view would be 800 %.
    QCOMPARE(browser.pictureZoom->percent(), 100);
    // The full-size decode runs on a worker, so the detail arrives some time after the key; this
    // runs the event loop until it is there or the wait times out.
    QTRY_COMPARE(browser.Image1->detail().size(), large);
    // The picture shown and the scale chosen stay as they were.
    QCOMPARE(browser.Image1->picture().image.size(), large / 8);
    QCOMPARE(browser.JpegScale, 3);
    QCOMPARE(browser.pictureZoom->percent(), 100);
}

void TstZoom::stepDropsTheDetail()
{
    TFormPreViews &browser = openBrowser();
    const QSize large(3200, 2400);
    // Upright where the first is wide, so the size alone tells whose detail has arrived.
    const QSize high(2400, 3200);
    openFolder(jpegs({large, high}));
    browser.EighthSize1->trigger();
    fixture->settle();
    // A decode is looked up by the cache key of the image it belongs to. The key is kept now, as
    // the picture is replaced by the step.
    const qint64 first = browser.Image1->picture().image.cacheKey();
    QTest::keyClick(browser.Image1, Qt::Key_1);
    QVERIFY(browser.detailDecode->underWayFor(first));
    QTest::keyClick(browser.Image1, Qt::Key_Space);
    fixture->settle();
    QCOMPARE(current(), 1);
    QVERIFY(!browser.detailDecode->underWayFor(first));
    // Besides the request, no pixels of the first file may remain, or they would be drawn over the
    // second picture.
    QVERIFY(browser.Image1->detail().isNull());
    QVERIFY(!browser.Image1->zoom());
    // The next picture gets a detail of its own, decoded after the dropped
    // one on the same worker.
    QTest::keyClick(browser.Image1, Qt::Key_1);
    QTRY_COMPARE(browser.Image1->detail().size(), high);
}

void TstZoom::damagedFileKeepsTheEnlargedPicture()
{
    TFormPreViews &browser = openBrowser();
    const QSize large(3200, 2400);
    // Cut short: the reduced decode shows the part that is there, and the
    // full-size decode ends early as well.
    QByteArray bytes = BrowserFixture::pictureBytes(large, "jpg");
    // Six tenths of the bytes leave the header and the upper part of the picture readable.
    bytes.truncate(bytes.size() * 6 / 10);
    openFolder({{name(0), bytes}});
    browser.EighthSize1->trigger();
    fixture->settle();
    const QImage shown = browser.Image1->picture().image;
    QCOMPARE(shown.size(), large / 8);
    const QString partly = QStringLiteral("Файл повреждён: показана часть снимка");
    QCOMPARE(status(), partly);
    QTest::keyClick(browser.Image1, Qt::Key_1);
    // Makes sure that the decode was started at all; otherwise the wait on the next line would be
    // over at once and prove nothing.
    QVERIFY(browser.detailDecode->underWayFor(shown.cacheKey()));
    QTRY_VERIFY(!browser.detailDecode->underWayFor(shown.cacheKey()));
    // Handles anything the worker still had queued, so a result delivered late would be seen by
    // the check for a null detail.
    QCoreApplication::processEvents();
    QVERIFY(browser.Image1->detail().isNull());
    QCOMPARE(browser.pictureZoom->percent(), 100);
    // An equal cache key means the very same image is still shown, not a fresh decode of the same
    // size.
    QCOMPARE(browser.Image1->picture().image.cacheKey(), shown.cacheKey());
    QCOMPARE(status(), QStringLiteral("Масштаб 100 %"));
    // Back at the fitted view, the user is told again what the picture is.
    QTest::keyClick(browser.Image1, Qt::Key_0);
    QCOMPARE(status(), partly);
}

void TstZoom::keysZoomInFullScreen_data()
{
    keysZoom_data();
}

void TstZoom::keysZoomInFullScreen()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, percent);
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto, kPhoto}));
    browser.FullScreen1->trigger();
    fixture->settle();
    QVERIFY(browser.FullScreen);
    FullScreenWindow &full = *browser.FullScreen;
    // Worked out from the photo and the window's size, so the test does not depend on the size of
    // the screen.
    const QRect fittedHere = FullScreenWindow::FittedRect(kPhoto, full.size());
    QCOMPARE(full.Image1->geometry(), fittedHere);
    QTest::keyClick(&full, Qt::Key_2);
    QVERIFY(full.Image1->zoom());
    QCOMPARE(full.Zoom->percent(), 200);
    // In full screen the whole window is the room, so the zoomed control covers all of it.
    QCOMPARE(full.Image1->geometry(), full.rect());

    QTest::keyClick(&full, Qt::Key(key), modifiers);
    QCOMPARE(current(), 0);
    QCOMPARE(full.Zoom->percent(), percent);
    QCOMPARE(full.Image1->zoom().has_value(), percent != 0);
    QCOMPARE(full.Image1->geometry(), percent == 0 ? fittedHere : full.rect());
    // The browser's own picture behind stays fitted.
    QVERIFY(!browser.Image1->zoom());
    // None of the keys, 0 included, may close the full screen or replace its window.
    QCOMPARE(browser.FullScreen.data(), &full);
}

void TstZoom::awkwardPicturesStayWithinTheScales_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("zooms");
    QTest::newRow("1 x 1") << QStringLiteral("dot.jpg")
                           << BrowserFixture::pictureBytes(QSize(1, 1), "jpg") << true;
    QTest::newRow("3000 x 20 strip")
        << QStringLiteral("strip.jpg") << BrowserFixture::pictureBytes(QSize(3000, 20), "jpg")
        << true;
    QTest::newRow("icon: never zoomed")
        << QStringLiteral("icon.ico") << BrowserFixture::pictureBytes(QSize(32, 32), "ico")
        << false;
}

void TstZoom::awkwardPicturesStayWithinTheScales()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, zooms);
    TFormPreViews &browser = openBrowser();
    openFolder({{fileName, bytes}});
    // Shown at a fixed size so that painting really takes place. The fitted scale and rectangle
    // are read only after this, since the resize changes the room.
    fixture->form->resize(1000, 700);
    fixture->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->form.get()));
    PictureControl *picture = browser.Image1;
    QVERIFY(!picture->picture().isEmpty());
    const QSize photo = picture->picture().image.size();
    // The icon has no scale to compare with; its 0 is never used, as the loop leaves the scale
    // checks out for it.
    const double fittedScale = zooms ? viewOf(*picture, browser.ZoomRoom(), photo).scale : 0;
    const QRect before = picture->geometry();

    // Far in, far out and in again, drawn after every run of notches.
    for (const auto &[delta, notches] : {std::pair {120, 40}, {-120, 60}, {120, 60}}) {
        for (int notch = 0; notch < notches; ++notch) {
            // The corner is read again for every notch, because the first one takes the control
            // from its fitted rectangle to the room.
            wheel(picture, QPointF(picture->geometry().topLeft()) + QPointF(1, 1), delta);
            if (!zooms) {
                QVERIFY(!picture->zoom());
                continue;
            }
            QVERIFY(picture->zoom());
            const double scale = picture->zoom()->scale;
            // The lower limit follows the fitted scale while the upper one is fixed at 32. The
            // 1e-9 allows for rounding in the repeated factors.
            QVERIFY2(scale >= fittedScale / 32 * (1 - 1e-9) && scale <= 32 * (1 + 1e-9),
                qPrintable(QString::number(scale)));
        }
        // grab() paints at once, which puts the drawing code through the extreme scale just
        // reached.
        picture->grab();
        QCoreApplication::processEvents();
        if (zooms)
            QCOMPARE(picture->zoom()->scale, delta > 0 ? 32.0 : fittedScale / 32);
    }
    for (const int key : {Qt::Key_1, Qt::Key_2, Qt::Key_Plus, Qt::Key_Minus})
        QTest::keyClick(picture, Qt::Key(key));
    // No key in the loop leaves the zoom, so a photo is still zoomed here, while the icon has
    // ignored them all.
    QCOMPARE(picture->zoom().has_value(), zooms);
    QTest::keyClick(picture, Qt::Key_0);
    QVERIFY(!picture->zoom());
    QCOMPARE(picture->geometry(), before);
    QCOMPARE(current(), 0);
}

void TstZoom::manyNotchesInARow()
{
    TFormPreViews &browser = openBrowser();
    openFolder(jpegs({kPhoto}));
    fixture->form->resize(1000, 700);
    fixture->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture->form.get()));
    PictureControl *picture = browser.Image1;
    const QPointF at = fitted(browser).center();
    // Far more notches than the ladder has steps, with events handled after each one, so updates
    // and repaints take place between them. The scale stays at 32, which is 3200 %.
    for (int notch = 0; notch < 200; ++notch) {
        wheel(picture, at, 120);
        QCoreApplication::processEvents();
    }
    picture->grab();
    QVERIFY(picture->zoom());
    QCOMPARE(browser.pictureZoom->percent(), 3200);
    QCOMPARE(status(), QStringLiteral("Масштаб 3200 %"));
}

// The class is declared in a .cpp file, so the code moc generates for Q_OBJECT has to be included
// at the end, after the full declaration.
QTEST_MAIN(TstZoom)
#include "tst_zoom.moc"
