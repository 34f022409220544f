#pragma once

#include <optional>

namespace quelvo {

// The packaging self-check switches, looked for in the raw arguments before any application,
// window, device or connection exists.
class SelfCheckLaunch {
  public:
    // The exit status when this launch is a self-check, after its one line (on failure, the step
    // that failed and why); nothing otherwise.
    // `arguments` are the process's, ending with a null.
    static std::optional<int> run(const char* const* arguments);
};

}  // namespace quelvo
