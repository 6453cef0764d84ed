#include "shell/app/ScriptSource.h"

namespace nimbora {

bool ScriptSource::ReadLine(std::string& text) {
    text.clear();
    if (!error_.empty()) {
        return false;
    }
    std::streambuf* buffer = in_.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer != nullptr ? buffer->sbumpc() : std::char_traits<char>::eof();
        if (c == std::char_traits<char>::eof()) {
            in_.setstate(std::ios::eofbit);
            return any;
        }
        any = true;
        if (++bytes_ > kMaxScriptBytes) {
            error_ = "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
            return false;
        }
        if (c == '\n') {
            return true;
        }
        if (text.size() == kMaxLineBytes) {
            error_ = "script line " + std::to_string(number_ + 1) + " is longer than " +
                     std::to_string(kMaxLineBytes) + " bytes";
            return false;
        }
        text.push_back(static_cast<char>(c));
    }
}

const ScriptLine* ScriptSource::peek() {
    std::string text;
    while (!next_ && ReadLine(text)) {
        ++number_;
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') {
            continue;
        }
        next_ = ScriptLine{number_, text};
    }
    return next_ ? &*next_ : nullptr;
}

} // namespace nimbora
