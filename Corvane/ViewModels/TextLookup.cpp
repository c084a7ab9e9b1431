/*
 * Gives QML localized texts, filled formats and byte sizes, converting loosely typed QVariant
 * arguments into the types the formatting functions take.
 */
#include "TextLookup.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

QString TextLookup::t(const QString &key) const
{
    return localizedText(key);
}

QString TextLookup::f(const QString &key, const QVariantList &args) const
{
    QList<FormatArg> converted;
    converted.reserve(args.size());
    for (const QVariant &arg : args) {
        switch (arg.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            converted << FormatArg(arg.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            converted << FormatArg(arg.toULongLong());
            break;
        case QMetaType::Double: {
            // QML numbers arrive as doubles; whole numbers fill integer specifiers.
            const double value = arg.toDouble();
            // 3.0 survives the trip through qint64 and is passed as the integer 3; 2.5 comes back
            // as 2, differs, and stays a double.
            if (value == double(qint64(value)))
                converted << FormatArg(qint64(value));
            else
                converted << FormatArg(value);
            break;
        }
        default:
            converted << FormatArg(arg.toString());
        }
    }
    return formatText(localizedText(key), converted);
}

QString TextLookup::bytes(double count) const
{
    // Negative counts become 0 because they have no unsigned value; fractions are cut off, so
    // 1536.9 gives 1536.
    return formatByteCount(count <= 0 ? 0 : quint64(count));
}
