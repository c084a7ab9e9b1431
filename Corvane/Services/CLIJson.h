/*
 * Turns tool output into checked values in two steps: parseObject() yields the top-level object,
 * then a Reader takes typed fields out of it and notes in `ok` whether something was wrong. The
 * Reader never sets `ok` back to true, so use a fresh one per envelope and test it after the last
 * read. An empty result alone does not tell an absent key from a wrong type. The two free
 * functions at the end refine values already read and leave `ok` alone.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <optional>

// Strict reading of the package managers' JSON: a missing key or null is absent, a present
// value of the wrong type clears `ok` (the whole envelope fails), unknown keys are ignored.
namespace CLIJson {

// Fields are read by key, so a top-level array gives nothing, just as bytes that do not parse.
inline std::optional<QJsonObject> parseObject(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

struct Reader
{
    bool ok = true;

    static bool absent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

    std::optional<QString> text(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        if (!value.isString()) {
            ok = false;
            return std::nullopt;
        }
        return value.toString();
    }
    // Here an absent key also clears `ok`. The empty string returned then lets the caller go on
    // filling its record and check once at the end; a key that is present with an empty string
    // passes.
    std::optional<QString> requiredText(const QJsonObject &object, const char *key)
    {
        auto value = text(object, key);
        if (!value)
            ok = false;
        return value.value_or(QString());
    }
    std::optional<double> number(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        if (!value.isDouble()) {
            ok = false;
            return std::nullopt;
        }
        return value.toDouble();
    }
    std::optional<bool> boolean(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        if (!value.isBool()) {
            ok = false;
            return std::nullopt;
        }
        return value.toBool();
    }
    std::optional<QJsonObject> object(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        if (!value.isObject()) {
            ok = false;
            return std::nullopt;
        }
        return value.toObject();
    }
    std::optional<QJsonArray> array(const QJsonObject &object, const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (absent(value))
            return std::nullopt;
        if (!value.isArray()) {
            ok = false;
            return std::nullopt;
        }
        return value.toArray();
    }
    std::optional<QJsonArray> requiredArray(const QJsonObject &from, const char *key)
    {
        auto value = array(from, key);
        if (!value)
            ok = false;
        return value.value_or(QJsonArray());
    }
    std::optional<QStringList> textArray(const QJsonObject &from, const char *key)
    {
        const auto values = array(from, key);
        if (!values)
            return std::nullopt;
        QStringList texts;
        // One element that is not a string, null included, drops the whole list: ["a", 1] gives
        // nothing and clears `ok`. An empty array gives an empty list, not an absent one.
        for (const QJsonValue &value : *values) {
            if (!value.isString()) {
                ok = false;
                return std::nullopt;
            }
            texts.append(value.toString());
        }
        return texts;
    }
};

// A home page text that is not blank and reads as a URL.
inline std::optional<QUrl> homepageUrl(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    // Strict mode rejects malformed text that the default mode would try to repair.
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// Seconds since 1970 as a date; nothing for values no date can hold.
inline std::optional<QDateTime> dateFromSeconds(double seconds)
{
    // Finiteness is tested first because a comparison with NaN is false and would let it through.
    // The bound, about 7900 years either side of 1970, keeps the product at 2.5e14 ms, well inside
    // qint64.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 2.5e11)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

} // namespace CLIJson
