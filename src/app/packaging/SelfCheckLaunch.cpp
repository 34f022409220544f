#include "packaging/SelfCheckLaunch.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "packaging/BetaConfiguration.hpp"
#include "packaging/LaunchSwitches.hpp"
#include "packaging/ResourceFolder.hpp"

namespace quelvo {

namespace {

// A damaged Info.json fails the check like a missing key.
InfoDictionary readInfo(const std::filesystem::path& file) {
    try {
        return InfoDictionary::read(file);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::optional<int> SelfCheckLaunch::run(const char* const* arguments) {
    const bool privatePilot = LaunchSwitches::given(arguments, LaunchSwitches::privateSelfCheck);
    if (!privatePilot && !LaunchSwitches::given(arguments, LaunchSwitches::betaSelfCheck)) {
        return std::nullopt;
    }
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
