/*
 * Turns the facts of a file and the optional metadata of a photo into Russian text, either as
 * groups of named rows or as one line. Small helpers format the numbers, sizes, times and signs,
 * and both results draw on them. What is absent drops out in steps: an optional without a value is
 * not formatted, an empty string makes no row, and a group without rows is not returned. Without
 * metadata only the file and picture groups can have rows.
 */
#include "browser/photoproperties.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {
// One fixed locale, so the decimal comma does not depend on the system's settings.
const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// Up to `decimals` places, trailing zeros dropped: "2,8", "24", "0,33".
QString number(double value, int decimals)
{
    QString text = russian().toString(value, 'f', decimals);
    // Zeros are cut only behind a decimal point, or a whole number such as 100 would become 1. The
    // value 24 with one place goes from "24,0" to "24," and then to "24".
    if (decimals > 0 && text.contains(russian().decimalPoint())) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(russian().decimalPoint()))
            text.chop(1);
    }
    return text;
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

QString bytesText(qint64 bytes)
{
    const QString exact = russian().toString(bytes) + QStringLiteral(" байт");
    if (bytes < 1024)
        return exact;
    // The exact count stays in front and the rounded one follows: 1536 bytes add "(1,5 КБ)" and
    // 1572864 add "(1,5 МБ)". Below 1024 the count stands alone.
    const bool mega = bytes >= 1024 * 1024;
    const double amount = double(bytes) / (mega ? 1024.0 * 1024.0 : 1024.0);
    return exact + QStringLiteral(" (") + number(amount, 1)
        + (mega ? QStringLiteral(" МБ)") : QStringLiteral(" КБ)"));
}

QString timeText(const QDateTime &time)
{
    QString text = time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The offset is written only when the time carries one; another time gets no zone, rather than
    // a guessed one.
    if (time.timeSpec() == Qt::OffsetFromUTC) {
        const int minutes = time.offsetFromUtc() / 60;
        // The sign is taken from the whole offset and the digits from its absolute value. For -30
        // minutes the hours come to 0, which alone would lose the minus; this gives "−00:30".
        text += QStringLiteral(" (UTC") + (minutes < 0 ? u'−' : u'+')
            + QStringLiteral("%1:%2)")
                  .arg(std::abs(minutes) / 60, 2, 10, QLatin1Char('0'))
                  .arg(std::abs(minutes) % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

QString orientationText(int orientation)
{
    static const char *const kWords[]
        = {"как записан", "отражён слева направо", "повёрнут на 180°", "отражён сверху вниз",
            "отражён и повёрнут на 90° против часовой", "повёрнут на 90° по часовой",
            "отражён и повёрнут на 90° по часовой", "повёрнут на 90° против часовой"};
    // Only 1 to 8 have words, found at index orientation - 1: 6 gives "6 — повёрнут на 90° по
    // часовой". A number outside that range, such as 0, is shown bare and never reaches the table.
    if (orientation < 1 || orientation > 8)
        return QString::number(orientation);
    return QString::number(orientation) + QStringLiteral(" — ")
        + QString::fromUtf8(kWords[orientation - 1]);
}

// The number is formatted before its sign is chosen, so a value that rounds to zero gets none:
// -0.001 with two places is "0", while -0.33 is "−0,33".
QString signedNumber(double value, int decimals)
{
    const QString text = number(std::abs(value), decimals);
    if (text == QStringLiteral("0"))
        return text;
    return (value < 0 ? QStringLiteral("−") : QStringLiteral("+")) + text;
}

// Drops a row with an empty value, so callers can pass text fields without testing them.
void add(PropertyGroup &group, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        group.rows.append({name, value});
}

// With one of the two names missing the other is used; with both missing the result is empty,
// which photoInfoLine tests for.
QString cameraText(const PhotoInfo &info)
{
    // Many makers repeat their name in the model: "Canon" "Canon EOS R5".
    if (info.model.startsWith(info.make, Qt::CaseInsensitive) || info.make.isEmpty())
        return info.model;
    return info.model.isEmpty() ? info.make : info.make + u' ' + info.model;
}
} // namespace

QList<PropertyGroup> photoProperties(
    const ShownFileFacts &file, const std::optional<PhotoInfo> &info)
{
    const QFileInfo place(file.path);
    PropertyGroup fileGroup {QStringLiteral("Файл"), {}};
    add(fileGroup, QStringLiteral("Имя"), place.fileName());
    add(fileGroup, QStringLiteral("Папка"), place.absolutePath());
    add(fileGroup, QStringLiteral("Размер"), bytesText(file.bytes));
    if (file.modified.isValid())
        add(fileGroup, QStringLiteral("Изменён"), timeText(file.modified));

    PropertyGroup picture {QStringLiteral("Снимок"), {}};
    PropertyGroup camera {QStringLiteral("Камера"), {}};
    PropertyGroup shot {QStringLiteral("Съёмка"), {}};
    PropertyGroup where {QStringLiteral("Место"), {}};
    // The stored and the shown size are separate rows because turning a photo upright swaps its
    // sides: 4000 × 3000 in the file can be 3000 × 4000 on view.
    if (info && info->pixelSize)
        add(picture, QStringLiteral("Размер в файле"), sizeText(*info->pixelSize));
    if (!file.shownSize.isEmpty())
        add(picture, QStringLiteral("Размер при показе"), sizeText(file.shownSize));
    add(picture, QStringLiteral("Формат"), file.format);
    if (info) {
        add(picture, QStringLiteral("Цветовой профиль"), info->colorProfile);
        if (info->orientation)
            add(picture, QStringLiteral("Ориентация"), orientationText(*info->orientation));

        add(camera, QStringLiteral("Производитель"), info->make);
        add(camera, QStringLiteral("Модель"), info->model);
        add(camera, QStringLiteral("Объектив"), info->lens);
        add(camera, QStringLiteral("Серийный номер"), info->serialNumber);

        if (info->dateTaken)
            add(shot, QStringLiteral("Дата съёмки"), timeText(*info->dateTaken));
        add(shot, QStringLiteral("Выдержка"), info->exposureText);
        if (info->fNumber)
            add(shot, QStringLiteral("Диафрагма"),
                QStringLiteral("f/") + number(*info->fNumber, 1));
        if (info->iso)
            add(shot, QStringLiteral("ISO"), QString::number(*info->iso));
        // Focal lengths of 50 and 75 give "50 мм (75 мм в пересчёте на 35 мм)". When only the 35
        // mm equivalent is known it forms the row by itself.
        if (info->focalLength) {
            QString focal = number(*info->focalLength, 1) + QStringLiteral(" мм");
            if (info->focalLength35mm)
                focal
                    += QStringLiteral(" (%1 мм в пересчёте на 35 мм)").arg(*info->focalLength35mm);
            add(shot, QStringLiteral("Фокусное расстояние"), focal);
        } else if (info->focalLength35mm) {
            add(shot, QStringLiteral("Фокусное расстояние"),
                QStringLiteral("%1 мм в пересчёте на 35 мм").arg(*info->focalLength35mm));
        }
        if (info->exposureBias)
            add(shot, QStringLiteral("Экспокоррекция"),
                signedNumber(*info->exposureBias, 2) + QStringLiteral(" EV"));
        add(shot, QStringLiteral("Вспышка"), info->flash);
        add(shot, QStringLiteral("Баланс белого"), info->whiteBalance);
        add(shot, QStringLiteral("Замер экспозиции"), info->meteringMode);

        // The test is for presence, not for the value, so a latitude of 0 still gets its row,
        // "0°". South and west keep their minus.
        if (info->latitude)
            add(where, QStringLiteral("Широта"), number(*info->latitude, 6) + u'°');
        if (info->longitude)
            add(where, QStringLiteral("Долгота"), number(*info->longitude, 6) + u'°');
        if (info->altitude)
            add(where, QStringLiteral("Высота"), number(*info->altitude, 1) + QStringLiteral(" м"));
    }
    QList<PropertyGroup> groups;
    // The order here is the order of the result. The loop goes over pointers because the elements
    // of a braced list are const, and groups listed by value could not be moved out.
    for (PropertyGroup *group : {&fileGroup, &picture, &camera, &shot, &where}) {
        if (!group->rows.isEmpty())
            groups.append(std::move(*group));
    }
    return groups;
}

QString photoInfoLine(const PhotoInfo &info)
{
    QStringList parts;
    if (info.dateTaken)
        parts << info.dateTaken->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    if (const QString camera = cameraText(info); !camera.isEmpty())
        parts << camera;
    // The exposure values form a single part with spaces between them, such as "f/2,8 ISO 100 50
    // мм", while date, camera and exposure are set apart by dots.
    QStringList exposure;
    if (!info.exposureText.isEmpty())
        exposure << info.exposureText;
    if (info.fNumber)
        exposure << QStringLiteral("f/") + number(*info.fNumber, 1);
    if (info.iso)
        exposure << QStringLiteral("ISO %1").arg(*info.iso);
    if (info.focalLength)
        exposure << number(*info.focalLength, 1) + QStringLiteral(" мм");
    if (!exposure.isEmpty())
        parts << exposure.join(u' ');
    return parts.join(QStringLiteral("  ·  "));
}
