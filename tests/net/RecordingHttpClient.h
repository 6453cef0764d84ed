/*
 * Sits between code under test and the HTTP client it drives. Each call becomes one line of text
 * in a shared log, and a test compares those lines afterwards to see which steps ran and in what
 * order. The calls that open something also enter their handle in a map under a readable name;
 * closing looks the name up and removes it, so whatever remains in the map was never closed.
 * Failure is chosen by operation name before the call, and a step failed that way is still logged
 * but does not reach the wrapped client.
 */
#pragma once
// Passes every operation to a real client and writes down what was asked and answered;
// can make one chosen operation fail or throw instead of running.

#include "net/HttpClient.h"

#include <map>
#include <new>
#include <string>
#include <vector>

namespace nimbora {

// The wrapped client is held by reference and must outlive this object.
class RecordingHttpClient final : public IHttpClient {
public:
    explicit RecordingHttpClient(IHttpClient& inner) : inner_(inner) {}

    std::vector<std::string> Log;
    // Compared by exact spelling; an empty or different word lets every call through.
    std::string FailAt;  // "OpenInternet", "Connect", "OpenRequest", "Send", "Read"
    std::string ThrowAt; // "Read": throws std::bad_alloc

    THttpHandle OpenInternet(const std::string& agent, bool useProxy, const std::string& proxy,
                             const std::string& bypass) override {
        Log.push_back("OpenInternet agent='" + agent + "' " +
                      (useProxy ? "proxy " + proxy : std::string("preconfigured")));
        // A failed opening yields a null handle, which never enters the map, so no close is
        // expected for it.
        return Opened("internet", FailAt == "OpenInternet"
                                      ? nullptr
                                      : inner_.OpenInternet(agent, useProxy, proxy, bypass));
    }
    THttpHandle Connect(THttpHandle internet, const std::string& server, int port,
                        const std::string& userName, const std::string& password) override {
        // The user name and password go on to the inner client but stay out of the log.
        Log.push_back("Connect " + server + ":" + std::to_string(port));
        return Opened("connection", FailAt == "Connect" ? nullptr
                                                        : inner_.Connect(internet, server, port,
                                                                         userName, password));
    }
    THttpHandle OpenRequest(THttpHandle connection, const std::string& verb,
                            const std::string& path) override {
        Log.push_back("OpenRequest " + verb + " '" + path + "'");
        return Opened("request", FailAt == "OpenRequest"
                                     ? nullptr
                                     : inner_.OpenRequest(connection, verb, path));
    }
    bool SetProxyCredentials(THttpHandle request, const std::string& userName,
                             const std::string& password) override {
        Log.push_back("SetProxyCredentials '" + userName + "' '" + password + "'");
        return inner_.SetProxyCredentials(request, userName, password);
    }
    bool AddHeader(THttpHandle request, std::string_view line) override {
        // Only the length of the header line is logged, not its text.
        Log.push_back("AddHeader " + std::to_string(line.size()));
        return inner_.AddHeader(request, line);
    }
    bool Send(THttpHandle request) override {
        Log.push_back("Send");
        return FailAt != "Send" && inner_.Send(request);
    }
    std::int64_t BodySize(THttpHandle request) override {
        // Asked before logging, because the entry carries the answer; Seek does the same.
        const std::int64_t size = inner_.BodySize(request);
        Log.push_back("BodySize " + std::to_string(size));
        return size;
    }
    std::int64_t Seek(THttpHandle request, std::int64_t offset) override {
        const std::int64_t position = inner_.Seek(request, offset);
        Log.push_back("Seek " + std::to_string(offset) + " " + std::to_string(position));
        return position;
    }
    bool Read(THttpHandle request, char* buffer, std::uint32_t count,
              std::uint32_t& delivered) override {
        // Tested before FailAt, so a throw wins when both name Read.
        if (ThrowAt == "Read") {
            Log.push_back("Read throws");
            throw std::bad_alloc();
        }
        // With FailAt set to "Read" the inner client is not called and delivered keeps the
        // caller's value; the entry then ends in "failed" instead of a byte count.
        const bool ok = FailAt != "Read" && inner_.Read(request, buffer, count, delivered);
        Log.push_back("Read " + std::to_string(count) + " " +
                      (ok ? std::to_string(delivered) : std::string("failed")));
        return ok;
    }
    void Close(THttpHandle handle) override {
        // The name must be read before the erase. A handle that is not in the map logs an empty
        // name and leaves the map as it was.
        Log.push_back("Close " + names_[handle]);
        names_.erase(handle);
        inner_.Close(handle);
    }

    // Handles opened and not closed yet.
    std::size_t OpenHandles() const { return names_.size(); }

    // The opening, sending and closing steps only: "OpenInternet", "Connect",
    // "OpenRequest", "Send", "Close request" and so on.
    std::vector<std::string> HandleLog() const {
        std::vector<std::string> out;
        for (const std::string& entry : Log) {
            // "Connect host:80" gives "Connect"; "Send" has no space, so the whole entry is taken.
            const std::string word = entry.substr(0, entry.find(' '));
            if (word == "Close") {
                // Kept whole, because the name after the word tells which handle was closed.
                out.push_back(entry);
            } else if (word == "OpenInternet" || word == "Connect" || word == "OpenRequest" ||
                       word == "Send") {
                out.push_back(word);
            }
        }
        return out;
    }

private:
    // Books a handle under its kind and hands it back unchanged, so the openers can return it
    // directly.
    THttpHandle Opened(const char* name, THttpHandle handle) {
        if (handle != nullptr) {
            names_[handle] = name;
        }
        return handle;
    }

    IHttpClient& inner_;
    std::map<THttpHandle, std::string> names_;
};

} // namespace nimbora
