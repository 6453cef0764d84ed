#pragma once
// The key a person most likely meant when the one typed is in no row of the table: the
// nearest by edit distance (letters compared without case), when it is near enough to be a
// slip of the hand rather than another word. Pure functions; any thread.

#include "shell/settings/SettingsModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbora::shell {

std::optional<std::string> NearKey(const SettingsModel& model, std::string_view typed);

// "no setting "KEY" in the plug-in's table", with "(did you mean "NEAR"?)" when one is near.
std::string NoSettingMessage(const SettingsModel& model, std::string_view typed);

} // namespace nimbora::shell
