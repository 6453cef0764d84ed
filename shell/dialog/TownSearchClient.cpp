/*
 * Turns a town name or id into one HTTP GET to a service on loopback, and the reply into
 * candidates or a message. AskTownSearch checks the address, sends the request, reads until the
 * service closes the connection and passes status and body to ReadTownSearchAnswer. Failures come
 * back as an outcome with a text for the person. No state is kept between calls, but AskTownSearch
 * blocks its thread.
 */
#include "shell/dialog/TownSearchClient.h"

#include "base/text/UrlText.h"

#include <gio/gio.h>
#include <nlohmann/json.hpp>

namespace nimbora::shell {
namespace {

// Head and body count together; an answer that grows past this is refused whole, not cut.
constexpr std::size_t kMaxAnswerBytes = 256 * 1024;

std::string QueryValue(std::string_view value) {
    return text::UrlEncode(value, text::Blank::Escaped);
}

// A missing key or a value of another type reads as empty, so an incomplete item neither throws
// nor is lost.
std::string StringOf(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

double NumberOf(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

TownSearchResult Failed(std::string message) {
    TownSearchResult result;
    result.Outcome = TownSearchResult::Outcome::Failed;
    result.Message = std::move(message);
    return result;
}

} // namespace

std::string TownCandidate::Label() const {
    std::string label = Name;
    for (const std::string* part : {&Region, &Country}) {
        // A part equal to the name is left out: Berlin, region Berlin, country Germany gives
        // "Berlin, Germany".
        if (!part->empty() && *part != Name) {
            label += ", " + *part;
        }
    }
    return label;
}

std::string TownSearchText(std::string_view typed) {
    std::string text;
    for (const char c : typed) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, which keeps UTF-8 characters whole. A tab is dropped, not
        // turned into a blank.
        if (byte >= 0x20 && byte != 0x7f) {
            text += c;
        }
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (text.size() > kMaxTownSearchText) {
        std::size_t cut = kMaxTownSearchText;
        // text[cut] is the first byte to go. If it continues a character, the cut moves back to
        // that character's lead byte: after 199 ASCII bytes, a two-byte letter has its second byte
        // at 200, so the cut falls to 199.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}

TownSearchResult ReadTownSearchAnswer(int status, std::string_view body) {
    // With exceptions turned off, bad JSON gives a discarded value, tested below.
    const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
    if (status == 0) {
        return Failed("The feed service did not answer.");
    }
    if (json.is_discarded() || !json.is_object()) {
        return Failed("The feed service's answer cannot be read (HTTP " + std::to_string(status) +
                      ").");
    }
    // Tested after the parsing because the service's own error text is in the body.
    if (status != 200) {
        const std::string error = StringOf(json, "error");
        return Failed("The town search failed" + (error.empty() ? "" : ": " + error) + ".");
    }
    TownSearchResult result;
    result.Outcome = TownSearchResult::Outcome::Found;
    const auto towns = json.find("towns");
    if (towns == json.end() || !towns->is_array()) {
        return Failed("The feed service's answer holds no towns.");
    }
    for (const nlohmann::json& item : *towns) {
        // A malformed item is skipped, so the rest of the list is still usable.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_number_integer()) {
            continue;
        }
        TownCandidate town;
        town.Id = item["id"].get<std::int64_t>();
        // The chooser reads its number field as a 32-bit int, so a larger id could not be held
        // there.
        if (town.Id < 1 || town.Id > 2147483647) {
            continue;
        }
        town.Name = StringOf(item, "name");
        town.Region = StringOf(item, "region");
        town.Country = StringOf(item, "country");
        town.Latitude = NumberOf(item, "latitude");
        town.Longitude = NumberOf(item, "longitude");
        result.Towns.push_back(std::move(town));
    }
    return result;
}

TownSearchResult AskTownSearch(const std::string& service, const std::string& text, std::int64_t id,
                               const std::string& language) {
    const std::size_t colon = service.rfind(':');
    const std::string host = colon == std::string::npos ? "" : service.substr(0, colon);
    // A port that is no number reads as 0 and is refused with the range check, as is an address
    // without a colon, whose host is empty.
    const int port = colon == std::string::npos ? 0 : std::atoi(service.c_str() + colon + 1);
    if ((host != "127.0.0.1" && host != "localhost") || port <= 0 || port > 65535) {
        return Failed("The town search asks only a feed service on this computer, not " + service +
                      ".");
    }
    const std::string noService = "No feed service answers at " + service +
                                  ". Start it (sudo systemctl start nimbora-feeds.socket, or "
                                  "nimbora-feeds serve) and search again.";
    // A non-empty text wins; the id is then ignored.
    const std::string target = text.empty() ? "/search?id=" + std::to_string(id)
                                            : "/search?name=" + QueryValue(text) + "&count=10";
    // The client's timeout bounds each single wait, so a service sending a byte now and then would
    // never trip it. This deadline, looked at between reads, bounds the whole exchange.
    const gint64 deadline = g_get_monotonic_time() + kTownSearchSeconds * G_TIME_SPAN_SECOND;

    GSocketClient* client = g_socket_client_new();
    g_socket_client_set_timeout(client, kTownSearchSeconds);
    GError* error = nullptr;
    // The literal address is used even for "localhost", so no name lookup decides where the
    // request goes.
    GSocketConnection* connection = g_socket_client_connect_to_host(
        client, "127.0.0.1", static_cast<guint16>(port), nullptr, &error);
    g_object_unref(client);
    if (!connection) {
        g_clear_error(&error);
        TownSearchResult result;
        result.Outcome = TownSearchResult::Outcome::NoService;
        result.Message = noService;
        return result;
    }
    // Under HTTP/1.0 without keep-alive the service closes the connection after the answer, so the
    // end of the stream marks the end of the body.
    const std::string request = "GET " + target + "&lang=" + QueryValue(language) +
                                " HTTP/1.0\r\nHost: " + service +
                                "\r\nAccept-Language: " + language + "\r\n\r\n";
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    std::string answer;
    bool complete = false;
    if (g_output_stream_write_all(out, request.data(), request.size(), nullptr, nullptr, &error)) {
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        char buffer[8192];
        while (answer.size() <= kMaxAnswerBytes && g_get_monotonic_time() < deadline) {
            const gssize got = g_input_stream_read(in, buffer, sizeof buffer, nullptr, &error);
            if (got <= 0) {
                // Only an orderly end counts as complete. An error, a timeout, the size limit or
                // the deadline leaves it false, and the partial answer is dropped.
                complete = got == 0;
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    g_clear_error(&error);
    g_object_unref(connection);
    if (!complete) {
        return Failed("The feed service at " + service + " did not answer in time.");
    }
    const std::size_t headEnd = answer.find("\r\n\r\n");
    int status = 0;
    if (answer.starts_with("HTTP/1.") && answer.size() > 12) {
        // In "HTTP/1.1 200 OK" the status begins at offset 9, and atoi stops at the blank after
        // it.
        status = std::atoi(answer.c_str() + 9);
    }
    // A status that is no number reads as 0 and is caught here, so it is not mistaken for "no
    // answer" later.
    if (headEnd == std::string::npos || status < 100) {
        return Failed("The feed service at " + service + " sent no HTTP answer.");
    }
    return ReadTownSearchAnswer(status, std::string_view(answer).substr(headEnd + 4));
}

} // namespace nimbora::shell
