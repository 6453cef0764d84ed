// Compiled by the build's tests only: each NIMBORA_REJECT case must stop the compiler;
// without one, the file must compile (so the failures are the transcoder's doing).

#include "lang/AnsiText.h"

namespace nimbora {
#if NIMBORA_REJECT == 1
const char* const text = u8"Grüße"_cp1251; // no ü in Windows-1251
#elif NIMBORA_REJECT == 2
const char* const text = u8"Жук"_cp1252; // no Cyrillic in Windows-1252
#else
const char* const text = u8"Жук"_cp1251;
#endif
} // namespace nimbora
