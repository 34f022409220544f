#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quelvo::base_test {
namespace {

namespace fs = std::filesystem;

// A text in the program's sources that names the other platform on purpose.
struct Exception {
    const char* file;      // below the source folder
    const char* fragment;  // part of the text
    const char* reason;
};

constexpr Exception exceptions[] = {
    {"src/core/relay/RelaySettings.hpp", "quelvo.mac.pairingtest",
     "the relay's test host name, a value the relay reads"},
    {"src/core/platform/Keychain.cpp", "quelvo-keychain-no-prompt",
     "the name of a GLib error domain, never shown"},
    {"src/app/web/ScorekeeperBrowser.hpp", "Google/Apple sign-in",
     "a sign-in provider the scorekeeper's web page offers, named as the page names it"},
};

struct Literal {
    std::string file;
    int line;
    std::string text;
};

// The string literals of one C++ source, outside comments and preprocessor lines.
std::vector<Literal> literalsOf(const std::string& file, const std::string& source) {
    std::vector<Literal> literals;
    int line = 1;
    bool lineStart = true;
    for (std::size_t at = 0; at < source.size();) {
        const char c = source[at];
        if (c == '\n') {
            ++line;
            lineStart = true;
            ++at;
            continue;
        }
        if (lineStart && c == '#') {
            at = source.find('\n', at);
            continue;
        }
        if (c != ' ' && c != '\t') lineStart = false;
        if (source.compare(at, 2, "//") == 0) {
            at = source.find('\n', at);
            continue;
        }
        if (source.compare(at, 2, "/*") == 0) {
            const std::size_t end = source.find("*/", at);
            for (std::size_t i = at; i < end; ++i) line += source[i] == '\n';
            at = end + 2;
            continue;
        }
        if (c == '\'' && at > 0 && std::isalnum(static_cast<unsigned char>(source[at - 1]))) {
            ++at;  // a digit separator
            continue;
        }
        if (c == '\'') {
            at = source.find('\'', at + (source[at + 1] == '\\' ? 3 : 2)) + 1;
            continue;
        }
        if (source.compare(at, 2, "R\"") == 0) {
            const std::size_t open = source.find('(', at);
            const std::string close = ")" + source.substr(at + 2, open - at - 2) + "\"";
            const std::size_t end = source.find(close, open);
            literals.push_back({file, line, source.substr(open + 1, end - open - 1)});
            for (std::size_t i = at; i < end; ++i) line += source[i] == '\n';
            at = end + close.size();
            continue;
        }
        if (c == '"') {
            std::size_t end = at + 1;
            while (source[end] != '"') end += source[end] == '\\' ? 2 : 1;
            literals.push_back({file, line, source.substr(at + 1, end - at - 1)});
            at = end + 1;
            continue;
        }
        ++at;
    }
    return literals;
}

std::vector<Literal> programLiterals() {
    std::vector<Literal> literals;
    const fs::path root = QUELVO_SOURCE_DIR;
    for (const char* folder : {"src/app", "src/core"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".hpp") continue;
            std::ifstream in(entry.path());
            std::stringstream source;
            source << in.rdbuf();
            for (Literal& literal :
                 literalsOf(fs::relative(entry.path(), root).string(), source.str())) {
                literals.push_back(std::move(literal));
            }
        }
    }
    return literals;
}

const Exception* exceptionFor(const Literal& literal) {
    for (const Exception& exception : exceptions) {
        if (literal.file == exception.file &&
            literal.text.find(exception.fragment) != std::string::npos) {
            return &exception;
        }
    }
    return nullptr;
}

const std::regex otherPlatform(R"(\b(macs?|macos|apple|keychain|finder)\b)", std::regex::icase);

// The tokenizer itself, on a fixture whose every kind of text it must tell apart.
TEST(LinuxPlacesTest, TheScanFindsTextsAndSkipsCode) {
    const std::string source =
        "#include \"platform/Keychain.hpp\"\n"
        "// \"this Mac\" in a comment\n"
        "/* \"Finder\" */ int n = 1'000; char q = '\"';\n"
        "auto a = \"on \\\"this\\\" Mac\";\n"
        "auto b = R\"x(Apple \"quoted\")x\";\n";
    std::vector<std::string> texts;
    std::vector<int> lines;
    for (const Literal& literal : literalsOf("fixture.cpp", source)) {
        texts.push_back(literal.text);
        lines.push_back(literal.line);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"on \\\"this\\\" Mac", "Apple \"quoted\""}));
    EXPECT_EQ(lines, (std::vector<int>{4, 5}));
}

// No text of the program names the other platform, its machines or its places, but for the
// exceptions above; and every exception still matches a text, so none outlives its reason.
TEST(LinuxPlacesTest, NoOperatorTextNamesTheOtherPlatform) {
    const std::vector<Literal> literals = programLiterals();
    ASSERT_FALSE(literals.empty());
    std::vector<const Exception*> used;
    for (const Literal& literal : literals) {
        if (!std::regex_search(literal.text, otherPlatform)) continue;
        if (const Exception* exception = exceptionFor(literal)) {
            used.push_back(exception);
            continue;
        }
        ADD_FAILURE() << literal.file << ":" << literal.line << ": \"" << literal.text << "\"";
    }
    for (const Exception& exception : exceptions) {
        EXPECT_TRUE(std::find(used.begin(), used.end(), &exception) != used.end())
            << exception.file << " no longer holds \"" << exception.fragment << "\" ("
            << exception.reason << ")";
    }
}

}  // namespace
}  // namespace quelvo::base_test
