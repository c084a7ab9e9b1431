/*
 * Finds the fonts a Qt Quick item tree shows, keeps them as JSON and, at a later start, makes
 * their engines by measuring them. Collecting reduces each font to the same few fields that the
 * file holds, so the list read at start can be compared with the one shown later, and keepShown()
 * rewrites the file only when they differ. Reading is all or nothing: one bad entry drops the
 * whole list.
 */
#include "Platform/Gui/StartupFonts.h"

#include "Platform/Gui/StartupFile.h"

#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QQuickItem>
#include <QThreadPool>

namespace {

constexpr int formatVersion = 1;
constexpr qsizetype maximumFamilyLength = 256;

// Only what chooses the engine, so that fonts read back compare equal to fonts collected.
QFont engineFont(const QFont &font)
{
    QFont plain(font.family());
    // pixelSize() is -1 for a font sized in points, so just one of the two sizes is carried over.
    if (font.pixelSize() > 0)
        plain.setPixelSize(font.pixelSize());
    else
        plain.setPointSizeF(font.pointSizeF());
    plain.setWeight(font.weight());
    plain.setItalic(font.italic());
    return plain;
}

// The index of a QFont "font" property of an item's class, -1 where it has none.
int fontProperty(const QMetaObject *meta)
{
    const int font = meta->indexOfProperty("font");
    // An item may declare a "font" of another type, so the type is checked as well as the name.
    return font >= 0 && meta->property(font).metaType() == QMetaType::fromType<QFont>() ? font : -1;
}

// Goes depth first, an item before its children. An invisible item ends its whole branch. Each
// call adds at most one font after checking the limit, so the list never grows past maximumFonts,
// and the linear search for duplicates stays short.
void collectFrom(const QQuickItem *item, QList<QFont> &fonts)
{
    if (!item->isVisible() || fonts.size() == StartupFonts::maximumFonts)
        return;
    const QMetaObject *meta = item->metaObject();
    if (const int property = fontProperty(meta); property >= 0) {
        const QFont font = engineFont(meta->property(property).read(item).value<QFont>());
        if (!fonts.contains(font))
            fonts.append(font);
    }
    for (const QQuickItem *child : item->childItems())
        collectFrom(child, fonts);
}

} // namespace

namespace StartupFonts {

QList<QFont> read(const QString &path, QString *error)
{
    const std::optional<QJsonObject> top = StartupFile::read(path, maximumFileBytes, formatVersion, error);
    if (!top)
        return {};
    const auto damaged = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return QList<QFont>{};
    };
    const QJsonValue list = top->value(QLatin1String("fonts"));
    if (!list.isArray())
        return damaged(QStringLiteral("no list of fonts"));
    const QJsonArray array = list.toArray();
    if (array.size() > maximumFonts)
        return damaged(QStringLiteral("more than %1 fonts").arg(maximumFonts));
    QList<QFont> fonts;
    for (const QJsonValue &value : array) {
        // An entry that is no object becomes an empty one and fails below for want of a family.
        const QJsonObject object = value.toObject();
        const QJsonValue family = object.value(QLatin1String("family"));
        const QJsonValue pixelSize = object.value(QLatin1String("pixelSize"));
        const QJsonValue pointSize = object.value(QLatin1String("pointSize"));
        const QJsonValue weight = object.value(QLatin1String("weight"));
        const QJsonValue italic = object.value(QLatin1String("italic"));
        // A pixelSize of 14 alone passes, and so does a pointSize of 10.5 alone; both together or
        // neither fail, as does a pixelSize of 10.5.
        const double points = pointSize.toDouble(-1);
        // Exactly one size: whole pixels, or points (which may be fractional).
        const bool sized = pixelSize.isUndefined()
                               ? pointSize.isDouble() && points > 0 && points <= maximumSize
                               : pointSize.isUndefined() && StartupFile::isWholeNumber(pixelSize, 1, maximumSize);
        const bool whole = family.isString() && !family.toString().isEmpty()
                           && family.toString().size() <= maximumFamilyLength && sized
                           && StartupFile::isWholeNumber(weight, 1, 1000) && italic.isBool();
        if (!whole)
            return damaged(QStringLiteral("a font without its family, size, weight or slant"));
        QFont font(family.toString());
        if (pixelSize.isUndefined())
            font.setPointSizeF(points);
        else
            font.setPixelSize(pixelSize.toInt());
        font.setWeight(QFont::Weight(weight.toInt()));
        font.setItalic(italic.toBool());
        fonts.append(font);
    }
    return fonts;
}

bool write(const QString &path, const QList<QFont> &fonts, QString *error)
{
    QJsonArray array;
    for (const QFont &font : fonts) {
        // Stops at the limit because read() refuses a longer list outright; the first fonts are
        // the ones kept.
        if (array.size() == maximumFonts)
            break;
        QJsonObject object{{QStringLiteral("family"), font.family()},
                           {QStringLiteral("weight"), font.weight()},
                           {QStringLiteral("italic"), font.italic()}};
        if (font.pixelSize() > 0)
            object.insert(QStringLiteral("pixelSize"), font.pixelSize());
        else
            object.insert(QStringLiteral("pointSize"), font.pointSizeF());
        array.append(object);
    }
    return StartupFile::write(path, QJsonObject{{QStringLiteral("fonts"), array}}, formatVersion, error);
}

QList<QFont> collect(const QQuickItem *root)
{
    QList<QFont> fonts;
    if (root)
        collectFrom(root, fonts);
    return fonts;
}

void prepare(const QList<QFont> &fonts, const std::function<bool()> &more)
{
    for (const QFont &font : fonts) {
        // Without `more` nothing stops the loop; otherwise a false answer leaves the remaining
        // fonts unmade.
        if (more && !more())
            return;
        // Measuring makes the engine: the font configuration's match, the face, its metrics.
        (void)QFontMetricsF(font).height();
    }
}

void keepShown(const QString &path, const QQuickItem *root, const QList<QFont> &kept)
{
    // The items are read here, on the caller's thread, and the pool gets only copies of the path
    // and the list. The order of the fonts counts in the comparison too. The result of the write
    // is dropped, since a failed one only leaves more work to the next start.
    QList<QFont> shown = collect(root);
    if (shown != kept)
        QThreadPool::globalInstance()->start([path, shown = std::move(shown)] { write(path, shown); });
}

QString defaultPath()
{
    return StartupFile::defaultPath(QStringLiteral("startup-fonts.json"));
}

} // namespace StartupFonts
