// nimbora-feeds find: candidates from the geocoding API, best first.
#include <gtest/gtest.h>
