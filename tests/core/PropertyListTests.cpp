/*
 * Checks that property lists are read alike from XML and from the binary form, and that input
 * which is too deep, cyclic, explosive in size or holds NUL characters is refused without
 * exhausting the stack or memory. Small builders assemble both forms byte by byte, so the tests
 * can produce lists an ordinary writer would not. Binary objects are encoded first and then passed
 * together to `binaryList`, where their position in the vector is the number other objects refer
 * to. A refused list gives an absent value, while an unusable date spoils only its own entry.
 */
#include "Platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Ends with the plist element open, so whatever is added has to close it with </plist>.
const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                           "<plist version=\"1.0\">";

// The innermost array is empty and counts as a level itself, which matches `binaryNested` for the
// same number.
QByteArray xmlNested(int levels)
{
    return xmlHead + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) + "</plist>\n";
}

// Writes the highest byte first, padded to the given width: 258 in 4 bytes becomes 00 00 01 02.
void appendBigEndian(QByteArray &out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A binary list of the given objects (each its encoded bytes, references 4 bytes wide);
// object 0 is the top.
QByteArray binaryList(const std::vector<QByteArray> &objects)
{
    // The layout is an 8-byte header, the objects, the table of their offsets and a 32-byte
    // trailer. Offsets count from the start of the file, so object 0 lies at 8.
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(quint64(out.size()));
        out += object;
    }
    const quint64 table = quint64(out.size());
    for (const quint64 offset : offsets)
        appendBigEndian(out, offset, 4);
    // The trailer is 6 + 1 + 1 + 8 + 8 + 8 = 32 bytes. The last three numbers are the object
    // count, the number of the top object and the offset of the table.
    out += QByteArray(6, '\0');
    out += char(4); // offset size
    out += char(4); // reference size
    appendBigEndian(out, objects.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// The count shares one byte with the marker, so at most 14 entries fit; 15 would announce a
// separate length. The references {1, 2} of a dictionary make one pair: D1, then 1 and 2 in 4
// bytes each.
QByteArray container(char marker, const std::vector<quint64> &references)
{
    QByteArray out;
    // A dictionary counts its pairs: its keys' references, then its values'.
    const std::size_t count = marker == char(0xD0) ? references.size() / 2 : references.size();
    out += char(marker | char(count));
    for (const quint64 reference : references)
        appendBigEndian(out, reference, 4);
    return out;
}

QByteArray array(const std::vector<quint64> &references)
{
    return container(char(0xA0), references);
}

// The length sits in the low half of the marker byte, so the text may have at most 14 characters.
QByteArray asciiString(const QByteArray &text)
{
    return char(0x50 | text.size()) + text;
}

// `levels` arrays, each holding the next.
QByteArray binaryNested(int levels)
{
    // Object i refers to i + 1 and the last one is empty: three levels give [1], [2] and [].
    std::vector<QByteArray> objects;
    objects.reserve(std::size_t(levels));
    for (int i = 0; i < levels; ++i)
        objects.push_back(i + 1 < levels ? array({quint64(i + 1)}) : array({}));
    return binaryList(objects);
}

} // namespace

TEST(PropertyList, ReadsOrdinaryListsInBothForms)
{
    // The commented-out array tags are never closed and must not disturb the structure or the
    // depth. The text AAE= decodes to the bytes 00 01.
    const auto xml = PropertyList::parseDictionary(
        xmlHead
        + "<dict><key>CFBundleIdentifier</key><string>com.example.App</string>"
          "<key>List</key><array><integer>-3</integer><true/><string>&lt;b&gt;</string></array>"
          "<!-- <array><array> --><key>Data</key><data>AAE=</data></dict></plist>");
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->value("CFBundleIdentifier").toString(), "com.example.App");
    EXPECT_EQ(xml->value("List").toList(), (QVariantList{qint64(-3), true, QStringLiteral("<b>")}));
    EXPECT_EQ(xml->value("Data").toByteArray(), QByteArray("\0\1", 2));

    // {"k": ["v", "v"]}, the string shared by two references.
    const auto binary = PropertyList::parseDictionary(
        binaryList({container(char(0xD0), {1, 2}), asciiString("k"), array({3, 3}), asciiString("v")}));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->value("k").toList(), (QVariantList{QStringLiteral("v"), QStringLiteral("v")}));
}

TEST(PropertyList, NestingIsBoundedInBothForms)
{
    const struct
    {
        int levels;
        bool readable;
    } cases[] = {{PropertyList::maximumDepth, true}, {PropertyList::maximumDepth + 1, false}, {60'000, false}};
    // The deepest accepted list and one a single level deeper pin the limit exactly in both forms;
    // 60,000 levels show that far larger input is refused too.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.levels);
        EXPECT_EQ(PropertyList::parse(xmlNested(c.levels)).has_value(), c.readable);
        EXPECT_EQ(PropertyList::parse(binaryNested(c.levels)).has_value(), c.readable);
    }
    // Dictionaries count as well as arrays, and empty elements do not open a level.
    const int deep = PropertyList::maximumDepth + 1;
    EXPECT_FALSE(PropertyList::parse(xmlHead + QByteArray("<dict><key>a</key>").repeated(deep) + "<true/>"
                                     + QByteArray("</dict>").repeated(deep) + "</plist>"));
    // There are more children than allowed levels, but they are siblings and the depth stays the
    // same. A counter that went up for <array/> without coming down would refuse this list.
    EXPECT_TRUE(
        PropertyList::parse(xmlHead + "<array>" + QByteArray("<array/><dict/>").repeated(deep) + "</array></plist>"));
}

TEST(PropertyList, DeepFilesAreUnreadableNotFatal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList paths;
    for (const auto &[name, content] :
         {std::pair{"deep.xml", xmlNested(60'000)}, std::pair{"deep.bin", binaryNested(60'000)}}) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out what is buffered, so the worker finds the whole file.
        file.close();
        paths << path;
    }
    // On a worker's modest stack, where recursion over the levels would overflow.
    int readable = 0;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (const QString &path : paths)
            readable += int(PropertyList::load(path).has_value()) + int(PropertyList::loadDictionary(path).has_value());
    }));
    // Must be set before the start to take effect. At only 16 bytes a level, 60,000 levels would
    // need 960,000 bytes, and this stack has 262,144.
    worker->setStackSize(256 * 1024);
    worker->start();
    // Waiting also ensures that the worker no longer writes to `readable` when it is compared
    // below.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(120'000)));
    EXPECT_EQ(readable, 0);
}

TEST(PropertyList, BinaryReferenceCyclesAndCopyBombsAreUnreadable)
{
    // An object that contains itself is the shortest cycle; the next line closes one over two
    // objects. Following either would never end.
    EXPECT_FALSE(PropertyList::parse(binaryList({array({0})})));
    EXPECT_FALSE(PropertyList::parse(binaryList({array({1}), array({0})})));
    // 40 levels of two references to the next level: 2^40 copies in the parsed tree.
    std::vector<QByteArray> objects;
    // Each array takes only 9 bytes, so the file stays tiny while its expanded tree doubles at
    // each level. There is no cycle in it, so cycle detection alone would not stop it.
    for (int i = 0; i < 40; ++i)
        objects.push_back(array({quint64(i + 1), quint64(i + 1)}));
    objects.push_back(asciiString("x"));
    EXPECT_FALSE(PropertyList::parse(binaryList(objects)));
    // A reference past the object table.
    EXPECT_FALSE(PropertyList::parse(binaryList({array({7})})));
}

TEST(PropertyList, KeysAndStringsWithNulAreUnreadable)
{
    // The explicit length matters: built from the literal alone, the array would be empty and the
    // cases below would hold no NUL.
    const QByteArray nul("\0", 1);
    // NUL appears in keys and in values, as a raw byte, as decimal and hexadecimal character
    // references, and in both string encodings of the binary form. Each way in has to be refused,
    // as text cut at the NUL could pass for another key or value.
    const QByteArray cases[] = {
        QByteArray("<key>\0</key>", 12),
        xmlHead + "<dict><key>a" + nul + "b</key><string>x</string></dict></plist>",
        xmlHead + "<dict><key>a</key><string>x" + nul + "</string></dict></plist>",
        xmlHead + "<dict><key>a&#0;</key><string>x</string></dict></plist>",
        xmlHead + "<array><string>&#x000;</string></array></plist>",
        binaryList({container(char(0xD0), {1, 2}), asciiString(nul), asciiString("v")}),
        binaryList({container(char(0xD0), {1, 2}), asciiString("k"), asciiString("v" + nul)}),
        binaryList({array({1}), QByteArray("\x62\x00\x41\x00\x00", 5)}), // UTF-16 "A\0"
    };
    for (const QByteArray &data : cases) {
        SCOPED_TRACE(data.toHex().toStdString());
        EXPECT_FALSE(PropertyList::parse(data));
    }
    // NUL bytes inside data are content, not a fault.
    EXPECT_TRUE(PropertyList::parse(binaryList({array({1}), QByteArray("\x42\x00\x00", 3)})));
}

namespace {

QByteArray binaryDate(double seconds)
{
    // Copies the bits of the number unchanged, as the format stores a date as a big-endian double
    // after the marker 33. One second becomes 33 3F F0 and six zero bytes.
    quint64 bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    QByteArray out(1, char(0x33));
    appendBigEndian(out, bits, 8);
    return out;
}

} // namespace

// The library's own date getter wraps outside 1933–2069.
TEST(PropertyList, DatesKeepTheirYearOutsideThe32BitRange)
{
    struct Case
    {
        const char *xml;
        double seconds;       // since 2001-01-01, as the binary form stores it
        const char *expected; // ISO text; empty for an unreadable date
    };
    // From 2001 to 2100 there are 36,159 days, times 86,400 = 3,124,137,600 seconds, which is more
    // than 32 signed bits hold. The cases without XML text are numbers that only the binary form
    // can express.
    const Case cases[] = {
        {"2001-01-01T00:00:01Z", 1, "2001-01-01T00:00:01Z"},
        {"2100-01-01T00:00:00Z", 3124137600.0, "2100-01-01T00:00:00Z"},
        {"1900-06-01T00:00:00Z", -3174249600.0, "1900-06-01T00:00:00Z"},
        {"9999-12-31T23:59:59Z", 252423993599.0, "9999-12-31T23:59:59Z"},
        {nullptr, 1e300, ""},
        {nullptr, -1e300, ""},
        {nullptr, std::numeric_limits<double>::quiet_NaN(), ""},
        {nullptr, std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        std::vector<std::optional<QVariantMap>> forms;
        if (c.xml)
            forms.push_back(
                PropertyList::parseDictionary(xmlHead + "<dict><key>d</key><date>" + c.xml + "</date></dict></plist>"));
        forms.push_back(PropertyList::parseDictionary(
            binaryList({container(char(0xD0), {1, 2}), asciiString("d"), binaryDate(c.seconds)})));
        for (const auto &form : forms) {
            // The dictionary has to be readable even when its date is not; only the value is
            // invalid then.
            ASSERT_TRUE(form);
            const QDateTime date = form->value("d").toDateTime();
            if (*c.expected)
                EXPECT_EQ(date.toString(Qt::ISODate), c.expected);
            else
                EXPECT_FALSE(date.isValid()) << date.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(PropertyList, EmptyDataIsAnEmptyValue)
{
    for (const QByteArray &data : {QByteArray("<data/>"), QByteArray("<data></data>"), QByteArray("<data>  </data>")}) {
        const auto xml = PropertyList::parseDictionary(xmlHead + "<dict><key>e</key>" + data + "</dict></plist>");
        ASSERT_TRUE(xml) << data.constData();
        EXPECT_TRUE(xml->value("e").toByteArray().isEmpty());
        // A key that is not there would also give empty bytes. The type shows that the entry
        // exists and holds data.
        EXPECT_EQ(xml->value("e").typeId(), QMetaType::QByteArray);
    }
    // The marker 40 alone is data of length zero, with no content bytes after it.
    const auto binary = PropertyList::parseDictionary(
        binaryList({container(char(0xD0), {1, 2}), asciiString("e"), QByteArray(1, char(0x40))}));
    ASSERT_TRUE(binary);
    EXPECT_TRUE(binary->value("e").toByteArray().isEmpty());
}
