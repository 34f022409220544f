#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quelvo::peers {

struct HealthJournalRead {
    std::vector<nlohmann::json> entries;
    // Last lines cut short (by a crash or a full disk): skipped, never fatal.
    std::size_t tornLines = 0;
};

// A health journal file as support reads it: every line that ends with its line feed must
// parse; a last line without one is left out and counted.
inline HealthJournalRead readHealthJournal(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    HealthJournalRead read;
    std::size_t start = 0;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        read.entries.push_back(nlohmann::json::parse(bytes.substr(start, end - start)));
    }
    if (start < bytes.size()) read.tornLines = 1;
    return read;
}

inline std::vector<nlohmann::json> healthJournalLines(const std::filesystem::path& file) {
    return readHealthJournal(file).entries;
}

}  // namespace quelvo::peers
