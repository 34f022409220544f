#pragma once

#include <string>

namespace quelvo {

// One status message for the operator, as the main window's status bar lists it.
struct OperatorMessage {
    enum class Severity { info, warning, error };

    std::string text;
    Severity severity = Severity::info;
    // The condition behind it has gone; it is only still shown because it is held.
    bool isResolved = false;

    friend bool operator==(const OperatorMessage&, const OperatorMessage&) = default;
};

}  // namespace quelvo
