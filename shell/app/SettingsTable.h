#pragma once
// The plug-in's description and settings table as text, optionally with the values that the
// plug-in's store holds.

#include "host/VeskelSDK.h"

#include <optional>
#include <ostream>
#include <string>

namespace nimbora {

// Why the record cannot be shown (null, a negative or absurd row count, rows missing), or
// nothing when it can.
std::optional<std::string> CheckPluginInfo(const TPluginInfo* info);

// Title, description and section. The record must have passed CheckPluginInfo.
void PrintPluginHeader(std::ostream& out, const TPluginInfo& info);

// One line per row: index, key, kind, caption, and the choices of a list. With a store, each
// row that holds a value shows it as the plug-in would read it from the record's section.
void PrintSettingsTable(std::ostream& out, const TPluginInfo& info,
                        std::optional<TConfigStore> store);

// Name of a row kind ("list", "font", ...).
std::string KindName(std::int32_t kind);

} // namespace nimbora
