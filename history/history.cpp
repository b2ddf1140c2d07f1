// The folder history dialog.
#include "history/history.h"

#include "dialogs/dialogs.h"
#include "dialogs/guarded.h"
#include "dialogs/settingsnotices.h"
#include "settings/settingskey.h"
#include "widgets/colors.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kClientWidth = 684;
constexpr int kClientHeight = 476;
constexpr int kItemHeight = 18;

QFont arial16()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(16);
    return font;
}

void styleControl(QWidget *control)
{
    control->setFont(arial16());
    setTextColor(control, QColor(0, 0, 128)); // navy
}

QString slotName(int slot)
{
    return QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0'));
}

// A bare drive such as "C:" names its root only with the separator added;
// every other recorded folder, the root "/" included, is used as it is.
QString folderToOpen(const QString &recorded)
{
    const bool bareDrive = recorded.size() == 2 && recorded[1] == u':' && recorded[0].isLetter();
    return bareDrive ? recorded + u'\\' : recorded;
}

// Only the window colour, so the buttons keep their own.
void setWindowColor(QWidget *widget, qint32 value)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, fromColorValue(value));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

std::optional<qint32> storedColor(const SettingValues &stored, const QString &name)
{
    const auto value = stored.value(name);
    if (!value || value->kind != SettingValue::Kind::DWord)
        return std::nullopt;
    return qint32(value->number);
}

} // namespace

THistoryForm::THistoryForm(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("История просмотров(Список директорий)"));
    setFixedSize(kClientWidth, kClientHeight);

    // Created in tab order.
    OKButton = new QPushButton(QStringLiteral("Не менять папку просмотра"), this);
    OKButton->setGeometry(384, 440, 273, 33);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        runGuarded([this] { OKButtonClick(OKButton); });
        accept();
    });

    StaticText1 = new QLabel(
        QStringLiteral("Двадцать последних  папок, в которых были найдены фотографии или рисунки"),
        this);
    StaticText1->setGeometry(8, 8, 574, 22);

    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(16, 40, 665, 393);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
        [this] { runGuarded([this] { ListBox1DblClick(ListBox1); }); });

    Button1 = new QPushButton(QStringLiteral("Перейти в выбранную папку"), this);
    Button1->setGeometry(32, 440, 273, 33);
    connect(Button1, &QPushButton::clicked, this,
        [this] { runGuarded([this] { Button1Click(Button1); }); });

    for (QWidget *control :
        std::initializer_list<QWidget *> {OKButton, StaticText1, ListBox1, Button1})
        styleControl(control);
    // Sized to its text, as a static text is, so that a fallback face wider
    // than Arial does not cut the sentence off.
    StaticText1->resize(
        std::max(StaticText1->width(), StaticText1->sizeHint().width()), StaticText1->height());

    if (const QScreen *screen = this->screen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    FormCreate();
}

void THistoryForm::FormCreate()
{
    // Not shown yet, so the outer width is the window's own.
    const int W = frameGeometry().width();
    StaticText1->move(W / 2 - StaticText1->width() / 2, 5);
    ListBox1->setGeometry(
        50, StaticText1->y() + StaticText1->height() + 5, W - 100, ListBox1->height());
    const int buttonsTop = ListBox1->y() + ListBox1->height() + 5;
    Button1->move(W / 2 - Button1->width(), buttonsTop);
    OKButton->move(W / 2, buttonsTop);
    fillList();
    applyColors();
}

void THistoryForm::fillList()
{
    ListBox1->clear();
    auto key = programKey(std::chrono::seconds(10), tellSettingsSetAside);
    if (!key->open(false))
        return;
    const SettingValues stored = key->values();
    // Slot order; empty slots leave no gap.
    for (int slot = 0; slot < 20; ++slot) {
        const auto value = stored.value(slotName(slot));
        const bool text = value
            && (value->kind == SettingValue::Kind::String
                || value->kind == SettingValue::Kind::ExpandString);
        if (!text || value->text.isEmpty())
            continue;
        auto *item = new QListWidgetItem(value->text, ListBox1);
        item->setSizeHint(QSize(ListBox1->viewport()->width(), kItemHeight));
    }
    key->close();
}

void THistoryForm::applyColors()
{
    auto key = programKey(std::chrono::seconds(10), tellSettingsSetAside);
    if (!key->open(false))
        return;
    const SettingValues stored = key->values();
    // A colour removed while the program runs leaves the standard one.
    if (const auto color = storedColor(stored, QStringLiteral("panelphoto")))
        setWindowColor(this, *color);
    if (const auto color = storedColor(stored, QStringLiteral("filepanel")))
        setBackgroundColor(ListBox1, *color);
    key->close();
}

void THistoryForm::Button1Click(QObject *)
{
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    const QString folder = folderToOpen(selected.constFirst()->text());
    // Going to a folder that is gone would leave the browser where it is
    // without a word; say so and keep everything as it was.
    if (!QFileInfo(folder).isDir()) {
        dialogs().messageBox(
            QStringLiteral("Папка \"%1\" не найдена.\nВыберите другую папку.").arg(folder),
            QStringLiteral("Ошибка"), Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
        return;
    }
    auto key = programKey(std::chrono::seconds(10), tellSettingsSetAside);
    if (key->open(false)) {
        key->writeString(QStringLiteral("filedir"), folder);
        key->close();
    }
    reject();
}

void THistoryForm::ListBox1DblClick(QObject *)
{
    Button1Click(nullptr);
}

void THistoryForm::OKButtonClick(QObject *) { }

void THistoryForm::keyPressEvent(QKeyEvent *event)
{
    // No button cancels: Esc does nothing here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
