// The order of the file list: by name, by the date the photos were taken,
// by modification time or by size, and any of them reversed. Keys that cost
// a read of every file are read on workers while the list stays by name; the
// list then takes the new order once, the selected file staying selected.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/sortkeys.h"
#include "widgets/colorpanel.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace {
// Files copied in one after another are dated together, once they stop.
constexpr int kAddedDatesDelayMs = 300;

std::optional<SortKey> keyOfOrder(int order)
{
    switch (order & ~TForm1::kSortReversed) {
    case TForm1::kSortByDateTaken:
        return SortKey::DateTaken;
    case TForm1::kSortByModified:
        return SortKey::Modified;
    case TForm1::kSortBySize:
        return SortKey::Size;
    default:
        return std::nullopt;
    }
}
} // namespace

void TFormPreViews::createSortOrder()
{
    sortKeys = new SortKeys(this);
    addedSortKeys = new SortKeys(this);
    listOrder = [this](const QString &a, const QString &b) { return orderedBefore(a, b); };
}

bool TFormPreViews::orderedBefore(const QString &a, const QString &b)
{
    const bool reversed = mainForm->SortOrder & TForm1::kSortReversed;
    if (keyOfOrder(mainForm->SortOrder) && !keysPending) {
        const qint64 first = sortKeyOfListed(a);
        const qint64 second = sortKeyOfListed(b);
        if (first != second)
            return reversed ? first > second : first < second;
    }
    // Equal keys, or none: by name, so the order is always the same.
    return reversed ? listedBefore(b, a) : listedBefore(a, b);
}

qint64 TFormPreViews::sortKeyOfListed(const QString &name)
{
    if (const auto found = listKeys.constFind(name); found != listKeys.constEnd())
        return *found;
    // Listed since the keys were read (copied in, renamed): its time or size
    // now; a photo's date is read on a worker and orders it then.
    const SortKey key = *keyOfOrder(mainForm->SortOrder);
    const qint64 now
        = sortKeyOf(FilePath(name), key == SortKey::DateTaken ? SortKey::Modified : key);
    listKeys.insert(name, now);
    if (key == SortKey::DateTaken) {
        if (addedDates.isEmpty())
            QTimer::singleShot(kAddedDatesDelayMs, this, [this] { readAddedDates(); });
        addedDates << name;
    }
    return now;
}

void TFormPreViews::keysForScan(const QList<QFileInfo> &entries)
{
    sortKeys->cancel();
    addedSortKeys->cancel();
    addedDates.clear();
    listKeys.clear();
    const auto key = keyOfOrder(mainForm->SortOrder);
    keysPending = key == SortKey::DateTaken;
    if (!key || keysPending)
        return;
    // The scan has read every file's size and time already.
    listKeys.reserve(entries.size());
    for (const QFileInfo &entry : entries)
        listKeys.insert(
            entry.fileName(), *key == SortKey::Size ? entry.size() : modifiedKeyOf(entry));
}

void TFormPreViews::SortOrderChanged()
{
    sortKeys->cancel();
    addedSortKeys->cancel();
    addedDates.clear();
    listKeys.clear();
    keysPending = keyOfOrder(mainForm->SortOrder).has_value();
    if (keysPending)
        readSortKeys();
    resortList(); // by name until the keys come, reversed at once
}

void TFormPreViews::readSortKeys()
{
    const auto key = keyOfOrder(mainForm->SortOrder);
    if (!key)
        return;
    QStringList names;
    names.reserve(ListBox1->count());
    for (int row = 0; row < ListBox1->count(); ++row)
        names << ListBox1->item(row)->text();
    const QString folder = FolderText();
    const int order = mainForm->SortOrder;
    sortKeys->start(folder, names, *key, [this, folder, order](QHash<QString, qint64> keys) {
        if (folder != FolderText() || order != mainForm->SortOrder)
            return;
        listKeys = std::move(keys);
        keysPending = false;
        resortList();
    });
}

void TFormPreViews::readAddedDates()
{
    if (addedDates.isEmpty() || keyOfOrder(mainForm->SortOrder) != SortKey::DateTaken)
        return;
    const QString folder = FolderText();
    addedSortKeys->start(
        folder, addedDates, SortKey::DateTaken, [this, folder](const QHash<QString, qint64> &keys) {
            if (folder != FolderText() || keyOfOrder(mainForm->SortOrder) != SortKey::DateTaken)
                return;
            for (auto key = keys.constBegin(); key != keys.constEnd(); ++key)
                listKeys.insert(key.key(), key.value());
            resortList();
        });
    addedDates.clear();
}

void TFormPreViews::resortList()
{
    const int count = ListBox1->count();
    if (count < 2)
        return;
    QStringList names;
    names.reserve(count);
    for (int row = 0; row < count; ++row)
        names << ListBox1->item(row)->text();
    QStringList ordered = names;
    std::stable_sort(ordered.begin(), ordered.end(),
        [this](const QString &a, const QString &b) { return listOrder(a, b); });
    if (ordered == names)
        return;
    const int current = ListBox1->currentRow();
    const QString selected = current >= 0 ? names[current] : QString();
    int row = -1;
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
        ListBox1->addItems(ordered);
        if (!selected.isEmpty())
            row = int(ordered.indexOf(selected));
        ListBox1->setCurrentRow(row);
    }
    // The picture shown stays; the strip and the panorama show the new order.
    if (row >= 0 && slidesShown() && !ModeSwitchPending)
        rebuildSlidesFrom(row);
    // The information line numbers the file by its new place.
    if (mainForm->BrowserOpen)
        mainForm->Edit1->setText(mainForm->InformationLine());
}
