/*
 * Defines the filter choices of the results list and their text forms.
 */
#pragma once

#include "Foundation/EnumText.h"

// Which found items the results list shows.
enum class ResultFilter { all, selected, safe, caution };

template <>
struct EnumTraits<ResultFilter>
{
    // A new enumerator needs its own row and a larger array size.
    static constexpr std::array<std::pair<ResultFilter, const char *>, 4> cases{{
        {ResultFilter::all, "all"},
        {ResultFilter::selected, "selected"},
        {ResultFilter::safe, "safe"},
        {ResultFilter::caution, "caution"},
    }};
};
