// Atomic picture writes, file attributes, deletion and 24-bit bitmaps.
#include "imaging/bitmapwriter.h"
#include "system/atomicwrite.h"
#include "system/fileattributes.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here;
// tests that care about absence compare entries() or ask QFile::exists().
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a helper returns from the helper only: the failure is recorded, but the calling test
// runs on. The bytes are flushed when `file` closes at the end of the scope.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Hidden names are listed because the temporaries start with a dot; without that flag a leftover
// would go unseen by every comparison of folder contents.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets the modification time of `path` itself (a link's own, not its
// target's) `seconds` before now.
bool age(const QString &path, int seconds)
{
    struct timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    // utimensat takes the access time first and the modification time second, so both are set to
    // the same moment.
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}

// The callback keeps its own copy of the bytes, so it does not depend on how long the argument
// lives.
std::function<bool(QIODevice &)> whole(const QByteArray &bytes)
{
    return [bytes](QIODevice &device) { return writeWhole(device, bytes); };
}
} // namespace

class TstFileWrites : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces();
    void failedWriteLeavesTheOldFile();
    void unwritablePaths_data();
    void unwritablePaths();
    void everyLegalNameIsWritten_data();
    void everyLegalNameIsWritten();
    void aLinkStaysALink();
    void replacesOnlyTheFileNamed_data();
    void replacesOnlyTheFileNamed();
    void normalAttributes();
    void staleTemporariesAreRemoved_data();
    void staleTemporariesAreRemoved();
    void aWriteKilledHalfwayLeavesWhatIsRemoved();
    void normalForAWriteOnly_data();
    void normalForAWriteOnly();
    void deletion();
    void bitmapsHave24Bits_data();
    void bitmapsHave24Bits();
};

void TstFileWrites::writesAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    QVERIFY(writeFileAtomically(path, whole("first")));
    QCOMPARE(contents(path), QByteArray("first"));
    // Mode 0604, readable by others but not by the group, is one that an ordinary umask does not
    // produce (022 gives 0644), so a replacement made with default permissions would show.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(writeFileAtomically(path, whole("second, longer")));
    QCOMPARE(contents(path), QByteArray("second, longer"));
    // The replacement keeps the old file's permissions.
    const QFileDevice::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // QFile::permissions also reports the current user's rights in separate flags; the mask drops
    // those and leaves the nine mode bits for the comparison.
    QCOMPARE(QFile::permissions(path) & modeBits,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("a.jpg")});
}

void TstFileWrites::failedWriteLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    put(path, "the old picture");
    const QByteArray fresh(100000, 'n');
    // 50000 of the 100000 bytes reach the device before the callback returns false. That return
    // value is what tells the writer to give up, since the write itself succeeded.
    const bool done = writeFileAtomically(path, [&](QIODevice &device) {
        device.write(fresh.left(fresh.size() / 2)); // half, then the disk is full
        return false;
    });
    QVERIFY(!done);
    QCOMPARE(contents(path), QByteArray("the old picture"));
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("a.jpg")});

    // Nor does a failed write leave a new file where there was none.
    QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("b.jpg")), [](QIODevice &device) {
        device.write("part");
        return false;
    }));
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("a.jpg")});
}

void TstFileWrites::unwritablePaths_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("under a regular file") << QStringLiteral("file.txt/a.jpg");
    QTest::newRow("a folder") << QStringLiteral("folder.jpg");
    // 304 bytes with the extension, over the 255 a name may take.
    QTest::newRow("name too long") << QString(300, u'n') + QStringLiteral(".jpg");
    QTest::newRow("read-only file") << QStringLiteral("locked.jpg");
    QTest::newRow("in a folder that is gone") << QStringLiteral("gone/a.jpg");
}

void TstFileWrites::unwritablePaths()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    put(dir.filePath(QStringLiteral("file.txt")), "text");
    put(dir.filePath(QStringLiteral("locked.jpg")), "locked");
    // On Linux a rename over a file needs write permission on the folder, not on the file, so this
    // mode alone would not stop a replacement by rename. The test expects a refusal all the same.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("locked.jpg")), QFile::ReadOwner));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
    // Taken after the set-up, so any temporary left by the refused write makes the later
    // comparison fail.
    const QStringList before = entries(dir.path());

    QVERIFY(!writeFileAtomically(dir.filePath(name), whole("new")));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(contents(dir.filePath(QStringLiteral("file.txt"))), QByteArray("text"));
    QCOMPARE(contents(dir.filePath(QStringLiteral("locked.jpg"))), QByteArray("locked"));
}

// A temporary named by adding a dot and six characters to the target would stop fitting at the
// first of these lengths: 249 + 7 = 256. The rows therefore need temporary names that do not grow
// with the target's.
void TstFileWrites::everyLegalNameIsWritten_data()
{
    QTest::addColumn<QString>("name");
    // Up to the 255 bytes a Linux file system takes.
    for (int bytes = 249; bytes <= 255; ++bytes)
        QTest::addRow("%d bytes", bytes) << QString(bytes - 4, u'n') + QStringLiteral(".jpg");
    // The limit counts bytes, not characters: 125 letters of two bytes each in UTF-8 and five of
    // one byte make 255 bytes in 130 characters.
    QTest::newRow("255 bytes, Cyrillic") << QString(125, u'ф') + QStringLiteral("a.jpg");
    // The target itself has the form of a temporary, `.bw` and six letters, so the write must
    // neither collide with it nor clear it away.
    QTest::newRow("like the temporary files") << QStringLiteral(".bwaaaaaa");
}

void TstFileWrites::everyLegalNameIsWritten()
{
    QFETCH(QString, name);
    // Checks the row, not the writer: a name over the limit would fail for a reason this test is
    // not about.
    QVERIFY(QFile::encodeName(name).size() <= 255);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeFileAtomically(path, whole("first")));
    QCOMPARE(contents(path), QByteArray("first"));
    QVERIFY(writeFileAtomically(path, whole("second")));
    QCOMPARE(contents(path), QByteArray("second"));
    QCOMPARE(entries(dir.path()), QStringList {name});

    // A failed write of such a name leaves nothing either.
    QVERIFY(!writeFileAtomically(path, [](QIODevice &device) {
        device.write("part");
        return false;
    }));
    QCOMPARE(contents(path), QByteArray("second"));
    QCOMPARE(entries(dir.path()), QStringList {name});
}

void TstFileWrites::aLinkStaysALink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("photo.jpg"));
    const QString link = dir.filePath(QStringLiteral("link.jpg"));
    put(target, "old");
    QVERIFY(QFile::link(target, link));
    // The write has to go through the link to its target. Renaming a new file onto the link's own
    // name would turn the link into a regular file and leave photo.jpg with the old bytes.
    QVERIFY(writeFileAtomically(link, whole("new")));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(target), QByteArray("new"));
    QCOMPARE(entries(dir.path()),
        (QStringList {QStringLiteral("link.jpg"), QStringLiteral("photo.jpg")}));
}

void TstFileWrites::replacesOnlyTheFileNamed_data()
{
    QTest::addColumn<QString>("when"); // "before" the write, "while" it is written
    QTest::addColumn<bool>("link"); // a link put in its place, or another file
    QTest::newRow("replaced before") << QStringLiteral("before") << false;
    QTest::newRow("made a link before") << QStringLiteral("before") << true;
    QTest::newRow("replaced while written") << QStringLiteral("while") << false;
    QTest::newRow("made a link while written") << QStringLiteral("while") << true;
    // An empty `when` matches neither moment, so nothing is swapped; this is the one row whose
    // write must succeed.
    QTest::newRow("unchanged") << QString() << false;
}

// The file a write is to replace is named by its identity: once the name
// leads to another file, nothing is written there.
void TstFileWrites::replacesOnlyTheFileNamed()
{
    QFETCH(QString, when);
    QFETCH(bool, link);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    const QString other = dir.filePath(QStringLiteral("other.jpg"));
    put(path, "the photo shown");
    put(other, "another photo");
    // Taken before either swap, so it stands for the file the user was looking at, whatever the
    // name leads to later.
    const auto shown = fileIdentity(path);
    QVERIFY(shown);
    // Removes the file and makes a new one rather than rewriting it, because rewriting in place
    // would keep the same identity.
    const auto replace = [&] {
        QVERIFY(QFile::remove(path));
        if (link)
            QVERIFY(QFile::link(other, path));
        else
            put(path, "a new photo");
    };
    if (when == u"before")
        replace();
    // Taken after a swap made before the write. A swap made during it removes and recreates the
    // same name, so the list serves both cases.
    const QStringList names = entries(dir.path());

    const bool done = writeFileAtomically(
        path,
        [&](QIODevice &device) {
            // Here the writer has already opened its device but not yet put the result in place.
            // An identity check made only at the start would miss this swap and overwrite the
            // other file.
            if (when == u"while")
                replace();
            return writeWhole(device, "written");
        },
        &*shown);
    QCOMPARE(done, when.isEmpty());
    if (done) {
        QCOMPARE(contents(path), QByteArray("written"));
        return;
    }
    // The file the name leads to now is left as it is, and no temporary
    // file stays behind.
    QCOMPARE(contents(path), link ? QByteArray("another photo") : QByteArray("a new photo"));
    QCOMPARE(contents(other), QByteArray("another photo"));
    QCOMPARE(QFileInfo(path).isSymLink(), link);
    QCOMPARE(entries(dir.path()), names);
}

void TstFileWrites::normalAttributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.bmp"));
    put(path, "x");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    QVERIFY(isReadOnlyFile(path));
    QVERIFY(setNormalAttributes(path));
    QVERIFY(!isReadOnlyFile(path));
    // Becoming writable must add to the mode, not reset it: the group's read permission set above
    // is still there.
    QVERIFY(QFile::permissions(path) & QFile::ReadGroup);
    QVERIFY(!setNormalAttributes(dir.filePath(QStringLiteral("missing.bmp"))));
}

// Together the rows bracket the rule: `.bw` in lower case followed by exactly six ASCII letters or
// digits, an age limit somewhere between 50 and 90 seconds, a regular file, and the user's own.
// Each row that keeps its entry breaks just one of these conditions.
void TstFileWrites::staleTemporariesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // "file", "link", "folder", "another user's"
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("removed");
    const QString file = QStringLiteral("file");
    QTest::newRow("left by a write over a minute ago")
        << QStringLiteral(".bwAb12Cd") << file << 90 << true;
    QTest::newRow("left a day ago") << QStringLiteral(".bwzzzzzz") << file << 86400 << true;
    QTest::newRow("being written now") << QStringLiteral(".bwAb12Cd") << file << 0 << false;
    QTest::newRow("written 50 s ago") << QStringLiteral(".bwAb12Cd") << file << 50 << false;
    QTest::newRow("five letters") << QStringLiteral(".bwAb12C") << file << 90 << false;
    QTest::newRow("seven letters") << QStringLiteral(".bwAb12Cde") << file << 90 << false;
    QTest::newRow("not its letters") << QStringLiteral(".bwAb-2_d") << file << 90 << false;
    QTest::newRow("another prefix") << QStringLiteral(".BWAb12Cd") << file << 90 << false;
    QTest::newRow("a photo's name") << QStringLiteral("x.bwAb12Cd") << file << 90 << false;
    QTest::newRow("a link") << QStringLiteral(".bwLink12") << QStringLiteral("link") << 90 << false;
    QTest::newRow("a folder") << QStringLiteral(".bwFold12") << QStringLiteral("folder") << 90
                              << false;
    // Giving a file to another user takes root's rights, so the row exists only when the test runs
    // as root.
    if (::geteuid() == 0)
        QTest::newRow("another user's")
            << QStringLiteral(".bwUser12") << QStringLiteral("another user's") << 90 << false;
}

// What a write killed halfway leaves behind goes; nothing else does.
void TstFileWrites::staleTemporariesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    put(photo, "a photo");
    // Old enough to pass the age limit, so the photo survives because of its name and not because
    // it is recent.
    QVERIFY(age(photo, 3600));
    if (kind == u"link") {
        QVERIFY(QFile::link(photo, path));
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else {
        put(path, QByteArray(4096, 'p'));
        if (kind == u"another user's")
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    // Comes last, since creating or writing the entry would set its time to now again. For a link
    // it is the link that ages, so its age cannot be what saves it.
    QVERIFY(age(path, ageSeconds));

    QCOMPARE(removeStaleTemporaries(dir.path()), removed ? 1 : 0);
    QStringList expected {QStringLiteral("photo.jpg")};
    if (!removed)
        expected << name;
    // Both lists go through the same sort, so the comparison does not rest on the order entries()
    // uses.
    expected.sort();
    QStringList left = entries(dir.path());
    left.sort();
    QCOMPARE(left, expected);
    QCOMPARE(contents(photo), QByteArray("a photo"));
    // A folder that does not exist counts as nothing removed, not as an error.
    QCOMPARE(removeStaleTemporaries(dir.filePath(QStringLiteral("gone"))), 0);
}

// The name the temporaries are judged by is the one a write gives them.
void TstFileWrites::aWriteKilledHalfwayLeavesWhatIsRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    put(path, "the old picture");
    // Starts at -1 so that a callback never run differs from one that removed nothing.
    int removedMidway = -1;
    QStringList midway;
    // Runs the cleanup from inside a real write, while the temporary is there under the name the
    // writer chose. If that name and the pattern the cleanup looks for ever drift apart, this test
    // fails, where the made-up names of the test above would still pass.
    const bool done = writeFileAtomically(path, [&](QIODevice &device) {
        device.write("half of it");
        midway = entries(dir.path());
        for (const QString &name : midway) {
            if (name != u"a.jpg")
                age(dir.filePath(name), 120); // as if the write had stopped then
        }
        // Linux lets an open file be unlinked, so the device stays usable although its name is
        // gone.
        removedMidway = removeStaleTemporaries(dir.path());
        return true;
    });
    // The old picture and one temporary beside it.
    QCOMPARE(midway.size(), 2);
    QCOMPARE(removedMidway, 1);
    // The callback reported success, but the temporary was gone when its turn came to replace
    // a.jpg. The write must report failure and leave the old picture alone.
    QVERIFY(!done);
    QCOMPARE(contents(path), QByteArray("the old picture"));
    QCOMPARE(entries(dir.path()), QStringList {QStringLiteral("a.jpg")});
}

void TstFileWrites::normalForAWriteOnly_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the write failed: its own mode back") << false;
    QTest::newRow("the file was replaced: the new one's kept") << true;
}

void TstFileWrites::normalForAWriteOnly()
{
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    put(path, "old");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    {
        // The inner block sets the guard's lifetime: its destructor has to run before the mode is
        // checked below.
        const NormalAttributesForWrite writable(path);
        QVERIFY(!isReadOnlyFile(path));
        if (replaced)
            QVERIFY(writeFileAtomically(path, whole("new")));
        else
            QVERIFY(!writeFileAtomically(path, [](QIODevice &) { return false; }));
    }
    // After a failed write the old file is read-only again. After a successful one the name leads
    // to a new file, which stays writable: putting the old mode back by path alone would lock it.
    QCOMPARE(isReadOnlyFile(path), !replaced);
    QVERIFY(QFile::permissions(path) & QFile::ReadGroup);
    QCOMPARE(contents(path), replaced ? QByteArray("new") : QByteArray("old"));
    // Nothing there to make writable: nothing happens.
    const NormalAttributesForWrite missing(dir.filePath(QStringLiteral("missing.jpg")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing.jpg"))));
}

void TstFileWrites::deletion()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("a.jpg"));
    const QString locked = dir.filePath(QStringLiteral("b.jpg"));
    put(plain, "a");
    put(locked, "b");
    // Unlinking, too, depends on the folder's permissions and not on the file's, so the refusal
    // expected below cannot come from the mode alone.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));

    QVERIFY(deleteFile(plain));
    QVERIFY(!QFile::exists(plain));
    // Refused by its attribute, for root too.
    QVERIFY(!deleteFile(locked));
    QCOMPARE(contents(locked), QByteArray("b"));
    QVERIFY(!deleteFile(dir.filePath(QStringLiteral("missing.jpg"))));
}

void TstFileWrites::bitmapsHave24Bits_data()
{
    QTest::addColumn<QImage>("image");
    QImage rgb(5, 3, QImage::Format_RGB32); // odd width: rows are padded
    // Five pixels of three bytes make 15 bytes, padded to 16, as bitmap rows end on a multiple of
    // four.
    rgb.fill(qRgb(10, 200, 30));
    // One red pixel in the bottom right corner shows what a plain fill would hide: rows stored
    // upside down, skewed by wrong padding, or red and blue swapped.
    rgb.setPixel(4, 2, qRgb(255, 0, 0));
    QImage alpha(4, 4, QImage::Format_ARGB32);
    // Fully opaque, so nothing is lost when the alpha channel is dropped.
    alpha.fill(qRgba(0, 0, 255, 255));
    QTest::newRow("RGB32, odd width") << rgb;
    QTest::newRow("ARGB32") << alpha;
    // This format keeps red first in memory while a 24-bit bitmap stores blue first, so rows
    // copied unchanged would come back with the two swapped.
    QTest::newRow("RGB888") << rgb.convertToFormat(QImage::Format_RGB888);
}

void TstFileWrites::bitmapsHave24Bits()
{
    QFETCH(QImage, image);
    const auto bytes = encodeBitmap24(image);
    QVERIFY(bytes);
    QVERIFY(bytes->startsWith("BM"));
    // The bit count is a little-endian 16-bit field at byte 28: 14 bytes of file header, then 14
    // into the information header.
    QCOMPARE(uchar(bytes->at(28)) | (uchar(bytes->at(29)) << 8), 24);
    const QImage back = QImage::fromData(*bytes, "bmp");
    QCOMPARE(back.size(), image.size());
    // QImage's comparison treats different pixel formats as unequal, so both sides are brought to
    // one format first.
    QCOMPARE(
        back.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    // A null image gives no bytes at all, not a bitmap of zero size.
    QVERIFY(!encodeBitmap24(QImage()));
}

QTEST_MAIN(TstFileWrites)
#include "tst_filewrites.moc"
