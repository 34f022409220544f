// What installing an update costs once it is downloaded: the archive's signature checked and
// the archive unpacked beside the install tree, against the openssl and tar command lines doing
// the same to the same 48 MB archive. CPU seconds from getrusage (the peer's as reaped children).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/Ed25519.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/ResourceUsage.hpp"
#include "peers/TemporaryFolder.hpp"
#include "updates/InstallTree.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;

// Waits for the command to finish, so its CPU time is in RUSAGE_CHILDREN by the time this returns.
// A failure throws, so a broken step cannot pass for a fast one.
void tool(const std::vector<std::string>& arguments) {
    const auto outcome = peers::ChildProcess::run(arguments, std::chrono::minutes(5));
    if (!outcome.exit.succeeded()) throw std::runtime_error(arguments[0] + " failed");
}

// A file that cannot be opened gives empty bytes, not an error.
Bytes readAll(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// A release: 48 files of a megabyte each, half random bytes (like compiled code) and half text.
struct Release {
    // Builds the tree, packs it, then makes a key pair and signs the archive; the steps depend on
    // each other in that order. The fixed seed gives the same file contents on every run.
    Release() {
        std::mt19937 random(7);
        const fs::path tree = folder.path() / "tree";
        fs::create_directories(tree / "bin");
        for (int file = 0; file < 48; ++file) {
            std::string bytes(1 << 20, ' ');
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                // Odd-numbered files get random bytes, which gzip can hardly shrink, and
                // even-numbered ones random lowercase letters, which it can.
                bytes[i] = file % 2 ? char(random()) : char('a' + random() % 26);
            }
            std::ofstream(tree / ("part-" + std::to_string(file)), std::ios::binary) << bytes;
        }
        std::ofstream(tree / "bin" / "zorvanta-quelvo") << "#!/bin/sh\n";
        fs::permissions(tree / "bin" / "zorvanta-quelvo", fs::perms::owner_all);
        tool({"tar", "-czf", archive.string(), "-C", tree.string(), "."});
        tool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key.string()});
        tool({"openssl", "pkey", "-in", key.string(), "-pubout", "-out", publicPem.string()});
        const fs::path der = folder.path() / "public.der";
        tool({"openssl", "pkey", "-in", key.string(), "-pubout", "-outform", "DER", "-out",
              der.string()});
        const Bytes encoded = readAll(der);
        // The DER form of an Ed25519 public key is a short header followed by the raw 32-byte key,
        // so the last 32 bytes are the key itself.
        publicKey.assign(encoded.end() - 32, encoded.end());
        // `-rawin` hands openssl the archive itself and not a digest, as Ed25519 signs the whole
        // message.
        tool({"openssl", "pkeyutl", "-sign", "-inkey", key.string(), "-rawin", "-in",
              archive.string(), "-out", signatureFile.string()});
        signature = readAll(signatureFile);
    }

    // Declared first because the paths below are initialised from it, and so that it is destroyed
    // last.
    peers::TemporaryFolder folder;
    fs::path archive = folder.path() / "update.tar.gz";
    fs::path key = folder.path() / "key.pem";
    fs::path publicPem = folder.path() / "public.pem";
    fs::path signatureFile = folder.path() / "signature";
    Bytes publicKey;
    Bytes signature;
};

// Made on the first call and then shared, so both benchmarks work on the same archive and its
// preparation falls outside their timed loops.
Release& release() {
    static Release made;
    return made;
}

void BM_VerifyAndUnpackOurs(benchmark::State& state) {
    Release& r = release();
    const InstallTree tree(r.folder.path() / "opt" / "zorvanta-quelvo");
    fs::create_directories(tree.root());
    double cpu = 0;
    for (auto _ : state) {
        // The work happens in this process, hence RUSAGE_SELF. Reading the archive is inside the
        // span, as the openssl command has to read it too.
        const double before = peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds;
        if (!verifyEd25519(r.publicKey, readAll(r.archive), r.signature)) {
            state.SkipWithError("signature refused");
        }
        tree.unpack(r.archive);
        cpu += peers::ResourceUsage::of(RUSAGE_SELF).cpuSeconds - before;
        // Comes after the CPU reading, so clearing up is left out of `cpu_s`, though it still
        // counts in the iteration time.
        tree.clearLeftovers();
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
BENCHMARK(BM_VerifyAndUnpackOurs)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_VerifyAndUnpackOpensslAndTar(benchmark::State& state) {
    Release& r = release();
    const fs::path into = r.folder.path() / "peer";
    double cpu = 0;
    for (auto _ : state) {
        fs::create_directories(into);
        // Children reaped during the setup are already in this reading and cancel out. A
        // decompressor that tar starts and waits for is included in tar's own share.
        const double before = peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds;
        tool({"openssl", "pkeyutl", "-verify", "-pubin", "-inkey", r.publicPem.string(), "-rawin",
              "-in", r.archive.string(), "-sigfile", r.signatureFile.string()});
        tool({"tar", "-xzf", r.archive.string(), "-C", into.string()});
        cpu += peers::ResourceUsage::of(RUSAGE_CHILDREN).cpuSeconds - before;
        // Removed after the reading, so the next iteration unpacks into an empty folder and
        // deletion is not charged to the peer.
        fs::remove_all(into);
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
}
// The same fixed count as for our own path, so both `cpu_s` figures average five runs.
BENCHMARK(BM_VerifyAndUnpackOpensslAndTar)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelvo
