#pragma once
// The Accept-Language request header of the build's language.
//
// Threads: read-only, from any thread (every download sends it).

namespace nimbora {

// The request header line naming the build's language, CR LF included
// ("Accept-Language: ru\r\n" or "Accept-Language: en\r\n"). Defined by the text unit
// that the build links (lang/nimbora_lang_ru.cpp or lang/nimbora_lang_en.cpp).
extern const char* const AcceptLanguageLine;

} // namespace nimbora
