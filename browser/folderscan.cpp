// Filling the file list from the folder, and the folder history.
#include "browser/preview.h"

#include "app/main.h"
#include "browser/folderwatch.h"
#include "imaging/pictureformat.h"
#include "system/atomicwrite.h"
#include "system/filenames.h"
#include "widgets/filterbox.h"
#include "widgets/folderlist.h"

#include <QDir>
#include <QListWidget>

#include <algorithm>

namespace {
QString slotName(int slot)
{
    return QStringLiteral("namedir%1").arg(slot, 2, 10, QLatin1Char('0'));
}
} // namespace

// Letter case ignored; ties in the case-sensitive order, so the list is stable.
bool TFormPreViews::listedBefore(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

bool TFormPreViews::ListsFile(const QFileInfo &entry, int filterIndex)
{
    return ListsFile(entry.fileName(), entry.size(), entry.isFile(), filterIndex);
}

// Regular files only (links followed); empty files and folders never qualify.
bool TFormPreViews::ListsFile(const QString &name, qint64 size, bool regular, int filterIndex)
{
    return regular && size != 0 && filterAdmits(filterIndex, name);
}

QString TFormPreViews::FolderText() const
{
    return DirectoryListBox1->Directory();
}

void TFormPreViews::ScanFolder()
{
    const QString folder = FolderText();
    // What a save killed halfway left in the folder goes when it is shown.
    removeStaleTemporaries(folder);
    QStringList names;
    // Hidden files included.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    const int filterIndex = FilterComboBox1->currentIndex();
    // What the scan read is what the folder's watch starts from.
    std::vector<FolderEntry> read;
    read.reserve(size_t(entries.size()));
    for (const QFileInfo &entry : entries) {
        FolderEntry known {entry.fileName(), entry.size(), FolderEntry::kUnknown, entry.isFile()};
        if (ListsFile(known.name, known.size, known.regular, filterIndex))
            names << known.name;
        read.push_back(std::move(known));
    }
    keysForScan(entries);
    std::sort(names.begin(), names.end(),
        [this](const QString &a, const QString &b) { return listOrder(a, b); });

    const QSignalBlocker quiet(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(names);
    ListBox1->setCurrentRow(-1);
    if (!names.isEmpty())
        recordInHistory(folder);
    followFolder(folder, std::move(read));
    if (keysPending)
        readSortKeys();
}

void TFormPreViews::recordInHistory(const QString &folder)
{
    for (int slot = 0; slot < 20; ++slot) {
        if (mainForm->ReadSettingString(slotName(slot)) == folder)
            return;
    }
    int last = mainForm->ReadSettingInt(QStringLiteral("numhistory"));
    if (last < 19) {
        ++last;
        mainForm->WriteSettingString(slotName(last), folder);
        mainForm->WriteSettingInt(QStringLiteral("numhistory"), last);
        return;
    }
    // Full: the oldest folder drops out of slot 0.
    for (int slot = 0; slot < 19; ++slot)
        mainForm->WriteSettingString(
            slotName(slot), mainForm->ReadSettingString(slotName(slot + 1)));
    mainForm->WriteSettingString(slotName(19), folder);
}

bool TFormPreViews::showListedFile(int row)
{
    if (ListBox1->count() == 0) {
        // Nothing listed: a picture left on screen would belong to no file.
        ClearView();
        return false;
    }
    {
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(std::clamp(row, 0, ListBox1->count() - 1));
    }
    ListBox1Click(this);
    return true;
}

void TFormPreViews::DirectoryListBox1Change(QObject *)
{
    ScanFolder();
    const auto named = ListBox1->findItems(PlaceFile, Qt::MatchExactly);
    const int row = PlaceFile.isEmpty() || named.isEmpty() ? 0 : ListBox1->row(named.first());
    if (!showListedFile(row))
        return;
    mainForm->WriteSettingString(QStringLiteral("filedir"), DirectoryListBox1->Directory());
}

void TFormPreViews::OpenPlace(const QString &folder, const QString &fileName)
{
    PlaceFile = fileName;
    // A file asked for by name is shown even when the chosen filter hides
    // it: the entry for every picture lists it.
    if (!fileName.isEmpty() && !filterAdmits(FilterComboBox1->currentIndex(), fileName)) {
        FilterComboBox1->setCurrentIndex(everyPictureFilterEntry());
        mainForm->WriteSettingInt(QStringLiteral("filterindex"), FilterComboBox1->currentIndex());
    }
    // The folder list may already stand on the folder without having read
    // it (it starts on the current folder): read it as a change would.
    if (!DirectoryListBox1->setDirectory(folder))
        DirectoryListBox1Change(nullptr);
    PlaceFile.clear();
}

void TFormPreViews::FilterComboBox1Change(QObject *)
{
    ScanFolder();
    showListedFile(0); // the picture shown may be one the filter no longer lists
    mainForm->WriteSettingInt(QStringLiteral("filterindex"), FilterComboBox1->currentIndex());
}
