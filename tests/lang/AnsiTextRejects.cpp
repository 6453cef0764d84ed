// Compiled by the build's tests only: each NIMBORA_REJECT case must stop the compiler;
// without one, the file must compile (so the failures are the transcoder's doing) and the
// plain texts come out as the code pages spell them.

#include "lang/AnsiText.h"

#include <string_view>

namespace nimbora {
#if NIMBORA_REJECT == 1
const char* const word = u8"Grüße"_cp1251; // no ü in Windows-1251
#elif NIMBORA_REJECT == 2
const char* const word = u8"Жук"_cp1252; // no Cyrillic in Windows-1252
#else
const char* const word = u8"Жук"_cp1251;
static_assert(std::string_view(u8"Вс"_cp1251) == "\xC2\xF1");
static_assert(std::string_view(u8"Ёё №°"_cp1251) == "\xA8\xB8\x20\xB9\xB0");
static_assert(std::string_view(u8"ab"_cp1251) == "ab");
static_assert(std::string_view(u8""_cp1251).empty());
static_assert(std::string_view(u8"°C é€"_cp1252) == "\xB0"
                                                    "C \xE9\x80");
#endif
} // namespace nimbora
