// The main of a fuzz target built without libFuzzer: feeds the target every file of the folders
// (or the files) it is given, in name order, once each, so that an input that once broke a
// reader is read again on every test run. An argument that names nothing, or folders holding no
// input at all, fail the run: a corpus that went missing replays nothing. Under AddressSanitizer
// one allocation above the limit scripts/fuzz gives libFuzzer fails the run as it fails there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
#if defined(__SANITIZE_ADDRESS__)
// The sanitizers' own interface, which GCC ships no header of.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// No reader needs this much at once: its inputs and the results it makes are far smaller.
constexpr std::size_t allocationLimit = std::size_t(256) << 20;

void refuseLargeAllocation(const volatile void*, std::size_t size) {
    if (size <= allocationLimit) return;
    static const char message[] = "one allocation above the fuzz targets' limit of 256 MiB\n";
    ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    std::abort();
}

void anyFree(const volatile void*) {}

// The runtime takes both hooks or neither.
void limitAllocations() {
    if (__sanitizer_install_malloc_and_free_hooks(refuseLargeAllocation, anyFree) == 0) {
        std::fprintf(stderr, "the allocation limit could not be set\n");
        std::exit(1);
    }
}
#else
void limitAllocations() {}
#endif

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& argument) {
    if (!std::filesystem::is_directory(argument)) {
        if (!std::filesystem::is_regular_file(argument)) {
            throw std::runtime_error(argument.string() + " is neither a file nor a folder");
        }
        return {argument};
    }
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(argument)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.eof() && stream.fail()) throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    limitAllocations();
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    try {
        std::size_t replayed = 0;
        for (int i = 1; i < argc; ++i) {
            for (const std::filesystem::path& input : inputsOf(argv[i])) {
                const std::string bytes = contentOf(input);
                // A copy of its own, exactly as long as the input, so that a read past its end
                // is seen by AddressSanitizer as it is under libFuzzer.
                std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
                std::fprintf(stderr, "replaying %s\n", input.c_str());
                LLVMFuzzerTestOneInput(data.data(), data.size());
                ++replayed;
            }
        }
        if (replayed == 0) {
            std::fprintf(stderr, "no input to replay\n");
            return 1;
        }
        std::printf("%zu inputs replayed\n", replayed);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
