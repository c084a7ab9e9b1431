/*
 * Checks UTF-8 strictly or repairs it, both from one table that maps a lead byte to a sequence
 * length and a range for the second byte. The strict check gives up at the first bad sequence,
 * while the lossy decoder replaces it and goes on.
 */
#include "TextDecoding.h"

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// How many bytes a sequence starting with `lead` has, and the allowed range of its
// second byte (which rules out overlong forms, surrogates and values past U+10FFFF).
struct LeadInfo
{
    int length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

// Length 0 means the byte starts no sequence: 0x80 to 0xC1 and 0xF5 to 0xFF. 0xED must be tested
// before the range 0xE1 to 0xEF, which contains it.
LeadInfo leadInfo(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    // E0 9F BF would be U+07FF, which fits in two bytes, so the second byte starts at A0.
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    // ED A0 80 would be U+D800, the first surrogate.
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    // F4 90 80 80 would be U+110000.
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

} // namespace

size_t wellFormedUtf8Length(std::string_view bytes, size_t at)
{
    // `at` must be less than the size; the subtraction below relies on that too.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    const LeadInfo info = leadInfo(lead);
    const auto length = static_cast<size_t>(info.length);
    if (length == 0 || bytes.size() - at < length)
        return 0;
    for (size_t taken = 1; taken < length; ++taken) {
        const auto next = static_cast<unsigned char>(bytes[at + taken]);
        const bool fits =
            taken == 1 ? (next >= info.secondLow && next <= info.secondHigh) : (next >= 0x80 && next <= 0xBF);
        if (!fits)
            return 0;
    }
    return length;
}

bool isValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = wellFormedUtf8Length(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string decodeUtf8Lossy(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            text.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const LeadInfo info = leadInfo(lead);
        if (info.length == 0) {
            text.append(replacementCharacter);
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a short or broken sequence is
        // replaced once and decoding resumes at the byte that broke it.
        size_t taken = 1;
        // For E2 82 41 this stops with `taken` at 2: one replacement, then "A" is decoded by
        // itself. For E0 80 it stops at 1, so the 80 gets a replacement of its own.
        while (taken < static_cast<size_t>(info.length) && i + taken < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + taken]);
            const bool fits =
                taken == 1 ? (next >= info.secondLow && next <= info.secondHigh) : (next >= 0x80 && next <= 0xBF);
            if (!fits)
                break;
            ++taken;
        }
        if (taken == static_cast<size_t>(info.length))
            text.append(bytes.substr(i, taken));
        else
            text.append(replacementCharacter);
        // `taken` is at least 1, so the loop moves forward even on broken input.
        i += taken;
    }
    return text;
}
