/*
 * Makes a uniquely named folder on construction and deletes the whole tree on destruction. write
 * and read take names relative to that folder and throw when a file cannot be opened or written,
 * so a broken fixture stops the test where it happens.
 */
#include "peers/TemporaryFolder.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quelvo::peers {

TemporaryFolder::TemporaryFolder(const std::filesystem::path& base) {
    std::string pattern = (base / "quelvo-test.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the string is the real path only after
    // this call succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken permissions away; give them back so that removal works.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name,
                                             const std::string& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output << bytes;
    // Output is buffered and a failed open is silent, so the flush is what brings either error out
    // before the path is handed back.
    if (!output.flush()) throw std::runtime_error("could not write " + file.string());
    return file;
}

std::string TemporaryFolder::read(const std::string& name) const {
    std::ifstream input(path_ / name, std::ios::binary);
    if (!input) throw std::runtime_error("could not read " + (path_ / name).string());
    std::ostringstream bytes;
    bytes << input.rdbuf();
    return bytes.str();
}

}  // namespace quelvo::peers
