/*
 * Keeps the settings of one registry key in an export file, reads them all at once and writes them
 * in batches. open moves an oversized file out of the way, creates a missing one if asked, and
 * sets the flag that values and write depend on. Both of these load the file through readLines and
 * parseValueLine, so they agree on what counts as a value. write changes the entries in memory
 * while it holds the lock file, then replaces the file once, so a batch lands whole or not at all.
 */
#include "settings/regfilekey.h"

#include <QDateTime>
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
// quote); leaves `pos` after the closing quote. Only a backslash or a quote
// is escaped: any other escape makes the text unreadable, so its line is
// kept as it stands instead of being taken for another name.
std::optional<QString> readQuoted(const QString &line, qsizetype &pos)
{
    if (pos >= line.size() || line[pos] != u'"')
        return std::nullopt;
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line[pos];
        if (c == u'\\') {
            if (pos + 1 >= line.size() || (line[pos + 1] != u'\\' && line[pos + 1] != u'"'))
                return std::nullopt;
            out += line[++pos];
        } else if (c == u'"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    // The line ended before a closing quote.
    return std::nullopt;
}

// Turns comma-separated hex digits into bytes. No data is a valid empty value, but one bad part,
// empty or longer than two characters, refuses the whole list rather than give shortened data.
std::optional<QByteArray> readHexBytes(QStringView text)
{
    QByteArray bytes;
    // The backslashes are left over from joined lines. simplified turns tabs into spaces, so
    // removing spaces afterwards clears both.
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
    // Two bytes make one character; an odd byte at the end is passed over.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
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
    // Through uchar the byte 0xff prints as ff; a negative char would give eight digits.
    for (const char b : bytes)
        parts << QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0'));
    return parts.join(u',');
}

// Reads the quoted name, then lets the start of the data choose the type: a quote, dword: or a hex
// form. nullopt means the line is no readable value; values skips it and write keeps it as it
// stands.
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
        // Stops within the line, since the trimmed data is known to begin with a quote.
        while (line[p].isSpace())
            ++p;
        const auto text = readQuoted(line, p);
        // Anything but blanks after the closing quote makes the line unreadable.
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
        // A shorter number is refused as well: dword:0000000a is 10, dword:a is no value.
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
        // valueLine writes strings with control characters in this form, so they come back as
        // plain strings.
        parsed.value.kind = SettingValue::Kind::String;
        parsed.value.text = utf16Text(*bytes);
    } else if (type == u"hex" || (type.startsWith(u"hex(") && type.endsWith(u')'))) {
        // Known by name alone, without its data; that is enough for write to replace the line.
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

// A quote or an opening bracket is not in the allowed set, so a new value or a section header ends
// the wrapped data. So does an empty line.
bool continuesHex(const QString &line)
{
    const QString text = line.trimmed();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isHexListChar);
}

QString escapedName(const QString &name)
{
    QString out = name;
    // Backslashes go first, or those added before quotes would be doubled in turn. The result
    // holds just the two escapes that readQuoted accepts.
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + out + u'"';
}

bool tooLarge(const QString &path)
{
    // A missing file has size 0 here, so it does not count as too large.
    return QFileInfo(path).size() > RegFileKey::kLargestFile;
}

// Beside the file, under a name no other file has: its time, then a number.
QString asideName(const QString &path)
{
    const QString stem = path + QStringLiteral(".too-large-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem;
    // exists follows a link and is false when its target is gone, so links are asked about
    // separately. A taken name gets -2, then -3 and so on.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = stem + QStringLiteral("-%1").arg(n);
    return name;
}

// The line a written value takes.
QString valueLine(const SettingWrites::Entry &entry)
{
    // Numbers take eight padded digits, as parseValueLine demands; the other kinds are written
    // from their text.
    if (entry.value.kind == SettingValue::Kind::DWord)
        return escapedName(entry.name)
            + QStringLiteral("=dword:%1").arg(entry.value.number, 8, 16, QLatin1Char('0'));
    const QString &text = entry.value.text;
    const bool plain
        = std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    if (plain)
        return escapedName(entry.name) + u'=' + escapedName(text);
    // Control characters have no escape in the quoted form: keep them as
    // UTF-16 text, which reads back as the same string.
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return escapedName(entry.name) + QStringLiteral("=hex(1):") + hexList(bytes);
}

} // namespace

RegFileKey::RegFileKey(QString filePath, QString keyName, std::chrono::milliseconds lockWait)
    : path(std::move(filePath)), keyName(std::move(keyName)), lockWait(lockWait)
{
}

// Keeps one notice, called with the new path after an oversized file has been moved; a later call
// replaces it.
void RegFileKey::onSetAside(std::function<void(const QString &aside)> notice)
{
    setAsideNotice = std::move(notice);
}

bool RegFileKey::fileUsable() const
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable() && info.isWritable();
}

// Returns true once no oversized file stands at the path, whether there was none or it was moved,
// and false if the lock or the rename fails. The first size check needs no lock, so opening a file
// of normal size does not wait here.
bool RegFileKey::setAsideIfTooLarge()
{
    if (!tooLarge(path))
        return true;
    // Declared outside the block, whose end releases the lock: the notice then runs without
    // holding up other writers.
    QString aside;
    {
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(lockWait))
            return false;
        // Another copy of the program may have set it aside meanwhile.
        if (!tooLarge(path))
            return true;
        aside = asideName(path);
        // rename does not overwrite an existing file, so a name taken at the last moment makes it
        // fail.
        if (!QFile::rename(path, aside))
            return false;
    }
    if (setAsideNotice)
        setAsideNotice(aside);
    return true;
}

bool RegFileKey::open(bool create)
{
    // Reading and rewriting such a file would cost every operation seconds;
    // the program never writes one that large.
    opened = false;
    if (!setAsideIfTooLarge())
        return false;
    // After a file was set aside the path is empty, so this fails and, with create, a fresh file
    // is made below.
    opened = fileUsable();
    if (opened || !create)
        return opened;
    // What still exists here is unusable, for example read-only, and is not overwritten.
    if (QFileInfo::exists(path) || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWait))
        return false;
    // Another copy may have created the file while this one waited for the lock; its content is
    // then kept.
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
    // Even an empty file splits into one empty part, so last() has something to return, and the
    // list of lines ends up empty.
    QList<QByteArray> physical = file.readAll().split('\n');
    if (physical.last().isEmpty())
        physical.removeLast(); // the break that ends the last line
    QList<Line> lines;
    for (const QByteArray &raw : physical) {
        QString text = QString::fromUtf8(raw.endsWith('\r') ? raw.chopped(1) : raw);
        if (!lines.isEmpty() && wrapsOn(lines.last().text) && continuesHex(text)) {
            // The inner line break is put back, so an untouched wrapped value is written out just
            // as it was read.
            lines.last().raw += '\n' + raw;
            lines.last().text += text.trimmed();
        } else {
            lines.append(Line {raw, std::move(text)});
        }
    }
    return lines;
}

SettingValues RegFileKey::values() const
{
    SettingValues found;
    if (!opened)
        return found;
    bool inKey = false;
    for (const Line &entry : readLines()) {
        const QString &line = entry.text;
        if (isSection(line)) {
            // Case is ignored, but the header must match in full, so values of subkeys are left
            // out.
            inKey = line.compare(u'[' + keyName + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        if (auto parsed = parseValueLine(line))
            found.set(parsed->name, std::move(parsed->value));
    }
    return found;
}

void RegFileKey::write(const SettingWrites &writes)
{
    // Throws in every case, so the code after a call to it is not reached. It names the first
    // value of the batch, or none if the batch is empty.
    const auto fail = [&writes]() {
        const QString name = writes.entries().isEmpty() ? QString() : writes.entries()[0].name;
        throw SettingsError(
            QStringLiteral("Не удалось записать значение \"%1\" в реестр").arg(name).toStdString());
    };
    if (!opened)
        fail();
    // Nothing to write: the file is neither locked nor replaced. A key that is not open has
    // already thrown.
    if (writes.entries().isEmpty())
        return;
    // Taken before the file is read and held to the end, so changes committed by another writer
    // are in the lines edited here.
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWait))
        fail();

    QList<Line> lines = readLines();
    const QString section = u'[' + keyName + u']';
    QHash<QString, qsizetype> existing; // case-folded name: its last line in the key
    // One past the key's last line that is not empty, which keeps the blank lines before the next
    // section below new values. It stays -1 if the key has no section.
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
        // insert replaces an earlier index, so of duplicate lines the last is the one rewritten.
        if (const auto parsed = parseValueLine(text))
            existing.insert(parsed->name.toCaseFolded(), i);
    }
    // The section is missing: it is added at the end after a blank line, and new values follow its
    // header.
    if (sectionEnd < 0) {
        if (lines.isEmpty())
            lines.append(Line {kHeader.toUtf8(), kHeader});
        lines.append(Line {});
        lines.append(Line {section.toUtf8(), section});
        sectionEnd = lines.size();
    }
    // Every value's line lies before the section's end, so a new one put
    // there moves none of them.
    for (const SettingWrites::Entry &entry : writes.entries()) {
        const QString text = valueLine(entry);
        const Line written {text.toUtf8(), text};
        const QString folded = entry.name.toCaseFolded();
        if (const auto at = existing.constFind(folded); at != existing.cend()) {
            // Replaces the whole entry; a value that was wrapped over several lines becomes one
            // line.
            lines[*at] = written;
        } else {
            lines.insert(sectionEnd, written);
            // Noting the new line lets a later entry of the same name in this batch replace it
            // instead of adding a second. The end moves on by one, so new values keep their order:
            // with the end at 4, the first goes to 4 and the next to 5.
            existing.insert(folded, sectionEnd++);
        }
    }

    // Entries not replaced go back from their raw bytes, carriage returns included.
    QByteArray content;
    for (const Line &entry : lines)
        content += entry.raw + '\n';
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail();
    file.write(content);
    // The new content takes the file's place here; if that fails, the old file remains and the
    // caller gets the exception.
    if (!file.commit())
        fail();
}
