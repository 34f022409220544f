#pragma once

#include <string_view>

#include "base/CodedError.hpp"

namespace quelvo {

// The service refused a games range as too busy; the catalog asks again for smaller ranges.
enum class QuelvoScheduleError { rangeTooBusy };

std::string_view describe(QuelvoScheduleError error);

using QuelvoScheduleFailure = CodedError<QuelvoScheduleError>;

}  // namespace quelvo
