/*
 * Keeps the values of one registry key in an export file and edits them line by line. For reading,
 * readLines joins wrapped hex data into entries and parseValueLine turns an entry into a name and
 * a typed value. For writing, one line is formed, put in place of the old one or added to the
 * key's section, and the whole file is replaced. open must succeed first: until then value gives
 * nullopt and writes throw.
 */
#include "platform/regfilekey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");

struct ParsedLine {
    QString name;
    SettingValue value;
};

// Reads a quoted, backslash-escaped text starting at `pos` (on the opening
// quote); leaves `pos` after the closing quote.
std::optional<QString> readQuoted(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        // The character after a backslash is taken as it stands, so an escaped quote does not end
        // the text. A backslash that ends the line escapes nothing, and the text then fails as
        // unclosed.
        if (c == u'\\' && pos + 1 < line.size()) {
            out += line[++pos];
        } else if (c == u'"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Reads a list such as 41,00,0a into bytes. Empty data gives an empty array, but an empty part, as
// after a trailing comma, or one of three digits fails the whole list.
std::optional<QByteArray> readHexBytes(QStringView text)
{
    QByteArray bytes;
    const QString compact = text.toString().remove(u'\\').simplified().remove(u' ');
    if (compact.isEmpty())
        return bytes;
    for (const QString &part : compact.split(u',')) {
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (!ok || part.size() > 2)
            return std::nullopt;
        bytes.append(char(b));
    }
    return bytes;
}

// UTF-16LE text with its terminating zero, cut at the first zero character.
QString utf16Text(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: 41 04 gives 0x0441. Without uchar, a byte from 0x80 up could
        // sign-extend over the other half.
        const char16_t unit = char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text += QChar(unit);
    }
    return text;
}

QString hexList(const QByteArray &bytes)
{
    QStringList parts;
    for (const char b : bytes)
        parts << QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0'));
    return parts.join(u',');
}

// Splits an entry into its quoted name and the data after the equals sign, whose prefix decides
// the type. Comments, section headers and malformed data give nullopt; callers take that as "not a
// value" and leave the line alone.
std::optional<ParsedLine> parseValueLine(const QString &line)
{
    qsizetype pos = 0;
    const auto name = readQuoted(line, pos);
    if (!name || pos >= line.size() || line[pos] != u'=')
        return std::nullopt;
    const QStringView data = QStringView(line).mid(pos + 1).trimmed();
    ParsedLine parsed {*name, {}};
    if (data.startsWith(u'"')) {
        qsizetype p = pos + 1;
        while (line[p].isSpace())
            ++p;
        const auto text = readQuoted(line, p);
        if (!text || !QStringView(line).mid(p).trimmed().isEmpty())
            return std::nullopt;
        parsed.value.kind = SettingValue::Kind::String;
        parsed.value.text = *text;
        return parsed;
    }
    if (data.startsWith(u"dword:")) {
        const QStringView digits = data.mid(6);
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // Eight digits are required: 0000001f is 31, while 1f alone is refused.
        if (!ok || digits.size() != 8)
            return std::nullopt;
        parsed.value.kind = SettingValue::Kind::DWord;
        parsed.value.number = number;
        return parsed;
    }
    if (!data.startsWith(u"hex"))
        return std::nullopt;
    const qsizetype colon = data.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QStringView type = data.left(colon);
    const auto bytes = readHexBytes(data.mid(colon + 1));
    if (!bytes)
        return std::nullopt;
    if (type == u"hex(2)") {
        parsed.value.kind = SettingValue::Kind::ExpandString;
        parsed.value.text = utf16Text(*bytes);
    } else if (type == u"hex(1)") {
        parsed.value.kind = SettingValue::Kind::String;
        parsed.value.text = utf16Text(*bytes);
    } else if (type == u"hex" || (type.startsWith(u"hex(") && type.endsWith(u')'))) {
        // The data of other types is not kept, but the name is, so a write can still find and
        // replace the line.
        parsed.value.kind = SettingValue::Kind::Other;
    } else {
        return std::nullopt;
    }
    return parsed;
}

bool isSection(const QString &line)
{
    return line.startsWith(u'[');
}

// Exported hex data wraps with a trailing backslash onto indented lines of
// hex bytes. Only such a line continues a value: one cut after its backslash
// must not swallow the value or key header written after it.
bool wrapsOn(const QString &entry)
{
    return entry.startsWith(u'"') && entry.contains(QStringLiteral("=hex"))
        && entry.endsWith(u'\\');
}

bool isHexListChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')
        || u == u',' || u == u'\\' || u == u' ' || u == u'\t';
}

bool continuesHex(const QString &line)
{
    const QString text = line.trimmed();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isHexListChar);
}

// Quotes a text or a name for the file. Backslashes are doubled before quotes are escaped; in the
// other order the backslash put before a quote would itself be doubled. a"b becomes "a\"b".
QString escapedName(const QString &name)
{
    QString out = name;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

} // namespace

RegFileKey::RegFileKey(QString filePath, QString keyName, std::chrono::milliseconds lockWait)
    : path(std::move(filePath)), keyName(std::move(keyName)), lockWait(lockWait)
{
}

bool RegFileKey::fileUsable() const
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && info.isWritable();
}

bool RegFileKey::open(bool create)
{
    opened = fileUsable();
    if (opened || !create)
        return opened;
    // Something that exists but is not usable, such as a folder or a read-only file, is refused,
    // not replaced.
    if (QFileInfo::exists(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWait))
        return false;
    // Looked at again under the lock: another writer may have created the file meanwhile, and its
    // values must survive.
    if (!QFileInfo::exists(path)) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write((kHeader + QStringLiteral("\n\n[") + keyName + QStringLiteral("]\n")).toUtf8());
        if (!file.commit())
            return false;
    }
    opened = fileUsable();
    return opened;
}

QList<RegFileKey::Line> RegFileKey::readLines() const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // split gives at least one part even for an empty file, so last() below is valid.
    QList<QByteArray> physical = file.readAll().split('\n');
    if (physical.last().isEmpty())
        physical.removeLast(); // the break that ends the last line
    QList<Line> lines;
    for (const QByteArray &raw : physical) {
        QString text = QString::fromUtf8(raw.endsWith('\r') ? raw.chopped(1) : raw);
        // The joined text keeps its backslashes: the one at its end tells whether the next line
        // belongs to it as well, and readHexBytes drops them later.
        if (!lines.isEmpty() && wrapsOn(lines.last().text) && continuesHex(text)) {
            lines.last().raw += '\n' + raw;
            lines.last().text += text.trimmed();
        } else {
            lines.append(Line {raw, std::move(text)});
        }
    }
    return lines;
}

std::optional<SettingValue> RegFileKey::value(const QString &name) const
{
    if (!opened)
        return std::nullopt;
    std::optional<SettingValue> found;
    bool inKey = false;
    for (const Line &entry : readLines()) {
        const QString &line = entry.text;
        if (isSection(line)) {
            // The whole header is compared, so a subkey's section ends this key's values.
            inKey = line.compare(u'[' + keyName + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        // The search runs on after a match: of duplicate names the last counts, the same one that
        // writeLine replaces.
        if (const auto parsed = parseValueLine(line);
            parsed && parsed->name.compare(name, Qt::CaseInsensitive) == 0)
            found = parsed->value;
    }
    return found;
}

void RegFileKey::writeString(const QString &name, const QString &text)
{
    // A line break among these characters would otherwise split the entry in two.
    const bool plain
        = std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (plain) {
        writeLine(name, escapedName(name) + u'=' + escapedName(text));
        return;
    }
    // Control characters have no escape in the quoted form: keep them as
    // UTF-16 text, which reads back as the same string.
    QByteArray bytes;
    // An A followed by a line feed is written as 41,00,0a,00,00,00, closing zero included.
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    writeLine(name, escapedName(name) + QStringLiteral("=hex(1):") + hexList(bytes));
}

void RegFileKey::writeInt(const QString &name, qint32 number)
{
    // The cast stores a negative number as its 32-bit pattern: -1 becomes ffffffff.
    writeLine(name,
        escapedName(name)
            + QStringLiteral("=dword:%1").arg(quint32(number), 8, 16, QLatin1Char('0')));
}

void RegFileKey::writeLine(const QString &name, const QString &line)
{
    const auto fail = [&name]() {
        throw SettingsError(
            QStringLiteral("Не удалось записать значение \"%1\" в реестр").arg(name).toStdString());
    };
    if (!opened)
        fail();
    // Held until the method returns, so no other writer using this lock can slip in between the
    // read and the commit.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWait))
        fail();

    QList<Line> lines = readLines();
    const QString section = u'[' + keyName + u']';
    qsizetype existing = -1;
    // One past the key's last line that is not empty, so a new value goes above the blank lines
    // before the next section. With the header at 2, a value at 3 and a blank at 4, it is inserted
    // at 4.
    qsizetype sectionEnd = -1;
    bool inKey = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &text = lines[i].text;
        if (isSection(text)) {
            inKey = text.compare(section, Qt::CaseInsensitive) == 0;
            if (inKey)
                sectionEnd = i + 1;
            continue;
        }
        if (!inKey)
            continue;
        if (!text.isEmpty())
            sectionEnd = i + 1;
        if (const auto parsed = parseValueLine(text);
            parsed && parsed->name.compare(name, Qt::CaseInsensitive) == 0)
            existing = i;
    }
    const Line written {line.toUtf8(), line};
    if (existing >= 0) {
        lines[existing] = written;
    } else if (sectionEnd >= 0) {
        lines.insert(sectionEnd, written);
    } else {
        if (lines.isEmpty())
            lines.append(Line {kHeader.toUtf8(), kHeader});
        lines.append(Line {});
        lines.append(Line {section.toUtf8(), section});
        lines.append(written);
    }

    QByteArray content;
    for (const Line &entry : lines)
        content += entry.raw + '\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail();
    file.write(content);
    // The old file stays in place until commit succeeds, so a failure here leaves the former
    // values.
    if (!file.commit())
        fail();
}
