// The settings file: whatever it held, values written of each type read
// back, and its other lines survive byte for byte and in order.
#include "fuzzcheck.h"

#include "settings/regfilekey.h"

#include <QFile>

namespace {
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick");

QList<QByteArray> physicalLines(const QByteArray &content)
{
    QList<QByteArray> lines = content.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A wrapped hex value's continuation: replaced with the value it belongs to.
bool onlyHexList(const QByteArray &line)
{
    return !line.trimmed().isEmpty() && std::all_of(line.begin(), line.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ',' || c == '\\' || c == ' '
            || c == '\t' || c == '\r';
    });
}

bool namesAny(const QByteArray &line, const QStringList &names)
{
    const QByteArray lower = line.toLower();
    return std::any_of(names.begin(), names.end(),
        [&](const QString &name) { return lower.contains('"' + name.toLower().toUtf8() + '"'); });
}

bool isSubsequence(const QList<QByteArray> &kept, const QList<QByteArray> &all)
{
    qsizetype at = 0;
    for (const QByteArray &line : kept) {
        while (at < all.size() && all[at] != line)
            ++at;
        if (at == all.size())
            return false;
        ++at;
    }
    return true;
}

QString readString(const RegFileKey &key, const QString &name)
{
    const auto value = key.value(name);
    require(
        value && value->kind == SettingValue::Kind::String, "a written string reads back as one");
    return value->text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray before(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = scratchFile(QStringLiteral("Brindlewick.reg"), before);
    RegFileKey key(path, kKey);
    require(key.open(false), "an existing file opens");
    key.value(QStringLiteral("left")); // reading alone never fails

    // Values as the program writes them: numbers, a folder path with quotes
    // and backslashes, one with a line break, and text taken from the input.
    const QString fromInput = QString::fromUtf8(before.left(40)).remove(QChar(0));
    const qint32 number
        = size >= 4 ? qint32(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24) : -5;
    key.writeInt(QStringLiteral("left"), number);
    key.writeString(QStringLiteral("dirprogramm"), QStringLiteral("C:\\Фото \"2024\"\\"));
    key.writeString(QStringLiteral("namedir00"), QStringLiteral("/tmp/a\nb\tc"));
    // Two values written at once, as the start-up and the close write theirs.
    key.write(SettingWrites()
                  .string(QStringLiteral("filedir"), fromInput)
                  .number(QStringLiteral("compres"), 3));

    const auto left = key.value(QStringLiteral("left"));
    require(left && left->kind == SettingValue::Kind::DWord && qint32(left->number) == number,
        "a written number reads back");
    require(key.value(QStringLiteral("compres"))->number == 3, "the last number reads back");
    require(readString(key, QStringLiteral("dirprogramm")) == QStringLiteral("C:\\Фото \"2024\"\\"),
        "a path reads back");
    require(readString(key, QStringLiteral("namedir00")) == QStringLiteral("/tmp/a\nb\tc"),
        "a line break reads back");
    require(readString(key, QStringLiteral("filedir")) == fromInput, "the input's text reads back");

    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the file is still there");
    const QStringList written {QStringLiteral("left"), QStringLiteral("dirprogramm"),
        QStringLiteral("namedir00"), QStringLiteral("filedir"), QStringLiteral("compres")};
    QList<QByteArray> kept;
    for (const QByteArray &line : physicalLines(before)) {
        if (!namesAny(line, written) && !onlyHexList(line))
            kept << line;
    }
    require(isSubsequence(kept, physicalLines(file.readAll())), "another line was lost or changed");
    require(!QFile::exists(path + QStringLiteral(".lock")), "the lock is left behind");
    return 0;
}
