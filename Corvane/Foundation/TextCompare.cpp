#include "Foundation/TextCompare.h"

#include <QCollator>
#include <QLocale>

#include <memory>

namespace {

// The "C" locale would make QCollator fall back to a plain code-point comparison without
// numeric ordering, so it collates like English instead.
QLocale collationLocale()
{
    const QLocale user;
    if (user.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return user;
}

// QCollator is not safe to share between threads: one per thread, rebuilt when the locale changes.
QCollator &threadCollator()
{
    thread_local std::unique_ptr<QCollator> collator;
    const QLocale locale = collationLocale();
    if (!collator || collator->locale() != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *collator;
}

// The same without numeric ordering ("file10" before "file2").
QCollator &threadPlainCollator()
{
    thread_local std::unique_ptr<QCollator> collator;
    const QLocale locale = collationLocale();
    if (!collator || collator->locale() != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *collator;
}

} // namespace

int localizedCaseInsensitiveCompare(const QString &a, const QString &b)
{
    return threadPlainCollator().compare(a, b);
}

int localizedStandardCompare(const QString &a, const QString &b)
{
    return threadCollator().compare(a, b);
}
