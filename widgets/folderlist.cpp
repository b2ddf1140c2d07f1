#include "widgets/folderlist.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>

namespace {
// Blanks per level of the tree.
constexpr int kIndent = 2;

// Absolute and clean; cleanPath keeps steps above the root ("/.."), which
// lead nowhere but to the root itself.
QString absoluteFolder(const QString &base, const QString &path)
{
    QString result = QDir::cleanPath(QDir(base).absoluteFilePath(path));
    while (result == QLatin1String("/..") || result.startsWith(QLatin1String("/../")))
        result = result.size() == 3 ? QStringLiteral("/") : result.mid(3);
    return result;
}
} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    current = QDir::cleanPath(QDir::currentPath());
    // The working directory may have been removed under the process.
    if (current.isEmpty() || !QFileInfo(current).isDir())
        current = QDir::cleanPath(QDir::homePath());
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the double click, not itemActivated: that one also fires on Enter
    // (handled below) and, on some styles, on a single click.
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openItem);
    refill();
}

bool FolderList::setDirectory(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString target = absoluteFolder(current, path);
    if (target == current || !QFileInfo(target).isDir())
        return false;
    current = target;
    // A folder without the right to enter it still shows; the process then
    // keeps its previous working directory.
    QDir::setCurrent(target);
    refill();
    emit changed();
    return true;
}

void FolderList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken here so the view does not also report the item as activated.
        openItem(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FolderList::refill()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);

    addEntry(QStringLiteral("/"), QStringLiteral("/"), 0, open);
    QString path;
    int depth = 0;
    for (const QString &name : current.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + name;
        addEntry(name, path, ++depth, open);
    }
    QListWidgetItem *here = item(count() - 1);

    // An unreadable folder simply lists nothing; unreadable subfolders are
    // still named by their parent.
    const QDir dir(current);
    const QStringList names
        = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names) {
        // The filter also lets through links to devices and the like, which
        // are no folders to open.
        if (QFileInfo(dir.filePath(name)).isDir())
            addEntry(name, dir.filePath(name), depth + 1, closed);
    }

    setCurrentItem(here);
    scrollToItem(here);
}

void FolderList::addEntry(const QString &text, const QString &path, int depth, const QIcon &icon)
{
    auto *entry
        = new QListWidgetItem(icon, QString(depth * kIndent, QLatin1Char(' ')) + text, this);
    entry->setData(Qt::UserRole, path);
    entry->setToolTip(path);
}

void FolderList::openItem(QListWidgetItem *item)
{
    if (item)
        setDirectory(item->data(Qt::UserRole).toString());
}
