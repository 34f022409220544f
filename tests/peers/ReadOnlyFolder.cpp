/*
 * Takes write access away from a test in two ways. ReadOnlyFolder bind-mounts a folder over itself
 * and remounts that read-only, and detaches the mount at its end; HeldToPermissions clears
 * capabilities from the calling thread's effective set and restores them in its destructor. Both
 * report failed system calls as exceptions, except while undoing their work.
 */
#include "peers/ReadOnlyFolder.hpp"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace quelvo::peers {
namespace {

// The flags a bind mount must keep when it is made read-only in a user namespace: those of the
// mount it was made over.
unsigned long keptFlags(const std::filesystem::path& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) return 0;
    unsigned long flags = 0;
    if (volume.f_flag & ST_NOSUID) flags |= MS_NOSUID;
    if (volume.f_flag & ST_NODEV) flags |= MS_NODEV;
    if (volume.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
    if (volume.f_flag & ST_NOATIME) flags |= MS_NOATIME;
    if (volume.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
    if (volume.f_flag & ST_RELATIME) flags |= MS_RELATIME;
    return flags;
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& folder) {
    throw std::runtime_error(std::string(what) + " " + folder.string() + ": " +
                             std::strerror(errno));
}

constexpr unsigned bypasses[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Version 3 of the interface holds the capabilities in two 32-bit words, hence two data entries.
// The 0 in the header means the calling thread.
struct Capabilities {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};

    void read() {
        if (::syscall(SYS_capget, &header, data) != 0) fail("capget for", "this thread");
    }
    void write() {
        if (::syscall(SYS_capset, &header, data) != 0) fail("capset for", "this thread");
    }
};

}  // namespace

std::optional<ReadOnlyFolder> ReadOnlyFolder::makeOrSkip(const std::filesystem::path& folder) {
    const char* namespaceOf = std::getenv("QUELVO_TEST_MOUNT_NAMESPACE");
    if (!namespaceOf || std::string(namespaceOf) != "own") {
        // GTEST_SKIP returns from the function it stands in without a value, so it needs a void
        // lambda here; the caller then gets nullopt.
        [&] {
            GTEST_SKIP() << "this test makes a folder read-only in a mount namespace of its own, "
                            "which it has not: "
                         << (namespaceOf ? namespaceOf
                                         : "it runs outside ctest's own-mount-namespace list");
        }();
        return std::nullopt;
    }
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fail("bind-mount", folder);
    }
    // Made before the remount, so that its destructor detaches the bind mount if the remount fails
    // and throws.
    ReadOnlyFolder readOnly(folder);
    // The first bind mount ignores MS_RDONLY; only a remount of it applies the flag.
    if (::mount(nullptr, folder.c_str(), nullptr,
                MS_BIND | MS_REMOUNT | MS_RDONLY | keptFlags(folder), nullptr) != 0) {
        fail("remount read-only", folder);
    }
    return readOnly;
}

// The source is left with an empty path, on which end does nothing, so only one object unmounts
// the folder.
ReadOnlyFolder::ReadOnlyFolder(ReadOnlyFolder&& other) noexcept
    : folder_(std::exchange(other.folder_, {})) {}

ReadOnlyFolder::~ReadOnlyFolder() {
    end();
}

void ReadOnlyFolder::end() {
    if (folder_.empty()) return;
    ::umount2(folder_.c_str(), MNT_DETACH);
    folder_.clear();
}

HeldToPermissions::HeldToPermissions() {
    Capabilities capabilities;
    capabilities.read();
    for (const unsigned capability : bypasses) {
        // CAP_FOWNER, number 3, is bit 3 of word 0. The permitted set stays as it is, which lets
        // the destructor raise the bits again.
        capabilities.data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    capabilities.write();
}

HeldToPermissions::~HeldToPermissions() {
    try {
        Capabilities capabilities;
        capabilities.read();
        for (const unsigned capability : bypasses) {
            const unsigned bit = 1u << (capability % 32);
            // Only permitted bits come back, since capset refuses others; for an ordinary user
            // without them nothing changes.
            capabilities.data[capability / 32].effective |=
                capabilities.data[capability / 32].permitted & bit;
        }
        capabilities.write();
    } catch (const std::exception&) {
        // What this thread may no longer do only the rest of its own test would miss.
    }
}

}  // namespace quelvo::peers
