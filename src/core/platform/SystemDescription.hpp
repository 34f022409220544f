#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quelvo {

// What a support report says of this computer. Each read is a system call that does not block.
struct SystemDescription {
    // The kernel as it names itself to the process: name, release and version, as `uname -srv`.
    static std::string operatingSystem();
    // Installed memory in bytes; 0 when the system does not tell.
    static std::uint64_t physicalMemoryBytes();
    // The processor family of the build: "Intel" for x86-64, "ARM" for 64-bit ARM.
    static std::string architecture();
    // The name the desktop shows for this computer: the pretty host name that the system's host
    // settings keep in `machineInfo`, else the host name; empty when neither is set.
    static std::string computerName(const std::filesystem::path& machineInfo = "/etc/machine-info");
};

}  // namespace quelvo
