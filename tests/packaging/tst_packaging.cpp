// The program as a desktop sees it once installed: the files an install
// puts in place, its menu entry and metadata as the freedesktop validators
// judge them, and the Debian package that carries them.
#include "imaging/pictureformat.h"

#include <QDirIterator>
#include <QImageReader>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kId = QStringLiteral(BRINDLEWICK_APP_ID);
const QList<int> kIconSizes {16, 32, 48, 64, 128, 256};
// Every kind the program reads (the rows of its table of formats): a file
// manager offers the program for each only when the menu entry names its
// media type.
QStringList readKinds()
{
    QStringList kinds;
    for (const PictureFormat *format : pictureFormats())
        kinds << format->kinds;
    return kinds;
}

// The media types of the kinds, as the desktop's database names them.
QStringList readMediaTypes()
{
    const QMimeDatabase database;
    QStringList types;
    for (const QString &kind : readKinds()) {
        const QMimeType type = database.mimeTypeForFile(
            QStringLiteral("x.") + kind.toLower(), QMimeDatabase::MatchExtension);
        // A few cameras' kinds have no media type of their own: nothing
        // could offer the program for them.
        if (!type.isDefault() && !types.contains(type.name()))
            types << type.name();
    }
    return types;
}

struct Result {
    int exitCode = -1;
    QString output; // standard output and error together
};

// Runs a tool to its end; a tool that is missing fails the test.
Result run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    Result result;
    if (QStandardPaths::findExecutable(program).isEmpty() && !program.startsWith(u'/')) {
        result.output = program + QStringLiteral(" is missing: run scripts/setup.sh");
        return result;
    }
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) {
        result.output = program + QStringLiteral(" did not finish");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList expectedFiles()
{
    QStringList files {QStringLiteral("usr/bin/brindlewick"),
        QStringLiteral("usr/bin/brindlewick-decode"),
        QStringLiteral("usr/share/applications/%1.desktop").arg(kId),
        QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kId),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kId)};
    for (const int size : kIconSizes)
        files << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId);
    files.sort();
    return files;
}

// The keys of a desktop entry file as written, so lists keep their ';'.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

QString field(const QString &control, const QString &name)
{
    const QRegularExpression line(
        QStringLiteral("^ *%1: (.*)$").arg(name), QRegularExpression::MultilineOption);
    return line.match(control).captured(1).trimmed();
}
} // namespace

class TstPackaging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installsExactlyTheseFiles();
    void iconsHaveTheirSizes();
    void menuEntry();
    void metadata();
    void debianPackage();

private:
    QString installed(const QString &path) const { return root.filePath(path); }

    QTemporaryDir root; // DESTDIR of an install with the prefix /usr
};

void TstPackaging::initTestCase()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), root.path());
    const Result install = run(QStringLiteral(CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
            QStringLiteral("/usr")},
        environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TstPackaging::installsExactlyTheseFiles()
{
    QCOMPARE(filesUnder(root.path()), expectedFiles());
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/brindlewick"))).isExecutable());
    QVERIFY(QFileInfo(installed(QStringLiteral("usr/bin/brindlewick-decode"))).isExecutable());
}

void TstPackaging::iconsHaveTheirSizes()
{
    for (const int size : kIconSizes) {
        QImageReader icon(
            installed(
                QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId)),
            "png");
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.read().hasAlphaChannel());
    }
    QFile drawing(
        installed(QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kId)));
    QVERIFY(drawing.open(QIODevice::ReadOnly));
    QVERIFY(drawing.readAll().contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
}

void TstPackaging::menuEntry()
{
    const QString path = installed(QStringLiteral("usr/share/applications/%1.desktop").arg(kId));
    const Result check = run(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QCOMPARE(check.output.trimmed(), QString()); // not even a hint

    const QHash<QString, QString> entry = desktopEntry(path);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Brindlewick"));
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("brindlewick %f"));
    QCOMPARE(entry.value(QStringLiteral("Icon")), kId);
    QCOMPARE(
        entry.value(QStringLiteral("Categories")), QStringLiteral("Graphics;Viewer;Photography;"));
    const QString mimeTypes = entry.value(QStringLiteral("MimeType"));
    QVERIFY(mimeTypes.endsWith(u';'));
    QStringList named = mimeTypes.chopped(1).split(u';');
    QStringList read = readMediaTypes();
    QVERIFY2(
        !read.contains(QStringLiteral("application/octet-stream")), qPrintable(read.join(u' ')));
    named.sort();
    read.sort();
    QCOMPARE(named, read);
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    QVERIFY(!entry.value(QStringLiteral("Comment[ru]")).isEmpty());
}

void TstPackaging::metadata()
{
    const Result check = run(QStringLiteral("appstreamcli"),
        {QStringLiteral("validate"), QStringLiteral("--no-net"),
            installed(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kId))});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));

    // The software centre offers it for the same media types as the menu entry.
    QFile file(installed(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kId)));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QRegularExpression mediaType(QStringLiteral("<mediatype>([^<]*)</mediatype>"));
    QStringList provided;
    for (const QRegularExpressionMatch &match :
        mediaType.globalMatch(QString::fromUtf8(file.readAll())))
        provided << match.captured(1);
    QStringList read = readMediaTypes();
    provided.sort();
    read.sort();
    QCOMPARE(provided, read);
}

void TstPackaging::debianPackage()
{
    QTemporaryDir out;
    const Result pack = run(QStringLiteral(CPACK_COMMAND),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
            QStringLiteral(BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("brindlewick_*.deb")});
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    const Result info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb});
    QVERIFY2(info.exitCode == 0, qPrintable(info.output));
    qInfo().noquote() << info.output;
    QCOMPARE(field(info.output, QStringLiteral("Package")), QStringLiteral("brindlewick"));
    QCOMPARE(field(info.output, QStringLiteral("Version")), QStringLiteral(BRINDLEWICK_VERSION));
    // Found from the libraries the program and its decoding process link, plus the window system
    // plug-ins, Qt's Russian texts and its TIFF and WebP readers it loads at
    // run time.
    const QString depends = field(info.output, QStringLiteral("Depends"));
    for (const char *package : {"libc6 (", "libstdc++6 (", "libqt6core6 (", "libqt6gui6 (",
             "libqt6widgets6 (", "libjpeg62-turbo (", "libturbojpeg0 (", "qt6-qpa-plugins",
             "qt6-translations-l10n", "qt6-image-formats-plugins", "libheif1 (", "libraw20 (",
             "libjxl0.7 (", "libseccomp2 ("})
        QVERIFY2(depends.contains(QLatin1String(package)), qPrintable(depends));

    // It carries exactly the files an install puts in place.
    const Result contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    QVERIFY2(contents.exitCode == 0, qPrintable(contents.output));
    QStringList files;
    for (const QString &line : contents.output.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u'd'))
            files << line.section(u' ', -1).mid(2); // "./usr/..." without "./"
    }
    files.sort();
    QCOMPARE(files, expectedFiles());
}

QTEST_GUILESS_MAIN(TstPackaging)
#include "tst_packaging.moc"
