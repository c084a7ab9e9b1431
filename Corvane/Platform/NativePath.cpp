#include "Platform/NativePath.h"

#include "Common/TextDecoding.h"

#include <QStringDecoder>

#include <string_view>

namespace {

constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

bool isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char byte : bytes)
        any |= static_cast<unsigned char>(byte);
    return any < 0x80;
}

bool isEscape(char16_t unit)
{
    return unit >= firstEscape && unit <= lastEscape;
}

// Well-formed UTF-8 as text, a leading EF BB BF included: QString::fromUtf8 would skip it as
// a byte-order mark, where in a name it is the character U+FEFF.
QString fromUtf8Run(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

namespace NativePath {

QString decode(QByteArrayView bytes)
{
    // Nearly every name is ASCII (the walker decodes one per entry).
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    const std::string_view view(bytes.data(), std::size_t(bytes.size()));
    QString out;
    out.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (const std::size_t length = wellFormedUtf8Length(view, std::size_t(i))) {
            i += qsizetype(length);
            continue;
        }
        // Only bytes from 0x80 up start no sequence.
        out.append(fromUtf8Run(bytes.sliced(runStart, i - runStart)));
        out.append(QChar(char16_t(escapeBase + static_cast<unsigned char>(bytes[i]))));
        runStart = ++i;
    }
    out.append(fromUtf8Run(bytes.sliced(runStart)));
    return out;
}

QByteArray encode(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !text[i].isSurrogate())
        ++i;
    if (i == text.size())
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() * 3);
    qsizetype runStart = 0;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!QChar::isSurrogate(unit))
            continue;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // a pair: one character past the BMP
            continue;
        }
        out.append(text.sliced(runStart, i - runStart).toUtf8());
        if (isEscape(unit))
            out.append(char(unit - escapeBase));
        else
            out.append("\xEF\xBF\xBD", 3);
        runStart = i + 1;
    }
    out.append(text.sliced(runStart).toUtf8());
    return out;
}

bool hasEscapes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // the low half of a pair is no escape
        else if (isEscape(unit))
            return true;
    }
    return false;
}

QString display(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && !text[i].isSurrogate())
        ++i;
    if (i == text.size())
        return text.toString();
    static constexpr char hex[] = "0123456789abcdef";
    QString out;
    out.reserve(text.size() + 8);
    out.append(text.first(i));
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!QChar::isSurrogate(unit)) {
            out.append(text[i]);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(text[i]);
            out.append(text[++i]);
        } else if (isEscape(unit)) {
            const unsigned byte = unsigned(unit - escapeBase);
            out.append(QLatin1String("\\x"));
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0xF]));
        } else {
            out.append(QChar::ReplacementCharacter);
        }
    }
    return out;
}

QUrl fileUrl(QStringView path)
{
    if (path.isEmpty())
        return QUrl();
    // Always from the bytes: QUrl::fromLocalFile writes the UTF-8 of an escape, reads "//x/y"
    // as a host, and writes a character U+nFFFE or U+nFFFF past the BMP as its high surrogate
    // alone, each the URL of another file.
    return QUrl::fromEncoded("file://" + encode(path).toPercentEncoding("/"), QUrl::StrictMode);
}

QString localPath(const QUrl &url)
{
    if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != QLatin1String("localhost")))
        return QString();
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace NativePath
