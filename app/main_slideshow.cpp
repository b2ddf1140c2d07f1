// The slideshow: its switch, its pause box, and the count that steps the
// folder by itself.
#include "app/main.h"

#include "browser/preview.h"
#include "dialogs/dialogs.h"
#include "widgets/speedbutton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

namespace {
const QString kDownHint = QStringLiteral("Включить листать кнопками|Листать кнопками назад/вперед");
const QString kUpHint = QStringLiteral(
    "Включить автолистание|Листать по кругу фото из альбома с установленной паузой");

// An index past the last item selects nothing.
int itemOrNone(const QComboBox &box, int index)
{
    return index >= 0 && index < box.count() ? index : -1;
}
} // namespace

// The click has already flipped the switch; this applies its new state.
void TForm1::SpeedButton3Click(QObject *)
{
    if (SpeedButton3->isDownState()) {
        PauseIndex = std::max(ReadSettingInt(QStringLiteral("pausa")), 0);
        SpeedButton3->setHint(kDownHint);
        ComboBox1->setEnabled(true);
        ComboBox1->setCurrentIndex(itemOrNone(*ComboBox1, PauseIndex));
        // Wide arithmetic: a damaged stored pause may be near the int limit.
        ComboBox1->setEditText(QString::number(qint64(PauseIndex) + 4) + QStringLiteral(" сек."));
    } else {
        SpeedButton3->setHint(kUpHint);
        ComboBox1->setEditText(QStringLiteral("Пауза"));
        ComboBox1->setEnabled(false);
    }
}

void TForm1::ComboBox1Change(QObject *)
{
    const int selected = ComboBox1->currentIndex();
    WriteSettingInt(QStringLiteral("pausa"), selected);
    PauseIndex = selected;
    if (SpeedButton3->isDownState()) {
        SpeedButton8->setEnabled(false);
        SpeedButton7->setEnabled(false);
        ComboBox1->setEnabled(true);
        ComboBox1->setCurrentIndex(itemOrNone(*ComboBox1, PauseIndex));
    } else {
        SpeedButton8->setEnabled(true);
        SpeedButton7->setEnabled(true);
        ComboBox1->setEnabled(false);
    }
}

// Typed text is no item: the box selects nothing, and the text stays as
// typed until the change handler decides otherwise.
void TForm1::pauseTyped()
{
    const QString typed = ComboBox1->currentText();
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(typed);
    }
    ComboBox1Change(ComboBox1);
}

// One tick of the slideshow's count. It stands still while no browser is
// open and while the browser builds slides, so building adds to the pause;
// and while any window of the program asks something, so a command waiting
// for its answer still finds the picture it was given for, and a box
// reporting an unreadable file does not get another behind it every pause.
void TForm1::countSlideshowTick()
{
    if (!BrowserOpen || FormPreViews->SlideBuildActive || openModalWindows() > 0)
        return;
    // A typed pause makes the index -1, so the pause is never below 3.
    const qint64 pause = std::max<qint64>(qint64(PauseIndex) + 4, 1);
    if (!SpeedButton3->isDownState() || TickCounter % pause != 0) {
        ++TickCounter;
        return;
    }
    {
        // Nobody may be there to answer a box about a file it cannot show.
        FormPreViews->Unattended = true;
        const auto attended = qScopeGuard([this] {
            if (BrowserOpen)
                FormPreViews->Unattended = false;
        });
        SpeedButton8Click(nullptr);
    }
    TickCounter = 1;
    // The picture is on show now: the pause counts from here, however long
    // it took to read, not from the tick that began the step.
    Timer1->start();
}
