/*
 * Reads, checks and writes the JSON rule table, and tests paths against a rule's excludes. load()
 * takes over a read-ahead of the same path if there is one, else it reads directly; both ways end
 * in readTable(), which turns file, decoding and empty-table failures into a LoadError. decode()
 * gives each row its own ObjectReader, which keeps its first error and then returns defaults, so
 * one check per row is enough. The waiting read-ahead entries are shared between threads under a
 * mutex, which load() releases before it reads.
 */
#include "Models/RuleCatalog.h"

#include "Foundation/Background.h"
#include "Platform/FileIO.h"
#include "Foundation/JsonValues.h"
#include "Platform/Paths.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <mutex>

namespace {

// The shipped table is well under a megabyte.
constexpr qint64 maximumFileBytes = 64 * 1024 * 1024;

// Looks the format up, then fills its placeholders.
QString localized(const char *format, const QStringList &args = {})
{
    QList<FormatArg> values;
    for (const QString &arg : args)
        values.append(arg);
    return formatText(localizedText(QString::fromUtf8(format)), values);
}

// Lists the accepted texts for the message on an unknown value; for DeleteMode these are "trash"
// and "permanent".
template <typename E>
QString caseList()
{
    QStringList names;
    for (const auto value : allCases<E>())
        names << rawValue(value);
    return names.join(localized("、"));
}

// Decodes the keys of one JSON object; the first failure is kept as a description.
class ObjectReader
{
public:
    // Keeps a reference to the object, so the object must outlive the reader and a temporary must
    // not be passed.
    ObjectReader(const QJsonObject &object, QString where) : m_object(object), m_where(std::move(where)) { }

    bool failed() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }

    // An empty result may be a real empty string or a failure; only failed() tells them apart.
    QString string(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return {};
        if (!value.isString()) {
            wrongType(key, "字符串");
            return QString();
        }
        return value.toString();
    }

    // A missing key and an explicit null both give nullopt without an error. It looks the key up
    // itself because required() would record the missing key as a failure.
    std::optional<QString> optionalString(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (failed() || value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString()) {
            wrongType(key, "字符串或 null");
            return std::nullopt;
        }
        return value.toString();
    }

    qint64 integer(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return 0;
        const auto number = JsonValues::integer(value);
        if (!number) {
            wrongType(key, "整数");
            return 0;
        }
        return *number;
    }

    std::optional<qint64> optionalInteger(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (failed() || value.isUndefined() || value.isNull())
            return std::nullopt;
        const auto number = JsonValues::integer(value);
        if (!number) {
            wrongType(key, "整数或 null");
            return std::nullopt;
        }
        return number;
    }

    bool boolean(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return false;
        if (!value.isBool()) {
            wrongType(key, "布尔值（true 或 false）");
            return false;
        }
        return value.toBool();
    }

    // One entry of another type fails the whole list. The message counts from 1, so a bad entry at
    // index 0 is reported as item 1.
    QStringList stringList(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return {};
        if (!value.isArray()) {
            wrongType(key, "字符串数组");
            return QStringList();
        }
        QStringList out;
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString()) {
                m_error =
                    localized("%@的“%@”第 %@ 项应为字符串。", {m_where, QLatin1String(key), QString::number(i + 1)});
                return {};
            }
            out << array.at(i).toString();
        }
        return out;
    }

    // Tells a value that is no string from a string that names no case. The E{} returned on
    // failure is a placeholder and must not be used.
    template <typename E>
    E enumeration(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return E{};
        if (!value.isString()) {
            wrongType(key, "字符串");
            return E{};
        }
        const auto parsed = fromRawValue<E>(value.toString());
        if (!parsed) {
            m_error = localized("%@的“%@”取值“%@”无法识别，可选值：%@。",
                                {m_where, QLatin1String(key), value.toString(), caseList<E>()});
            return E{};
        }
        return *parsed;
    }

    // Checks only that the value is an array; its elements are left to the caller.
    QJsonArray array(const char *key)
    {
        const QJsonValue value = required(key);
        if (failed())
            return {};
        if (!value.isArray()) {
            wrongType(key, "数组");
            return QJsonArray();
        }
        return value.toArray();
    }

private:
    QJsonValue required(const char *key)
    {
        // Looking nothing up after a failure keeps the first message, the one closest to the
        // cause.
        if (failed())
            return {};
        // An explicit null is not undefined, so it passes here and the caller's type check reports
        // it as a wrong type.
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined())
            m_error = localized("%@缺少键“%@”。", {m_where, QLatin1String(key)});
        return value;
    }

    void wrongType(const char *key, const char *expected)
    {
        // Replaces any stored error, so callers test failed() before they get here.
        m_error = localized("%@的“%@”应为%@。", {m_where, QLatin1String(key), localized(expected)});
    }

    const QJsonObject &m_object;
    QString m_where;
    std::optional<QString> m_error;
};

// Reads the id directly, since this text is needed to construct the row's reader and a bad id must
// not fail yet. Index 0 with id "a" gives rule 1 and "a"; without a usable id only the number is
// shown.
QString ruleLocation(qsizetype index, const QJsonObject &object)
{
    const QString number = QString::number(index + 1);
    const QJsonValue id = object.value(QLatin1String("id"));
    if (id.isString() && !id.toString().isEmpty())
        return localized("第 %@ 条规则（%@）", {number, id.toString()});
    return localized("第 %@ 条规则", {number});
}

} // namespace

bool ScanRule::isExcluded(const QString &candidatePath, const QString &homePath) const
{
    if (excludes.isEmpty())
        return false;
    const QString candidate = Paths::standardize(candidatePath);
    QString home = homePath;
    // Dropping final slashes keeps the joined path free of doubled ones: "/home/a/" and "~/x" give
    // "/home/a/x". A lone "/" stays.
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    for (const QString &pattern : excludes) {
        QString expanded;
        if (pattern == QLatin1String("~"))
            expanded = home;
        else if (pattern.startsWith(QLatin1String("~/")))
            expanded = home + QLatin1Char('/') + pattern.mid(2);
        else
            expanded = pattern;

        // A plain text prefix ignores folder borders: "/a/b*" covers "/a/bc" as well as "/a/b/c".
        if (expanded.endsWith(QLatin1Char('*'))) {
            if (candidate.startsWith(QStringView(expanded).chopped(1)))
                return true;
            continue;
        }
        if (candidate == expanded)
            return true;
        // The character after the match must be a slash, so "/a/b" covers "/a/b/c" but not
        // "/a/bc".
        if (candidate.size() > expanded.size() && candidate.startsWith(expanded)
            && candidate.at(expanded.size()) == QLatin1Char('/'))
            return true;
    }
    return false;
}

// The keys must stay the same as those decode() asks for, or a written table can't be read back.
QJsonObject ScanRule::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("category"), enumToJson(category)},
        {QStringLiteral("risk"), enumToJson(risk)},
        {QStringLiteral("requires"), enumToJson(requirement)},
        {QStringLiteral("includes"), QJsonArray::fromStringList(includes)},
        {QStringLiteral("excludes"), QJsonArray::fromStringList(excludes)},
        {QStringLiteral("deleteMode"), enumToJson(deleteMode)},
        {QStringLiteral("reason"), reason},
        {QStringLiteral("defaultEnabled"), defaultEnabled},
    };
    // decode() reads a missing key as nullopt, so leaving it out survives a round trip.
    if (minAgeDays)
        object.insert(QStringLiteral("minAgeDays"), *minAgeDays);
    if (consequence)
        object.insert(QStringLiteral("consequence"), *consequence);
    return object;
}

// Mixes in the same members that the defaulted operator== compares.
size_t qHash(const ScanRule &rule, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, rule.id);
    seed = combine(seed, rule.title);
    seed = combine(seed, rule.category);
    seed = combine(seed, rule.risk);
    seed = combine(seed, rule.requirement);
    seed = combine(seed, rule.includes);
    seed = combine(seed, rule.excludes);
    // Hashing presence apart from the value keeps "no minimum age" distinct from an age of 0.
    seed = combine(seed, rule.minAgeDays.has_value());
    seed = combine(seed, rule.minAgeDays.value_or(0));
    seed = combine(seed, rule.deleteMode);
    seed = combine(seed, rule.reason);
    seed = combine(seed, rule.consequence.has_value());
    seed = combine(seed, rule.consequence.value_or(QString()));
    seed = combine(seed, rule.defaultEnabled);
    return seed;
}

QString RuleCatalog::LoadError::description() const
{
    // The sentence is translated at each call, while m_underlying keeps the language in use when
    // the error was made.
    switch (m_kind) {
    case Kind::missingResource:
        return localized("未找到 Rules.json，规则表没有打进 App。");
    case Kind::decoding:
        return localized("规则表解析失败：%@", {m_underlying});
    case Kind::empty:
        return localized("规则表为空。");
    }
    return {};
}

namespace {

using LoadError = RuleCatalog::LoadError;
using LoadResult = Expected<RuleCatalog, LoadError>;

LoadResult readTable(const QString &path)
{
    const auto data = FileIO::readAll(path, maximumFileBytes);
    if (!data) {
        const PlatformError &error = data.error();
        // Only a file that does not exist counts as missing; other read failures become decoding
        // errors with their reason.
        if (error.domain == QLatin1String(ErrorDomain::cocoa) && error.code == CocoaError::fileReadNoSuchFile)
            return Unexpected{LoadError::missingResource()};
        // Takes the debug description first, then the underlying error's text, and the general
        // description last.
        const QString reason = error.debugDescription.value_or(error.underlying ? error.underlying->localizedDescription
                                                                                : error.localizedDescription);
        return Unexpected{LoadError::decoding(localized("无法读取文件：%@", {reason}))};
    }

    auto decoded = RuleCatalog::decode(data.value());
    if (!decoded)
        return Unexpected{LoadError::decoding(decoded.error())};
    // decode() accepts an empty rule list, so the table's need for at least one rule is enforced
    // here.
    if (decoded->rules.isEmpty())
        return Unexpected{LoadError::empty()};
    return std::move(decoded).value();
}

// One table read ahead. Whoever comes first reads it: the pool, or a load that finds the
// pool has not started yet; the other waits for it.
struct ReadAhead
{
    explicit ReadAhead(QString path) : path(std::move(path)) { }

    void run()
    {
        // A second caller blocks until the first has stored the result, so result is set whenever
        // run() returns.
        std::call_once(once, [this] { result.emplace(readTable(path)); });
    }

    const QString path;
    std::once_flag once;
    std::optional<LoadResult> result;
    QFuture<void> done;
};

// Read-aheads not yet taken by a load, by path.
struct PendingReads
{
    // Guards byPath only; the reading itself is ordered by each entry's once flag.
    QMutex mutex;
    QHash<QString, std::shared_ptr<ReadAhead>> byPath;
};

PendingReads &pendingReads()
{
    static PendingReads pending;
    return pending;
}

} // namespace

Expected<RuleCatalog, RuleCatalog::LoadError> RuleCatalog::load(const QString &resourcePath)
{
    std::shared_ptr<ReadAhead> ahead;
    {
        PendingReads &pending = pendingReads();
        QMutexLocker lock(&pending.mutex);
        // take() removes the entry, so a single load owns the result and may move it out below.
        ahead = pending.byPath.take(resourcePath);
    }
    if (!ahead)
        return readTable(resourcePath);
    // Reads on this thread if the pool has not begun, waits if it is reading, and returns at once
    // if it is done. A pool task that starts later finds the flag used and does nothing.
    ahead->run();
    return std::move(*ahead->result);
}

QFuture<void> RuleCatalog::readAhead(const QString &path)
{
    PendingReads &pending = pendingReads();
    QMutexLocker lock(&pending.mutex);
    // A new path gets a null pointer in the map, and the reference fills that same slot while the
    // lock is held.
    std::shared_ptr<ReadAhead> &ahead = pending.byPath[path];
    if (!ahead) {
        ahead = std::make_shared<ReadAhead>(path);
        // The task holds its own shared pointer, so the entry lives on even if a load takes and
        // drops it first.
        ahead->done = Background::runOnPool([ahead] { ahead->run(); });
    }
    return ahead->done;
}

Expected<RuleCatalog, QString> RuleCatalog::decode(const QByteArray &json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Unexpected{
            localized("不是有效的 JSON：第 %@ 个字符附近有语法错误。", {QString::number(parseError.offset)})};
    if (!document.isObject())
        return Unexpected{localized("规则表的顶层不是 JSON 对象。")};

    const QJsonObject top = document.object();
    ObjectReader reader(top, localized("顶层"));
    RuleCatalog catalog;
    catalog.version = reader.integer("version");
    const QJsonArray rows = reader.array("rules");
    // Must come before the loop: a failed "rules" yields an empty array, which would otherwise
    // decode as an empty table.
    if (reader.failed())
        return Unexpected{reader.error()};

    catalog.rules.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject())
            return Unexpected{localized("第 %@ 条规则不是 JSON 对象。", {QString::number(i + 1)})};
        // Kept in a named variable because the row's reader refers to it.
        const QJsonObject object = rows.at(i).toObject();
        ObjectReader row(object, ruleLocation(i, object));
        ScanRule rule;
        // With several faults in one row, the first in this order of calls is reported.
        rule.id = row.string("id");
        rule.title = row.string("title");
        rule.category = row.enumeration<JunkCategory>("category");
        rule.risk = row.enumeration<Risk>("risk");
        rule.requirement = row.enumeration<RuleRequirement>("requires");
        rule.includes = row.stringList("includes");
        rule.excludes = row.stringList("excludes");
        rule.minAgeDays = row.optionalInteger("minAgeDays");
        rule.deleteMode = row.enumeration<DeleteMode>("deleteMode");
        rule.reason = row.string("reason");
        rule.consequence = row.optionalString("consequence");
        rule.defaultEnabled = row.boolean("defaultEnabled");
        // A failed row holds defaults in place of real values, so it is dropped and the whole
        // decode ends.
        if (row.failed())
            return Unexpected{row.error()};
        catalog.rules.append(std::move(rule));
    }
    return catalog;
}

QJsonObject RuleCatalog::toJson() const
{
    QJsonArray array;
    for (const ScanRule &rule : rules)
        array.append(rule.toJson());
    return QJsonObject{{QStringLiteral("version"), version}, {QStringLiteral("rules"), array}};
}

QByteArray RuleCatalog::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
}
