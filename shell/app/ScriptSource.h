#pragma once
// The lines of a script, read as they are needed, so that a script on standard input can be
// typed while the plug-in runs. Blank lines and lines starting with "#" are skipped.

#include <istream>
#include <optional>
#include <string>

namespace nimbora {

struct ScriptLine {
    int number = 0; // from 1
    std::string text;
};

class ScriptSource {
public:
    explicit ScriptSource(std::istream& in) : in_(in) {}

    // The next command line without taking it; null at the end.
    const ScriptLine* peek();
    void take() { next_.reset(); }

private:
    std::istream& in_;
    std::optional<ScriptLine> next_;
    int number_ = 0;
};

} // namespace nimbora
