#pragma once

#include <functional>
#include <optional>
#include <string>

#include "views/components/ClipboardWriter.hpp"

namespace quelvo::window_test {

// The display clipboard's text as another program would read it; none when it could not be read
// in time.
std::optional<std::string> clipboardText();
// A clipboard that takes nothing: every write is answered, later, as refused; `answered` is
// set once the answer has been given.
ClipboardWriter refusingClipboard(bool& answered);

}  // namespace quelvo::window_test
