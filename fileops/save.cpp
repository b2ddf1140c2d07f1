// Saving the shown picture under its own kind or as another kind, and the
// checks, conversion and write behind both.
#include "browser/preview.h"

#include "app/main.h"

#include "dialogs/dialogs.h"
#include "fileops/selection.h"
#include "imaging/picture.h"
#include "imaging/pictureformat.h"
#include "system/atomicwrite.h"
#include "system/fileattributes.h"
#include "widgets/busycursor.h"
#include "widgets/folderlist.h"
#include "widgets/picturecontrol.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The data of the file written. A photo saved in its own format, when that
// format rewrites its own files, is written from its file, read afresh, not
// from the picture held: byte for byte when it was not turned, and without
// loss when it was.
std::optional<QByteArray> fileData(const TFormPreViews::ShownFile &from, const QString &toKind)
{
    const PictureFormat *to = formatOfKind(toKind);
    const bool fromFile = from.turn != 0 || from.picture.kind == Picture::Kind::Jpeg;
    if (!fromFile || !from.format || from.format != to || !to->rewrite)
        return pictureFileData(from.picture, toKind);
    return to->rewrite(from.path, *from.identity, from.turn, from.picture.image, from.upright);
}

void reportWriteFailure()
{
    dialogs().showMessage(QStringLiteral("    Ошибка сохранения файла!\n"
                                         "Возможно Файл вместо которого Вы пишите\n"
                                         "данный имеет атрибут только для чтения\n"
                                         "и мне не удалось снять данный атрибут"));
}

} // namespace

TFormPreViews::ShownFile TFormPreViews::shownFileNow(const QString &name) const
{
    ShownFile shown {FilePath(name), formatOfFile(name), Image1->picture()};
    // A photo whose format rewrites itself, shown as a bitmap, is shown turned.
    if (shown.format && shown.format->rewrite && shown.picture.kind == Picture::Kind::Bitmap)
        shown.turn = RotatedDegrees;
    shown.upright = mainForm->ExifRotate;
    shown.identity = shownIdentity;
    return shown;
}

bool TFormPreViews::folderStillThere()
{
    // Moved or deleted since it was listed, the dialog would open on the
    // folder above it, and a plain Enter would write over another picture
    // of the same name there.
    if (QFileInfo(DirectoryListBox1->Directory()).isDir())
        return true;
    reportWriteFailure();
    return false;
}

void TFormPreViews::Save1Click(QObject *)
{
    const QString name = selectedFileName(*ListBox1);
    if (!name.contains(u'.') || !showsCurrentFile() || !folderStillThere())
        return;
    // Taken before the dialog: the view may move on while it is open.
    const ShownFile from = shownFileNow(name);
    if (from.format && !from.format->savedAs.isEmpty()) {
        // Not written as itself: offered as another kind, the original untouched.
        saveAs(from, name, from.format->savedAs);
        return;
    }
    const QString kind = FileKind(name);
    for (const WrittenKind &entry : writtenKinds()) {
        if (entry.kind == kind)
            SavePictureDialog1.Filter = entry.filter;
    }
    SavePictureDialog1.FileName = name;
    SavePictureDialog1.InitialDir = DirectoryListBox1->Directory();
    if (!SavePictureDialog1.Execute())
        return;
    WritePicture(from, kind, targetFileName(SavePictureDialog1.FileName, kind));
}

void TFormPreViews::Save2Click(QObject *)
{
    const QString name = selectedFileName(*ListBox1);
    if (!name.contains(u'.') || !showsCurrentFile() || !folderStillThere())
        return;
    saveAs(shownFileNow(name), name, QString());
}

void TFormPreViews::saveAs(const ShownFile &from, const QString &name, const QString &chosenKind)
{
    const QList<WrittenKind> kinds = writtenKinds();
    QStringList entries;
    for (const WrittenKind &entry : kinds)
        entries << entry.filter;
    SavePictureDialog1.Filter = entries.join(u'|');
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds[i].kind == chosenKind)
            SavePictureDialog1.FilterIndex = int(i) + 1;
    }
    SavePictureDialog1.FileName = name;
    SavePictureDialog1.InitialDir = DirectoryListBox1->Directory();
    if (!SavePictureDialog1.Execute())
        return;
    const int index = SavePictureDialog1.FilterIndex;
    if (index < 1 || index > kinds.size())
        return;
    const QString toKind = kinds[index - 1].kind;
    WritePicture(from, toKind, targetFileName(SavePictureDialog1.FileName, toKind));
}

void TFormPreViews::WritePicture(
    const ShownFile &From, const QString &ToKind, const QString &Target)
{
    const PictureFormat *to = formatOfKind(ToKind);
    if ((From.format && From.format->isIcon()) != (to && to->isIcon())) {
        dialogs().messageBox(
            QStringLiteral("    Выбранная Вами конвертация файлов возможна, но для\n"
                           "фото не имеет смысла, поэтому в программе не "
                           "предусмотрена!"),
            QStringLiteral("А зачем??"), Dialogs::Buttons::Ok, Dialogs::Icon::None);
        return;
    }
    if (Target.isEmpty())
        return;
    const QFileInfo target(Target);
    // Another picture is not replaced unasked; the shown file saved under
    // its own name is what "Сохранить" is for.
    if (target.isFile() && target != QFileInfo(From.path)) {
        const int answer = dialogs().messageBox(QStringLiteral("   Файл ") + Target
                + QStringLiteral(" уже существует.\n Заменить его?"),
            QStringLiteral("Вопрос?"), Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::None);
        if (answer != Dialogs::Yes)
            return;
    }

    // The file shown may have been replaced since, or a link put in its
    // place: saved over itself, the picture would go into whatever the name
    // leads to now, and a turn would be read from another photo.
    const bool stillShownFile = From.identity && fileIdentity(From.path) == From.identity;
    // Over the shown file itself, it must still be that file when the new
    // one takes its place.
    const bool overItself = target.absoluteFilePath() == QFileInfo(From.path).absoluteFilePath();
    bool written = false;
    // Encoding and writing a large picture take a while.
    if (const BusyCursor busy; stillShownFile) {
        if (const auto data = fileData(From, ToKind)) {
            // A read-only target is made writable first; if it stays
            // read-only the write below refuses it and the failure is
            // reported. A write that fails leaves it read-only again.
            std::optional<NormalAttributesForWrite> writable;
            if (target.isFile())
                writable.emplace(Target);
            written = writeFileAtomically(
                Target, [&](QIODevice &device) { return PictureDataWriter(device, *data); },
                overItself ? &*From.identity : nullptr);
        }
    }
    if (!written) {
        reportWriteFailure();
        for (const WrittenKind &kind : writtenKinds()) {
            if (kind.kind == ToKind && kind.failureEndsSave)
                return;
        }
    }
    // The saved picture is shown when it went into the folder shown, so
    // the user goes on from where they were.
    if (target.absoluteDir() == QDir(DirectoryListBox1->Directory()))
        RescanAndShow(target.fileName(), 0);
    else
        DirectoryListBox1Change(nullptr);
}
