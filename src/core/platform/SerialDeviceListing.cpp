/*
 * Scans one folder for entries whose names start with a given prefix and returns their sorted
 * paths.
 */
#include "platform/SerialDeviceListing.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quelvo {
namespace {

bool beginsWithOneOf(const std::string& name, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return name.starts_with(prefix); });
}

}  // namespace

std::vector<std::string> SerialDeviceListing::list() const {
    std::vector<std::string> paths;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // Errors go into the code instead of being thrown, both on opening the folder and on each
    // step.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (beginsWithOneOf(name, prefixes)) paths.push_back(entries->path().string());
    }
    // A scan that broke off midway yields nothing rather than a partial list.
    if (error) return {};
    // Plain string order: ttyUSB10 comes before ttyUSB2.
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace quelvo
