#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo {

// The desktop's panel for opening one file, or for naming one to save.
class FileChooser {
  public:
    struct Request {
        std::string message;
        // Media types the panel offers, such as "video/*" or "image/png".
        std::vector<std::string> mediaTypes;
        // A save panel, proposing this name, in place of an open panel.
        bool save = false;
        std::string proposedName;
    };
    // Runs once on the main executor: the chosen file, or none when the operator cancelled.
    using Choice = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~FileChooser() = default;
    virtual void chooseFile(Request request, Choice choice) = 0;
};

}  // namespace quelvo
