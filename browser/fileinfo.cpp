// The file information line: name, size and date of the file under the
// pointer, in the main window's second status panel.
#include "browser/preview.h"

#include "app/main.h"
#include "widgets/picturecontrol.h"
#include "widgets/speedbutton.h"
#include "widgets/statuspanels.h"

#include <QDateTime>
#include <QFileInfo>
#include <QListWidget>
#include <QLocale>

namespace {
// Decimal units, integer division: 1234567 bytes are "1Мб. 234Кб. 567б.".
QString sizeText(qint64 size)
{
    QString text;
    const qint64 mega = size / 1000000;
    if (mega > 0)
        text += QString::number(mega) + QStringLiteral("Мб. ");
    const qint64 rest = size - mega * 1000000;
    const qint64 kilo = rest / 1000;
    if (kilo > 0 || !text.isEmpty())
        text += QString::number(kilo) + QStringLiteral("Кб. ");
    return text + QString::number(rest - kilo * 1000) + QStringLiteral("б.");
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "d mmmm(dddd) yyyyг.  hhч.nnм. ". The names are Russian whatever the
// user's locale, as every other word of the line.
QString timeText(const QDateTime &time)
{
    const QLocale locale(QLocale::Russian, QLocale::Russia);
    const QDate date = time.date();
    return QString::number(date.day()) + u' ' + locale.monthName(date.month()) + u'('
        + locale.dayName(date.dayOfWeek()) + u')' + u' '
        + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("г.  ")
        + twoDigits(time.time().hour()) + QStringLiteral("ч.") + twoDigits(time.time().minute())
        + QStringLiteral("м. ");
}
} // namespace

bool TFormPreViews::ShowFileInfo(int index)
{
    if (index < 0 || index >= ListBox1->count())
        return false;
    const QString name = ListBox1->item(index)->text();
    // Looked up afresh at every movement: another program may have changed it.
    const QFileInfo info(FilePath(name));
    if (!info.exists())
        return false;
    const QDateTime modified = info.lastModified();
    // The dates a file's time can hold here, as on the original platform.
    if (!modified.isValid() || modified.date().year() < 1980 || modified.date().year() > 2107)
        return false;
    mainForm->StatusBar1->setPanelText(1,
        QStringLiteral(" Файл фото: ") + name + QStringLiteral(". Размер: ") + sizeText(info.size())
            + QStringLiteral(" Файл создан: ") + timeText(modified));
    return true;
}

void TFormPreViews::SlideMouseMove(QObject *sender, Qt::KeyboardModifiers, int, int)
{
    // The back button is off during the slideshow, when the line would
    // only flicker.
    if (ModeSwitchPending || !mainForm->SpeedButton7->isEnabled())
        return;
    if (const auto *slide = qobject_cast<const PictureControl *>(sender))
        ShowFileInfo(slide->Tag);
}
