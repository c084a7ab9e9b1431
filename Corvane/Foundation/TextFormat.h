#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <variant>

// One argument of formatText: a text, a signed or unsigned integer, or a double.
class FormatArg
{
public:
    using Value = std::variant<QString, qint64, quint64, double>;

    FormatArg(const QString &text) : m_value(text) { }
    FormatArg(QString &&text) : m_value(std::move(text)) { }
    FormatArg(const char *utf8) : m_value(QString::fromUtf8(utf8)) { }
    FormatArg(QLatin1String text) : m_value(QString(text)) { }
    FormatArg(QStringView text) : m_value(text.toString()) { }
    FormatArg(int value) : m_value(qint64(value)) { }
    FormatArg(long value) : m_value(qint64(value)) { }
    FormatArg(long long value) : m_value(qint64(value)) { }
    FormatArg(unsigned value) : m_value(quint64(value)) { }
    FormatArg(unsigned long value) : m_value(quint64(value)) { }
    FormatArg(unsigned long long value) : m_value(quint64(value)) { }
    FormatArg(double value) : m_value(value) { }
    FormatArg(float value) : m_value(double(value)) { }
    FormatArg(bool) = delete;

    const Value &value() const { return m_value; }

private:
    Value m_value;
};

// Fills a printf-style format text (usually a translated one) in one pass, independent of
// the C locale, with "." as the decimal point and no grouping:
//   %@                    text (a number is written in decimal)
//   %d %i %u              integers, with any length modifier (%ld, %lld, %hd, %zd, %qd…)
//   %f %F                 doubles, "%.Nf" for N decimals (default 6); integers are accepted
//   %%                    a percent sign
//   %1$@, %2$lld …        positional forms; plain specifiers take the arguments in order
// Flags "-", "0", "+" and " ", a field width and a precision work as in printf.
// An unknown specifier, a missing argument, or an argument of the wrong kind (a text for
// %d, a double for %d) leaves the specifier as written.
QString formatText(const QString &format, std::initializer_list<FormatArg> args);
QString formatText(const QString &format, const QList<FormatArg> &args);
