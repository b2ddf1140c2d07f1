// Keeping the file list as the folder shown is changed by other programs:
// the folder watch's differences are applied to the list a slice at a time,
// the file shown stays shown, and the slides follow the list.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/folderwatch.h"
#include "widgets/colorpanel.h"
#include "widgets/filterbox.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>

namespace {
// The window's thread gives a slice of changes about this long, then
// handles its other events before the next.
constexpr qint64 kSliceNs = 1000000;
constexpr int kBatch = 64;
constexpr int kStripSlots = 15;
} // namespace

struct TFormPreViews::FolderChanges {
    // By name: the entry as read now, or nothing when it is gone.
    QHash<QString, std::optional<FolderEntry>> pending;
    bool queued = false; // a slice is due
};

void TFormPreViews::followFolder(const QString &folder, std::vector<FolderEntry> listed)
{
    if (!folderWatch) {
        folderWatch = new FolderWatch(this);
        folderChanges = std::make_shared<FolderChanges>();
        connect(folderWatch, &FolderWatch::changed, this, &TFormPreViews::takeFolderChanges);
        connect(folderWatch, &FolderWatch::gone, this, &TFormPreViews::folderGone);
    }
    // The list was just read whole: what was taken before is in it.
    folderChanges->pending.clear();
    folderWatch->watch(folder, std::move(listed));
}

void TFormPreViews::takeFolderChanges(
    const std::vector<FolderEntry> &changed, const QStringList &removed)
{
    auto &pending = folderChanges->pending;
    for (const QString &name : removed)
        pending.insert(name, std::nullopt);
    for (const FolderEntry &entry : changed)
        pending.insert(entry.name, entry);
    applyFolderChanges();
}

int TFormPreViews::listedRow(const QString &name) const
{
    int low = 0;
    int high = ListBox1->count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (listOrder(ListBox1->item(middle)->text(), name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TFormPreViews::applyFolderChanges()
{
    folderChanges->queued = false;
    auto &pending = folderChanges->pending;
    if (pending.isEmpty())
        return;
    QElapsedTimer spent;
    spent.start();
    const int filterIndex = FilterComboBox1->currentIndex();
    const int countBefore = ListBox1->count();
    const QListWidgetItem *currentItem = ListBox1->currentItem();
    const QString selected = currentItem ? currentItem->text() : QString();
    const QString selectedPath = selected.isEmpty() ? QString() : FilePath(selected);
    const auto admitted = [&](const std::optional<FolderEntry> &entry) {
        return entry && ListsFile(entry->name, entry->size, entry->regular, filterIndex);
    };
    const auto present = [this](const QString &name, int row) {
        return row < ListBox1->count() && ListBox1->item(row)->text() == name;
    };

    // The file shown renamed: its new name, taken in the first batch with
    // its old one, so it is never missing from the list meanwhile.
    QString renamedTo;
    const auto selectedChange = selected.isEmpty() ? pending.cend() : pending.constFind(selected);
    if (selectedChange != pending.cend() && !admitted(*selectedChange) && shownIdentity
        && shownFile == selectedPath) {
        for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
            const std::optional<FolderEntry> &entry = it.value();
            if (admitted(entry) && entry->inode == shownIdentity->inode
                && entry->device == shownIdentity->device && entry->size == shownIdentity->size
                && entry->modifiedNs == shownIdentity->modifiedNs) {
                renamedTo = it.key();
                break;
            }
        }
    }

    int firstTouched = INT_MAX;
    bool selectedGone = false;
    const QSignalBlocker quiet(ListBox1);
    do {
        std::vector<std::pair<QString, std::optional<FolderEntry>>> batch;
        batch.reserve(kBatch);
        if (!renamedTo.isEmpty()) {
            batch.emplace_back(renamedTo, pending.take(renamedTo));
            batch.emplace_back(selected, pending.take(selected));
        }
        for (auto it = pending.begin(); it != pending.end() && int(batch.size()) < kBatch;) {
            batch.emplace_back(it.key(), std::move(it.value()));
            it = pending.erase(it);
        }
        // Gone first, then the new ones, each run of neighbours in one insertion.
        QStringList added;
        for (const auto &[name, entry] : batch) {
            if (admitted(entry)) {
                added << name;
                continue;
            }
            const int row = listedRow(name);
            if (!present(name, row))
                continue;
            if (name == selected)
                selectedGone = true;
            delete ListBox1->takeItem(row);
            firstTouched = std::min(firstTouched, row);
        }
        std::sort(added.begin(), added.end(),
            [this](const QString &a, const QString &b) { return listOrder(a, b); });
        std::vector<std::pair<int, QStringList>> runs;
        for (const QString &name : added) {
            const int row = listedRow(name);
            if (present(name, row))
                continue;
            if (runs.empty() || runs.back().first != row)
                runs.emplace_back(row, QStringList());
            runs.back().second << name;
        }
        // From the last, so the rows found before stay true.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            ListBox1->insertItems(run->first, run->second);
            firstTouched = std::min(firstTouched, run->first);
        }
        renamedTo = selectedGone ? renamedTo : QString();
    } while (!pending.isEmpty() && spent.nsecsElapsed() < kSliceNs);

    if (!pending.isEmpty() && !folderChanges->queued) {
        folderChanges->queued = true;
        QTimer::singleShot(0, this, [this] { applyFolderChanges(); });
    }
    if (firstTouched == INT_MAX && !selectedGone)
        return;

    const bool rebuild = slidesShown() && !ModeSwitchPending;
    if (selectedGone && !renamedTo.isEmpty()) {
        // Renamed: the same picture under its new name, not read again.
        const int row = listedRow(renamedTo);
        selectFile(row);
        const QString path = FilePath(renamedTo);
        if (shownDecode.path == shownFile)
            shownDecode.path = path;
        shownFile = path;
        selectedGone = false;
        ShowProperties(); // its name and times, read again
    }
    if (selectedGone) {
        // As after a delete: the file now at its row, the last when fewer
        // are left; the slides are rebuilt from it.
        showListedFile(listedRow(selected));
    } else if (countBefore == 0 && ListBox1->currentRow() < 0) {
        showListedFile(0); // the folder had no picture: its first one is shown
    } else if (rebuild) {
        const int current = ListBox1->currentRow();
        const int reach = Panel3->isHidden() ? kStripSlots : kSlideSlots;
        if (current >= 0 && firstTouched < current + reach)
            rebuildSlidesFrom(current);
    }
    if (mainForm->BrowserOpen)
        mainForm->Edit1->setText(mainForm->InformationLine());
}

void TFormPreViews::folderGone()
{
    folderChanges->pending.clear();
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->clear();
    }
    showListedFile(0); // nothing listed: the view empties
    if (mainForm->BrowserOpen)
        mainForm->Edit1->setText(mainForm->InformationLine());
}
