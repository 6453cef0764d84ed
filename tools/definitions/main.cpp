// nimbora-check-definitions: reads source paths, one a line, from standard input and fails
// when a class, struct or union of one qualified name is defined in two of them. Two
// definitions of one name in one program break the One Definition Rule: the linker keeps
// one of their inline members for both layouts.

#include "tools/definitions/ScanDefinitions.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

int main() {
    struct Place {
        std::string File;
        int Line;
    };
    std::map<std::string, std::vector<Place>> places;
    std::string path;
    std::size_t files = 0;
    while (std::getline(std::cin, path)) {
        if (path.empty()) {
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "check-definitions: cannot read " << path << "\n";
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        ++files;
        for (const nimbora::tools::Definition& d : nimbora::tools::ScanDefinitions(text)) {
            std::vector<Place>& seen = places[d.Name];
            // One file may define a name twice in exclusive preprocessor branches.
            if (seen.empty() || seen.back().File != path) {
                seen.push_back({path, d.Line});
            }
        }
    }
    int twice = 0;
    for (const auto& [name, where] : places) {
        if (where.size() < 2) {
            continue;
        }
        ++twice;
        std::cerr << "check-definitions: " << name << " is defined " << where.size() << " times:\n";
        for (const Place& p : where) {
            std::cerr << "    " << p.File << ":" << p.Line << "\n";
        }
    }
    if (twice > 0) {
        return 1;
    }
    std::printf("check-definitions: each of %zu classes in %zu files is defined once\n",
                places.size(), files);
    return 0;
}
