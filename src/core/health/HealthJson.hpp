#pragma once

#include <string>
#include <string_view>

#include "base/InternetDate.hpp"

namespace quelvo::healthjson {

// What health and diagnostic files write in place of values JSON cannot hold, so that a bad
// reading never costs the whole record: a number that is not finite becomes 0, and a text that
// is not UTF-8 has its ill-formed bytes replaced by U+FFFD.
double finite(double number);
std::string text(std::string_view value);
// UTC, whole seconds, "Z".
std::string date(SystemTime time);

}  // namespace quelvo::healthjson
