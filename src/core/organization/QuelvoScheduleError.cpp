/*
 * Gives one fixed text whatever the value, as the enum has a single case.
 */
#include "organization/QuelvoScheduleError.hpp"

namespace quelvo {

std::string_view describe(QuelvoScheduleError) {
    return "The service found the games range too busy.";
}

}  // namespace quelvo
