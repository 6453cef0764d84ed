/*
 * Saves the variable's former value before changing it and restores it at destruction, so nested
 * objects for one name must end in reverse order, as scopes do.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

namespace nimbora::test {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Stays without a value when the variable was unset, which differs from set but empty.
    if (const char* previous = std::getenv(name_.c_str())) {
        previous_ = previous;
    }
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

} // namespace nimbora::test
