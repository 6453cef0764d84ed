#pragma once
// Which settings the dialog offers a town search for, as the plug-in's package says in its
// defaults file (SeedStore.h), in a group of its own:
//
//   [Town search]
//   Keys=tounid,tounid2            number settings that hold town ids
//   Service=ProxyAdress            the setting that names the feed service ("127.0.0.1:PORT")
//   DefaultService=127.0.0.1:47211 asked when that setting names no service on this computer
//   Language=en                    the language of the towns' names
//   ZoneTown=1                     the id of the town of this computer's time zone
//
// Without the file or the group the dialog offers none, and stays as generic as the settings
// table makes it. The user-interface thread.

#include "shell/dialog/TownSearchClient.h"

#include <string>

namespace nimbora::shell {

TownChooserPlan TownChooserOf(const std::string& defaultsPath, const std::string& storePath,
                              const std::string& section);

} // namespace nimbora::shell
