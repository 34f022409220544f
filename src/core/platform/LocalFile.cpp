#include "platform/LocalFile.hpp"

#include <sys/stat.h>

namespace quelvo {

bool isLocalRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return path.is_absolute() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace quelvo
