#include "Platform/NativePath.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Text made of these UTF-16 code units, lone surrogates included.
QString units(std::initializer_list<char16_t> codes)
{
    QString out;
    for (const char16_t code : codes)
        out.append(QChar(code));
    return out;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

struct DecodeCase
{
    const char *what;
    QByteArray bytes;
    QString text;
};

} // namespace

// Each case decodes to the text given and encodes back to exactly its bytes.
TEST(NativePath, DecodesEachNameAndEncodesItsBytesBack)
{
    const QList<DecodeCase> cases = {
        {"empty", "", QString()},
        {"ASCII", "cache.log", QStringLiteral("cache.log")},
        {"two-byte UTF-8", "caf\xc3\xa9.log", QStringLiteral(u"café.log")},
        {"three-byte UTF-8", "\xe4\xb8\xad\xe6\x96\x87", QStringLiteral(u"中文")},
        {"four-byte UTF-8", "\xf0\x9f\x98\x80", units({0xD83D, 0xDE00})},
        // The low half of this pair lies in the escape range: it is a character, not a byte.
        {"four-byte UTF-8 whose low half looks like an escape", "\xf0\x90\x82\x80", units({0xD800, 0xDC80})},
        {"highest code point", "\xf4\x8f\xbf\xbf", units({0xDBFF, 0xDFFF})},
        {"Latin-1 byte", "caf\xe9.log", units({'c', 'a', 'f', 0xDCE9, '.', 'l', 'o', 'g'})},
        {"bytes FF FE", "\xff\xfe", units({0xDCFF, 0xDCFE})},
        {"bytes F5 to F7", "\xf5\xf6\xf7", units({0xDCF5, 0xDCF6, 0xDCF7})},
        {"lone continuation byte", "a\x80z", units({'a', 0xDC80, 'z'})},
        {"overlong slash", "\xc0\xaf", units({0xDCC0, 0xDCAF})},
        {"overlong three-byte", "\xe0\x80\xaf", units({0xDCE0, 0xDC80, 0xDCAF})},
        {"overlong four-byte", "\xf0\x80\x80\xaf", units({0xDCF0, 0xDC80, 0xDC80, 0xDCAF})},
        {"truncated at the end", "x\xe4\xb8", units({'x', 0xDCE4, 0xDCB8})},
        {"truncated before ASCII", "\xe4\xb8.txt", units({0xDCE4, 0xDCB8, '.', 't', 'x', 't'})},
        {"truncated before a valid character", "\xe4\xc3\xa9", units({0xDCE4, 0xE9})},
        {"encoded high surrogate", "\xed\xa0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        // The surrogate U+DC80 written as UTF-8 is no UTF-8; read as such it would turn
        // into the escape of byte 80 and come back as one byte instead of three.
        {"encoded escape-range surrogate", "\xed\xb2\x80", units({0xDCED, 0xDCB2, 0xDC80})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"valid after invalid", "\xff\xc3\xa9", units({0xDCFF, 0xE9})},
        // EF BB BF is the character U+FEFF wherever it stands in a name, never a byte-order
        // mark to drop.
        {"U+FEFF alone", "\xef\xbb\xbf", units({0xFEFF})},
        {"leading U+FEFF", "\xef\xbb\xbf keep.txt", units({0xFEFF, ' ', 'k', 'e', 'e', 'p', '.', 't', 'x', 't'})},
        {"leading U+FEFF twice", "\xef\xbb\xbf\xef\xbb\xbf", units({0xFEFF, 0xFEFF})},
        {"U+FEFF inside", "a\xef\xbb\xbf.log", units({'a', 0xFEFF, '.', 'l', 'o', 'g'})},
        {"U+FEFF after an undecodable byte", "\xe9\xef\xbb\xbf", units({0xDCE9, 0xFEFF})},
        {"U+FEFF after a truncated sequence", "\xe4\xb8\xef\xbb\xbfx", units({0xDCE4, 0xDCB8, 0xFEFF, 'x'})},
        {"U+FEFF cut short", "\xef\xbb", units({0xDCEF, 0xDCBB})},
    };
    for (const DecodeCase &c : cases) {
        const QString text = NativePath::decode(c.bytes);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(hex(NativePath::encode(text)), hex(c.bytes)) << c.what;
    }
}

// Every name of one or two bytes comes back byte for byte.
TEST(NativePath, EveryShortByteStringRoundTrips)
{
    for (int first = 1; first < 256; ++first) {
        const QByteArray one(1, char(first));
        ASSERT_EQ(NativePath::encode(NativePath::decode(one)), one) << first;
        for (int second = 1; second < 256; ++second) {
            QByteArray two = one;
            two.append(char(second));
            ASSERT_EQ(NativePath::encode(NativePath::decode(two)), two) << first << ' ' << second;
        }
    }
}

// U+FEFF's bytes before and after every byte, and after each undecodable one.
TEST(NativePath, ByteOrderMarkBytesRoundTripBesideEveryByte)
{
    const QByteArray mark = "\xef\xbb\xbf";
    for (int byte = 1; byte < 256; ++byte) {
        for (const QByteArray &name : {mark + char(byte), char(byte) + mark, char(byte) + mark + mark}) {
            const QString text = NativePath::decode(name);
            ASSERT_EQ(hex(NativePath::encode(text)), hex(name));
            ASSERT_TRUE(text.contains(QChar(0xFEFF))) << hex(name).toStdString();
        }
    }
}

// Text that came from no decode: lone surrogates outside the escape range are written as
// U+FFFD, never as one byte.
TEST(NativePath, EncodesSurrogatesNoDecodeMakesAsReplacementCharacter)
{
    const struct
    {
        const char *what;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"lone high surrogate", units({'a', 0xD800, 'b'}),
         "a\xef\xbf\xbd"
         "b"},
        {"escape of an ASCII value", units({0xDC41}), "\xef\xbf\xbd"},
        {"lone low surrogate above the escapes", units({0xDD00}), "\xef\xbf\xbd"},
        {"high surrogate before an escape", units({0xD800, 0xDCE9}), "\xf0\x90\x83\xa9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(NativePath::encode(c.text)), hex(c.bytes)) << c.what;
}

TEST(NativePath, DisplayMarksEachEscapedByte)
{
    const struct
    {
        const char *what;
        QString text;
        QString shown;
        bool escapes;
    } cases[] = {
        {"ASCII", QStringLiteral("cache.log"), QStringLiteral("cache.log"), false},
        {"valid UTF-8", QStringLiteral(u"中文/café"), QStringLiteral(u"中文/café"), false},
        {"pair with an escape-range low half", units({0xD800, 0xDC80}), units({0xD800, 0xDC80}), false},
        {"one byte", NativePath::decode("/home/u/caf\xe9.log"), QStringLiteral("/home/u/caf\\xe9.log"), true},
        {"two bytes", NativePath::decode("\xff\xfe"), QStringLiteral("\\xff\\xfe"), true},
        {"a byte after a pair", NativePath::decode("\xf0\x9f\x98\x80\x80"), QStringLiteral(u"😀\\x80"), true},
        {"lone high surrogate", units({'a', 0xD800}), QStringLiteral(u"a\uFFFD"), false},
        {"U+FEFF after a byte", NativePath::decode("\xe9\xef\xbb\xbf"), QStringLiteral(u"\\xe9\uFEFF"), true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NativePath::display(c.text), c.shown) << c.what;
        EXPECT_EQ(NativePath::hasEscapes(c.text), c.escapes) << c.what;
    }
}

// A file URL carries the path's bytes: each byte that is not UTF-8 as itself ("%E9"), and
// comes back as the same path.
TEST(NativePath, FileUrlsCarryThePathsBytes)
{
    const struct
    {
        const char *what;
        QByteArray path;
        QByteArray encoded;
    } cases[] = {
        {"plain", "/tmp/a", "file:///tmp/a"},
        {"UTF-8, a space and a hash", "/tmp/a b/\xe6\x8a\xa5 #1.txt", "file:///tmp/a%20b/%E6%8A%A5%20%231.txt"},
        {"a byte that is not UTF-8", "/tmp/caf\xe9.txt", "file:///tmp/caf%E9.txt"},
        {"a percent sign beside such a byte", "/tmp/%E9\xe9", "file:///tmp/%25E9%E9"},
        {"a leading U+FEFF", "/tmp/\xef\xbb\xbf.txt", "file:///tmp/%EF%BB%BF.txt"},
        {"two leading slashes, no host", "//x/y", "file:////x/y"},
        {"three leading slashes", "///x/y", "file://///x/y"},
        {"leading slashes and such a byte", "//caf\xe9", "file:////caf%E9"},
    };
    for (const auto &c : cases) {
        const QString path = NativePath::decode(c.path);
        const QUrl url = NativePath::fileUrl(path);
        EXPECT_EQ(url.toEncoded(), c.encoded) << c.what;
        EXPECT_EQ(hex(NativePath::encode(NativePath::localPath(url))), hex(c.path)) << c.what;
        EXPECT_EQ(hex(NativePath::encode(NativePath::localPath(QUrl::fromEncoded(c.encoded)))), hex(c.path)) << c.what;
    }
    // Qt's own URL of such a name holds the UTF-8 of the escape, which names another file.
    EXPECT_TRUE(QUrl::fromLocalFile(NativePath::decode("/tmp/caf\xe9")).toEncoded().contains("%ED%B3%A9"));
    EXPECT_TRUE(NativePath::fileUrl(QString()).isEmpty());
    EXPECT_TRUE(NativePath::localPath(QUrl(QStringLiteral("https://example.org/a"))).isEmpty());
    EXPECT_TRUE(NativePath::localPath(QUrl(QStringLiteral("file://elsewhere/a"))).isEmpty());
}

namespace {

QByteArray utf8Of(char32_t code)
{
    return QString::fromUcs4(&code, 1).toUtf8();
}

// What a file URL of these bytes must read: each byte but an unreserved one and "/" as %XX.
QByteArray encodedFileUrl(const QByteArray &path)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QByteArray out = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~' || byte == '/') {
            out.append(c);
        } else {
            out.append('%');
            out.append(digits[byte >> 4]);
            out.append(digits[byte & 0xF]);
        }
    }
    return out;
}

} // namespace

// Every class of code point, at the start, the middle and the end of a name, reaches a URL
// that names the same bytes: the noncharacters of every plane (U+nFFFE, U+nFFFF, U+FDD0…),
// the edges of each UTF-8 length and of the surrogate range, controls, URL delimiters, and
// bytes that are not UTF-8 beside them.
TEST(NativePath, FileUrlsOfEveryClassOfCodePointLeadBackToTheSameBytes)
{
    std::vector<char32_t> codes = {0x01,   0x1F,   0x7F,   0x80,   0x7FF,   0x800,
                                   0xD7FF, 0xE000, 0xFEFF, 0xFFFD, 0x10000, 0x10FFFD};
    for (char32_t code = 0xFDD0; code <= 0xFDEF; ++code)
        codes.push_back(code);
    for (char32_t plane = 0; plane <= 0x10; ++plane) {
        codes.push_back((plane << 16) | 0xFFFE);
        codes.push_back((plane << 16) | 0xFFFF);
    }
    std::vector<QByteArray> pieces;
    for (const char32_t code : codes)
        pieces.push_back(utf8Of(code));
    for (const char *delimiter : {" ", "%", "#", "?", "[", "]", "@", ":", ";", "=", "&", "+", ",", "\\", "\"", "'"})
        pieces.emplace_back(delimiter);
    pieces.emplace_back("\xe9");
    pieces.emplace_back("\xed\xa2\xbf"); // the UTF-8 of a lone surrogate: bytes, not text

    for (const QByteArray &piece : pieces) {
        const QByteArray paths[] = {QByteArray("/" + piece), QByteArray("/a" + piece + "~"),
                                    QByteArray("/tmp/x" + piece), QByteArray("//" + piece + "/" + piece)};
        for (const QByteArray &path : paths) {
            const QUrl url = NativePath::fileUrl(NativePath::decode(path));
            EXPECT_EQ(QString::fromLatin1(url.toEncoded()), QString::fromLatin1(encodedFileUrl(path)))
                << hex(path).toStdString();
            EXPECT_EQ(hex(NativePath::encode(NativePath::localPath(url))), hex(path));
            EXPECT_TRUE(url.isLocalFile() && url.host().isEmpty()) << hex(path).toStdString();
        }
    }
    // Qt's own URL of a character U+nFFFF past the BMP names another file.
    EXPECT_NE(QUrl::fromLocalFile(NativePath::decode("/\xf0\xbf\xbf\xbf~")).toEncoded(), "file:///%F0%BF%BF%BF~");
}
