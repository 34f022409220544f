#pragma once

#include <optional>

namespace quelvo {

// The packaging self-check switches, looked for in the raw arguments before any application,
// window, device or connection exists.
class SelfCheckLaunch {
  public:
    static constexpr const char* privateSwitch = "--private-self-check";
    static constexpr const char* betaSwitch = "--beta-self-check";

    // The exit status when this launch is a self-check, after its one line; nothing otherwise.
    static std::optional<int> run(int argc, char** argv);
};

}  // namespace quelvo
