#include "Models/SablewickWire.h"

#include "Foundation/JsonValues.h"
#include "Foundation/UuidText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

// ---- writing: members in declaration order, compact

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

class ObjectWriter
{
public:
    explicit ObjectWriter(QByteArray &out) : m_out(out) { m_out += '{'; }
    ~ObjectWriter() { m_out += '}'; }

    QByteArray &member(const char *name)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\":";
        return m_out;
    }
    void text(const char *name, const QString &value) { appendString(member(name), value); }
    void number(const char *name, qint64 value) { member(name) += QByteArray::number(value); }
    void unsignedNumber(const char *name, quint64 value) { member(name) += QByteArray::number(value); }
    void raw(const char *name, const QByteArray &json) { member(name) += json; }

private:
    QByteArray &m_out;
    bool m_first = true;
};

QString doubleText(double value)
{
    // Shortest text that reads back the same; whole values keep no fraction.
    return QString::number(value, 'g', 17);
}

// ---- reading

struct Reader
{
    const QJsonObject &object;
    QString prefix;

    QString where(const char *key) const { return prefix + QLatin1String(key); }
    static QString missing(const QString &key) { return QStringLiteral("keyNotFound(\"%1\")").arg(key); }
    static QString mismatch(const QString &key) { return QStringLiteral("typeMismatch(\"%1\")").arg(key); }

    // Nothing for a missing member; an error text for a present member of the wrong type.
    template <typename T>
    using Field = Expected<std::optional<T>, QString>;

    bool absent(const char *key) const
    {
        const auto it = object.constFind(QLatin1String(key));
        return it == object.constEnd() || it->isNull();
    }

    Field<QString> text(const char *key) const
    {
        if (absent(key))
            return std::optional<QString>{};
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return Unexpected{mismatch(where(key))};
        return std::optional<QString>{value.toString()};
    }
    Field<qint64> integer(const char *key) const
    {
        if (absent(key))
            return std::optional<qint64>{};
        const auto value = JsonValues::integer(object.value(QLatin1String(key)));
        if (!value)
            return Unexpected{mismatch(where(key))};
        return std::optional<qint64>{*value};
    }
    Field<double> real(const char *key) const
    {
        if (absent(key))
            return std::optional<double>{};
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble())
            return Unexpected{mismatch(where(key))};
        return std::optional<double>{value.toDouble()};
    }
    Field<QUuid> uuid(const char *key) const
    {
        const auto raw = text(key);
        if (!raw)
            return Unexpected{raw.error()};
        if (!raw.value())
            return std::optional<QUuid>{};
        const auto id = uuidFromText(*raw.value());
        if (!id)
            return Unexpected{QStringLiteral("dataCorrupted(\"%1\": invalid UUID string)").arg(where(key))};
        return std::optional<QUuid>{*id};
    }
    Field<QJsonValue> any(const char *key) const
    {
        if (absent(key))
            return std::optional<QJsonValue>{};
        return std::optional<QJsonValue>{object.value(QLatin1String(key))};
    }

    // A required member: its value, else the failure (missing or wrong type).
    template <typename T>
    Expected<T, QString> required(const char *key, const Field<T> &field) const
    {
        if (!field)
            return Unexpected{field.error()};
        if (!field.value())
            return Unexpected{missing(where(key))};
        return *field.value();
    }
};

QString notJson(const QJsonParseError &error)
{
    return QStringLiteral("dataCorrupted(The given data was not valid JSON: %1)").arg(error.errorString());
}

WireResult<QJsonObject> parseObject(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected{notJson(error)};
    if (!document.isObject())
        return Unexpected{QStringLiteral("typeMismatch(\"\": expected an object)")};
    return document.object();
}

WireResult<UninstallIdentity> identityFrom(const QJsonValue &value, const QString &key)
{
    if (!value.isObject())
        return Unexpected{Reader::mismatch(key)};
    const QJsonObject object = value.toObject();
    const Reader r{object, key + QLatin1Char('.')};
    const auto device = r.required("device", r.integer("device"));
    if (!device)
        return Unexpected{device.error()};
    const auto inode = r.required("inode", r.integer("inode"));
    if (!inode)
        return Unexpected{inode.error()};
    if (*inode < 0)
        return Unexpected{Reader::mismatch(r.where("inode"))};
    const auto changed = r.required("changed", r.integer("changed"));
    if (!changed)
        return Unexpected{changed.error()};
    const auto nanos = r.required("changedNanos", r.integer("changedNanos"));
    if (!nanos)
        return Unexpected{nanos.error()};
    return UninstallIdentity{*device, static_cast<uint64_t>(*inode), *changed, *nanos};
}

WireResult<UninstallReply> replyFrom(const QJsonObject &object, const QString &prefix)
{
    const Reader r{object, prefix};
    const auto id = r.uuid("id");
    if (!id)
        return Unexpected{id.error()};
    const auto destination = r.text("destination");
    if (!destination)
        return Unexpected{destination.error()};
    const auto error = r.text("error");
    if (!error)
        return Unexpected{error.error()};
    return UninstallReply{id.value(), destination.value(), error.value()};
}

Expected<UninstallIdentity, UninstallPolicyError> lstatIdentity(const QString &path, bool directory)
{
    struct stat info{};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Unexpected{UninstallPolicyError::posix(errno)};
    if (directory && !S_ISDIR(info.st_mode))
        return Unexpected{UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget)};
    // The device number as a 32-bit value, sign-extended.
    const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
    return UninstallIdentity{device, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_ctim.tv_sec),
                             static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

} // namespace

// ---- policy error

PlatformError UninstallPolicyError::toPlatformError() const
{
    const int code = static_cast<int>(kind);
    PlatformError error(QStringLiteral("Corvane.UninstallPolicyError"), code,
                        QStringLiteral("The operation couldn’t be completed. (Corvane.UninstallPolicyError error %1.)")
                            .arg(code));
    if (kind == Case::posix)
        return error.wrapping(PlatformError::posix(errorNumber));
    if (kind == Case::deletionFailed)
        error.debugDescription = reason + (recoveryPath ? QStringLiteral(" (") + *recoveryPath + QLatin1Char(')') : QString());
    return error;
}

// ---- identity

Expected<UninstallIdentity, UninstallPolicyError> UninstallIdentity::capture(const QString &path)
{
    return lstatIdentity(path, false);
}

Expected<UninstallIdentity, UninstallPolicyError> UninstallIdentity::captureDirectory(const QString &path)
{
    return lstatIdentity(path, true);
}

QByteArray SablewickWire::encodeIdentity(const UninstallIdentity &identity)
{
    QByteArray out;
    {
        ObjectWriter w(out);
        w.number("device", identity.device);
        w.unsignedNumber("inode", identity.inode);
        w.number("changed", identity.changed);
        w.number("changedNanos", identity.changedNanos);
    }
    return out;
}

// ---- move request

QString UninstallRequest::expectedTrashName() const
{
    // The last component without its last extension (My.Tool.app → My.Tool).
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    const QList<uint> scalars = name.toUcs4();
    if (scalars.size() > 40)
        name = QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), 40);
    return name + QLatin1Char('-') + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".app");
}

QByteArray UninstallRequest::encoded() const
{
    QByteArray out;
    {
        ObjectWriter w(out);
        w.number("version", version);
        w.text("id", id.toString(QUuid::WithoutBraces).toUpper());
        w.text("path", path);
        w.text("bundleID", bundleID);
        w.raw("identity", SablewickWire::encodeIdentity(identity));
    }
    return out;
}

WireResult<UninstallRequest> UninstallRequest::decode(const QByteArray &json)
{
    const auto object = parseObject(json);
    if (!object)
        return Unexpected{object.error()};
    const Reader r{*object, {}};
    const auto version = r.required("version", r.integer("version"));
    if (!version)
        return Unexpected{version.error()};
    const auto id = r.required("id", r.uuid("id"));
    if (!id)
        return Unexpected{id.error()};
    const auto path = r.required("path", r.text("path"));
    if (!path)
        return Unexpected{path.error()};
    const auto bundleID = r.required("bundleID", r.text("bundleID"));
    if (!bundleID)
        return Unexpected{bundleID.error()};
    const auto identityValue = r.required("identity", r.any("identity"));
    if (!identityValue)
        return Unexpected{identityValue.error()};
    const auto identity = identityFrom(*identityValue, QStringLiteral("identity"));
    if (!identity)
        return Unexpected{identity.error()};
    return UninstallRequest{*version, *id, *path, *bundleID, *identity};
}

// ---- reply

QByteArray UninstallReply::encoded() const
{
    QByteArray out;
    {
        ObjectWriter w(out);
        if (id)
            w.text("id", id->toString(QUuid::WithoutBraces).toUpper());
        if (destination)
            w.text("destination", *destination);
        if (error)
            w.text("error", *error);
    }
    return out;
}

WireResult<UninstallReply> UninstallReply::decode(const QByteArray &json)
{
    const auto object = parseObject(json);
    if (!object)
        return Unexpected{object.error()};
    return replyFrom(*object, {});
}

QByteArray UninstallReply::encodeList(const QList<UninstallReply> &replies)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < replies.size(); ++i) {
        if (i > 0)
            out += ',';
        out += replies[i].encoded();
    }
    return out + ']';
}

WireResult<QList<UninstallReply>> UninstallReply::decodeList(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected{notJson(error)};
    if (!document.isArray())
        return Unexpected{QStringLiteral("typeMismatch(\"\": expected an array)")};
    QList<UninstallReply> replies;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("[%1]").arg(i);
        if (!array[i].isObject())
            return Unexpected{Reader::mismatch(where)};
        const auto reply = replyFrom(array[i].toObject(), where + QLatin1Char('.'));
        if (!reply)
            return Unexpected{reply.error()};
        replies.append(*reply);
    }
    return replies;
}

// ---- deletion batch

QByteArray TrashDeleteBatch::encoded() const
{
    QByteArray items = "[";
    for (qsizetype i = 0; i < this->items.size(); ++i) {
        if (i > 0)
            items += ',';
        const TrashDeleteRequest &item = this->items[i];
        ObjectWriter w(items);
        w.text("id", item.id.toString(QUuid::WithoutBraces).toUpper());
        w.text("name", item.name);
        w.raw("identity", SablewickWire::encodeIdentity(item.identity));
    }
    items += ']';
    QByteArray out;
    {
        ObjectWriter w(out);
        w.number("version", version);
        w.raw("items", items);
    }
    return out;
}

WireResult<TrashDeleteBatch> TrashDeleteBatch::decode(const QByteArray &json)
{
    const auto object = parseObject(json);
    if (!object)
        return Unexpected{object.error()};
    const Reader r{*object, {}};
    const auto version = r.required("version", r.integer("version"));
    if (!version)
        return Unexpected{version.error()};
    const auto itemsValue = r.required("items", r.any("items"));
    if (!itemsValue)
        return Unexpected{itemsValue.error()};
    if (!itemsValue->isArray())
        return Unexpected{Reader::mismatch(QStringLiteral("items"))};
    TrashDeleteBatch batch{*version, {}};
    const QJsonArray array = itemsValue->toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("items[%1]").arg(i);
        if (!array[i].isObject())
            return Unexpected{Reader::mismatch(where)};
        const QJsonObject itemObject = array[i].toObject();
        const Reader item{itemObject, where + QLatin1Char('.')};
        const auto id = item.required("id", item.uuid("id"));
        if (!id)
            return Unexpected{id.error()};
        const auto name = item.required("name", item.text("name"));
        if (!name)
            return Unexpected{name.error()};
        const auto identityValue = item.required("identity", item.any("identity"));
        if (!identityValue)
            return Unexpected{identityValue.error()};
        const auto identity = identityFrom(*identityValue, item.where("identity"));
        if (!identity)
            return Unexpected{identity.error()};
        batch.items.append({*id, *name, *identity});
    }
    return batch;
}

// ---- capabilities

QByteArray SablewickCapabilities::encoded() const
{
    QByteArray list = "[";
    for (qsizetype i = 0; i < operations.size(); ++i) {
        if (i > 0)
            list += ',';
        appendString(list, operations[i]);
    }
    list += ']';
    QByteArray out;
    {
        ObjectWriter w(out);
        w.number("protocolVersion", protocolVersion);
        w.raw("operations", list);
        if (idleExitSeconds && std::isfinite(*idleExitSeconds))
            w.raw("idleExitSeconds", doubleText(*idleExitSeconds).toLatin1());
    }
    return out;
}

WireResult<SablewickCapabilities> SablewickCapabilities::decode(const QByteArray &json)
{
    const auto object = parseObject(json);
    if (!object)
        return Unexpected{object.error()};
    const Reader r{*object, {}};
    const auto version = r.required("protocolVersion", r.integer("protocolVersion"));
    if (!version)
        return Unexpected{version.error()};
    const auto operationsValue = r.required("operations", r.any("operations"));
    if (!operationsValue)
        return Unexpected{operationsValue.error()};
    if (!operationsValue->isArray())
        return Unexpected{Reader::mismatch(QStringLiteral("operations"))};
    QStringList operations;
    for (const QJsonValue &entry : operationsValue->toArray()) {
        if (!entry.isString())
            return Unexpected{Reader::mismatch(QStringLiteral("operations[]"))};
        operations.append(entry.toString());
    }
    const auto idle = r.real("idleExitSeconds");
    if (!idle)
        return Unexpected{idle.error()};
    return SablewickCapabilities{*version, operations, idle.value()};
}

const QByteArray &SablewickCapabilities::probeRequest()
{
    static const QByteArray bytes("{\"corvaneCapabilityProbe\":1}");
    return bytes;
}
