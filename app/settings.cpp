// The settings store: four value operations, and the settings the main
// window loads at start-up and keeps at close.
#include "app/main.h"

#include "dialogs/dialogs.h"
#include "settings/settingskey.h"
#include "system/screenarea.h"
#include "widgets/busycursor.h"
#include "widgets/colorpanel.h"
#include "widgets/colors.h"
#include "widgets/speedbutton.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

namespace {

const QString kUnreadableString = QStringLiteral("C:\\");
constexpr qint32 kUnreadableInt = 16777215;

// A value LoadSettings needs is missing or of the wrong type.
struct BadStoredValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

qint32 requireInt(const SettingValues &stored, const QString &name)
{
    const auto value = stored.value(name);
    if (!value || value->kind != SettingValue::Kind::DWord)
        throw BadStoredValue(name.toStdString());
    return qint32(value->number);
}

// Case by the locale's rules; blanks and control characters at both ends go.
QString comparableFolder(const QString &folder)
{
    qsizetype first = 0;
    qsizetype last = folder.size();
    while (first < last && folder[first].unicode() <= 0x20)
        ++first;
    while (last > first && folder[last - 1].unicode() <= 0x20)
        --last;
    return QLocale().toUpper(folder.mid(first, last - first));
}

// Kept before a write is tried, so that a write that fails (and raises its
// error to the command) leaves the value to be read; let go once stored.
void keepUnsaved(SettingValues &unsaved, const SettingWrites &writes)
{
    for (const SettingWrites::Entry &entry : writes.entries())
        unsaved.set(entry.name, entry.value);
}

void forgetStored(SettingValues &unsaved, const SettingWrites &writes)
{
    for (const SettingWrites::Entry &entry : writes.entries())
        unsaved.remove(entry.name);
}

} // namespace

QString TForm1::ReadSettingString(const QString &name)
{
    if (const auto kept = UnsavedSettings.value(name);
        kept && kept->kind == SettingValue::Kind::String)
        return kept->text;
    const auto key = SettingsKeyMaker();
    if (!key->open(false))
        return kUnreadableString;
    const auto value = key->value(name);
    if (!value)
        return QString();
    if (value->kind != SettingValue::Kind::String
        && value->kind != SettingValue::Kind::ExpandString)
        return kUnreadableString;
    return value->text;
}

void TForm1::WriteSettingString(const QString &name, const QString &text)
{
    writeSettings(SettingWrites().string(name, text));
}

qint32 TForm1::ReadSettingInt(const QString &name)
{
    if (const auto kept = UnsavedSettings.value(name);
        kept && kept->kind == SettingValue::Kind::DWord)
        return qint32(kept->number);
    const auto key = SettingsKeyMaker();
    if (!key->open(false))
        return kUnreadableInt;
    const auto value = key->value(name);
    if (!value || value->kind != SettingValue::Kind::DWord)
        return kUnreadableInt;
    return qint32(value->number);
}

void TForm1::WriteSettingInt(const QString &name, qint32 value)
{
    writeSettings(SettingWrites().number(name, value));
}

void TForm1::writeSettings(const SettingWrites &writes)
{
    const auto key = SettingsKeyMaker();
    // A write may wait on another copy of the program holding the key.
    const BusyCursor busy;
    keepUnsaved(UnsavedSettings, writes);
    if (!key->open(false))
        return;
    key->write(writes);
    forgetStored(UnsavedSettings, writes);
}

void TForm1::LoadSettings(const QString &StartFolder)
{
    auto key = SettingsKeyMaker();
    if (key->open(false)) {
        try {
            // One reading of the key for all the settings.
            const SettingValues values = key->values();
            const auto stored = values.value(QStringLiteral("dirprogramm"));
            if (stored && stored->kind != SettingValue::Kind::String
                && stored->kind != SettingValue::Kind::ExpandString)
                throw BadStoredValue("dirprogramm");
            const QString storedFolder = stored ? stored->text : QString();
            // A key that names no start-up folder was never completed.
            if (!storedFolder.isEmpty()) {
                applyStoredSettings(values);
                // A menu launcher starts in the home folder, a terminal
                // anywhere: the settings and the history belong to the user,
                // so another start-up folder is only noted.
                if (comparableFolder(storedFolder) != comparableFolder(StartFolder)) {
                    const BusyCursor busy;
                    key->writeString(QStringLiteral("dirprogramm"), StartFolder);
                }
                return;
            }
            key->close();
        } catch (const BadStoredValue &) {
            key->close();
            // The key is a file here: its path tells the user what to delete.
            dialogs().messageBox(
                QStringLiteral("Ошибка работы с реестромю. Удалите в реестре \n"
                               "раздел HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick\n"
                               "(файл %1)\n"
                               "Стартуйте приложение вновь!")
                    .arg(key->location()),
                QStringLiteral("Ошибка"), Dialogs::Buttons::Ok, Dialogs::Icon::None);
            CloseRequested = true;
            close();
            return;
        }
    }

    // Defaults: the key is missing or names no start-up folder. All of them
    // are written at once, before the window takes their place and size.
    const BusyCursor busy;
    key->open(true);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QRect place(50, 50, screen.width() - 100, screen.height() - 100);
    SettingWrites defaults;
    defaults.number(QStringLiteral("left"), place.left())
        .number(QStringLiteral("top"), place.top())
        .number(QStringLiteral("width"), place.width())
        .number(QStringLiteral("height"), place.height())
        .number(QStringLiteral("down1"), SpeedButton3->isDownState() ? 1 : 0);
    const qint32 designed = Panel->Color();
    for (const char *name : {"buttonpanel", "panelphoto", "listdir", "filepanel", "navpancolor",
             "windowsdisk", "directory", "filterfile", "pauzacolor", "panelslides"})
        defaults.number(QString::fromLatin1(name), designed);
    defaults.number(QStringLiteral("pausa"), 3)
        .number(QStringLiteral("compres"), 0)
        .number(QStringLiteral("slides"), 2)
        .string(QStringLiteral("dirprogramm"), StartFolder)
        .number(QStringLiteral("numhistory"), 0)
        .number(QStringLiteral("exifrotate"), 1)
        .number(QStringLiteral("filterindex"), 4) // the file filter's entry for every picture
        .number(QStringLiteral("thumbcache"), 1);
    for (int slot = 0; slot < 20; ++slot)
        defaults.string(QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0')), QString());
    keepUnsaved(UnsavedSettings, defaults);
    key->write(defaults);
    forgetStored(UnsavedSettings, defaults);
    move(place.topLeft());
    resize(place.size());
    key->close();
}

// Applies the stored settings in their order; a missing or mistyped value
// raises BadStoredValue after the earlier ones took effect.
void TForm1::applyStoredSettings(const SettingValues &stored)
{
    const auto get
        = [&stored](const char *name) { return requireInt(stored, QString::fromLatin1(name)); };

    const qint32 scale = get("compres");
    const QList<QAction *> scaleItems {FullSize1, HalfSize1, QuarterSize1, EighthSize11};
    if (scale >= 0 && scale < scaleItems.size())
        scaleItems[scale]->setChecked(true);

    // Each edge is applied as soon as it is read, so a bad later value
    // leaves the earlier ones to be kept at the close. Each is kept within
    // the screens: a size saved on a larger screen, or a damaged one, must
    // not make a window nobody can see or reach.
    const QRect area = screenArea();
    const QSize smallest = minimumSizeHint().expandedTo(QSize(1, 1));
    const int left = get("left");
    move(startWithin(left, 1, area.left(), area.width()), y());
    const int top = get("top");
    move(x(), startWithin(top, 1, area.top(), area.height()));
    const int width = lengthWithin(get("width"), smallest.width(), area.width());
    resize(width, height());
    move(startWithin(left, width, area.left(), area.width()), y());
    const int height = lengthWithin(get("height"), smallest.height(), area.height());
    resize(this->width(), height);
    move(x(), startWithin(top, height, area.top(), area.height()));
    // Kept at close since this value came in; missing, the window was normal.
    const auto maximized = stored.value(QStringLiteral("maximized"));
    if (maximized && maximized->kind == SettingValue::Kind::DWord && maximized->number != 0)
        setWindowState(windowState() | Qt::WindowMaximized);

    // Missing from files written before it existed: on, as at a first run.
    const auto exifRotate = stored.value(QStringLiteral("exifrotate"));
    ExifRotate
        = !exifRotate || exifRotate->kind != SettingValue::Kind::DWord || exifRotate->number != 0;
    MarkExifRotate();
    const auto thumbCache = stored.value(QStringLiteral("thumbcache"));
    ThumbCache
        = !thumbCache || thumbCache->kind != SettingValue::Kind::DWord || thumbCache->number != 0;
    ThumbCache1->setChecked(ThumbCache);
    // Missing or of no known order: by name.
    const auto sortOrder = stored.value(QStringLiteral("sortorder"));
    SortOrder = sortOrder && sortOrder->kind == SettingValue::Kind::DWord
            && ValidSortOrder(qint32(sortOrder->number))
        ? int(sortOrder->number)
        : kSortByName;
    MarkSortOrder();

    SpeedButton3->setDownState(get("down1") != 0);
    Panel->setColor(get("buttonpanel"));
    setBackgroundColor(ComboBox1, get("pauzacolor"));
    setBackgroundColor(Edit1, get("pauzacolor"));
    PauseIndex = std::max(get("pausa"), 0);

    if (SpeedButton3->isDownState()) {
        SpeedButton8->setEnabled(false);
        SpeedButton7->setEnabled(false);
        ComboBox1->setEnabled(true);
        SpeedButton3->setHint(
            QStringLiteral("Включить листать кнопками|Листать кнопками назад/вперед"));
        ComboBox1->setCurrentIndex(PauseIndex < ComboBox1->count() ? PauseIndex : -1);
    } else {
        ComboBox1->setEnabled(false);
        SpeedButton3->setHint(QStringLiteral(
            "Включить автолистание|Листать по кругу фото из альбома с установленной паузой"));
    }
}

void TForm1::SaveWindowSettings()
{
    auto key = SettingsKeyMaker();
    if (!key->open(false))
        return;
    const BusyCursor busy;
    // A maximised window keeps the place it goes back to, and that it was
    // maximised: its maximised bounds as a normal window would lose the
    // status bar below the screen's edge.
    const QRect normal = normalGeometry();
    const QPoint frame = geometry().topLeft() - pos();
    key->write(SettingWrites()
                   .number(QStringLiteral("left"), normal.x() - frame.x())
                   .number(QStringLiteral("width"), normal.width())
                   .number(QStringLiteral("height"), normal.height())
                   .number(QStringLiteral("top"), normal.y() - frame.y())
                   .number(QStringLiteral("down1"), SpeedButton3->isDownState() ? 1 : 0)
                   .number(QStringLiteral("buttonpanel"), Panel->Color())
                   .number(QStringLiteral("maximized"), isMaximized() ? 1 : 0));
    key->close();
}
