#pragma once

#include <QMdiSubWindow>
#include <QPointer>

class PictureControl;

// The picture that fills the main window while no folder is browsed: the
// built-in one, or "fon.jpg" from the start-up folder.
class TFormCover : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TFormCover(const QIcon &icon, QWidget *parent = nullptr);

    PictureControl *Image1 = nullptr;
    QPointer<QObject> NotifyWindow; // told when the cover closes

    // What the status bar says while the cover is up: the way in.
    static QString StatusText();

    void FormCreate();
    void SetNotifyWindow(QObject *window);
    void CloseCover();
    void FormClose();

protected:
    void closeEvent(QCloseEvent *event) override;
};
