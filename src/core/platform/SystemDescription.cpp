/*
 * Describes the machine from uname, sysconf, the compiler's target macros and a host settings
 * file, with no state shared between the functions. A failed system call gives an empty string or
 * 0 rather than an exception.
 */
#include "platform/SystemDescription.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <glib.h>

#include <array>
#include <fstream>
#include <string_view>

namespace quelvo {

std::string SystemDescription::operatingSystem() {
    utsname names{};
    if (uname(&names) != 0) return "";
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}

std::uint64_t SystemDescription::physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, so the product cannot overflow a 32-bit long: 4194304 pages of
    // 4096 bytes give 17179869184.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::string SystemDescription::architecture() {
#if defined(__x86_64__)
    return "Intel";
#elif defined(__aarch64__)
    return "ARM";
#else
    return "other";
#endif
}

namespace {

// The value of PRETTY_HOSTNAME, written with shell quoting; empty when absent or unreadable.
std::string prettyHostName(const std::filesystem::path& machineInfo) {
    constexpr std::string_view key = "PRETTY_HOSTNAME=";
    std::ifstream file(machineInfo);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.starts_with(key)) continue;
        // Strips the quotes, so "Front desk" yields Front desk; unbalanced quotes give null. The
        // result is GLib's allocation, hence g_free after the copy.
        gchar* unquoted = g_shell_unquote(line.c_str() + key.size(), nullptr);
        if (!unquoted) return "";
        std::string name(unquoted);
        g_free(unquoted);
        // Text that is not UTF-8 counts as no name, which sends computerName on to the host name.
        return g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr) ? name : "";
    }
    return "";
}

}  // namespace

std::string SystemDescription::computerName(const std::filesystem::path& machineInfo) {
    if (std::string pretty = prettyHostName(machineInfo); !pretty.empty()) return pretty;
    std::array<char, 256> name{};
    // The last byte is held back and stays zero, so a truncated name is still terminated.
    if (::gethostname(name.data(), name.size() - 1) != 0) return "";
    return name.data();
}

}  // namespace quelvo
