/*
 * Runs the packaging self-check when a switch asks for it and turns the result into one printed
 * line and an exit status. The settings are read first, and the bundle rules run only if that
 * worked. A pass goes to standard output with status 0, a failure to standard error with status 1.
 */
#include "packaging/SelfCheckLaunch.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "packaging/BetaConfiguration.hpp"
#include "packaging/LaunchSwitches.hpp"
#include "packaging/ResourceFolder.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

namespace {

using BetaConfiguration::Failure;

// Info.json missing or unreadable fails the check at its first step, like an empty one.
std::optional<Failure> readInfo(const std::filesystem::path& file, InfoDictionary& info) {
    std::error_code error;
    if (file.empty()) return Failure{"Info.json", "the program cannot find its own folder"};
    if (!std::filesystem::is_regular_file(file, error)) {
        return Failure{"Info.json", file.string() + " is missing"};
    }
    try {
        info = InfoDictionary::read(file);
    } catch (const std::exception& failure) {
        std::string reason = failure.what();
        // The failure line adds its own full stop, so one at the end of the message would be
        // doubled.
        if (reason.ends_with('.')) reason.pop_back();
        return Failure{"Info.json", reason};
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> SelfCheckLaunch::run(const char* const* arguments) {
    // The private switch wins when both are given, since the beta switch is looked for only in its
    // absence.
    const bool privatePilot = LaunchSwitches::given(arguments, LaunchSwitches::privateSelfCheck);
    if (!privatePilot && !LaunchSwitches::given(arguments, LaunchSwitches::betaSelfCheck)) {
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> resources = ResourceFolder::find();
    // Without a resource folder each file counts as missing, and a lookup error does too. A
    // directory of the right name is not enough.
    const auto exists = [&](const std::string& relative) {
        std::error_code error;
        return resources && std::filesystem::is_regular_file(*resources / relative, error);
    };
    InfoDictionary info;
    // `info` is filled only when this returns nothing, which is why the rules wait for it.
    std::optional<Failure> failure = readInfo(InfoDictionary::installedPath(), info);
    if (!failure) failure = BetaConfiguration::bundleSelfCheckFailure(info, privatePilot, exists);
    if (failure) {
        // The one line names the step that failed and why, after the sentence that says it did.
        std::fprintf(stderr, "Quelvo bundle self-check failed. %s: %s.\n", failure->step.c_str(),
                     failure->reason.c_str());
        return 1;
    }
    std::fputs("Quelvo bundle self-check passed; no media or network started.\n", stdout);
    return 0;
}

}  // namespace quelvo
