/*
 * Maps a target error to fixed text, with a general answer for values the switch does not name.
 */
#include "outputs/PublishTarget.hpp"

namespace quelvo {

std::string_view describe(PublishTargetError error) {
    switch (error) {
        case PublishTargetError::accessDenied:
            return "This device may not publish to the destination.";
    }
    return "No destination.";
}

}  // namespace quelvo
