#include "packaging/SelfCheckLaunch.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "packaging/BetaConfiguration.hpp"
#include "packaging/ResourceFolder.hpp"

namespace quelvo {

namespace {

bool hasSwitch(int argc, char** argv, const char* name) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], name) == 0) return true;
    }
    return false;
}

// A damaged Info.json fails the check like a missing key.
InfoDictionary readInfo(const std::filesystem::path& file) {
    try {
        return InfoDictionary::read(file);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::optional<int> SelfCheckLaunch::run(int argc, char** argv) {
    const bool privatePilot = hasSwitch(argc, argv, privateSwitch);
    if (!privatePilot && !hasSwitch(argc, argv, betaSwitch)) return std::nullopt;
    const std::optional<std::filesystem::path> resources = ResourceFolder::find();
    const auto exists = [&](const std::string& relative) {
        std::error_code error;
        return resources && std::filesystem::is_regular_file(*resources / relative, error);
    };
    const InfoDictionary info = resources ? readInfo(*resources / "Info.json") : InfoDictionary();
    if (!BetaConfiguration::bundleSelfCheck(info, privatePilot, exists)) {
        std::fputs("Quelvo bundle self-check failed.\n", stderr);
        return 1;
    }
    std::fputs("Quelvo bundle self-check passed; no media or network started.\n", stdout);
    return 0;
}

}  // namespace quelvo
