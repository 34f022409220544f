/*
 * Takes the file lock while the member is initialised, so an object exists only if locking
 * succeeded, and maps file errors to two texts for the operator.
 */
#include "scoring/LocalScoringLock.hpp"

#include <cerrno>

#include "base/QuelvoError.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

FileLock lockOf(const std::filesystem::path& file) {
    try {
        return FileLock(file);
    } catch (const FileError& error) {
        // EWOULDBLOCK means that someone else holds the lock; other error numbers count as being
        // unable to lock.
        throw QuelvoError(error.errorNumber() == EWOULDBLOCK ? LocalScoringLock::held
                                                             : LocalScoringLock::cannotLock);
    }
}

}  // namespace

LocalScoringLock::LocalScoringLock(const std::filesystem::path& file) : lock_(lockOf(file)) {}

}  // namespace quelvo
