#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quelvo::peers {

// The entries of a health journal file as support reads them: every line that ends with its
// line feed must parse; a last line cut short by a crash is left out.
inline std::vector<nlohmann::json> healthJournalLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    std::vector<nlohmann::json> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        lines.push_back(nlohmann::json::parse(bytes.substr(start, end - start)));
    }
    return lines;
}

}  // namespace quelvo::peers
