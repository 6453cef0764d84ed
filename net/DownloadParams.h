#pragma once
// What one download fetches and through which proxy.
//
// Threads: a plain record. The module's instance (DownloadParams of settings/ModuleState.h)
// is written when the module starts and only read afterwards; every download works on its
// own copy.

#include <cstdint>
#include <string>

namespace nimbora {

struct TDownloadParams {
    std::string URL;          // "http://" host "/" path; the connection always uses port 80
    std::string ProxyAddress; // host:port as typed; empty: the environment's proxy settings
    std::string ProxyBypass;  // hosts that bypass ProxyAddress
    std::string UserName;     // credentials for the HTTP server
    std::string Password;
    std::string ProxyUserName; // credentials for the proxy, in clear text in memory
    std::string ProxyPassword;
    std::int32_t StartOffset = 0; // position in the body at which reading starts
    std::uint32_t ByteCount = 0;  // body bytes to read; 0: up to the end
};

} // namespace nimbora
