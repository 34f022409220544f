/*
 * Points one XDG variable at a temporary folder the first time its function is called, through a
 * function-local static whose constructor sets the environment.
 */
#include "peers/PrivateUserFolders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "peers/TemporaryFolder.hpp"

namespace quelvo::peers {
namespace {

class PrivateHome {
  public:
    explicit PrivateHome(const char* variable) {
        EXPECT_EQ(setenv(variable, folder_.path().c_str(), 1), 0) << variable;
    }
    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    TemporaryFolder folder_;
};

}  // namespace

const std::filesystem::path& privateConfigHome() {
    // Later calls return the same folder and leave the variable alone.
    static const PrivateHome home("XDG_CONFIG_HOME");
    return home.path();
}

const std::filesystem::path& privateDataHome() {
    static const PrivateHome home("XDG_DATA_HOME");
    return home.path();
}

}  // namespace quelvo::peers
