#pragma once

#include <string>
#include <string_view>

// Bytes read as UTF-8: every invalid or cut-off sequence becomes U+FFFD (one per
// maximal ill-formed subpart, as Unicode recommends); valid text passes unchanged.
std::string decodeUtf8Lossy(std::string_view bytes);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);
