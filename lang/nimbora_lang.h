#pragma once
// Language texts of the plug-in beyond the name tables (lang/NameTables.h) and the
// request header line (lang/AcceptLanguage.h). Defined by the text unit the build links:
// nimbora_lang_ru (Windows-1251) or nimbora_lang_en. The captions of the settings table are
// in lang/SettingItems.h, one entry per row.
//
// Threads: read-only, from any thread.

#include "lang/AnsiText.h"

namespace nimbora {

// The code page of the build's texts: Windows-1251 (Russian) or Windows-1252 (English).
extern const text::CodePage BuildCodePage;

// The default of the four text templates; "\n\r" in it is the line-break escape.
extern const char* const DefaultTextFormat;

// GetPluginInfo's title and description (lines joined by CR LF).
extern const char* const PluginTitle;
extern const char* const PluginDescription;

// Detail-page addresses by "Details", each with one "%d" for the town id. The hosts are the
// build's (NIMBORA_PDA_HOST, NIMBORA_DOMAIN_HOST, NIMBORA_MAIN_HOST).
extern const char* const DetailTemplates[5];

// What a window shows when its feed cannot be read.
extern const char* const LoadErrorText;

// The hint of a window whose load failed: why, and what to do, lines separated by "\r".
// "%address%" is the address asked, "%town%" the town id, "%cause%" the service's short text,
// "%status%" the answer's HTTP status, "%next%" the local time of the next try (HH:MM).
extern const char* const NoServiceHint;
extern const char* const UnknownTownHint;
extern const char* const ZoneWithoutTownHint;
extern const char* const ProviderFailedHint;
extern const char* const OtherFailureHint;

// The box of a detail command that found no browser; "%url%" is the page.
extern const char* const NoBrowserText;

// Captions of the context menu: update, detail, update all, detail all, setup.
extern const char* const MenuUpdateText;
extern const char* const MenuDetailText;
extern const char* const MenuUpdateAllText;
extern const char* const MenuDetailAllText;
extern const char* const MenuSetupText;

} // namespace nimbora
