/*
 * Turns uninstall requests, replies, trash deletion batches and capabilities into compact JSON and
 * back, and takes the identity of a path on disk. Writing goes through ObjectWriter, which appends
 * straight to a byte array, so members appear in the order of the calls. Decoding parses the whole
 * document first, then fetches member after member through a Reader and returns at the first
 * failure with a text naming the full key, such as "items[2].identity.inode". Members it does not
 * ask for are ignored. Requests and batches share one identity format, so its writer and reader
 * must change together.
 */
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
    // Works on UTF-8 bytes. The bytes of a multi-byte character are all 0x80 or above, so they
    // match no case and are copied unchanged.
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
                // Needs seven bytes: six for the escape and one for the final zero.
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

// Writes one object. The constructor puts the opening brace and the destructor the closing one, so
// the output is complete only once the writer is gone, and the byte array must outlive it.
class ObjectWriter
{
public:
    explicit ObjectWriter(QByteArray &out) : m_out(out) { m_out += '{'; }
    ~ObjectWriter() { m_out += '}'; }

    // Puts a comma before each member but the first, then the key and colon, and returns the
    // buffer for the value, which the caller must append next. Names are not escaped, so they have
    // to be plain literals.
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
    // Kept apart from number() because an inode may exceed the signed 64-bit range.
    void unsignedNumber(const char *name, quint64 value) { member(name) += QByteArray::number(value); }
    // The bytes go in as they are, so they must already form one complete JSON value.
    void raw(const char *name, const QByteArray &json) { member(name) += json; }

private:
    QByteArray &m_out;
    bool m_first = true;
};

// A JSON array of count elements, each written by appendItem(out, index).
template <typename AppendItem>
QByteArray arrayOf(qsizetype count, AppendItem &&appendItem)
{
    // A count of 0 gives "[]", and appendItem is then not called.
    QByteArray out = "[";
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        appendItem(out, i);
    }
    return out + ']';
}

// One JSON object, its members written by write(writer).
template <typename Write>
QByteArray objectOf(Write &&write)
{
    QByteArray out;
    {
        // The inner scope ends the writer before the return, so that the closing brace is in the
        // result.
        ObjectWriter w(out);
        write(w);
    }
    return out;
}

QString doubleText(double value)
{
    // Shortest text that reads back the same; whole values keep no fraction.
    return QString::number(value, 'g', 17);
}

// ---- reading

struct Reader
{
    QJsonObject object;
    // Path of this object within the document including its final dot, such as "items[2].", and
    // empty at the top level. It goes in front of each key in error texts.
    QString prefix;

    QString where(const char *key) const { return prefix + QLatin1String(key); }
    static QString missing(const QString &key) { return QStringLiteral("keyNotFound(\"%1\")").arg(key); }
    static QString mismatch(const QString &key) { return QStringLiteral("typeMismatch(\"%1\")").arg(key); }

    // Nothing for a missing member; an error text for a present member of the wrong type.
    template <typename T>
    using Field = Expected<std::optional<T>, QString>;

    // An explicit null counts as absent, so it leaves an optional member unset and makes a
    // required one fail as missing.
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
    // QJsonValue reports whole numbers as doubles too, so 30 is accepted as well as 30.5.
    Field<double> real(const char *key) const
    {
        if (absent(key))
            return std::optional<double>{};
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isDouble())
            return Unexpected{mismatch(where(key))};
        return std::optional<double>{value.toDouble()};
    }
    // Builds on text(): a value that is no string is a type mismatch, while a string that is no
    // UUID gets the separate dataCorrupted text.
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
    // Leaves the type unchecked and so does not fail; callers test it themselves.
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
        // A wrong type is reported before absence is looked at. Past both tests the optional is
        // known to hold a value, so the dereference below is valid.
        if (!field)
            return Unexpected{field.error()};
        if (!field.value())
            return Unexpected{missing(where(key))};
        return *field.value();
    }
    Expected<qint64, QString> requiredInteger(const char *key) const { return required(key, integer(key)); }
    Expected<QString, QString> requiredText(const char *key) const { return required(key, text(key)); }
    Expected<QUuid, QString> requiredUuid(const char *key) const { return required(key, uuid(key)); }
    // A missing or null member fails with keyNotFound, a present one of another type with
    // typeMismatch.
    Expected<QJsonArray, QString> requiredArray(const char *key) const
    {
        const auto value = required(key, any(key));
        if (!value)
            return Unexpected{value.error()};
        if (!value->isArray())
            return Unexpected{mismatch(where(key))};
        return value->toArray();
    }
};

QString notJson(const QJsonParseError &error)
{
    return QStringLiteral("dataCorrupted(The given data was not valid JSON: %1)").arg(error.errorString());
}

WireResult<QJsonDocument> parseDocument(const QByteArray &json)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Unexpected{notJson(error)};
    return document;
}

WireResult<QJsonObject> parseObject(const QByteArray &json)
{
    const auto document = parseDocument(json);
    if (!document)
        return Unexpected{document.error()};
    // The empty key in the message stands for the document itself.
    if (!document->isObject())
        return Unexpected{QStringLiteral("typeMismatch(\"\": expected an object)")};
    return document->object();
}

// A reader of the whole document, which must be an object.
WireResult<Reader> documentReader(const QByteArray &json)
{
    const auto object = parseObject(json);
    if (!object)
        return Unexpected{object.error()};
    return Reader{*object, {}};
}

WireResult<QJsonObject> objectFrom(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        return Unexpected{Reader::mismatch(where)};
    return value.toObject();
}

// Takes the identity's full key so that nested faults can be located: with "items[0].identity", a
// bad device is reported as "items[0].identity.device".
WireResult<UninstallIdentity> identityFrom(const QJsonValue &value, const QString &key)
{
    const auto object = objectFrom(value, key);
    if (!object)
        return Unexpected{object.error()};
    const Reader r{*object, key + QLatin1Char('.')};
    const auto device = r.requiredInteger("device");
    if (!device)
        return Unexpected{device.error()};
    const auto inode = r.requiredInteger("inode");
    if (!inode)
        return Unexpected{inode.error()};
    // Inodes are unsigned; without this test the cast below would turn -1 into
    // 18446744073709551615.
    if (*inode < 0)
        return Unexpected{Reader::mismatch(r.where("inode"))};
    const auto changed = r.requiredInteger("changed");
    if (!changed)
        return Unexpected{changed.error()};
    const auto nanos = r.requiredInteger("changedNanos");
    if (!nanos)
        return Unexpected{nanos.error()};
    return UninstallIdentity{*device, static_cast<uint64_t>(*inode), *changed, *nanos};
}

// The required "identity" member of the reader's object.
WireResult<UninstallIdentity> requiredIdentity(const Reader &r)
{
    // Fetched untyped first, so that a missing or null identity reads as keyNotFound and any other
    // non-object as typeMismatch.
    const auto value = r.required("identity", r.any("identity"));
    if (!value)
        return Unexpected{value.error()};
    return identityFrom(*value, r.where("identity"));
}

// All three members are optional, so "{}" decodes to an empty reply; only a wrong type or a
// malformed UUID fails. The prefix must bring its own final dot.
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
    // lstat does not follow a final symbolic link, so a link is identified as itself and not as
    // its target. errno is read at once, before another call can change it.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return Unexpected{UninstallPolicyError::posix(errno)};
    // A symbolic link to a folder is refused as well, because the mode is that of the link.
    if (directory && !S_ISDIR(info.st_mode))
        return Unexpected{UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget)};
    // The device number as a 32-bit value, sign-extended.
    const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
    // st_ctim is the time of the last status change, not of creation, so even a chmod gives the
    // same file a different identity.
    return UninstallIdentity{device, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_ctim.tv_sec),
                             static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

} // namespace

// ---- policy error

PlatformError UninstallPolicyError::toPlatformError() const
{
    // The enumerator's numeric value becomes the error code, so reordering Case would change the
    // codes and the message text.
    const int code = static_cast<int>(kind);
    PlatformError error(QStringLiteral("Corvane.UninstallPolicyError"), code,
                        QStringLiteral("The operation couldn’t be completed. (Corvane.UninstallPolicyError error %1.)")
                            .arg(code));
    // Wraps the system error, so the original errno stays available to whoever handles the result.
    if (kind == Case::posix)
        return error.wrapping(PlatformError::posix(errorNumber));
    // The parentheses limit the condition to the suffix: reason "busy" with recovery path "/x"
    // gives "busy (/x)", and without a path just "busy".
    if (kind == Case::deletionFailed)
        error.debugDescription = reason + (recoveryPath ? QStringLiteral(" (") + *recoveryPath + QLatin1Char(')') : QString());
    return error;
}

// ---- identity

Expected<UninstallIdentity, UninstallPolicyError> UninstallIdentity::capture(const QString &path)
{
    // Accepts any kind of file, a symbolic link included.
    return lstatIdentity(path, false);
}

Expected<UninstallIdentity, UninstallPolicyError> UninstallIdentity::captureDirectory(const QString &path)
{
    return lstatIdentity(path, true);
}

// The four names must match those identityFrom() asks for, as it requires every one of them.
QByteArray SablewickWire::encodeIdentity(const UninstallIdentity &identity)
{
    return objectOf([&](ObjectWriter &w) {
        w.number("device", identity.device);
        w.unsignedNumber("inode", identity.inode);
        w.number("changed", identity.changed);
        w.number("changedNanos", identity.changedNanos);
    });
}

// ---- move request

QString UninstallRequest::expectedTrashName() const
{
    // The last component without its last extension (My.Tool.app → My.Tool).
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The test is above 0, not -1, so a name whose only dot comes first, such as ".tool", is kept
    // whole instead of becoming empty.
    if (dot > 0)
        name.truncate(dot);
    // Counting code points instead of UTF-16 units means the cut at 40 can't split a surrogate
    // pair.
    const QList<uint> scalars = name.toUcs4();
    if (scalars.size() > 40)
        name = QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData()), 40);
    // Upper case matches the id that encoded() writes; the id also keeps two applications of the
    // same name apart.
    return name + QLatin1Char('-') + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".app");
}

QByteArray UninstallRequest::encoded() const
{
    return objectOf([&](ObjectWriter &w) {
        w.number("version", version);
        // Qt prints UUIDs in lower case and, by default, in braces; the wire form is upper case
        // without them.
        w.text("id", id.toString(QUuid::WithoutBraces).toUpper());
        w.text("path", path);
        w.text("bundleID", bundleID);
        w.raw("identity", SablewickWire::encodeIdentity(identity));
    });
}

// All five members are required and checked in the order below, so the first fault in that order
// is the one returned. The version is passed on as read; no number is refused here.
WireResult<UninstallRequest> UninstallRequest::decode(const QByteArray &json)
{
    const auto r = documentReader(json);
    if (!r)
        return Unexpected{r.error()};
    const auto version = r->requiredInteger("version");
    if (!version)
        return Unexpected{version.error()};
    const auto id = r->requiredUuid("id");
    if (!id)
        return Unexpected{id.error()};
    const auto path = r->requiredText("path");
    if (!path)
        return Unexpected{path.error()};
    const auto bundleID = r->requiredText("bundleID");
    if (!bundleID)
        return Unexpected{bundleID.error()};
    const auto identity = requiredIdentity(*r);
    if (!identity)
        return Unexpected{identity.error()};
    return UninstallRequest{*version, *id, *path, *bundleID, *identity};
}

// ---- reply

QByteArray UninstallReply::encoded() const
{
    // An unset member is left out, not written as null. A reply with nothing set becomes "{}",
    // which decode() accepts.
    return objectOf([&](ObjectWriter &w) {
        if (id)
            w.text("id", id->toString(QUuid::WithoutBraces).toUpper());
        if (destination)
            w.text("destination", *destination);
        if (error)
            w.text("error", *error);
    });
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
    return arrayOf(replies.size(), [&](QByteArray &out, qsizetype i) { out += replies[i].encoded(); });
}

// All or nothing: one bad entry fails the whole list, and an empty array gives an empty list.
WireResult<QList<UninstallReply>> UninstallReply::decodeList(const QByteArray &json)
{
    const auto document = parseDocument(json);
    if (!document)
        return Unexpected{document.error()};
    if (!document->isArray())
        return Unexpected{QStringLiteral("typeMismatch(\"\": expected an array)")};
    QList<UninstallReply> replies;
    const QJsonArray array = document->array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // Gives faults their place in the list: a wrong "error" in the second reply is reported as
        // "[1].error".
        const QString where = QStringLiteral("[%1]").arg(i);
        const auto object = objectFrom(array[i], where);
        if (!object)
            return Unexpected{object.error()};
        const auto reply = replyFrom(*object, where + QLatin1Char('.'));
        if (!reply)
            return Unexpected{reply.error()};
        replies.append(*reply);
    }
    return replies;
}

// ---- deletion batch

QByteArray TrashDeleteBatch::encoded() const
{
    // The local variable hides the member of the same name even inside its own initialiser, so
    // this-> is needed here and in the lambda.
    const QByteArray items = arrayOf(this->items.size(), [&](QByteArray &list, qsizetype i) {
        const TrashDeleteRequest &item = this->items[i];
        // Lives only for one call of the lambda, so its closing brace is written before arrayOf()
        // adds the next comma.
        ObjectWriter w(list);
        w.text("id", item.id.toString(QUuid::WithoutBraces).toUpper());
        w.text("name", item.name);
        w.raw("identity", SablewickWire::encodeIdentity(item.identity));
    });
    return objectOf([&](ObjectWriter &w) {
        w.number("version", version);
        // The list is already complete JSON, so it goes in raw; text() would turn it into a quoted
        // string.
        w.raw("items", items);
    });
}

WireResult<TrashDeleteBatch> TrashDeleteBatch::decode(const QByteArray &json)
{
    const auto r = documentReader(json);
    if (!r)
        return Unexpected{r.error()};
    const auto version = r->requiredInteger("version");
    if (!version)
        return Unexpected{version.error()};
    const auto array = r->requiredArray("items");
    if (!array)
        return Unexpected{array.error()};
    // Starts with no items and is returned only after every entry has decoded, so callers don't
    // see a partial batch.
    TrashDeleteBatch batch{*version, {}};
    for (qsizetype i = 0; i < array->size(); ++i) {
        const QString where = QStringLiteral("items[%1]").arg(i);
        const auto itemObject = objectFrom(array->at(i), where);
        if (!itemObject)
            return Unexpected{itemObject.error()};
        // The prefix carries through to the nested identity, so its faults read like
        // "items[0].identity.changed".
        const Reader item{*itemObject, where + QLatin1Char('.')};
        const auto id = item.requiredUuid("id");
        if (!id)
            return Unexpected{id.error()};
        const auto name = item.requiredText("name");
        if (!name)
            return Unexpected{name.error()};
        const auto identity = requiredIdentity(item);
        if (!identity)
            return Unexpected{identity.error()};
        batch.items.append({*id, *name, *identity});
    }
    return batch;
}

// ---- capabilities

QByteArray SablewickCapabilities::encoded() const
{
    const QByteArray list = arrayOf(operations.size(), [&](QByteArray &out, qsizetype i) { appendString(out, operations[i]); });
    return objectOf([&](ObjectWriter &w) {
        w.number("protocolVersion", protocolVersion);
        w.raw("operations", list);
        // JSON has no form for infinity or NaN, so such a value is left out and reads back as
        // unset.
        if (idleExitSeconds && std::isfinite(*idleExitSeconds))
            w.raw("idleExitSeconds", doubleText(*idleExitSeconds).toLatin1());
    });
}

WireResult<SablewickCapabilities> SablewickCapabilities::decode(const QByteArray &json)
{
    const auto r = documentReader(json);
    if (!r)
        return Unexpected{r.error()};
    const auto version = r->requiredInteger("protocolVersion");
    if (!version)
        return Unexpected{version.error()};
    const auto operationsArray = r->requiredArray("operations");
    if (!operationsArray)
        return Unexpected{operationsArray.error()};
    QStringList operations;
    for (const QJsonValue &entry : *operationsArray) {
        // A null entry fails too, as it is no string. The message names the array without the
        // entry's position.
        if (!entry.isString())
            return Unexpected{Reader::mismatch(QStringLiteral("operations[]"))};
        operations.append(entry.toString());
    }
    const auto idle = r->real("idleExitSeconds");
    if (!idle)
        return Unexpected{idle.error()};
    // The idle time may be unset: a missing or null member is passed on as an empty optional, not
    // as 0.
    return SablewickCapabilities{*version, operations, idle.value()};
}

// Has no "version" member, so UninstallRequest::decode() and TrashDeleteBatch::decode() both
// refuse these bytes with keyNotFound("version") and can't take a probe for real work. The bytes
// are built once and the reference stays valid until program exit.
const QByteArray &SablewickCapabilities::probeRequest()
{
    static const QByteArray bytes("{\"corvaneCapabilityProbe\":1}");
    return bytes;
}
