#include "shell/app/ScriptSource.h"

namespace nimbora {

const ScriptLine* ScriptSource::peek() {
    std::string text;
    while (!next_ && std::getline(in_, text)) {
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
