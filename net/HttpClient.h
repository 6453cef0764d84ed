#pragma once
// The HTTP-client operations that a download is made of. Handles form a tree: an internet
// handle, a connection on it, a request on that; each is closed on its own, a request before
// its connection and a connection before its internet handle.
//
// Threads: the handles of one client are used by one thread at a time; a download makes its
// own client on the thread that downloads (mostly a refresh thread).

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora {

// An open internet, connection or request object; null stands for failure.
using THttpHandle = void*;

class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    // useProxy: go through proxy with bypass as its bypass list; otherwise the
    // preconfigured settings of the platform.
    virtual THttpHandle OpenInternet(const std::string& agent, bool useProxy,
                                     const std::string& proxy, const std::string& bypass) = 0;
    virtual THttpHandle Connect(THttpHandle internet, const std::string& server, int port,
                                const std::string& userName, const std::string& password) = 0;
    // path: the object behind the server's "/", the request asks for "/" + path.
    virtual THttpHandle OpenRequest(THttpHandle connection, const std::string& verb,
                                    const std::string& path) = 0;
    virtual bool SetProxyCredentials(THttpHandle request, const std::string& userName,
                                     const std::string& password) = 0;
    // One header line ending in CR LF; added beside any header of the same name.
    virtual bool AddHeader(THttpHandle request, std::string_view line) = 0;
    virtual bool Send(THttpHandle request) = 0;
    // The declared size of the response body, -1 when unknown.
    virtual std::int64_t BodySize(THttpHandle request) = 0;
    // Moves the read position to offset bytes from the start of the body; gives the new
    // position or -1.
    virtual std::int64_t Seek(THttpHandle request, std::int64_t offset) = 0;
    // Reads up to count bytes at the read position; delivered is 0 at the end of the body.
    virtual bool Read(THttpHandle request, char* buffer, std::uint32_t count,
                      std::uint32_t& delivered) = 0;
    virtual void Close(THttpHandle handle) = 0;
};

} // namespace nimbora
