#pragma once
// Finds the class, struct and union definitions of C++ sources, each with the scope it names
// (namespaces and enclosing classes), by reading the text: comments, literals and
// preprocessor lines are skipped, braces are followed. Definitions in an anonymous namespace
// or in a function body belong to their file alone and are left out, and so are template
// specialisations (a second one of a template is no second definition).
//
// Threads: pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace nimbora::tools {

struct Definition {
    std::string Name; // qualified: "nimbora::feeds::LocalTime"
    int Line = 0;
};

std::vector<Definition> ScanDefinitions(std::string_view source);

} // namespace nimbora::tools
