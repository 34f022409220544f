#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvo {

// How a panel ended: with the chosen file, or empty when the operator cancelled or when the panel
// failed. A caller that takes it as a plain optional path reads a failure as nothing chosen.
class FileChoice : public std::optional<std::filesystem::path> {
  public:
    using std::optional<std::filesystem::path>::optional;

    // The panel could not open, or ended without a file this computer can open.
    static FileChoice failure() {
        FileChoice choice;
        choice.failed_ = true;
        return choice;
    }
    bool failed() const { return failed_; }
    // A failure is not a cancel.
    friend bool operator==(const FileChoice&, const FileChoice&) = default;

  private:
    bool failed_ = false;
};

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
        // A short title for the panel, the message then shown as its explanation; without one
        // the message is the title.
        std::string title = {};
    };
    // Runs once on the main executor.
    using Choice = std::function<void(FileChoice)>;

    virtual ~FileChooser() = default;
    virtual void chooseFile(Request request, Choice choice) = 0;
};

}  // namespace quelvo
