#include "scoring/LocalScoringLock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/QuelvoError.hpp"

namespace quelvo {

LocalScoringLock::LocalScoringLock(const std::filesystem::path& file)
    : file_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (!file_.valid()) throw QuelvoError(cannotLock);
    int locked;
    do {
        locked = ::flock(file_.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) throw QuelvoError(errno == EWOULDBLOCK ? held : cannotLock);
}

LocalScoringLock::~LocalScoringLock() {
    ::flock(file_.get(), LOCK_UN);
}

}  // namespace quelvo
