// Saving the shown picture under its own kind or as another kind, and the
// checks, conversion and write behind both.
#include "browser/preview.h"

#include "fileops/conversion.h"
#include "fileops/selection.h"
#include "platform/atomicwrite.h"
#include "platform/busycursor.h"
#include "platform/dialogs.h"
#include "platform/fileattributes.h"
#include "platform/folderlist.h"
#include "platform/picturecontrol.h"

#include <QFileInfo>

#include <array>

namespace {
// The save-as entries in dialog order: the entry's number is its filter
// index and names the kind written.
struct SaveEntry {
    QStringView kind;
    QStringView filter;
};
constexpr std::array<SaveEntry, 4> kSaveEntries {{
    {u"JPG", u"JPG Image File (*.jpg)|*.jpg"},
    {u"JPEG", u"JPEG Image File (*.jpeg)|*.jpeg"},
    {u"BMP", u"BMP Image File (*.bmp)|*.bmp"},
    {u"ICO", u"ICO Image File (*.ico)|*.ico"},
}};

// The chosen path without the extension of its file-name part; a dot in a
// folder's name is left alone.
QString baseName(const QString &chosen)
{
    const qsizetype dot = chosen.lastIndexOf(u'.');
    return dot > chosen.lastIndexOf(u'/') ? chosen.left(dot) : chosen;
}
} // namespace

void TFormPreViews::Save1Click(QObject *)
{
    const QString name = selectedFileName(*ListBox1);
    if (!name.contains(u'.'))
        return;
    const QString kind = FileKind(name);
    for (const SaveEntry &entry : kSaveEntries) {
        if (entry.kind == kind)
            SavePictureDialog1.Filter = entry.filter.toString();
    }
    SavePictureDialog1.FileName = name;
    SavePictureDialog1.InitialDir = DirectoryListBox1->Directory();
    if (!SavePictureDialog1.Execute())
        return;
    WritePicture(kind, kind, baseName(SavePictureDialog1.FileName));
}

void TFormPreViews::Save2Click(QObject *)
{
    const QString name = selectedFileName(*ListBox1);
    if (!name.contains(u'.'))
        return;
    QStringList entries;
    for (const SaveEntry &entry : kSaveEntries)
        entries << entry.filter.toString();
    SavePictureDialog1.Filter = entries.join(u'|');
    SavePictureDialog1.FileName = name;
    SavePictureDialog1.InitialDir = DirectoryListBox1->Directory();
    if (!SavePictureDialog1.Execute())
        return;
    const int index = SavePictureDialog1.FilterIndex;
    if (index < 1 || index > int(kSaveEntries.size()))
        return;
    WritePicture(FileKind(name), kSaveEntries[index - 1].kind.toString(),
        baseName(SavePictureDialog1.FileName));
}

void TFormPreViews::WritePicture(
    const QString &FromKind, const QString &ToKind, const QString &BaseName)
{
    if ((FromKind == u"ICO") != (ToKind == u"ICO")) {
        dialogs().messageBox(
            QStringLiteral("    Выбранная Вами конвертация файлов возможна, но для\n"
                           "фото не имеет смысла, поэтому в программе не "
                           "предусмотрена!"),
            QStringLiteral("А зачем??"), Dialogs::Buttons::Ok, Dialogs::Icon::None);
        return;
    }
    const QString extension = extensionForKind(ToKind);
    if (extension.isEmpty())
        return;
    const QString target = BaseName + extension;

    bool written = false;
    // Encoding and writing a large picture take a while.
    if (const BusyCursor busy; const auto data = pictureFileData(Image1->picture(), ToKind)) {
        // A read-only target is made writable first; if it stays read-only
        // the write below refuses it and the failure is reported.
        if (QFileInfo(target).isFile())
            setNormalAttributes(target);
        written = writeFileAtomically(
            target, [&](QIODevice &device) { return PictureDataWriter(device, *data); });
    }
    if (!written) {
        dialogs().showMessage(QStringLiteral("    Ошибка сохранения файла!\n"
                                             "Возможно Файл вместо которого Вы пишите\n"
                                             "данный имеет атрибут только для чтения\n"
                                             "и мне не удалось снять данный атрибут"));
        if (ToKind == u"BMP")
            return;
    }
    DirectoryListBox1Change(nullptr);
}
