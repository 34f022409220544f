#pragma once

#include <functional>
#include <string>

namespace quelvo {

// Puts plain text on the desktop's clipboard and answers whether it took it. The toolkit's
// setter returns nothing, so the answer is a read-back compared with the text. The answer comes
// later, on the main loop.
using ClipboardWriter = std::function<void(const std::string& text, std::function<void(bool)>)>;

// The clipboard of the default display.
ClipboardWriter displayClipboard();

}  // namespace quelvo
