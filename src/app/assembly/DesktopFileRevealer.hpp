#pragma once

#include "model/FileRevealer.hpp"
#include "platform/DesktopFileManager.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// Reveals files in the desktop's file manager, asked on a worker so that a slow bus holds up no
// view.
class DesktopFileRevealer final : public FileRevealer {
  public:
    explicit DesktopFileRevealer(WorkerPool& workers) : workers_(workers) {}
    void reveal(const std::filesystem::path& file) override;

  private:
    WorkerPool& workers_;
    DesktopFileManager fileManager_;
};

}  // namespace quelvo
