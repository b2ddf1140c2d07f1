// The desktop's shared thumbnails: the entries' names, keys and modes as
// other programs expect them, staleness, and entries that must be ignored.
#include "imaging/sharedthumbnails.h"

#include "fuzz/hostilefiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
QImage drawing(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
    }
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

int modeOf(const QString &path)
{
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 0777);
}

// A PNG entry as another program might write it.
QByteArray entryBytes(QSize size, const QMap<QString, QString> &keys)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image = drawing(size);
    for (auto key = keys.begin(); key != keys.end(); ++key)
        image.setText(key.key(), key.value());
    image.save(&buffer, "png");
    return bytes;
}

// 100 MB of zeros deflated at zlib's best, made once: some 100 KB.
const QByteArray &hundredMbOfZeros()
{
    static const QByteArray stream = hostile::deflatedZeros(qint64(100) << 20);
    return stream;
}

QMap<QString, QString> keysOf(const ThumbnailSource &source)
{
    return {{QStringLiteral("Thumb::URI"), QString::fromLatin1(source.uri)},
        {QStringLiteral("Thumb::MTime"), QString::number(source.mtime)}};
}

constexpr ThumbnailClass kNormal {"normal", 128};
} // namespace

class TstSharedThumbnails : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void classes_data();
    void classes();
    void entryAsTheStandardAsks();
    void staleEntryIgnoredAndRewritten();
    void chunksHeld_data();
    void chunksHeld();
    void imageDataHeld_data();
    void imageDataHeld();
    void entriesIgnored_data();
    void entriesIgnored();
    void linkInTheEntrysPlaceIsReplacedNotFollowed();
    void cacheThatIsAFileIsNotUsed();
    void linksInsideTheCacheAreNotFollowed_data();
    void linksInsideTheCacheAreNotFollowed();
    void nothingInsideTheCacheIsThumbnailed();
    void failuresRecordedUntilTheFileChanges();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString photo;
    QString root;
};

void TstSharedThumbnails::initTestCase()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Фото 1")));
    photo = folder->path() + QStringLiteral("/Фото 1/IMG 0001 (копия).jpg");
    writeFile(photo, "not decoded here");
    root = folder->path() + QStringLiteral("/cache/thumbnails");
}

// Each case starts from no cache at all.
void TstSharedThumbnails::init()
{
    QVERIFY(QDir(folder->path() + QStringLiteral("/cache")).removeRecursively());
}

void TstSharedThumbnails::classes_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("folder");
    QTest::newRow("small") << 40 << "normal";
    QTest::newRow("128") << 128 << "normal";
    QTest::newRow("129") << 129 << "large";
    QTest::newRow("300") << 300 << "x-large";
    QTest::newRow("1024") << 1024 << "xx-large";
    QTest::newRow("beyond every class") << 1025 << "";
}

void TstSharedThumbnails::classes()
{
    QFETCH(int, side);
    QFETCH(QString, folder);
    const auto sizeClass = thumbnailClassFor(side);
    QCOMPARE(sizeClass ? QString::fromLatin1(sizeClass->folder) : QString(), folder);
    if (sizeClass)
        QVERIFY(sizeClass->side >= side);
}

void TstSharedThumbnails::entryAsTheStandardAsks()
{
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    // Escaped byte by byte as the desktop's libraries escape a path.
    const QByteArray folderUri
        = "file://" + QFile::encodeName(folder->path()) + "/%D0%A4%D0%BE%D1%82%D0%BE%201/";
    QCOMPARE(source->uri, folderUri + "IMG%200001%20(%D0%BA%D0%BE%D0%BF%D0%B8%D1%8F).jpg");
    QCOMPARE(source->size, qint64(16));

    QVERIFY(cache.store(*source, kNormal, drawing(QSize(400, 300))));
    const QString entry = root + QStringLiteral("/normal/")
        + QCryptographicHash::hash(source->uri, QCryptographicHash::Md5).toHex()
        + QStringLiteral(".png");
    QVERIFY(QFile::exists(entry));
    QCOMPARE(modeOf(entry), 0600);
    QCOMPARE(modeOf(root + QStringLiteral("/normal")), 0700);
    QCOMPARE(modeOf(root), 0700); // made here, private as the folders in it
    QCOMPARE(
        QDir(root + QStringLiteral("/normal")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    QImageReader reader(entry);
    const QImage stored = reader.read();
    QCOMPARE(stored.size(), QSize(128, 96));
    QVERIFY(stored.hasAlphaChannel());
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")).toLatin1(), source->uri);
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")), QString::number(source->mtime));
    QCOMPARE(stored.text(QStringLiteral("Thumb::Size")), QStringLiteral("16"));
    QCOMPARE(stored.text(QStringLiteral("Software")), QStringLiteral("Brindlewick"));

    QCOMPARE(cache.find(*source, kNormal).size(), QSize(128, 96));
    // A picture smaller than the class is kept at its size.
    QVERIFY(cache.store(*source, kNormal, drawing(QSize(60, 20))));
    QCOMPARE(cache.find(*source, kNormal).size(), QSize(60, 20));
}

void TstSharedThumbnails::staleEntryIgnoredAndRewritten()
{
    const SharedThumbnails cache(root);
    const auto before = cache.sourceOf(photo);
    QVERIFY(before);
    QVERIFY(cache.store(*before, kNormal, drawing(QSize(100, 100))));

    QFile file(photo);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(
        QDateTime::fromSecsSinceEpoch(before->mtime + 60), QFileDevice::FileModificationTime));
    file.close();
    const auto after = cache.sourceOf(photo);
    QVERIFY(after);
    QCOMPARE(after->mtime, before->mtime + 60);
    QVERIFY(cache.find(*after, kNormal).isNull());

    QVERIFY(cache.store(*after, kNormal, drawing(QSize(50, 100))));
    QCOMPARE(cache.find(*after, kNormal).size(), QSize(50, 100));
    QVERIFY(cache.find(*before, kNormal).isNull());
}

void TstSharedThumbnails::chunksHeld_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("held");
    const QByteArray whole = entryBytes(QSize(16, 8), {{QStringLiteral("Thumb::MTime"), "1"}});
    const auto withLength = [&whole](const char *type, quint32 length) {
        QByteArray changed = whole;
        const qsizetype at = changed.indexOf(type);
        for (int i = 0; i < 4; ++i)
            changed[at - 4 + i] = char(length >> (24 - 8 * i));
        return changed;
    };
    // A compressed text chunk of 70 KB before the end chunk.
    QByteArray chunk(4, 0);
    const quint32 big = 70 << 10;
    for (int i = 0; i < 4; ++i)
        chunk[i] = char(big >> (24 - 8 * i));
    chunk += "zTXt" + QByteArray(big, 'x') + QByteArray(4, 0);
    QByteArray compressed = whole;
    compressed.insert(compressed.indexOf("IEND") - 4, chunk);

    QTest::newRow("a whole entry") << whole << true;
    QTest::newRow("cut before its end chunk") << whole.chopped(12) << false;
    QTest::newRow("a text chunk claiming 1.9 GB") << withLength("tEXt", 0x71000000) << false;
    QTest::newRow("the first chunk claiming 4 GB") << withLength("IHDR", 0xffffffffu) << false;
    QTest::newRow("a compressed chunk of 70 KB") << compressed << false;
    QTest::newRow("no signature") << whole.mid(8) << false;
}

void TstSharedThumbnails::chunksHeld()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, held);
    QCOMPARE(pngChunksHeld(bytes), held);
}

void TstSharedThumbnails::imageDataHeld_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxSide");
    QTest::addColumn<bool>("held");
    const QByteArray whole = entryBytes(QSize(128, 80), {});
    QTest::newRow("an entry of its class") << whole << 128 << true;
    QTest::newRow("wider than its class") << whole << 127 << false;
    // Sixteen bits a channel take twice the data of eight.
    QBuffer deep;
    deep.open(QIODevice::WriteOnly);
    QVERIFY(drawing(QSize(128, 80)).convertToFormat(QImage::Format_RGBA64).save(&deep, "png"));
    QTest::newRow("16 bits a channel") << deep.data() << 128 << true;
    // 100 MB of zeros deflate to some 100 KB: more than 128 x 128 RGB
    // pixels need (128 rows of a filter byte and 384 bytes), so refused
    // before inflating; within what 256 x 256 need, so inflated as far as
    // those need.
    const QByteArray &hundredMb = hundredMbOfZeros();
    QTest::newRow("100 MB for 128 x 128")
        << hostile::pngWithImageData(entryBytes(QSize(128, 128), {}), hundredMb) << 128 << false;
    QTest::newRow("100 MB for 256 x 256")
        << hostile::pngWithImageData(entryBytes(QSize(256, 256), {}), hundredMb) << 256 << false;
    QTest::newRow("inflating to its pixels") << hostile::pngWithImageData(
        entryBytes(QSize(128, 128), {}), hostile::deflatedZeros(128 * (1 + 384)))
                                             << 128 << true;
    QTest::newRow("six bytes of data a byte of its pixels") << hostile::pngWithImageData(
        entryBytes(QSize(16, 8), {}), hostile::storedByteByByte(QByteArray(8 * 49, '\0')))
                                                            << 128 << false;
    QTest::newRow("its data not a zlib stream")
        << hostile::pngWithImageData(whole, QByteArray(100, 'x')) << 128 << false;
    QTest::newRow("its data cut short")
        << hostile::pngWithImageData(whole, hostile::deflatedZeros(80 * 385).chopped(8)) << 128
        << false;
}

// A few megabytes of compressed data inflate to gigabytes: refused by their
// length before inflating, or once they pass what the pixels need.
void TstSharedThumbnails::imageDataHeld()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxSide);
    QFETCH(bool, held);
    QVERIFY(pngChunksHeld(bytes));
    QCOMPARE(pngImageDataHeld(bytes, maxSide), held);
    // What the PNG reader makes of it, for the rows held: the picture.
    if (held)
        QVERIFY(!QImage::fromData(bytes, "png").isNull());
}

void TstSharedThumbnails::entriesIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    const auto keys = keysOf(*source);

    QTest::newRow("another program's current entry is used") << entryBytes(QSize(128, 80), keys);
    auto otherUri = keys;
    otherUri[QStringLiteral("Thumb::URI")] = QStringLiteral("file:///elsewhere.jpg");
    QTest::newRow("another file's URI") << entryBytes(QSize(128, 80), otherUri);
    auto noTime = keys;
    noTime.remove(QStringLiteral("Thumb::MTime"));
    QTest::newRow("no time") << entryBytes(QSize(128, 80), noTime);
    auto wrongSize = keys;
    wrongSize[QStringLiteral("Thumb::Size")] = QStringLiteral("17");
    QTest::newRow("another size") << entryBytes(QSize(128, 80), wrongSize);
    QTest::newRow("larger than its class") << entryBytes(QSize(129, 80), keys);
    QTest::newRow("larger than every class") << entryBytes(QSize(4000, 10), keys);
    // libpng would allocate the claimed length before reading it.
    QByteArray claims = entryBytes(QSize(128, 80), keys);
    const qsizetype text = claims.indexOf("tEXt");
    QVERIFY(text > 4);
    claims.replace(text - 4, 4, QByteArray("\x71\x00\x00\x00", 4));
    QTest::newRow("a chunk claiming 1.9 GB") << claims;
    QTest::newRow("image data inflating to 100 MB")
        << hostile::pngWithImageData(entryBytes(QSize(128, 128), keys), hundredMbOfZeros());
    QTest::newRow("not a PNG") << QByteArray(300, 'x');
    QTest::newRow("cut short") << entryBytes(QSize(128, 80), keys).chopped(40);
    QTest::newRow("over 4 MB")
        << entryBytes(QSize(128, 80), keys).append(QByteArray(kMaxThumbnailFileBytes, 0));
}

void TstSharedThumbnails::entriesIgnored()
{
    QFETCH(QByteArray, bytes);
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    QVERIFY(QDir().mkpath(root + QStringLiteral("/normal")));
    writeFile(root + QStringLiteral("/normal/") + SharedThumbnails::entryName(source->uri), bytes);
    const bool used = QByteArray(QTest::currentDataTag()).startsWith("another program");
    QCOMPARE(!cache.find(*source, kNormal).isNull(), used);
}

void TstSharedThumbnails::linkInTheEntrysPlaceIsReplacedNotFollowed()
{
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    const QString outside = folder->path() + QStringLiteral("/outside.png");
    const QByteArray planted = entryBytes(QSize(128, 80), keysOf(*source));
    writeFile(outside, planted);
    QVERIFY(QDir().mkpath(root + QStringLiteral("/normal")));
    const QString entry
        = root + QStringLiteral("/normal/") + SharedThumbnails::entryName(source->uri);
    QVERIFY(QFile::link(outside, entry));

    QVERIFY(cache.find(*source, kNormal).isNull());
    QVERIFY(cache.store(*source, kNormal, drawing(QSize(64, 64))));
    QVERIFY(!QFileInfo(entry).isSymLink());
    QFile kept(outside);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), planted);
    QCOMPARE(cache.find(*source, kNormal).size(), QSize(64, 64));
}

void TstSharedThumbnails::cacheThatIsAFileIsNotUsed()
{
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    QVERIFY(QDir().mkpath(root));
    writeFile(root + QStringLiteral("/normal"), "a file where a folder belongs");
    QVERIFY(!cache.store(*source, kNormal, drawing(QSize(64, 64))));
    QVERIFY(cache.find(*source, kNormal).isNull());

    // Nor a class folder that is a link to somewhere else.
    const QString elsewhere = folder->path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, root + QStringLiteral("/large")));
    QVERIFY(!cache.store(*source, ThumbnailClass {"large", 256}, drawing(QSize(64, 64))));
    QVERIFY(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

void TstSharedThumbnails::linksInsideTheCacheAreNotFollowed_data()
{
    QTest::addColumn<QStringList>("linked"); // from the cache's folder, in order
    QTest::addColumn<bool>("used");
    QTest::newRow("a class folder") << QStringList {QStringLiteral("normal")} << false;
    QTest::newRow("the failures' folder") << QStringList {QStringLiteral("fail")} << false;
    QTest::newRow("this program's failures' folder")
        << QStringList {QStringLiteral("fail/brindlewick")} << false;
    QTest::newRow("the entries") << QStringList {QStringLiteral("normal/*"),
        QStringLiteral("fail/brindlewick/*")}
                                 << false;
    // As writes allow: a place the user chose for the cache.
    QTest::newRow("the cache's own folder") << QStringList {QString()} << true;
}

// Entries stand in another cache, reached through a link at one level of
// this one: they are read as the writes are made, never through a link
// below the cache's own folder.
void TstSharedThumbnails::linksInsideTheCacheAreNotFollowed()
{
    QFETCH(QStringList, linked);
    QFETCH(bool, used);
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    const QString other = folder->path() + QStringLiteral("/cache/other");
    const SharedThumbnails elsewhere(other);
    QVERIFY(elsewhere.store(*source, kNormal, drawing(QSize(64, 64))));
    QVERIFY(elsewhere.storeFailure(*source));

    for (QString level : linked) {
        level.replace(u'*', SharedThumbnails::entryName(source->uri));
        const QString place = level.isEmpty() ? root : root + u'/' + level;
        QVERIFY(QDir().mkpath(QFileInfo(place).path()));
        QVERIFY(QFile::link(level.isEmpty() ? other : other + u'/' + level, place));
    }
    QCOMPARE(!cache.find(*source, kNormal).isNull(), used);
    QCOMPARE(cache.failed(*source), used);
}

void TstSharedThumbnails::nothingInsideTheCacheIsThumbnailed()
{
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    QVERIFY(cache.store(*source, kNormal, drawing(QSize(64, 64))));
    const QString entry
        = root + QStringLiteral("/normal/") + SharedThumbnails::entryName(source->uri);
    QVERIFY(!cache.sourceOf(entry));
    QVERIFY(!cache.sourceOf(folder->path() + QStringLiteral("/missing.jpg")));
    QVERIFY(!cache.sourceOf(folder->path()));
}

void TstSharedThumbnails::failuresRecordedUntilTheFileChanges()
{
    const SharedThumbnails cache(root);
    const auto source = cache.sourceOf(photo);
    QVERIFY(source);
    QVERIFY(!cache.failed(*source));
    QVERIFY(cache.storeFailure(*source));
    QVERIFY(cache.failed(*source));
    QVERIFY(QFile::exists(
        root + QStringLiteral("/fail/brindlewick/") + SharedThumbnails::entryName(source->uri)));
    QCOMPARE(modeOf(root + QStringLiteral("/fail/brindlewick")), 0700);

    ThumbnailSource changed = *source;
    changed.mtime += 1;
    QVERIFY(!cache.failed(changed));
}

QTEST_GUILESS_MAIN(TstSharedThumbnails)
#include "tst_sharedthumbnails.moc"
