/*
 * Changes the environment of the whole process; unsetenv is not thread-safe, so call this before
 * starting threads.
 */
#include "tests/support/LoopbackOnly.h"

#include <cstdlib>
#include <initializer_list>

namespace nimbora::test {

void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        ::unsetenv(name);
    }
}

} // namespace nimbora::test
