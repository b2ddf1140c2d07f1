// The settings key file: typed values, what survives a rewrite, opening
// rules, concurrent writers, several values written at once and a file too
// large to read.
#include "settings/regfilekey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TstRegFileKey : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir.isValid()); }
    void readsEachType_data();
    void readsEachType();
    void writesReadBackAndKeepOtherLines();
    void openingRules();
    void concurrentWritersLoseNothing();
    void valuesWrittenAfterADamagedLineReadBack_data();
    void valuesWrittenAfterADamagedLineReadBack();
    void unparsedLinesSurviveByteForByte();
    void severalValuesWrittenAtOnce();
    void tooLargeFileIsSetAside_data();
    void tooLargeFileIsSetAside();

private:
    QTemporaryDir dir;
};

void TstRegFileKey::readsEachType_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind"); // -1: missing
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("number");

    using K = SettingValue::Kind;
    QTest::newRow("string with escapes") << QByteArray(R"("v"="C:\\a \"b\"")") << int(K::String)
                                         << QStringLiteral("C:\\a \"b\"") << 0u;
    QTest::newRow("cyrillic string")
        << QByteArray("\"v\"=\"Фото\"") << int(K::String) << QStringLiteral("Фото") << 0u;
    QTest::newRow("empty string") << QByteArray("\"v\"=\"\"") << int(K::String) << QString() << 0u;
    QTest::newRow("dword") << QByteArray("\"v\"=dword:fffffffb") << int(K::DWord) << QString()
                           << 0xfffffffbu;
    QTest::newRow("expand string stays unexpanded")
        << QByteArray("\"v\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00")
        << int(K::ExpandString) << QStringLiteral("%HOME%") << 0u;
    QTest::newRow("expand string cut at first zero")
        << QByteArray("\"v\"=hex(2):41,00,00,00,42,00,00,00") << int(K::ExpandString)
        << QStringLiteral("A") << 0u;
    QTest::newRow("wrapped hex lines") << QByteArray("\"v\"=hex(2):41,00,\\\n  42,00,00,00")
                                       << int(K::ExpandString) << QStringLiteral("AB") << 0u;
    QTest::newRow("binary is another type")
        << QByteArray("\"v\"=hex:01,02") << int(K::Other) << QString() << 0u;
    QTest::newRow("multi-string is another type")
        << QByteArray("\"v\"=hex(7):41,00,00,00,00,00") << int(K::Other) << QString() << 0u;
    QTest::newRow("name matches without case")
        << QByteArray("\"V\"=dword:00000007") << int(K::DWord) << QString() << 7u;
    QTest::newRow("short dword does not parse")
        << QByteArray("\"v\"=dword:7") << -1 << QString() << 0u;
    QTest::newRow("other key's value is not ours")
        << QByteArray("[HKEY_CURRENT_USER\\Software\\Other]\n\"v\"=dword:00000001") << -1
        << QString() << 0u;
}

void TstRegFileKey::readsEachType()
{
    QFETCH(QByteArray, line);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(uint, number);

    const QString path = dir.filePath(QStringLiteral("types.reg"));
    writeFile(path,
        "Windows Registry Editor Version 5.00\r\n\r\n[" + kKey.toUtf8() + "]\r\n" + line + "\r\n");
    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));
    const auto value = key.value(QStringLiteral("v"));
    if (kind < 0) {
        QVERIFY(!value);
        return;
    }
    QVERIFY(value);
    QCOMPARE(int(value->kind), kind);
    QCOMPARE(value->text, text);
    QCOMPARE(value->number, number);
}

void TstRegFileKey::writesReadBackAndKeepOtherLines()
{
    const QString path = dir.filePath(QStringLiteral("rewrite.reg"));
    writeFile(path,
        "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8()
            + "]\n; a comment\n\"n\"=\"old\"\nnot a value line\n\"bin\"=hex:01\n\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\n\"n\"=dword:00000001\n");
    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));

    key.writeString(QStringLiteral("n"), QStringLiteral("new \"quoted\" \\ path"));
    key.writeInt(QStringLiteral("bin"), -5); // another type is replaced by an integer
    key.writeInt(QStringLiteral("added"), 16777194);
    key.writeString(QStringLiteral("line break"), QStringLiteral("a\nb"));

    QCOMPARE(key.value(QStringLiteral("n"))->text, QStringLiteral("new \"quoted\" \\ path"));
    QCOMPARE(qint32(key.value(QStringLiteral("bin"))->number), -5);
    QCOMPARE(key.value(QStringLiteral("added"))->number, 16777194u);
    QCOMPARE(key.value(QStringLiteral("added"))->kind, SettingValue::Kind::DWord);
    QCOMPARE(key.value(QStringLiteral("line break"))->text, QStringLiteral("a\nb"));
    QCOMPARE(key.value(QStringLiteral("line break"))->kind, SettingValue::Kind::String);

    const QByteArray content = readFile(path);
    QVERIFY(content.contains("; a comment\n"));
    QVERIFY(content.contains("not a value line\n"));
    QVERIFY(content.contains("\"added\"=dword:00ffffea\n"));
    // New values go into our key, not after another key's header.
    QVERIFY(content.indexOf("\"added\"") < content.indexOf("[HKEY_CURRENT_USER\\Software\\Other]"));
    QVERIFY(content.endsWith("[HKEY_CURRENT_USER\\Software\\Other]\n\"n\"=dword:00000001\n"));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void TstRegFileKey::openingRules()
{
    const QString fresh = dir.filePath(QStringLiteral("sub/folder/fresh.reg"));
    RegFileKey missing(fresh, kKey);
    QVERIFY(!missing.open(false));
    QVERIFY(!missing.value(QStringLiteral("v")));
    QVERIFY_THROWS_EXCEPTION(SettingsError, missing.writeInt(QStringLiteral("v"), 1));
    QVERIFY(!QFile::exists(fresh));

    QVERIFY(missing.open(true));
    QVERIFY(readFile(fresh).startsWith(
        "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8() + "]\n"));
    missing.writeInt(QStringLiteral("v"), 1);
    QCOMPARE(missing.value(QStringLiteral("v"))->number, 1u);

    // Neither a folder in the file's place nor a path under a regular file
    // can be opened or created.
    const QString folder = dir.filePath(QStringLiteral("folder.reg"));
    QVERIFY(QDir().mkpath(folder));
    RegFileKey isFolder(folder, kKey);
    QVERIFY(!isFolder.open(false));
    QVERIFY(!isFolder.open(true));

    writeFile(dir.filePath(QStringLiteral("plain")), "x");
    RegFileKey underFile(dir.filePath(QStringLiteral("plain/key.reg")), kKey);
    QVERIFY(!underFile.open(true));
    QVERIFY_THROWS_EXCEPTION(SettingsError, underFile.writeString(QStringLiteral("v"), QString()));
}

void TstRegFileKey::concurrentWritersLoseNothing()
{
    const QString path = dir.filePath(QStringLiteral("shared.reg"));
    QVERIFY(RegFileKey(path, kKey).open(true));
    constexpr int kEach = 40;
    const auto writer = [&path](const QString &prefix) {
        RegFileKey key(path, kKey);
        if (!key.open(false))
            return;
        for (int i = 0; i < kEach; ++i)
            key.writeInt(prefix + QString::number(i), i);
    };
    std::thread first(writer, QStringLiteral("a"));
    std::thread second(writer, QStringLiteral("b"));
    first.join();
    second.join();

    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));
    for (int i = 0; i < kEach; ++i) {
        QVERIFY2(key.value(QStringLiteral("a%1").arg(i)), qPrintable(QString::number(i)));
        QVERIFY2(key.value(QStringLiteral("b%1").arg(i)), qPrintable(QString::number(i)));
    }
}

void TstRegFileKey::valuesWrittenAfterADamagedLineReadBack_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("damaged");

    const QByteArray head = "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8() + "]\n";
    const QByteArray cut = "\"cut\"=hex(2):41,00,42,00,\\";
    QTest::newRow("cut inside a wrapped value, at the end")
        << head + "\"a\"=dword:00000001\n" + cut << cut;
    QTest::newRow("the same with its line break") << head + cut + "\n" << cut;
    QTest::newRow("cut, then another key")
        << head + cut + "\n[HKEY_CURRENT_USER\\Software\\Other]\n\"o\"=dword:00000002\n"
        << cut;
    QTest::newRow("only another key, cut")
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Other]\n" + cut
        << cut;
}

// Whatever the file held, each value written reads back and the damaged
// line stays as it was.
void TstRegFileKey::valuesWrittenAfterADamagedLineReadBack()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, damaged);
    const QString path = dir.filePath(QStringLiteral("damaged.reg"));
    writeFile(path, content);
    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));
    QVERIFY(!key.value(QStringLiteral("cut")));

    key.writeInt(QStringLiteral("left"), 50);
    key.writeString(QStringLiteral("filedir"), QStringLiteral("/home/user/Фото"));
    key.writeString(QStringLiteral("namedir00"), QStringLiteral("a\tb"));
    QCOMPARE(key.value(QStringLiteral("left")).value_or(SettingValue()).number, 50u);
    QCOMPARE(key.value(QStringLiteral("filedir")).value_or(SettingValue()).text,
        QStringLiteral("/home/user/Фото"));
    QCOMPARE(key.value(QStringLiteral("namedir00")).value_or(SettingValue()).text,
        QStringLiteral("a\tb"));
    QVERIFY(readFile(path).split('\n').contains(damaged));
    // Another key's header after the damaged line stays a header.
    QVERIFY(!key.value(QStringLiteral("o")));
    RegFileKey other(path, QStringLiteral("HKEY_CURRENT_USER\\Software\\Other"));
    QVERIFY(other.open(false));
    QCOMPARE(bool(other.value(QStringLiteral("o"))), content.contains("\"o\""));
}

void TstRegFileKey::unparsedLinesSurviveByteForByte()
{
    const QString path = dir.filePath(QStringLiteral("bytes.reg"));
    const QByteArray crlf = "\"crlf\"=not a value\r";
    const QByteArray notUtf8 = "\"bad\xff\xfe\"=zz \x80\xc3";
    const QByteArray blank = "   ";
    writeFile(path,
        "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8() + "]\n" + crlf + "\n" + notUtf8
            + "\n" + blank + "\n\"v\"=dword:00000001\n");
    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));
    key.writeInt(QStringLiteral("v"), 2);
    key.writeInt(QStringLiteral("w"), 3);
    QCOMPARE(key.value(QStringLiteral("v"))->number, 2u);
    QCOMPARE(key.value(QStringLiteral("w"))->number, 3u);
    const QList<QByteArray> lines = readFile(path).split('\n');
    QVERIFY(lines.contains(crlf));
    QVERIFY(lines.contains(notUtf8));
    QVERIFY(lines.contains(blank));
}

void TstRegFileKey::severalValuesWrittenAtOnce()
{
    const QString path = dir.filePath(QStringLiteral("batch.reg"));
    const QByteArray damaged = "\"half\"=dword:12\r";
    writeFile(path,
        "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8() + "]\n\"LEFT\"=dword:00000001\n"
            + damaged + "\n\n[Other]\n\"left\"=dword:00000009\n");
    RegFileKey key(path, kKey);
    QVERIFY(key.open(false));
    key.write(SettingWrites()
                  .number(QStringLiteral("left"), -2)
                  .string(QStringLiteral("dir"), QStringLiteral("C:\\Фото \"1\""))
                  .string(QStringLiteral("note"), QStringLiteral("a\nb"))
                  .number(QStringLiteral("Dir2"), 7)
                  .number(QStringLiteral("dir2"), 8)); // the later one of a name wins

    const SettingValues values = key.values();
    QCOMPARE(values.size(), 4);
    QCOMPARE(qint32(values.value(QStringLiteral("Left"))->number), -2);
    QCOMPARE(values.value(QStringLiteral("dir"))->text, QStringLiteral("C:\\Фото \"1\""));
    QCOMPARE(values.value(QStringLiteral("note"))->text, QStringLiteral("a\nb"));
    QCOMPARE(values.value(QStringLiteral("dir2"))->number, 8u);
    // The stored value's line is replaced where it stood, the new ones
    // follow the key's last line, the damaged line and the other key stay.
    const QList<QByteArray> lines = readFile(path).split('\n');
    QCOMPARE(lines.mid(3, 2), (QList<QByteArray> {"\"left\"=dword:fffffffe", damaged}));
    QVERIFY(lines[5].startsWith("\"dir\"=\""));
    QVERIFY(lines[6].startsWith("\"note\"=hex(1):"));
    QCOMPARE(lines[7], QByteArray("\"dir2\"=dword:00000008"));
    QCOMPARE(lines.mid(8), (QList<QByteArray> {"", "[Other]", "\"left\"=dword:00000009", ""}));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
}

void TstRegFileKey::tooLargeFileIsSetAside_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("setAside");
    QTest::newRow("the largest read") << RegFileKey::kLargestFile << false;
    QTest::newRow("one byte larger") << RegFileKey::kLargestFile + 1 << true;
    QTest::newRow("50 MB") << qint64(50) * 1024 * 1024 << true;
}

void TstRegFileKey::tooLargeFileIsSetAside()
{
    QFETCH(qint64, size);
    QFETCH(bool, setAside);
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Brindlewick.reg"));
    QByteArray content
        = "Windows Registry Editor Version 5.00\n\n[" + kKey.toUtf8() + "]\n\"v\"=dword:00000001\n";
    content += QByteArray(size - content.size() - 1, 'x') + '\n'; // one line that does not parse
    writeFile(path, content);

    RegFileKey key(path, kKey);
    QStringList told;
    key.onSetAside([&told](const QString &aside) { told << aside; });
    QCOMPARE(key.open(false), !setAside);
    if (!setAside) {
        QCOMPARE(key.value(QStringLiteral("v"))->number, 1u);
        QVERIFY(told.isEmpty());
        QCOMPARE(readFile(path), content);
        return;
    }
    // Kept whole under a name of its own beside it, and told once.
    QCOMPARE(told.size(), 1);
    QCOMPARE(QFileInfo(told[0]).absolutePath(), folder.path());
    QVERIFY(QFileInfo(told[0]).fileName().startsWith(QStringLiteral("Brindlewick.reg.too-large-")));
    QVERIFY(readFile(told[0]) == content);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + QStringLiteral(".lock")));
    // The key is missing now, and can be made afresh; nothing more is told.
    QVERIFY(!key.open(false));
    QVERIFY(key.open(true));
    QVERIFY(!key.value(QStringLiteral("v")));
    QCOMPARE(told.size(), 1);

    // Set aside again, the earlier one stays.
    writeFile(path, content);
    QVERIFY(!key.open(false));
    QCOMPARE(told.size(), 2);
    QVERIFY(told[1] != told[0]);
    QVERIFY(QFile::exists(told[0]));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

QTEST_GUILESS_MAIN(TstRegFileKey)
#include "tst_regfilekey.moc"
