#pragma once

#include <filesystem>
#include <string>

namespace quelvo {

// The desktop's file manager, asked over the session bus (org.freedesktop.FileManager1) to
// show a file selected in its folder. The path travels as a file URI inside the D-Bus message,
// never through a shell.
class DesktopFileManager {
  public:
    static constexpr int callTimeoutMilliseconds = 2000;

    // Tests stand in for the file manager on a bus of their own, whose address they give.
    explicit DesktopFileManager(std::string busAddress = {});

    // Waits for the file manager's answer (at most 2 s): call it off the main executor. False
    // when no file manager answered or it refused.
    bool showItem(const std::filesystem::path& file) const;

  private:
    std::string busAddress_;
};

}  // namespace quelvo
