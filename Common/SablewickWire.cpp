/*
 * Turns the records of the daemon protocol into compact JSON and back, and makes the ids and file
 * identities they carry. Encoders append to one string through a writer that opens an object when
 * built and closes it when destroyed, so members appear in the order of the calls. Decoders parse
 * the whole text first, then read members one at a time and return at the first failure, naming
 * its place by a dotted path such as items[3].identity.inode. Names and paths that are not UTF-8
 * go by base64 under a second key. The functions share no changing state.
 */
#include "SablewickWire.h"

#include "TextDecoding.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <sys/random.h>
#include <sys/stat.h>

using Json = nlohmann::json;

namespace {

// ---- writing: members in declaration order, compact

std::string quoted(const std::string &text)
{
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Writes one object into a string owned by the caller, which must outlive the writer. The text is
// complete JSON only once the writer is destroyed.
class ObjectWriter
{
public:
    explicit ObjectWriter(std::string &out) : m_out(out) { m_out += '{'; }
    // The closing brace comes from the destructor, so the end of the writer's scope decides where
    // the object ends.
    ~ObjectWriter() { m_out += '}'; }
    // A copy would add a second closing brace to the same string.
    ObjectWriter(const ObjectWriter &) = delete;
    ObjectWriter &operator=(const ObjectWriter &) = delete;

    // Leaves the string just after the colon; the caller must append exactly one JSON value before
    // the next member. The name goes in unescaped, so it must need no escaping.
    std::string &member(const char *name)
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\":";
        return m_out;
    }
    void text(const char *name, const std::string &value) { member(name) += quoted(value); }
    void number(const char *name, int64_t value) { member(name) += std::to_string(value); }
    void unsignedNumber(const char *name, uint64_t value) { member(name) += std::to_string(value); }
    // The value goes in unchanged, so it must already be valid JSON, such as the result of arrayOf
    // or encodeIdentity.
    void raw(const char *name, const std::string &json) { member(name) += json; }

private:
    std::string &m_out;
    bool m_first = true;
};

// A JSON array of count elements, each written by appendItem(out, index).
template <typename AppendItem>
std::string arrayOf(size_t count, AppendItem &&appendItem)
{
    std::string out = "[";
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += ',';
        appendItem(out, i);
    }
    return out + ']';
}

// One JSON object, its members written by write(writer).
template <typename Write>
std::string objectOf(Write &&write)
{
    std::string out;
    {
        // The inner block ends the writer before the return; without it the returned string could
        // be taken before the brace is added.
        ObjectWriter w(out);
        write(w);
    }
    return out;
}

// Up to 17 significant digits, no trailing zeros, whole values without a fraction.
std::string doubleText(double value)
{
    // The longest result has 24 characters (sign, 17 digits, point, and an exponent such as
    // e-308), so it fits. 300 becomes 300 and 0.1 becomes 0.10000000000000001, which reads back as
    // the same double. The value must be finite, since JSON has no spelling for infinity or NaN.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, written.ptr);
}

// ---- reading

using Failure = WireError<std::string>;

// The key is the full dotted path from the top of the document, as Reader::where builds it.
std::string missing(const std::string &key)
{
    return "keyNotFound(\"" + key + "\")";
}

std::string mismatch(const std::string &key)
{
    return "typeMismatch(\"" + key + "\")";
}

// A JSON number with a whole value that fits in 64 signed bits: 3 and 3.0 pass; 3.5, 1e30
// and anything that is not a number give nothing.
std::optional<int64_t> wholeNumber(const Json &value)
{
    // The library counts unsigned numbers as integers too, and its parser stores every integer
    // without a minus sign as unsigned. This branch therefore takes the signed ones, and the next
    // checks the upper bound.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The lower bound, -2^63, is a valid result and an exact double. The upper one, 2^63, is
        // one too many, hence >=. 9223372036854775807.0 rounds up to 2^63 and is refused; casting
        // it would be undefined.
        if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
            || number >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<int64_t>(number);
    }
    return std::nullopt;
}

// A JSON integer from 0 to 2^64 - 1, read from its digits (never through a double).
std::optional<uint64_t> wholeUnsigned(const Json &value)
{
    // Must come before the integer test, which is true for unsigned numbers as well and would
    // refuse them as negative.
    if (value.is_number_unsigned())
        return value.get<uint64_t>();
    if (value.is_number_integer())
        return std::nullopt; // negative
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Exact only below 2^53; a fraction or a larger float is no inode.
        if (!std::isfinite(number) || std::trunc(number) != number || number < 0 || number >= 9007199254740992.0)
            return std::nullopt;
        return static_cast<uint64_t>(number);
    }
    return std::nullopt;
}

// Nothing for a missing member; the failure for a present member of the wrong type.
template <typename T>
using Field = WireResult<std::optional<T>>;

// Reads the members of one object. An optional read has three outcomes: a failure, an empty
// optional for a missing or null member, or the value; required() turns the second into a failure.
struct Reader
{
    // Only a reference: the parsed document must outlive the reader and the pointers it hands out.
    const Json &object;
    std::string prefix;

    // With the prefix "identity." the key "inode" becomes "identity.inode"; at the top of a
    // document the prefix is empty.
    std::string where(const char *key) const { return prefix + key; }

    // The one place where null is made equal to missing; the other reads build on it.
    const Json *present(const char *key) const
    {
        const auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }

    Field<std::string> text(const char *key) const
    {
        const Json *value = present(key);
        if (!value)
            return std::optional<std::string>{};
        if (!value->is_string())
            return Failure{mismatch(where(key))};
        return std::optional<std::string>{value->get<std::string>()};
    }
    // A fraction or a number outside the 64-bit range is reported as a type mismatch, just like a
    // string would be.
    Field<int64_t> integer(const char *key) const
    {
        const Json *value = present(key);
        if (!value)
            return std::optional<int64_t>{};
        const auto number = wholeNumber(*value);
        if (!number)
            return Failure{mismatch(where(key))};
        return std::optional<int64_t>{*number};
    }
    // Takes integers as well as floats, so 30 and 30.0 both give 30.
    Field<double> real(const char *key) const
    {
        const Json *value = present(key);
        if (!value)
            return std::optional<double>{};
        if (!value->is_number())
            return Failure{mismatch(where(key))};
        return std::optional<double>{value->get<double>()};
    }
    Field<WireId> uuid(const char *key) const
    {
        // Reading as text first keeps two failures apart: a number here is a type mismatch, while
        // a string in the wrong form is corrupted data.
        const auto raw = text(key);
        if (!raw)
            return Failure{raw.error()};
        if (!raw.value())
            return std::optional<WireId>{};
        const auto id = WireId::fromText(*raw.value());
        if (!id)
            return Failure{"dataCorrupted(\"" + where(key) + "\": invalid UUID string)"};
        return std::optional<WireId>{*id};
    }

    // A required member: its value, else the failure (missing or wrong type).
    template <typename T>
    WireResult<T> required(const char *key, const Field<T> &field) const
    {
        // Tested before the missing case, so that a member of the wrong type is not reported as
        // absent. The key serves only the message; the field has already been read.
        if (!field)
            return Failure{field.error()};
        if (!field.value())
            return Failure{missing(where(key))};
        return *field.value();
    }
    Field<uint64_t> unsignedInteger(const char *key) const
    {
        const Json *value = present(key);
        if (!value)
            return std::optional<uint64_t>{};
        const auto number = wholeUnsigned(*value);
        if (!number)
            return Failure{mismatch(where(key))};
        return std::optional<uint64_t>{*number};
    }
    WireResult<int64_t> requiredInteger(const char *key) const { return required(key, integer(key)); }
    WireResult<uint64_t> requiredUnsigned(const char *key) const { return required(key, unsignedInteger(key)); }
    WireResult<std::string> requiredText(const char *key) const { return required(key, text(key)); }
    WireResult<WireId> requiredUuid(const char *key) const { return required(key, uuid(key)); }
    // The member itself (present, not null), or the failure.
    WireResult<const Json *> requiredMember(const char *key) const
    {
        // The pointer leads into the document and is not null when the result holds a value.
        if (const Json *value = present(key))
            return value;
        return Failure{missing(where(key))};
    }
    WireResult<const Json *> requiredArray(const char *key) const
    {
        const auto value = requiredMember(key);
        if (!value)
            return value;
        if (!(*value)->is_array())
            return Failure{mismatch(where(key))};
        return value;
    }
};

std::string notJson(const std::string &detail)
{
    return "dataCorrupted(The given data was not valid JSON: " + detail + ")";
}

// Documents nest at most this deep.
constexpr int nestingLimit = 1024;
// Not derived from the library's exception, so it passes the first handler in parseDocument and
// reaches its own.
struct TooDeep
{ };

// An object or an array; anything else at the top is no document.
WireResult<Json> parseDocument(std::string_view json)
{
    Json document;
    try {
        // The outermost bracket is reported at depth 0, so 1024 levels pass and the 1025th throws.
        // Returning false would only drop that subtree and let the parse go on.
        document = Json::parse(json, [](int depth, Json::parse_event_t event, Json &) {
            if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start)
                && depth >= nestingLimit)
                throw TooDeep{};
            return true;
        });
    } catch (const Json::exception &error) {
        // A syntax error, or a number beyond a double's range.
        std::string detail = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error …"
        if (const auto colon = detail.find(": "); colon != std::string::npos)
            detail.erase(0, colon + 2);
        return Failure{notJson(detail)};
    } catch (const TooDeep &) {
        return Failure{notJson("too deeply nested document")};
    }
    // The parser accepts a bare 3 or "text" as a whole document; the protocol does not.
    if (!document.is_object() && !document.is_array())
        return Failure{notJson("illegal value")};
    return document;
}

// As parseDocument, but an array at the top fails too. The mismatch has an empty key because no
// member is involved.
WireResult<Json> parseObject(std::string_view json)
{
    auto document = parseDocument(json);
    if (!document)
        return document;
    if (!document->is_object())
        return Failure{"typeMismatch(\"\": expected an object)"};
    return document;
}

// The key is the path of the identity itself and becomes the prefix of its members:
// "items[0].identity" leads to "items[0].identity.inode".
WireResult<UninstallIdentity> identityFrom(const Json &value, const std::string &key)
{
    if (!value.is_object())
        return Failure{mismatch(key)};
    const Reader r{value, key + '.'};
    const auto device = r.requiredInteger("device");
    if (!device)
        return Failure{device.error()};
    const auto inode = r.requiredUnsigned("inode");
    if (!inode)
        return Failure{inode.error()};
    const auto changed = r.requiredInteger("changed");
    if (!changed)
        return Failure{changed.error()};
    const auto nanos = r.requiredInteger("changedNanos");
    if (!nanos)
        return Failure{nanos.error()};
    // Filled by position, so the values must follow the declaration order of the struct's fields.
    // The two times have the same type, and the compiler would not notice a swap.
    return UninstallIdentity{*device, *inode, *changed, *nanos};
}

// The required "identity" member of the reader's object.
WireResult<UninstallIdentity> requiredIdentity(const Reader &r)
{
    const auto value = r.requiredMember("identity");
    if (!value)
        return Failure{value.error()};
    // The first star opens the result, the second follows the pointer into the document.
    return identityFrom(**value, r.where("identity"));
}

// ---- base64 (standard alphabet, padded)

constexpr char base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four digits of six bits. The two bytes "Ma"
// give the group 0x4D6100 and the text "TWE=".
std::string toBase64(std::string_view bytes)
{
    std::string out;
    // Rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t taken = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < taken ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // One byte fills two digits, two bytes three, three bytes four, hence k <= taken; the
        // other places get the padding sign.
        for (size_t k = 0; k < 4; ++k)
            out += k <= taken ? base64Digits[(group >> (18 - 6 * k)) & 0x3f] : '=';
    }
    return out;
}

// Gives -1 for any other character, the padding sign included. fromBase64 relies on this to refuse
// padding in the wrong place.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// The bytes of the one padded spelling toBase64 writes; nothing for anything else
// (whitespace, missing or misplaced padding, bits set past the last byte).
std::optional<std::string> fromBase64(std::string_view text)
{
    // Empty text passes and gives empty bytes, which is not the same as a failure.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        size_t padding = 0;
        // Padding counts only at the end of the last group. In "T===" two signs are taken as
        // padding, and the third reaches base64Value and is refused.
        if (i + 4 == text.size() && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        uint32_t group = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int value = k < 4 - padding ? base64Value(text[i + k]) : 0;
            if (value < 0)
                return std::nullopt;
            group = group << 6 | static_cast<uint32_t>(value);
        }
        // The bits below the last real byte must be zero: the low 8 with one padding sign, the low
        // 16 with two. "TWE=" gives 0x4D6100 and passes; "TWF=" gives 0x4D6140 and fails, although
        // both hold the bytes "Ma". Without padding the mask is 0.
        if ((group & ((1u << (8 * padding)) - 1)) != 0)
            return std::nullopt;
        for (size_t k = 0; k < 3 - padding; ++k)
            out += static_cast<char>((group >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

// Bytes that may not be UTF-8 (a name, a path): under `key` when they are UTF-8 text, else
// under `bytesKey` in padded standard base64, so that no byte is replaced on the way.
void writeBytes(ObjectWriter &w, const char *key, const char *bytesKey, const std::string &bytes)
{
    // Text that is not UTF-8 must not reach text(), where quoted() would replace its bytes.
    if (isValidUtf8(bytes))
        w.text(key, bytes);
    else
        w.text(bytesKey, toBase64(bytes));
}

// What writeBytes wrote, from exactly one of the two members; nothing when neither is there.
Field<std::string> bytesField(const Reader &r, const char *key, const char *bytesKey)
{
    const auto text = r.text(key);
    if (!text)
        return Failure{text.error()};
    const auto encoded = r.text(bytesKey);
    if (!encoded)
        return Failure{encoded.error()};
    // Two spellings might disagree, so the message is refused rather than one of them preferred.
    if (text.value() && encoded.value())
        return Failure{"dataCorrupted(\"" + r.where(bytesKey) + "\": the " + key + " is given twice)"};
    // Also covers the case where neither member is there: the empty optional is passed on.
    if (!encoded.value())
        return text.value();
    auto bytes = fromBase64(*encoded.value());
    if (!bytes)
        return Failure{"dataCorrupted(\"" + r.where(bytesKey) + "\": invalid base64)"};
    return std::optional<std::string>{std::move(*bytes)};
}

// When both members are missing, the failure names the plain key, for example keyNotFound("path"),
// not the base64 one.
WireResult<std::string> requiredBytes(const Reader &r, const char *key, const char *bytesKey)
{
    return r.required(key, bytesField(r, key, bytesKey));
}

// Every member is optional, so an empty object decodes to an empty reply. A member that is present
// with the wrong type still fails the whole reply.
WireResult<UninstallReply> replyFrom(const Json &object, const std::string &prefix)
{
    const Reader r{object, prefix};
    const auto id = r.uuid("id");
    if (!id)
        return Failure{id.error()};
    const auto destination = bytesField(r, "destination", "destinationBytes");
    if (!destination)
        return Failure{destination.error()};
    const auto error = r.text("error");
    if (!error)
        return Failure{error.error()};
    const auto code = r.text("errorCode");
    if (!code)
        return Failure{code.error()};
    const auto number = r.integer("errorNumber");
    if (!number)
        return Failure{number.error()};
    const auto path = bytesField(r, "failurePath", "failurePathBytes");
    if (!path)
        return Failure{path.error()};
    const auto count = r.integer("failureCount");
    if (!count)
        return Failure{count.error()};
    // By position again, in the order of the fields in UninstallReply; error and code are both
    // optional texts and could be swapped unnoticed.
    return UninstallReply{id.value(),     destination.value(), error.value(), code.value(),
                          number.value(), path.value(),        count.value()};
}

WireResult<UninstallIdentity, UninstallPolicyError> lstatIdentity(const std::string &path, bool directory)
{
    struct stat info
    { };
    // errno is taken at once, before another call can change it.
    if (::lstat(path.c_str(), &info) != 0)
        return WireError{UninstallPolicyError::posix(errno)};
    // lstat describes the link itself, so a link to a folder is not a directory here and fails.
    if (directory && !S_ISDIR(info.st_mode))
        return WireError{UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget)};
    return UninstallIdentity::of(info);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Positions count from 0 in the 36-character form, where the groups of 8, 4, 4, 4 and 12 digits
// are parted.
bool isHyphenAt(size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

// The length of the UTF-8 sequence a lead byte begins (1 for anything else).
size_t sequenceLength(unsigned char lead)
{
    // Tested from the highest lead byte down, since each test also holds for the longer sequences.
    // It looks at the lead byte alone and does not check that the following bytes exist.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

// ---- id

std::string WireId::text() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Counted in bytes, not characters: hyphens before bytes 4, 6, 8 and 10 land at positions
        // 8, 13, 18 and 23. With 32 digits that makes 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xf];
    }
    return out;
}

std::optional<WireId> WireId::fromText(std::string_view text)
{
    // The loop relies on this length. Each group has an even number of digits, so pairs start no
    // later than position 34, text[i + 1] stays inside, and the 16 pairs fill the id exactly.
    if (text.size() != 36)
        return std::nullopt;
    WireId id;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isHyphenAt(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0 || isHyphenAt(i + 1))
            return std::nullopt;
        id.bytes[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return id;
}

WireId WireId::random()
{
    WireId id;
    size_t filled = 0;
    // A short read continues where it stopped, and a failed call, such as one interrupted by a
    // signal, is made again. The id is not used until all 16 bytes are filled.
    while (filled < id.bytes.size()) {
        const ssize_t n = ::getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n > 0)
            filled += static_cast<size_t>(n);
    }
    // Keeps the low half of the byte: 0xAB becomes 0x4B, so the third group of the text begins
    // with 4.
    id.bytes[6] = static_cast<uint8_t>((id.bytes[6] & 0x0f) | 0x40); // version 4
    // Keeps the low six bits: 0x12 becomes 0x92, so the fourth group begins with 8, 9, A or B.
    id.bytes[8] = static_cast<uint8_t>((id.bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    return id;
}

// ---- identity

UninstallIdentity UninstallIdentity::of(const struct stat &info)
{
    // The device number as a 32-bit value, sign-extended.
    const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
    // A device number of 0x80000001 is stored as -2147483647, so both sides must convert alike for
    // identities to compare equal. The time is the inode's change time, which programs cannot set
    // directly as they can the modification time.
    return UninstallIdentity{device, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_ctim.tv_sec),
                             static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

WireResult<UninstallIdentity, UninstallPolicyError> UninstallIdentity::capture(const std::string &path)
{
    return lstatIdentity(path, false);
}

WireResult<UninstallIdentity, UninstallPolicyError> UninstallIdentity::captureDirectory(const std::string &path)
{
    return lstatIdentity(path, true);
}

std::string SablewickWire::encodeIdentity(const UninstallIdentity &identity)
{
    return objectOf([&](ObjectWriter &w) {
        w.number("device", identity.device);
        // Unsigned, because an inode number may lie above the signed 64-bit range; the decoder
        // reads it back with requiredUnsigned.
        w.unsignedNumber("inode", identity.inode);
        w.number("changed", identity.changed);
        w.number("changedNanos", identity.changedNanos);
    });
}

// With a limit of 20, "App.app/Contents/MacOS/tool" (27 bytes) gets the head "App.a", 5 bytes, and
// 20 - 5 - 5 = 10 bytes of room. The tail would begin at byte 17, in "MacOS/tool"; the next slash
// moves it on to "tool". The result is "App.a/…/tool".
std::string SablewickWire::boundedPath(std::string_view path, size_t maximumBytes)
{
    if (path.size() <= maximumBytes)
        return std::string(path);
    // Back to the start of the UTF-8 sequence that holds `at`.
    const auto sequenceStart = [&](size_t at) {
        // Steps back over continuation bytes, those of the form 10xxxxxx. A position at the end of
        // the path is already a boundary and is returned as it is.
        while (at > 0 && at < path.size() && (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    constexpr std::string_view gap = "/…/";
    // The gap takes 5 bytes, as its ellipsis alone has 3. Below 7 there is no room for a byte on
    // either side, so the path is simply cut at the end.
    if (maximumBytes < gap.size() + 2)
        return std::string(path.substr(0, sequenceStart(maximumBytes)));
    // The first component, at most a third of the room.
    size_t headEnd = std::min(path.find('/'), path.size());
    // With the default limit of 256 the head gets at most (256 - 5) / 3 = 83 bytes. A path that
    // begins with a slash has an empty head.
    headEnd = std::min(headEnd, (maximumBytes - gap.size()) / 3);
    headEnd = sequenceStart(headEnd);
    const size_t room = maximumBytes - gap.size() - headEnd;
    // Cannot go below zero or overlap the head: the path is longer than the limit here, so the
    // tail starts more than headEnd + 5 bytes in.
    size_t tailStart = path.size() - room;
    const size_t slash = path.find('/', tailStart);
    // A slash that is the last byte is not used, as the tail after it would be empty; the cut then
    // stays inside the component.
    if (slash != std::string_view::npos && slash + 1 < path.size())
        tailStart = slash + 1;
    // Past a sequence that began before the room.
    while (tailStart < path.size() && (static_cast<unsigned char>(path[tailStart]) & 0xC0) == 0x80)
        ++tailStart;
    return std::string(path.substr(0, headEnd)) + std::string(gap) + std::string(path.substr(tailStart));
}

std::string SablewickWire::requestPayload(SablewickCall call, std::string_view authorization, std::string_view json)
{
    std::string payload;
    payload.reserve(2 + authorization.size() + json.size());
    payload += static_cast<char>(call);
    // One byte holds the length, from which the receiver knows where the JSON begins. The limit to
    // 0 or 32 bytes is a duty of the caller and is not checked here.
    payload += static_cast<char>(authorization.size());
    payload.append(authorization);
    payload.append(json);
    return payload;
}

// ---- move request

std::string UninstallRequest::expectedTrashName() const
{
    // The last component without its last extension (My.Tool.app → My.Tool).
    std::string name = path.substr(path.rfind('/') + 1);
    // A dot in first place is not an extension, so ".app" keeps its whole name.
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    // Advances by whole sequences, so the cut falls between scalars. Forty of them take at most
    // 160 bytes; with the hyphen, the 36-character id and ".app" the name has at most 201, below
    // the usual limit of 255 for a file name.
    size_t end = 0;
    for (int scalars = 0; scalars < 40 && end < name.size(); ++scalars)
        end += sequenceLength(static_cast<unsigned char>(name[end]));
    // A name that ends in an incomplete sequence can push the end past its size; without the
    // minimum, resize would pad it with zero bytes.
    name.resize(std::min(end, name.size()));
    return name + '-' + id.text() + ".app";
}

std::string UninstallRequest::encoded() const
{
    return objectOf([&](ObjectWriter &w) {
        w.number("version", version);
        w.text("id", id.text());
        writeBytes(w, "path", "pathBytes", path);
        w.text("bundleID", bundleID);
        w.raw("identity", SablewickWire::encodeIdentity(identity));
    });
}

WireResult<UninstallRequest> UninstallRequest::decode(std::string_view json)
{
    const auto document = parseObject(json);
    if (!document)
        return Failure{document.error()};
    const Reader r{*document, {}};
    // Only decoded here, not judged: another version number comes back as it is, for the caller to
    // compare.
    const auto version = r.requiredInteger("version");
    if (!version)
        return Failure{version.error()};
    const auto id = r.requiredUuid("id");
    if (!id)
        return Failure{id.error()};
    const auto path = requiredBytes(r, "path", "pathBytes");
    if (!path)
        return Failure{path.error()};
    const auto bundleID = r.requiredText("bundleID");
    if (!bundleID)
        return Failure{bundleID.error()};
    const auto identity = requiredIdentity(r);
    if (!identity)
        return Failure{identity.error()};
    return UninstallRequest{*version, *id, *path, *bundleID, *identity};
}

// ---- reply

std::string UninstallReply::encoded() const
{
    // An absent member is left out rather than written as null.
    return objectOf([&](ObjectWriter &w) {
        if (id)
            w.text("id", id->text());
        if (destination)
            writeBytes(w, "destination", "destinationBytes", *destination);
        if (error)
            w.text("error", *error);
        if (errorCode)
            w.text("errorCode", *errorCode);
        if (errorNumber)
            w.number("errorNumber", *errorNumber);
        if (failurePath) {
            // Control characters would travel escaped at six bytes each: as bytes instead.
            const bool plain = std::none_of(failurePath->begin(), failurePath->end(),
                                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
            // A byte such as 0x01 takes six bytes as an escape, so a path of 256 of them would
            // grow to 1536 as text but only to 344 as base64. This keeps a batch of failures
            // within its frame.
            if (plain && isValidUtf8(*failurePath))
                w.text("failurePath", *failurePath);
            else
                w.text("failurePathBytes", toBase64(*failurePath));
        }
        if (failureCount)
            w.number("failureCount", *failureCount);
    });
}

UninstallReply UninstallReply::stopping(std::optional<WireId> id)
{
    // Fills id, destination, error and errorCode by position; the rest stay empty. The destination
    // must be empty for isStopping to recognise the reply.
    return {id, std::nullopt, "the daemon is stopping; nothing done, call again", sablewickStoppingCode};
}

bool UninstallReply::isStopping() const
{
    // An empty errorCode compares unequal to the code, so a reply without one is not a stopping
    // reply.
    return errorCode == sablewickStoppingCode && !destination;
}

bool UninstallReply::isStoppingList(const std::vector<UninstallReply> &replies)
{
    // A single entry's reply that carries an id does not count, even with the stopping code,
    // because the refusal then concerns that entry and not the batch.
    return replies.size() == 1 && !replies.front().id && replies.front().isStopping();
}

WireResult<UninstallReply> UninstallReply::decode(std::string_view json)
{
    const auto object = parseObject(json);
    if (!object)
        return Failure{object.error()};
    return replyFrom(*object, {});
}

std::string UninstallReply::encodeList(const std::vector<UninstallReply> &replies)
{
    // An empty vector gives [], which decodeList accepts as an empty list.
    return arrayOf(replies.size(), [&](std::string &out, size_t i) { out += replies[i].encoded(); });
}

WireResult<std::vector<UninstallReply>> UninstallReply::decodeList(std::string_view json)
{
    const auto document = parseDocument(json);
    if (!document)
        return Failure{document.error()};
    if (!document->is_array())
        return Failure{"typeMismatch(\"\": expected an array)"};
    std::vector<UninstallReply> replies;
    for (size_t i = 0; i < document->size(); ++i) {
        // The index goes into the failure, as in typeMismatch("[2].id"). One bad element fails the
        // whole list; the replies read before it are dropped.
        const std::string where = "[" + std::to_string(i) + "]";
        const Json &element = (*document)[i];
        if (!element.is_object())
            return Failure{mismatch(where)};
        const auto reply = replyFrom(element, where + '.');
        if (!reply)
            return Failure{reply.error()};
        replies.push_back(*reply);
    }
    return replies;
}

// ---- deletion batch

std::string TrashDeleteBatch::encoded() const
{
    const std::string list = arrayOf(items.size(), [&](std::string &out, size_t i) {
        const TrashDeleteRequest &item = items[i];
        // This writer ends with the call, so each item's brace is closed before arrayOf adds the
        // next comma.
        ObjectWriter w(out);
        w.text("id", item.id.text());
        writeBytes(w, "name", "nameBytes", item.name);
        w.raw("identity", SablewickWire::encodeIdentity(item.identity));
    });
    return objectOf([&](ObjectWriter &w) {
        w.number("version", version);
        w.raw("items", list);
    });
}

WireResult<TrashDeleteBatch> TrashDeleteBatch::decode(std::string_view json)
{
    const auto document = parseObject(json);
    if (!document)
        return Failure{document.error()};
    const Reader r{*document, {}};
    const auto version = r.requiredInteger("version");
    if (!version)
        return Failure{version.error()};
    const auto array = r.requiredArray("items");
    if (!array)
        return Failure{array.error()};
    TrashDeleteBatch batch{*version, {}};
    // Items keep their order. Their number and repeated ids or names are not checked here, so an
    // empty array gives an empty batch.
    for (size_t i = 0; i < (*array)->size(); ++i) {
        const std::string where = "items[" + std::to_string(i) + "]";
        const Json &element = (**array)[i];
        if (!element.is_object())
            return Failure{mismatch(where)};
        const Reader item{element, where + '.'};
        const auto id = item.requiredUuid("id");
        if (!id)
            return Failure{id.error()};
        const auto name = requiredBytes(item, "name", "nameBytes");
        if (!name)
            return Failure{name.error()};
        const auto identity = requiredIdentity(item);
        if (!identity)
            return Failure{identity.error()};
        batch.items.push_back({*id, *name, *identity});
    }
    return batch;
}

// ---- capabilities

std::string SablewickCapabilities::encoded() const
{
    const std::string list =
        arrayOf(operations.size(), [&](std::string &out, size_t i) { out += quoted(operations[i]); });
    return objectOf([&](ObjectWriter &w) {
        w.number("protocolVersion", protocolVersion);
        w.raw("operations", list);
        // A value that is not finite is left out, and the reader then sees it as absent; written
        // out, it would make the whole document invalid.
        if (idleExitSeconds && std::isfinite(*idleExitSeconds))
            w.raw("idleExitSeconds", doubleText(*idleExitSeconds));
    });
}

WireResult<SablewickCapabilities> SablewickCapabilities::decode(std::string_view json)
{
    const auto document = parseObject(json);
    if (!document)
        return Failure{document.error()};
    const Reader r{*document, {}};
    const auto version = r.requiredInteger("protocolVersion");
    if (!version)
        return Failure{version.error()};
    const auto list = r.requiredArray("operations");
    if (!list)
        return Failure{list.error()};
    std::vector<std::string> operations;
    for (const Json &entry : **list) {
        // Unlike the other lists, the failure gives no index: it reads
        // typeMismatch("operations[]") whichever entry is at fault.
        if (!entry.is_string())
            return Failure{mismatch("operations[]")};
        operations.push_back(entry.get<std::string>());
    }
    const auto idle = r.real("idleExitSeconds");
    if (!idle)
        return Failure{idle.error()};
    return SablewickCapabilities{*version, operations, idle.value()};
}

const std::string &SablewickCapabilities::probeRequest()
{
    // Built on the first call, which the language makes safe across threads; the reference stays
    // valid until the program ends.
    static const std::string bytes("{\"corvaneCapabilityProbe\":1}");
    return bytes;
}
