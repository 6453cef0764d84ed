#pragma once
// One environment variable set (or removed) for the life of an object, and put back as it was
// afterwards.
//
// Threads: the environment is the process's: make and end these while no other thread of the
// test reads it.

#include <optional>
#include <string>

namespace nimbora::test {

class ScopedEnv {
public:
    // Sets `name` to `value`, or removes it when there is no value.
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace nimbora::test
