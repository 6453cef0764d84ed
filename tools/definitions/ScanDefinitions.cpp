/*
 * Reduces C++ source text to tokens and follows their braces with a stack of scopes, so that a
 * class gets its full name without a real parse of the language. The tokenizer runs first and
 * drops text in which a brace or a keyword would mislead. The scan then remembers where the
 * current statement began, and at an open brace the tokens since that point decide what kind of
 * scope it opens. Both branches of a preprocessor conditional are read, so one source can yield
 * the same name twice.
 */
#include "tools/definitions/ScanDefinitions.h"

#include <cctype>

namespace nimbora::tools {
namespace {

struct Token {
    std::string Text;
    int Line;
};

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Words and single punctuation characters; "::" is one token. Comments, string and
// character literals (raw strings too) and preprocessor lines leave nothing.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    int line = 1;
    bool lineStart = true;
    std::size_t i = 0;
    // Moves on while counting the newlines passed, so that later tokens keep their line numbers.
    // The bound on the size lets a caller pass an end beyond the text, as the literal branch does
    // when a literal is not closed.
    const auto skipTo = [&](std::size_t end) {
        for (; i < end && i < s.size(); ++i) {
            line += s[i] == '\n';
        }
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
            continue;
        }
        if (lineStart && c == '#') { // to the end of the line, with its continuations
            // Macro bodies may hold unbalanced braces that would upset the scope stack. The skip
            // stops at the newline, not after it, so the newline branch counts it and sets
            // lineStart again.
            std::size_t end = i;
            while (end < s.size() && (s[end] != '\n' || (end > 0 && s[end - 1] == '\\'))) {
                ++end;
            }
            skipTo(end);
            continue;
        }
        lineStart = false;
        if (s.substr(i, 2) == "//") {
            skipTo(s.find('\n', i) == std::string_view::npos ? s.size() : s.find('\n', i));
            continue;
        }
        if (s.substr(i, 2) == "/*") {
            const std::size_t end = s.find("*/", i + 2);
            skipTo(end == std::string_view::npos ? s.size() : end + 2);
            continue;
        }
        if (c == 'R' && s.substr(i, 2) == "R\"") { // R"delimiter( ... )delimiter"
            const std::size_t open = s.find('(', i + 2);
            if (open != std::string_view::npos) {
                // The delimiter makes the end unique: R"x(a)" b)x" closes at )x" and not at the
                // quote after a. This has to come before the word branch, which would take the R
                // alone and leave an ordinary literal.
                const std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
                const std::size_t end = s.find(close, open);
                skipTo(end == std::string_view::npos ? s.size() : end + close.size());
                continue;
            }
        }
        if (c == '"' || c == '\'') {
            std::size_t end = i + 1;
            while (end < s.size() && s[end] != c && s[end] != '\n') {
                // A backslash takes the next character along, so an escaped quote does not end the
                // literal. Stopping at a newline limits an unpaired quote to its own line.
                end += s[end] == '\\' ? 2 : 1;
            }
            skipTo(end + 1);
            continue;
        }
        if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < s.size() && IsWordChar(s[end])) {
                ++end;
            }
            // A digit separator (1'000) would start a character literal otherwise.
            while (std::isdigit(static_cast<unsigned char>(c)) != 0 && end + 1 < s.size() &&
                   s[end] == '\'' && IsWordChar(s[end + 1])) {
                // For 1'000 the first loop stops after the 1; this step passes the separator and
                // the 0 behind it, and the inner loop takes the rest, which gives one token.
                end += 2;
                while (end < s.size() && IsWordChar(s[end])) {
                    ++end;
                }
            }
            tokens.push_back({std::string(s.substr(i, end - i)), line});
            i = end;
            continue;
        }
        if (s.substr(i, 2) == "::") {
            tokens.push_back({"::", line});
            i += 2;
            continue;
        }
        tokens.push_back({std::string(1, c), line});
        ++i;
    }
    return tokens;
}

// What an open brace opened.
struct Scope {
    // Only Named scopes let the classes inside them be reported; an Anonymous or Other scope
    // anywhere on the stack hides them.
    enum Kind { Named, Anonymous, Other } Kind;
    std::string Name; // of a namespace or a class
};

// Skips a balanced "<...>" starting at tokens[i] == "<"; the index after it.
std::size_t SkipAngles(const std::vector<Token>& tokens, std::size_t i, std::size_t end) {
    // A ">>" arrives as two tokens, so nested template arguments close one level at a time. With
    // no closing bracket the result is end, which leaves the caller nothing more to read.
    int depth = 0;
    int parentheses = 0; // a ">" inside them is a comparison: N = (1 > 2)
    for (; i < end; ++i) {
        const std::string& t = tokens[i].Text;
        parentheses += t == "(" ? 1 : t == ")" ? -1 : 0;
        if (parentheses > 0) {
            continue;
        }
        if (t == "<") {
            ++depth;
        } else if (t == ">" && --depth == 0) {
            return i + 1;
        }
    }
    return end;
}

// The scope that the statement tokens[begin, end) opens with the brace at end.
Scope Opened(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
             const Scope& enclosing, std::string& className, int& classLine) {
    className.clear();
    std::size_t i = begin;
    while (i < end && (tokens[i].Text == "export" || tokens[i].Text == "inline" ||
                       tokens[i].Text == "typedef")) {
        ++i;
    }
    if (i + 1 == end && tokens[i].Text == "extern") {
        // Named with an empty name keeps the contents visible and adds nothing to their qualified
        // names.
        return {Scope::Named, ""}; // extern "C" { ... }: the literal left no token
    }
    if (i < end && tokens[i].Text == "namespace") {
        std::string name;
        for (std::size_t k = i + 1; k < end; ++k) {
            if (tokens[k].Text == "[" || tokens[k].Text == "=") {
                break; // an attribute or a namespace alias
            }
            name += tokens[k].Text;
        }
        return name.empty() ? Scope{Scope::Anonymous, ""} : Scope{Scope::Named, name};
    }
    if (enclosing.Kind == Scope::Other) {
        return {Scope::Other, ""};
    }
    if (i < end && tokens[i].Text == "template") {
        if (i + 1 < end && tokens[i + 1].Text == "<") {
            // Moves past the parameter list, so that the test below sees the class keyword that
            // follows it.
            i = SkipAngles(tokens, i + 1, end);
        }
    }
    if (i < end &&
        (tokens[i].Text == "class" || tokens[i].Text == "struct" || tokens[i].Text == "union")) {
        std::size_t k = i + 1;
        // Attributes and alignment before the name: [[nodiscard]], alignas(8).
        while (k < end && (tokens[k].Text == "[" || tokens[k].Text == "alignas")) {
            // The brackets of [[nodiscard]] count 1, 2, 1, 0 and leave k at the token after the
            // last one; alignas first steps on to its parenthesis.
            const std::string open = tokens[k].Text == "[" ? "[" : "(";
            const std::string close = open == "[" ? "]" : ")";
            k += tokens[k].Text == "alignas" ? 1 : 0;
            int depth = 0;
            for (; k < end; ++k) {
                depth += tokens[k].Text == open ? 1 : tokens[k].Text == close ? -1 : 0;
                if (depth == 0) {
                    ++k;
                    break;
                }
            }
        }
        if (k < end && IsWordChar(tokens[k].Text[0])) {
            const std::size_t nameAt = k;
            // A parenthesis before the brace: a function that returns the class.
            bool function = false;
            for (std::size_t m = nameAt; m < end; ++m) {
                function = function || tokens[m].Text == "(";
            }
            const bool specialisation = nameAt + 1 < end && tokens[nameAt + 1].Text == "<";
            const bool qualified = nameAt + 1 < end && tokens[nameAt + 1].Text == "::";
            if (!function && !qualified) {
                if (!specialisation) {
                    className = tokens[nameAt].Text;
                    classLine = tokens[nameAt].Line;
                }
                // A specialisation arrives here with className still empty: its scope has a name,
                // but no definition is reported for it.
                return {Scope::Named, tokens[nameAt].Text};
            }
        } else if (k == end) {
            return {Scope::Anonymous, ""}; // an unnamed class: its members are its own
        }
    }
    return {Scope::Other, ""};
}

} // namespace

std::vector<Definition> ScanDefinitions(std::string_view source) {
    const std::vector<Token> tokens = Tokenize(source);
    std::vector<Definition> found;
    std::vector<Scope> scopes;
    std::size_t statement = 0; // where the current statement began
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i].Text;
        if (t == "{") {
            const Scope enclosing = scopes.empty() ? Scope{Scope::Named, ""} : scopes.back();
            std::string className;
            int classLine = 0;
            Scope opened = Opened(tokens, statement, i, enclosing, className, classLine);
            bool visible = true;
            for (const Scope& s : scopes) {
                visible = visible && s.Kind == Scope::Named;
            }
            if (!className.empty() && visible) {
                std::string name;
                for (const Scope& s : scopes) {
                    // For namespace a { struct B { struct C { the innermost brace gives a::B::C;
                    // the empty name of an extern "C" block adds no separator.
                    name += s.Name.empty() ? "" : s.Name + "::";
                }
                found.push_back({name + className, classLine});
            }
            // Pushed for every open brace, reported or not, so that a closing brace pops the scope
            // it belongs to.
            scopes.push_back(std::move(opened));
            statement = i + 1;
        } else if (t == "}") {
            if (!scopes.empty()) {
                scopes.pop_back();
            }
            statement = i + 1;
        } else if (t == ";") {
            statement = i + 1;
        } else if (t == ":" && i > statement &&
                   (tokens[i - 1].Text == "public" || tokens[i - 1].Text == "private" ||
                    tokens[i - 1].Text == "protected")) {
            // Otherwise a nested struct after public: would have a statement that begins with
            // public, and would not be recognised as a class. A base list does not match, since
            // there the colon stands before the keyword.
            statement = i + 1; // an access label ends what came before it
        }
    }
    return found;
}

} // namespace nimbora::tools
