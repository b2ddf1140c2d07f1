#pragma once

#include <QComboBox>
#include <QHash>
#include <QPointer>

class FolderList;

// The volume choice: the root first, then the other mounted volumes that
// hold files, each as "mount point [NAME]". Linked to a folder list it
// follows the list's folder, and the user's choice of a volume sends the
// list back to the folder last shown on that volume in this run.
class DriveBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveBox(QWidget *parent = nullptr);

    void setFolderList(FolderList *list);
    FolderList *folderList() const { return list; }

    // The mount point of an entry (kept in Qt::UserRole).
    QString mountPoint(int index) const;
    // The entry of the volume holding an absolute, clean folder path: the
    // longest mount point that is a whole-component prefix of it.
    int volumeIndex(const QString &folder) const;

private:
    void fill();
    void followList();
    void chooseVolume(int index);

    QPointer<FolderList> list;
    QMetaObject::Connection link;
    // Mount point -> folder last shown on it.
    QHash<QString, QString> lastFolder;
};
