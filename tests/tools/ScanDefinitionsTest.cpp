// The scan that the one-definition check runs: which definitions a source holds, under
// which qualified name.
#include "tools/definitions/ScanDefinitions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nimbora::tools {
namespace {

// Keeps the scan's order and any repeats, so the comparisons below also fail on a definition
// reported twice or out of sequence.
std::vector<std::string> Names(std::string_view source) {
    std::vector<std::string> names;
    for (const Definition& d : ScanDefinitions(source)) {
        names.push_back(d.Name);
    }
    return names;
}

using Found = std::vector<std::string>;

// Each source is scanned on its own and its whole list of names is compared, so an extra name
// fails a case just as a missing one does.
TEST(ScanDefinitions, NamesWhatOtherFilesCouldDefineAgain) {
    struct Case {
        const char* What;
        const char* Source;
        Found Names;
    };
    // Several sources place a trap before a name that must still be found. In the template case
    // the ">" inside "(1 > 2)" must not end the parameter list, and Local in the body of f is
    // skipped while U after it still counts as a::Box::U. In the last case the brace in '{' and
    // the separator in 1'000 must not swallow Real.
    const Case cases[] = {
        {"nested namespaces and classes",
         "namespace a { namespace b::c { struct S { class Inner final : public Base {}; }; } }",
         {"a::b::c::S", "a::b::c::S::Inner"}},
        {"a class template and members around it",
         "namespace a {\ntemplate <typename T, int N = (1 > 2)>\nstruct Box { int f() { "
         "struct Local {}; return 0; } public: union U { int i; }; };\n}",
         {"a::Box", "a::Box::U"}},
        {"the global namespace, extern \"C\" and typedef",
         "extern \"C\" { struct TInfo { int x; }; }\ntypedef struct TOld { int y; } TOld;",
         {"TInfo", "TOld"}},
        {"attributes and alignment", "struct [[nodiscard]] alignas(16) A {};", {"A"}},
        {"what is no definition",
         "struct Fwd; struct Fwd* Make() { return nullptr; }\nenum class E { struct_ };\n"
         "template <> struct std::hash<X> {};\ntemplate <typename T> struct Box<T*> {};\n"
         "struct Fwd::Later {};",
         {}},
        {"an anonymous namespace and a function body hide theirs",
         "namespace { struct Hidden {}; }\nvoid F() { struct Local {}; }\nnamespace a { "
         "namespace { struct AlsoHidden {}; } struct Shown {}; }",
         {"a::Shown"}},
        {"comments, literals and the preprocessor hide nothing real",
         "// struct InComment {};\n/* struct Block {}; */\nconst char* s = \"struct InText {\";\n"
         "const char* r = R\"x(struct Raw {)x\";\nchar q = '{';\nint n = 1'000;\n"
         "#define MACRO struct Macro { \\\n  }\nstruct Real {};",
         {"Real"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(c.Source), c.Names) << c.What;
    }
}

TEST(ScanDefinitions, GivesTheLineOfTheName) {
    const std::vector<Definition> found = ScanDefinitions("// one\n\nnamespace a {\nstruct\n"
                                                          "LocalTime {};\n}\n");
    // Stops the test here on a wrong count, since found[0] must not be read from an empty list.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, "a::LocalTime");
    EXPECT_EQ(found[0].Line, 5);
}

} // namespace
} // namespace nimbora::tools
