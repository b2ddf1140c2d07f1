#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QThreadPool;
class QTimer;

// One directory entry as the folder watch reads it.
struct FolderEntry {
    QString name;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch; kUnknown when not read
    bool regular = false; // a regular file, links followed
    quint64 device = 0;
    quint64 inode = 0; // 0: not read
    static constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();
};

// What a folder held when last reported, and since when each file has stood
// still: a file still being written is reported only once it has not
// changed for kSettleMs. Sees no thread and no clock of its own, so it can
// be driven by hand.
class FolderListing {
public:
    static constexpr qint64 kSettleMs = 300;
    struct Changes {
        std::vector<FolderEntry> changed; // new, or other than reported
        QStringList removed; // reported before, gone now
        qint64 recheckInMs = -1; // a file still settling is looked at again then
        bool moved = false; // the folder differs from its last reading
    };
    // `reported`: the entries the caller already knows of, taken as settled.
    explicit FolderListing(std::vector<FolderEntry> reported = {});
    // The folder read as `entries` at `nowMs`.
    Changes update(std::vector<FolderEntry> entries, qint64 nowMs);

private:
    struct Seen {
        FolderEntry entry;
        qint64 since = 0; // unchanged since then
    };
    QHash<QString, Seen> seen; // at the last reading
    QHash<QString, FolderEntry> reported;
};

// Watches one folder and reports its files as they settle, read on a thread
// of its own some 200 ms after the last change seen, so the window's thread
// never lists a folder.
class FolderWatch : public QObject {
    Q_OBJECT
public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // Watches `folder`, whose files were just read as `listed`; the watch of
    // the folder before ends. An empty folder name ends watching.
    void watch(const QString &folder, std::vector<FolderEntry> listed);
    const QString &folder() const { return watched; }
    int debounceMs = 200;

    // The entries of `folder`; nullopt when it is no longer a folder.
    static std::optional<std::vector<FolderEntry>> readFolder(const QString &folder);

signals:
    void changed(const std::vector<FolderEntry> &entries, const QStringList &removed);
    void gone(); // the folder watched was removed; it is no longer watched

private:
    void noteChange();
    void read();
    void finished(quint64 generation, const FolderListing::Changes &changes, bool exists);

    QFileSystemWatcher *watcher = nullptr;
    QTimer *quiet = nullptr; // waits for the changes to stop
    QTimer *recheck = nullptr; // a file still settling
    std::unique_ptr<QThreadPool> pool;
    QElapsedTimer clock;
    QString watched;
    std::shared_ptr<FolderListing> listing;
    quint64 generation = 0;
    qint64 firstChangeMs = 0;
    bool reading = false;
    bool readAgain = false;
};
