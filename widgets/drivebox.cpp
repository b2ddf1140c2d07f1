#include "widgets/drivebox.h"

#include "widgets/folderlist.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

namespace {
// Kernel and runtime file systems that hold no user files.
bool isPseudo(const QStorageInfo &volume)
{
    static const QList<QByteArray> types = {
        "proc",
        "sysfs",
        "devtmpfs",
        "devpts",
        "tmpfs",
        "ramfs",
        "cgroup",
        "cgroup2",
        "securityfs",
        "pstore",
        "debugfs",
        "tracefs",
        "mqueue",
        "hugetlbfs",
        "configfs",
        "fusectl",
        "bpf",
        "autofs",
        "binfmt_misc",
        "efivarfs",
        "rpc_pipefs",
        "nsfs",
        "selinuxfs",
        "nfsd",
        // Container layers and program images (snaps) are not the user's.
        "overlay",
        "squashfs",
    };
    if (types.contains(volume.fileSystemType()))
        return true;
    const QString mount = volume.rootPath();
    for (const QLatin1String tree :
        {QLatin1String("/proc"), QLatin1String("/sys"), QLatin1String("/dev")}) {
        if (mount == tree || mount.startsWith(tree + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString entryText(const QString &mount, const QString &name)
{
    return name.isEmpty() ? mount
                          : mount + QStringLiteral(" [") + name.toUpper() + QLatin1Char(']');
}
} // namespace

DriveBox::DriveBox(QWidget *parent) : QComboBox(parent)
{
    fill();
    // Only the user's choice moves the list; the box's own selection does not.
    connect(this, &QComboBox::activated, this, &DriveBox::chooseVolume);
}

void DriveBox::fill()
{
    // The root is always there, whatever its file system (overlay in a
    // container).
    addItem(entryText(QStringLiteral("/"), QStorageInfo::root().name()), QStringLiteral("/"));

    QList<QStorageInfo> volumes;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString mount = volume.rootPath();
        if (mount == QLatin1String("/") || !volume.isValid() || !volume.isReady()
            || isPseudo(volume) || !QFileInfo(mount).isDir())
            continue;
        const bool seen = std::any_of(volumes.cbegin(), volumes.cend(),
            [&](const QStorageInfo &v) { return v.rootPath() == mount; });
        if (!seen)
            volumes << volume;
    }
    std::sort(volumes.begin(), volumes.end(),
        [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : volumes)
        addItem(entryText(volume.rootPath(), volume.name()), volume.rootPath());
}

void DriveBox::setFolderList(FolderList *folders)
{
    disconnect(link);
    list = folders;
    if (list) {
        link = connect(list, &FolderList::changed, this, &DriveBox::followList);
        followList();
    }
}

QString DriveBox::mountPoint(int index) const
{
    return itemData(index).toString();
}

int DriveBox::volumeIndex(const QString &folder) const
{
    int best = 0; // the root holds everything
    qsizetype bestLength = 0;
    for (int i = 0; i < count(); ++i) {
        const QString mount = mountPoint(i);
        const bool holds = mount == QLatin1String("/") || folder == mount
            || folder.startsWith(mount + QLatin1Char('/'));
        if (holds && mount.size() > bestLength) {
            best = i;
            bestLength = mount.size();
        }
    }
    return best;
}

void DriveBox::followList()
{
    const QString folder = list->Directory();
    const int index = volumeIndex(folder);
    setCurrentIndex(index);
    lastFolder.insert(mountPoint(index), folder);
}

void DriveBox::chooseVolume(int index)
{
    if (!list || index < 0)
        return;
    const QString mount = mountPoint(index);
    QString target = lastFolder.value(mount, mount);
    // The remembered folder may have gone since.
    if (!QFileInfo(target).isDir())
        target = mount;
    list->setDirectory(target);
    // If the volume could not be entered, show the one the list is still on.
    setCurrentIndex(volumeIndex(list->Directory()));
}
