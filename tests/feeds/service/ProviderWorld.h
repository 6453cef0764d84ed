#pragma once
// What the provider tests share: a fake provider with a few towns of known weather, and the
// service started against it with a private cache folder.

#include "tests/support/FakeWeatherProvider.h"
#include "tests/support/FeedsService.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {

// Berlin: 5.4 °C (felt 2.6), 1013.25 hPa, wind 4.4 m/s from the west (270°), humidity 81 %,
// cloud cover 90 %, rain (code 61) every hour.
FakeTown Berlin();
// Moscow with its Russian name, Tromsø (a name Windows-1252 holds), Kathmandu (UTC+5:45),
// Sydney (southern hemisphere, daylight saving in December); mild dry weather.
FakeTown Moscow();
FakeTown Tromso();
FakeTown Kathmandu();
FakeTown Sydney();

// The service's arguments against the fake, with the cache folder and a short provider
// time-out.
std::vector<std::string> ProviderArguments(const FakeWeatherProvider& fake,
                                           const std::string& cacheDir, int timeoutSeconds = 2);

} // namespace nimbora::test
