#pragma once
// A first start that works: a new store of a plug-in takes its values from the defaults file
// shipped beside the plug-in, FILE.defaults beside FILE.so (libnimbora-en.defaults beside
// libnimbora-en.so). A key file:
//
//   [Skin]
//   Folder=../share/nimbora/skins/default   the skin, relative to the defaults file's folder
//   [Nimbora]                               the plug-in's section, as its settings table says
//   BackPic=back.png                        picture and folder settings: relative to the skin
//   font0=DejaVu Sans,9,100,1,#FFFFFF,1,#000000
//
// Every key must be a setting of the plug-in's settings table, written as the store writes
// that kind of value (numbers, "x,y" points, rectangles, fonts, texts; see
// shell/store/ValueText.h), and pass the check every writer of a setting passes
// (SettingValue.h). Picture paths must name readable PNG files and folder paths existing
// folders, in at most 260 bytes; the shell writes them into the store as absolute paths.
//
// Groups "[Country US LR MM]" hold values for the people of the countries named (two-letter
// codes), "[Country *]" for those of any other country; the country is the measurement
// locale's (base/text/LocaleCountry.h). The values of the user's country's group take the
// place of the plug-in section's; a locale without a country takes the section's alone.
// Their keys are checked as the section's, whichever country this is.
//
// A store is seeded once: when it has not been seeded before (a mark in its group [Veskel]
// says so), the defaults fill in every key of the plug-in's section that the store lacks;
// keys it holds already (set with `veskel config` before the first run, say) are kept. A
// store that has been seeded, or that cannot be read or parsed, is never touched. A defaults
// file with anything wrong in it seeds nothing and says what is wrong. Seeding holds the
// store's lock (StoreLock.h). The user-interface thread, before the plug-in starts.

#include "host/VeskelSDK.h"

#include <ostream>
#include <string>

namespace nimbora::shell {

enum class SeedOutcome {
    NoDefaults, // the plug-in has no defaults file
    StoreInUse, // the store was seeded before (or cannot be read): left alone
    Seeded,     // the store holds the defaults where it held no value of its own
    Refused,    // the defaults file, or what it names, is wrong; `message` says what
};

// FILE.defaults for FILE.so (or FILE + ".defaults" for a file without ".so").
std::string DefaultsPathFor(const std::string& pluginPath);

SeedOutcome SeedNewStore(const std::string& defaultsPath, const TPluginInfo& info,
                         const std::string& storePath, std::string& message);

// Seeds as above and tells the user on `err` what happened, when anything did.
void SeedNewStoreAndReport(const std::string& pluginPath, const TPluginInfo* info,
                           const std::string& storePath, std::ostream& err);

} // namespace nimbora::shell
