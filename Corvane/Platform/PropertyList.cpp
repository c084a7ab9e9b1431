#include "Platform/PropertyList.h"

#include "Platform/FileIO.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>

#include <plist/plist.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct PlistDeleter
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHandle = std::unique_ptr<void, PlistDeleter>;

// Strings handed out by libplist are malloc'ed.
QString takeString(char *text)
{
    QString out = text ? QString::fromUtf8(text) : QString();
    std::free(text);
    return out;
}

// Seconds of plist dates count from 2001-01-01 00:00:00 UTC.
const qint64 referenceDateSeconds = 978307200;

// --- Checks made before the library parses anything -------------------------------------

bool startsAt(const QByteArray &data, qsizetype at, const char *text)
{
    const qsizetype length = qsizetype(std::strlen(text));
    return at + length <= data.size() && std::memcmp(data.constData() + at, text, std::size_t(length)) == 0;
}

// Position just past `end`, searched from `from`; the end of the data when it is missing.
qsizetype skipPast(const QByteArray &data, qsizetype from, const char *end)
{
    const qsizetype at = data.indexOf(end, from);
    return at < 0 ? data.size() : at + qsizetype(std::strlen(end));
}

// True for a character reference ("&#0;", "&#x00;") that stands for NUL.
bool isNulReference(const QByteArray &data, qsizetype at)
{
    qsizetype i = at + 2;
    const bool hex = i < data.size() && (data[i] == 'x' || data[i] == 'X');
    if (hex)
        ++i;
    bool digits = false;
    for (; i < data.size(); ++i) {
        const char c = data[i];
        const bool digit = hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
        if (!digit)
            break;
        if (c != '0')
            return false;
        digits = true;
    }
    return digits;
}

// XML: array and dict elements nested at most maximumDepth deep, and no NUL, raw or as a
// character reference. Comments, CDATA sections, declarations and processing instructions
// are passed over.
bool xmlIsAcceptable(const QByteArray &data)
{
    if (data.contains('\0'))
        return false;
    int depth = 0;
    qsizetype i = 0;
    while (i < data.size()) {
        const char c = data[i];
        if (c == '&') {
            if (startsAt(data, i, "&#") && isNulReference(data, i))
                return false;
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        if (startsAt(data, i, "<!--")) {
            i = skipPast(data, i + 4, "-->");
            continue;
        }
        if (startsAt(data, i, "<![CDATA[")) {
            i = skipPast(data, i + 9, "]]>");
            continue;
        }
        if (startsAt(data, i, "<?")) {
            i = skipPast(data, i + 2, "?>");
            continue;
        }
        if (startsAt(data, i, "<!")) {
            i = skipPast(data, i + 2, ">");
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < data.size() && data[j] == '/';
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < data.size() && data[j] != '>' && data[j] != '/'
               && !std::isspace(static_cast<unsigned char>(data[j])))
            ++j;
        const QByteArrayView name(data.constData() + nameStart, j - nameStart);
        const qsizetype end = data.indexOf('>', j);
        if (end < 0)
            return false;
        const bool empty = data[end - 1] == '/';
        if (name == "array" || name == "dict") {
            if (closing)
                depth = std::max(0, depth - 1);
            else if (!empty && ++depth > PropertyList::maximumDepth)
                return false;
        }
        i = end + 1;
    }
    return true;
}

quint64 bigEndian(const uchar *at, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | at[i];
    return value;
}

// One object of a binary list, as far as the checks need it.
struct BinaryObject
{
    bool valid = false;
    bool container = false;
    quint64 references = 0; // offset of the first object reference
    quint64 referenceCount = 0;
};

class BinaryChecker
{
public:
    explicit BinaryChecker(const QByteArray &data)
        : m_bytes(reinterpret_cast<const uchar *>(data.constData())), m_size(quint64(data.size()))
    { }

    bool acceptable()
    {
        if (m_size < 8 + 32)
            return false;
        const uchar *trailer = m_bytes + m_size - 32;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        m_count = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        const quint64 end = m_size - 32;
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return false;
        if (m_tableOffset < 8 || m_tableOffset > end || m_count == 0 || top >= m_count
            || m_count > (end - m_tableOffset) / quint64(m_offsetSize))
            return false;
        return walk(top);
    }

private:
    // Post-order walk with an explicit stack: each container's depth and its size as the
    // library will copy it (a shared object counts once per reference). A reference back to
    // an object on the stack is a cycle.
    bool walk(quint64 top)
    {
        enum State : uint8_t { unseen, open, done };
        struct Frame
        {
            quint64 index;
            BinaryObject object;
            quint64 next = 0;
            int depth = 0;
            qint64 expanded = 1;
        };
        std::vector<uint8_t> state(m_count, unseen);
        std::vector<int> depth(m_count, 0);
        std::vector<qint64> expanded(m_count, 0);
        std::vector<Frame> stack;

        // Visits one object: a leaf is finished at once, a container is pushed.
        const auto enter = [&](quint64 index) {
            const BinaryObject object = describe(index);
            if (!object.valid)
                return false;
            if (!object.container) {
                state[index] = done;
                expanded[index] = 1;
                return true;
            }
            if (qsizetype(stack.size()) >= PropertyList::maximumDepth)
                return false;
            state[index] = open;
            stack.push_back(Frame{index, object});
            return true;
        };
        const auto fold = [&](Frame &parent, quint64 child) {
            parent.depth = std::max(parent.depth, depth[child]);
            parent.expanded = std::min(parent.expanded + expanded[child], PropertyList::maximumExpandedObjects + 1);
            return parent.expanded <= PropertyList::maximumExpandedObjects;
        };

        if (!enter(top))
            return false;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.object.referenceCount) {
                const quint64 child =
                    bigEndian(m_bytes + frame.object.references + frame.next * quint64(m_referenceSize),
                              m_referenceSize);
                ++frame.next;
                if (child >= m_count || state[child] == open)
                    return false;
                if (state[child] == unseen && !enter(child))
                    return false;
                if (state[child] == done && !fold(stack.back(), child))
                    return false;
                continue;
            }
            const Frame finished = frame;
            stack.pop_back();
            state[finished.index] = done;
            depth[finished.index] = finished.depth + 1;
            expanded[finished.index] = finished.expanded;
            if (depth[finished.index] > PropertyList::maximumDepth)
                return false;
            if (!stack.empty() && !fold(stack.back(), finished.index))
                return false;
        }
        return true;
    }

    BinaryObject describe(quint64 index) const
    {
        BinaryObject out;
        const quint64 offset = bigEndian(m_bytes + m_tableOffset + index * quint64(m_offsetSize), m_offsetSize);
        if (offset < 8 || offset >= m_tableOffset)
            return out;
        const uchar marker = m_bytes[offset];
        const int type = marker >> 4;
        quint64 count = marker & 0x0F;
        quint64 start = offset + 1;
        const bool sized =
            type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7 || type == 0xA || type == 0xC || type == 0xD;
        if (sized && count == 0x0F) {
            if (start >= m_tableOffset || (m_bytes[start] >> 4) != 0x1 || (m_bytes[start] & 0x0F) > 3)
                return out;
            const int width = 1 << (m_bytes[start] & 0x0F);
            if (start + 1 + quint64(width) > m_tableOffset)
                return out;
            count = bigEndian(m_bytes + start + 1, width);
            start += 1 + quint64(width);
        }
        const quint64 room = m_tableOffset - start;
        switch (type) {
        case 0x5: // ASCII string
        case 0x7: // UTF-8 string
            if (count > room || std::memchr(m_bytes + start, 0, count))
                return out;
            break;
        case 0x6: // UTF-16 string
            if (count > room / 2)
                return out;
            for (quint64 i = 0; i < count; ++i) {
                if (m_bytes[start + 2 * i] == 0 && m_bytes[start + 2 * i + 1] == 0)
                    return out;
            }
            break;
        case 0xA: // array
        case 0xC: // set
        case 0xD: // dictionary: keys, then values
            if (type == 0xD && count > std::numeric_limits<quint64>::max() / 2)
                return out;
            out.container = true;
            out.references = start;
            out.referenceCount = type == 0xD ? count * 2 : count;
            if (out.referenceCount > room / quint64(m_referenceSize))
                return out;
            break;
        default:
            break;
        }
        out.valid = true;
        return out;
    }

    const uchar *m_bytes;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_count = 0;
    quint64 m_tableOffset = 0;
};

bool isAcceptable(const QByteArray &data)
{
    if (plist_is_binary(data.constData(), uint32_t(data.size())))
        return BinaryChecker(data).acceptable();
    return xmlIsAcceptable(data);
}

// --- Conversion -----------------------------------------------------------------------------

// The text of a string node; nothing when it holds a NUL (the library asserts on those).
std::optional<QString> stringValue(plist_t node)
{
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    if (!text)
        return QString();
    if (std::strlen(text) != length)
        return std::nullopt;
    return QString::fromUtf8(text, qsizetype(length));
}

// The library keeps a date as a double but hands it out squeezed into 32-bit seconds, which
// overflows outside 1933–2069; its binary form carries the double as it is. Dates that no
// calendar here can hold come back invalid.
QDateTime dateValue(plist_t node)
{
    char *encoded = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &encoded, &length);
    const std::unique_ptr<char, decltype(&std::free)> encodedHandle(encoded, &std::free);
    // "bplist00", then the date object: marker 0x33 and a big-endian double.
    constexpr uint32_t objectAt = 8;
    if (!encoded || length < objectAt + 9 || std::memcmp(encoded, "bplist00", objectAt) != 0
        || quint8(encoded[objectAt]) != 0x33)
        return {};
    quint64 bits = 0;
    for (uint32_t i = 0; i < 8; ++i)
        bits = (bits << 8) | quint8(encoded[objectAt + 1 + i]);
    double seconds = 0;
    static_assert(sizeof seconds == sizeof bits);
    std::memcpy(&seconds, &bits, sizeof seconds);
    // Years 1 to 9999.
    constexpr double earliest = -62135596800.0 - double(referenceDateSeconds);
    constexpr double latest = 253402300799.0 - double(referenceDateSeconds);
    if (!std::isfinite(seconds) || seconds < earliest || seconds > latest)
        return {};
    const qint64 ms = qint64(std::floor((double(referenceDateSeconds) + seconds) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Nothing when the node, or anything inside it, cannot be converted; nesting is bounded.
std::optional<QVariant> convert(plist_t node, int depth)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(bool(value));
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // Negative integers come back in two's complement.
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        const auto text = stringValue(node);
        if (!text)
            return std::nullopt;
        return QVariant(*text);
    }
    case PLIST_KEY: {
        // Keys were checked for NULs with the rest of the content.
        char *text = nullptr;
        plist_get_key_val(node, &text);
        return QVariant(takeString(text));
    }
    case PLIST_DATE:
        return QVariant(dateValue(node));
    case PLIST_DATA: {
        // An empty <data/> has no buffer; the library's copying getter would copy from null.
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(bytes && length ? QByteArray(bytes, qsizetype(length)) : QByteArray());
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(quint64(value));
    }
    case PLIST_ARRAY: {
        if (depth >= PropertyList::maximumDepth)
            return std::nullopt;
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        list.reserve(size);
        for (uint32_t i = 0; i < size; ++i) {
            auto item = convert(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        if (depth >= PropertyList::maximumDepth)
            return std::nullopt;
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return QVariant(map);
        const std::unique_ptr<void, decltype(&std::free)> iteratorHandle(iterator, &std::free);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            const QString name = takeString(key);
            auto item = convert(value, depth + 1);
            if (!item)
                return std::nullopt;
            map.insert(name, std::move(*item));
        }
        return QVariant(map);
    }
    case PLIST_NONE:
        break;
    }
    return QVariant();
}

} // namespace

namespace PropertyList {

std::optional<QVariant> parse(const QByteArray &data)
{
    if (data.isEmpty() || quint64(data.size()) > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    if (!isAcceptable(data))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    if (!root)
        return std::nullopt;
    const PlistHandle handle(root);
    return convert(root, 0);
}

std::optional<QVariant> load(const QString &path)
{
    // Read only when it is a regular file of bounded size, so a pipe or device planted under
    // a property-list name cannot stall or flood the reader.
    const auto data = FileIO::readAll(path, maximumFileBytes);
    if (!data)
        return std::nullopt;
    return parse(data.value());
}

std::optional<QVariantMap> parseDictionary(const QByteArray &data)
{
    const auto value = parse(data);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> loadDictionary(const QString &path)
{
    const auto value = load(path);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

} // namespace PropertyList
