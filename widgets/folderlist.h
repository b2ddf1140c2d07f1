#pragma once

#include <QListWidget>

class QKeyEvent;

// The folder tree: the chain of folders from the root down to the current
// one, then the current folder's subfolders, each indented by its depth.
// Opening an entry (double click or Enter) makes its folder current. The
// current folder is also the process's current directory.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // Absolute and clean, without a trailing '/' except for the root "/".
    QString Directory() const { return current; }
    // Makes an existing folder current; a relative path is taken from the
    // current folder. True only when the folder really changed.
    bool setDirectory(const QString &path);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refill();
    void addEntry(const QString &text, const QString &path, int depth, const QIcon &icon);
    void openItem(QListWidgetItem *item);

    QString current;
};
