/*
 * Judges a body by cheap tests first: size and declaration, then the root name found from the
 * front, then the closing tag read backwards from the end. Only a body that passes these is
 * parsed. The scan works on views into the body and copies nothing.
 */
#include "net/CompleteFeed.h"

#include "forecast/ParseForecasts.h"
#include "net/FeedSize.h"

namespace nimbora {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsNameEnd(char c) {
    return IsSpace(c) || c == '/' || c == '>';
}

void SkipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
}

// Moves at behind the next occurrence of end; false when there is none.
bool SkipPast(std::string_view text, std::size_t& at, std::string_view end) {
    const std::size_t found = text.find(end, at);
    if (found == std::string_view::npos) {
        return false;
    }
    at = found + end.size();
    return true;
}

// The name of the outermost element, empty when the prolog does not lead to one.
std::string_view RootName(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        SkipSpace(text, at);
        const std::string_view rest = text.substr(at);
        bool skipped = false;
        if (rest.starts_with("<?")) {
            skipped = SkipPast(text, at, "?>");
        } else if (rest.starts_with("<!--")) {
            // Tested before "<!", since a comment may contain a ">" that does not end it.
            skipped = SkipPast(text, at, "-->");
        } else if (rest.starts_with("<!")) {
            skipped = SkipPast(text, at, ">");
        } else if (rest.starts_with("<")) {
            std::size_t end = 1;
            while (end < rest.size() && !IsNameEnd(rest[end])) {
                ++end;
            }
            return rest.substr(1, end - 1);
        }
        if (!skipped) {
            return {};
        }
    }
}

} // namespace

bool IsCompleteFeed(std::string_view body) {
    if (body.size() > kMaxFeedBytes || !body.starts_with("<?xml")) {
        return false;
    }
    const std::string_view root = RootName(body);
    if (root.empty()) {
        return false;
    }
    std::size_t end = body.size();
    while (end > 0 && IsSpace(body[end - 1])) {
        --end;
    }
    // "</" root, white space allowed before the ">".
    if (end == 0 || body[end - 1] != '>') {
        return false;
    }
    --end;
    while (end > 0 && IsSpace(body[end - 1])) {
        --end;
    }
    // For root "feed" and an end of "</feed >", the name starts 4 characters before end and "</" 2
    // before that. "</myfeed>" fails, as "my" stands there instead. The test for less than 2 keeps
    // the subtraction from wrapping.
    const std::size_t nameStart = end >= root.size() ? end - root.size() : 0;
    if (nameStart < 2 || body.substr(nameStart, root.size()) != root ||
        body.substr(nameStart - 2, 2) != "</") {
        return false;
    }
    // The parsed forecasts are discarded; only success counts.
    TForecasts forecasts;
    return ParseForecasts(body, 0, forecasts);
}

} // namespace nimbora
