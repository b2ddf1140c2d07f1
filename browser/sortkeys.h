#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimeZone>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QFileInfo;

// What the file list can be ordered by besides the name.
enum class SortKey {
    DateTaken, // the photo's DateTimeOriginal, else the file's modification time
    Modified,
    Size,
};

// The key of one file: milliseconds since the epoch for the times, bytes for
// the size; the least value for a file gone. A date taken without its
// offset is read in `zone`, the system's, made once for many files.
qint64 sortKeyOf(const QString &path, SortKey key, const QTimeZone &zone);
// As above, the zone made only when a date is read.
qint64 sortKeyOf(const QString &path, SortKey key);
// The modification key of a file a scan listed.
qint64 modifiedKeyOf(const QFileInfo &entry);

// The keys of a folder's files, read on worker threads so that a folder of
// thousands of photos never holds the window; given back once, all together,
// on the thread that asked. It sees no window.
class SortKeys : public QObject {
public:
    explicit SortKeys(QObject *parent = nullptr);
    ~SortKeys() override;

    // Reads `key` of `names` in `folder` in place of any reading under way.
    void start(const QString &folder, const QStringList &names, SortKey key,
        std::function<void(QHash<QString, qint64>)> done);
    void cancel();
    bool underWay() const { return run != nullptr; }

private:
    struct Run;
    void finish(const std::shared_ptr<Run> &finished);

    std::shared_ptr<Run> run;
    QThreadPool pool;
};
