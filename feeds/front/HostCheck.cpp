/*
 * Decides whether a request is addressed to this service. CheckHost picks the authority to judge,
 * from an absolute target or else from the single Host header, and CheckAuthority checks its form
 * before comparing it with the policy. A malformed name therefore gives 400 even when it would not
 * have matched, and 421 is left for well-formed names or ports that are not ours.
 */
#include "feeds/front/HostCheck.h"

#include "feeds/front/FeedPath.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace nimbora::feeds {
namespace {

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

// host [":" port], IPv6 literals in brackets.
int CheckAuthority(std::string_view authority, const HostPolicy& policy) {
    // The policy's names are in lower case and are compared exactly.
    std::string lower(authority);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::string_view text = lower;
    std::string_view host;
    std::string_view rest;
    if (text.starts_with('[')) {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return 400;
        }
        // The brackets stay in the host, as in the policy's "[::1]"; for "[::1]:8080" the rest is
        // ":8080".
        host = text.substr(0, close + 1);
        rest = text.substr(close + 1);
        for (char c : host.substr(1, host.size() - 2)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                return 400;
            }
        }
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
        if (!std::all_of(host.begin(), host.end(), IsNameCharacter)) {
            return 400;
        }
    }
    if (host.empty() || (!rest.empty() && rest.front() != ':')) {
        return 400;
    }
    int port = -1;
    // A bare colon, as in "localhost:", leaves the port at -1 and counts as no port.
    if (rest.size() > 1) {
        const std::string_view digits = rest.substr(1);
        // Five digits at most keep std::stoi within an int; 99999 gets through here and fails the
        // range check below.
        if (digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            })) {
            return 400;
        }
        port = std::stoi(std::string(digits));
        if (port > 65535) {
            return 400;
        }
    }
    if (std::find(policy.Names.begin(), policy.Names.end(), host) == policy.Names.end()) {
        return 421;
    }
    // No port is the scheme's own; a client that reached this port without naming it is no
    // browser led by a page (that always names a port other than 80).
    if (port >= 0 && port != policy.Port) {
        return 421;
    }
    return 0;
}

} // namespace

int CheckHost(const HttpRequest& request, const HostPolicy& policy) {
    const std::string_view target = request.Target;
    const std::size_t scheme = target.find("://");
    if (!target.starts_with('/') && scheme != std::string_view::npos) {
        if (FeedTownOfPath(TargetPath(target)).IsFeed) {
            return 0;
        }
        const std::string_view after = target.substr(scheme + 3);
        // With an absolute target the Host header is not looked at; the authority inside the
        // target decides.
        return CheckAuthority(after.substr(0, after.find_first_of("/?#")), policy);
    }
    int hosts = 0;
    std::string host;
    for (const auto& [name, value] : request.Headers) {
        if (name == "host") {
            ++hosts;
            host = value;
        }
    }
    // Two Host headers are refused even if they agree, since there is no telling which one counts.
    // The names compare equal only in lower case, as ParseRequestHead stores them.
    if (hosts != 1) {
        return 400;
    }
    return CheckAuthority(host, policy);
}

} // namespace nimbora::feeds
