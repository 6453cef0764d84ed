#pragma once
// Language texts of the plug-in beyond the name tables (forecast/NameTables.h) and the
// request header line (net/AcceptLanguage.h). Defined by the text unit the build links:
// nimbora_lang_ru (Windows-1251) or nimbora_lang_en.

namespace nimbora {

// The default of the four text templates; "\n\r" in it is the line-break escape.
extern const char* const DefaultTextFormat;

} // namespace nimbora
