/*
 * Hashes a ScanWarning over the same three fields its equality compares, so equal warnings hash
 * alike.
 */
#include "Services/ScanTypes.h"

#include <QHash>

size_t qHash(const ScanWarning &warning, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, warning.id);
    seed = combine(seed, warning.path);
    seed = combine(seed, warning.message);
    return seed;
}
