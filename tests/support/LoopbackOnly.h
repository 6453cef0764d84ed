#pragma once
// Keeps a test process's traffic on loopback.

namespace nimbora::test {

// Removes the proxy variables of the environment (http_proxy, no_proxy, ... in both cases),
// so that nothing a developer has set sends a test's request elsewhere. Tests then always
// name a loopback proxy, so that no host name is ever looked up.
void ClearProxyEnvironment();

} // namespace nimbora::test
