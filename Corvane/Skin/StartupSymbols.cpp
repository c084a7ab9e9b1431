/*
 * Keeps a list of symbol drawings in a versioned JSON file between runs. Reading is all or
 * nothing: one malformed entry rejects the whole list. Writing uses the same keys, array orders
 * and count limit that reading checks, so the two functions must change together. keepDrawn writes
 * from a pool thread, and only when the drawings differ from those kept.
 */
#include "Skin/StartupSymbols.h"

#include "Platform/Gui/StartupFile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThreadPool>

#include <cmath>

namespace {

constexpr int formatVersion = 1;

// Item sides may be fractions, above zero and up to maximumSide inclusive. A value that is no
// number becomes -1 and fails.
bool isSide(const QJsonValue &value)
{
    const double side = value.toDouble(-1);
    return value.isDouble() && side > 0 && side <= StartupSymbols::maximumSide;
}

bool isDeviceSide(const QJsonValue &value)
{
    return StartupFile::isWholeNumber(value, 1, StartupSymbols::maximumSide);
}

bool isFinite(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

} // namespace

namespace StartupSymbols {

QList<SkinSymbol::Drawing> read(const QString &path, QString *error)
{
    const std::optional<QJsonObject> top = StartupFile::read(path, maximumFileBytes, formatVersion, error);
    // An empty list is also what a valid file without drawings gives, so only the error text tells
    // the two apart.
    if (!top)
        return {};
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return QList<SkinSymbol::Drawing>{};
    };
    const QJsonValue list = top->value(QLatin1String("drawings"));
    if (!list.isArray())
        return damaged(QStringLiteral("no list of drawings"));
    const QJsonArray array = list.toArray();
    if (array.size() > SkinSymbol::maximumRecorded)
        return damaged(QStringLiteral("more than %1 drawings").arg(SkinSymbol::maximumRecorded));
    QList<SkinSymbol::Drawing> drawings;
    for (const QJsonValue &value : array) {
        // A value of the wrong type turns into an empty object or array here, so the single check
        // below catches it.
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue color = object.value(QLatin1String("color"));
        const QJsonArray item = object.value(QLatin1String("item")).toArray();
        const QJsonArray device = object.value(QLatin1String("device")).toArray();
        const QJsonValue hints = object.value(QLatin1String("hints"));
        const QJsonArray transform = object.value(QLatin1String("transform")).toArray();
        // The size tests come before the indexing they guard, as && stops at the first failure.
        const bool whole = name.isString() && !name.toString().isEmpty()
                           && StartupFile::isWholeNumber(color, 0, 0xffffffffu) && item.size() == 2 && isSide(item[0])
                           && isSide(item[1]) && device.size() == 2 && isDeviceSide(device[0])
                           && isDeviceSide(device[1]) && StartupFile::isWholeNumber(hints, 0, 0xff)
                           && transform.size() == 4 && std::all_of(transform.begin(), transform.end(), isFinite);
        if (!whole)
            return damaged(QStringLiteral("a drawing without its name, colour, sizes, hints or scale"));
        // The colour goes through double because an opaque one exceeds int: 0xff000000 is
        // 4278190080, above 2147483647. The transform order is scaleX, scaleY, dx, dy, as in
        // write.
        drawings.append({name.toString(), QRgb(color.toDouble()), QSizeF(item[0].toDouble(), item[1].toDouble()),
                         QSize(device[0].toInt(), device[1].toInt()), hints.toInt(), transform[0].toDouble(),
                         transform[1].toDouble(), transform[2].toDouble(), transform[3].toDouble()});
    }
    return drawings;
}

bool write(const QString &path, const QList<SkinSymbol::Drawing> &drawings, QString *error)
{
    QJsonArray array;
    for (const SkinSymbol::Drawing &drawing : drawings) {
        // Drawings past the limit are dropped from the end, since read would refuse a longer list
        // altogether.
        if (array.size() == SkinSymbol::maximumRecorded)
            break;
        // As a signed int an opaque colour would be negative, which read rejects; a double holds
        // all 32 bits exactly.
        array.append(
            QJsonObject{{QStringLiteral("name"), drawing.name},
                        {QStringLiteral("color"), double(drawing.color)},
                        {QStringLiteral("item"), QJsonArray{drawing.itemSize.width(), drawing.itemSize.height()}},
                        {QStringLiteral("device"), QJsonArray{drawing.deviceSize.width(), drawing.deviceSize.height()}},
                        {QStringLiteral("hints"), drawing.hints},
                        {QStringLiteral("transform"),
                         QJsonArray{drawing.scaleX, drawing.scaleY, drawing.dx, drawing.dy}}});
    }
    return StartupFile::write(path, QJsonObject{{QStringLiteral("drawings"), array}}, formatVersion, error);
}

void keepDrawn(const QString &path, const QList<SkinSymbol::Drawing> &kept)
{
    QList<SkinSymbol::Drawing> drawn = SkinSymbol::takeDrawings();
    // List equality counts order too, so the same drawings in another order are written again. The
    // job owns its path and list, as it may run after this function has returned, and it drops the
    // result of write.
    if (drawn != kept)
        QThreadPool::globalInstance()->start([path, drawn = std::move(drawn)] { write(path, drawn); });
}

QString defaultPath()
{
    return StartupFile::defaultPath(QStringLiteral("startup-symbols.json"));
}

} // namespace StartupSymbols
