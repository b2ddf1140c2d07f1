/*
 * Fills an MDI sub-window with a picture: the constructor sets the built-in one, and FormCreate
 * replaces it when ProgramDir holds fon.jpg. A close, by CloseCover or by the user, passes through
 * closeEvent, which notifies NotifyWindow before Qt's own handling. SetNotifyWindow must come
 * before that close for the notice to arrive.
 */
#include "app/cover.h"

#include "app/messages.h"
#include "app/programwide.h"
#include "imaging/pictureformat.h"
#include "widgets/picturecontrol.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {
// A resource that cannot be opened or decoded gives a null image, not an error.
QImage builtInPicture()
{
    QFile file(QStringLiteral(":/cover.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const PictureFormat *format = formatOfFile(file.fileName());
    auto picture = format && format->decodeBytes ? format->decodeBytes(file.readAll(), nullptr)
                                                 : std::nullopt;
    return picture ? picture->image : QImage();
}
} // namespace

TFormCover::TFormCover(const QIcon &icon, QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setWindowIcon(icon);
    Image1 = new PictureControl(this);
    Image1->Stretch = true;
    Image1->setPicture(builtInPicture());
    setWidget(Image1);
}

// When the cover closes, TForm1 clears its status panel only if it still shows exactly this text.
QString TFormCover::StatusText()
{
    return QStringLiteral("Ctrl+O — открыть снимок или папку");
}

void TFormCover::FormCreate()
{
    const QString path = QDir(ProgramDir).filePath(QStringLiteral("fon.jpg"));
    if (!QFileInfo(path).isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    QString error;
    const PictureFormat *format = formatOfFile(QFileInfo(path).fileName());
    auto picture
        = format && format->decodeBytes ? format->decodeBytes(bytes, &error) : std::nullopt;
    if (!picture)
        throw std::runtime_error(error.toStdString());
    // Reached only after a successful decode, so a throw above leaves the earlier picture in
    // place.
    Image1->setPicture(std::move(*picture));
}

void TFormCover::SetNotifyWindow(QObject *window)
{
    NotifyWindow = window;
}

void TFormCover::CloseCover()
{
    close();
}

void TFormCover::FormClose()
{
    if (NotifyWindow) {
        // sendEvent returns once the receiver has handled the notice, so the event can live on the
        // stack.
        QEvent notice(WM_COVER_CLOSED);
        QCoreApplication::sendEvent(NotifyWindow, &notice);
    }
}

void TFormCover::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMdiSubWindow::closeEvent(event);
}
