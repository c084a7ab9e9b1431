#pragma once

#include <string>
#include <string_view>

// Bytes read as UTF-8: every invalid or cut-off sequence becomes U+FFFD (one per
// maximal ill-formed subpart, as Unicode recommends); valid text passes unchanged.
std::string decodeUtf8Lossy(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that starts at `at` (1 for ASCII), or 0 when
// the byte there starts no such sequence (cut off, broken, overlong, a surrogate, past U+10FFFF).
size_t wellFormedUtf8Length(std::string_view bytes, size_t at);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);
