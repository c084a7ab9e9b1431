/*
 * Expands printf-style format texts without the C library's formatter. Both formatText overloads
 * pass a view of their arguments to formatWith, which scans the format once, parses each specifier
 * into a Spec and hands it with its argument to the integer, double or object formatter. Those
 * build sign and body separately and let pad join them to the field width. A formatter that cannot
 * use the argument's kind returns nothing, and formatWith then copies the specifier as written.
 */
#include "Foundation/TextFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>

namespace {

// Widths and precisions beyond this are not ours: the specifier stays as written.
constexpr int maxFieldSize = 512;

// Precision -1 means none was given, which differs from 0: integers then allow zero padding and
// doubles use 6 decimals.
struct Spec
{
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    int width = 0;
    int precision = -1;
    char16_t conversion = 0;
};

// Accepts ASCII digits only, because readNumber gets the value by subtracting '0'.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a decimal number at `pos`; -1 when there is none or it is too large.
int readNumber(const QString &text, qsizetype &pos)
{
    int value = 0;
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + (text[pos].unicode() - u'0');
        // Values above the limit stick at 513, so a long run of digits cannot overflow the int but
        // is still consumed. For "9999" the value goes 9, 99, 513, 513, and the caller rejects it
        // by comparing with maxFieldSize.
        if (value > maxFieldSize)
            value = maxFieldSize + 1;
        ++pos;
    }
    return pos == start ? -1 : value;
}

// Zeros go between sign and body, spaces outside both: -5 in width 4 gives "-005" with the zero
// flag and "  -5" without. Left alignment overrides the zero flag.
QString pad(const QString &sign, const QString &body, const Spec &spec, bool zeroAllowed)
{
    const qsizetype length = sign.size() + body.size();
    if (spec.width <= length)
        return sign + body;
    const QString fill(spec.width - length, spec.leftAlign ? u' ' : (spec.zeroPad && zeroAllowed ? u'0' : u' '));
    if (spec.leftAlign)
        return sign + body + fill;
    if (spec.zeroPad && zeroAllowed)
        return sign + fill + body;
    return fill + sign + body;
}

QString signText(bool negative, const Spec &spec)
{
    if (negative)
        return QStringLiteral("-");
    if (spec.plusSign)
        return QStringLiteral("+");
    if (spec.spaceSign)
        return QStringLiteral(" ");
    return {};
}

QString formatUnsigned(quint64 magnitude, bool negative, const Spec &spec)
{
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
    QString digits = QString::fromLatin1(buffer.data(), end - buffer.data());
    // For integers the precision is a minimum number of digits, and giving one turns zero padding
    // off: 7 under "%05.3d" becomes "007" and then "  007". Precision 0 prints the value 0 as no
    // digits, as printf does.
    if (spec.precision >= 0) {
        if (spec.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < spec.precision)
            digits.prepend(QString(spec.precision - digits.size(), u'0'));
    }
    return pad(signText(negative, spec), digits, spec, spec.precision < 0);
}

std::optional<QString> formatInteger(const FormatArg::Value &value, const Spec &spec)
{
    if (spec.conversion == u'u') {
        // As in printf, "+" and " " belong to signed conversions only.
        Spec unsignedSpec = spec;
        unsignedSpec.plusSign = false;
        unsignedSpec.spaceSign = false;
        if (const auto *u = std::get_if<quint64>(&value))
            return formatUnsigned(*u, false, unsignedSpec);
        // A negative value wraps to its 64-bit unsigned form, so -1 prints as
        // 18446744073709551615.
        if (const auto *s = std::get_if<qint64>(&value))
            return formatUnsigned(quint64(*s), false, unsignedSpec);
        return std::nullopt;
    }
    if (const auto *u = std::get_if<quint64>(&value))
        return formatUnsigned(*u, false, spec);
    const auto *s = std::get_if<qint64>(&value);
    if (!s)
        return std::nullopt;
    // Subtracting in unsigned arithmetic also works for the smallest qint64, whose magnitude
    // 9223372036854775808 has no signed counterpart.
    const quint64 magnitude = *s < 0 ? quint64(0) - quint64(*s) : quint64(*s);
    return formatUnsigned(magnitude, *s < 0, spec);
}

std::optional<QString> formatDouble(const FormatArg::Value &value, const Spec &spec)
{
    double number = 0;
    if (const auto *d = std::get_if<double>(&value))
        number = *d;
    else if (const auto *s = std::get_if<qint64>(&value))
        number = double(*s);
    else if (const auto *u = std::get_if<quint64>(&value))
        number = double(*u);
    else
        return std::nullopt;

    // signbit also sees the sign of negative zero, so -0.0 prints as "-0.000000"; a NaN never
    // shows a minus.
    const bool negative = std::signbit(number) && !std::isnan(number);
    const double magnitude = std::fabs(number);
    if (!std::isfinite(magnitude)) {
        const QString body = std::isnan(magnitude) ? QStringLiteral("nan") : QStringLiteral("inf");
        return pad(signText(negative, spec), body, spec, false);
    }
    // The largest double has 309 digits before the point; with the point and up to 512 decimals
    // that is 822 characters, which fits. Raising maxFieldSize enlarges the buffer with it.
    std::array<char, 320 + maxFieldSize + 8> buffer{};
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return std::nullopt;
    return pad(signText(negative, spec), QString::fromLatin1(buffer.data(), result.ptr - buffer.data()), spec, true);
}

// Only width and left alignment matter here; precision, sign and zero flags are ignored.
QString formatObject(const FormatArg::Value &value, const Spec &spec)
{
    QString text;
    if (const auto *t = std::get_if<QString>(&value)) {
        text = *t;
    } else if (const auto *s = std::get_if<qint64>(&value)) {
        text = QString::number(*s);
    } else if (const auto *u = std::get_if<quint64>(&value)) {
        text = QString::number(*u);
    } else {
        std::array<char, 64> buffer{};
        // Without a format or precision, to_chars writes the shortest text that reads back as the
        // same double, so 0.1 stays "0.1".
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::get<double>(value)).ptr;
        text = QString::fromLatin1(buffer.data(), end - buffer.data());
    }
    return pad(QString(), text, spec, false);
}

// Inserted argument text goes straight to the output and is not scanned again, so a percent sign
// inside an argument is harmless.
QString formatWith(const QString &format, std::span<const FormatArg> args)
{
    QString out;
    out.reserve(format.size() + 16);
    std::size_t nextArgument = 0;
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype percent = format.indexOf(u'%', i);
        if (percent < 0) {
            out += QStringView(format).mid(i);
            break;
        }
        out += QStringView(format).mid(i, percent - i);
        qsizetype pos = percent + 1;
        if (pos < size && format[pos] == u'%') {
            out += u'%';
            i = pos + 1;
            continue;
        }

        // %[n$][flags][width][.precision][length]conversion
        std::optional<std::size_t> position;
        {
            // Reads ahead on a copy, since digits mean a position only when "$" follows. In "%05d"
            // no "$" is found, pos stays put, and the same characters are read again as the zero
            // flag and width 5.
            qsizetype probe = pos;
            const int number = readNumber(format, probe);
            if (number > 0 && number <= maxFieldSize && probe < size && format[probe] == u'$') {
                position = std::size_t(number - 1);
                pos = probe + 1;
            }
        }
        Spec spec;
        for (; pos < size; ++pos) {
            const QChar c = format[pos];
            if (c == u'-')
                spec.leftAlign = true;
            else if (c == u'0')
                spec.zeroPad = true;
            else if (c == u'+')
                spec.plusSign = true;
            else if (c == u' ')
                spec.spaceSign = true;
            else
                break;
        }
        bool valid = true;
        if (pos < size && isDigit(format[pos])) {
            spec.width = readNumber(format, pos);
            valid = spec.width <= maxFieldSize;
        }
        if (pos < size && format[pos] == u'.') {
            ++pos;
            const int precision = readNumber(format, pos);
            // A point without digits means precision 0, so "%.f" prints no decimals.
            spec.precision = precision < 0 ? 0 : precision;
            valid = valid && spec.precision <= maxFieldSize;
        }
        // Length modifiers are skipped without effect because integer arguments are already held
        // in 64 bits.
        while (pos < size
               && (format[pos] == u'h' || format[pos] == u'l' || format[pos] == u'q' || format[pos] == u'L'
                   || format[pos] == u'z' || format[pos] == u'j' || format[pos] == u't'))
            ++pos;
        if (pos < size)
            spec.conversion = format[pos].unicode();

        const bool known = spec.conversion == u'@' || spec.conversion == u'd' || spec.conversion == u'i'
                           || spec.conversion == u'u' || spec.conversion == u'f' || spec.conversion == u'F';
        if (!valid || !known) {
            // Not a specifier of ours: the percent sign and what follows stay as written.
            out += u'%';
            // Scanning resumes right after the percent sign and no argument is used up: "%x %d"
            // with 7 gives "%x 7".
            i = percent + 1;
            continue;
        }
        const QStringView written = QStringView(format).mid(percent, pos + 1 - percent);
        i = pos + 1;

        // Positional specifiers leave the running counter alone, so "%2$@ %@" with "a" and "b"
        // gives "b a". A plain specifier advances it even when its argument turns out to be the
        // wrong kind: "%d %d" with "a" and 7 gives "%d 7".
        const std::size_t index = position ? *position : nextArgument++;
        if (index >= args.size()) {
            out += written;
            continue;
        }
        const FormatArg::Value &value = args[index].value();
        std::optional<QString> filled;
        switch (spec.conversion) {
        case u'@':
            filled = formatObject(value, spec);
            break;
        case u'd':
        case u'i':
        case u'u':
            filled = formatInteger(value, spec);
            break;
        default:
            filled = formatDouble(value, spec);
            break;
        }
        if (filled)
            out += *filled;
        else
            out += written;
    }
    return out;
}

} // namespace

QString formatText(const QString &format, std::initializer_list<FormatArg> args)
{
    // The span only views the caller's arguments, which is enough because formatWith returns a
    // finished string and keeps no reference to them.
    return formatWith(format, std::span<const FormatArg>(args.begin(), args.size()));
}

QString formatText(const QString &format, const QList<FormatArg> &args)
{
    return formatWith(format, std::span<const FormatArg>(args.constData(), std::size_t(args.size())));
}
