#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "model/ItemRevealer.hpp"
#include "model/UrlOpener.hpp"

namespace quelvo {

// Asks the desktop's file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to show an
// item selected in its folder. Where no file manager answers, the containing folder is opened
// instead, so the operator still gets there.
class FileManagerReveal final : public ItemRevealer {
  public:
    // On the session bus, or on the bus at `busAddress` when one is given.
    explicit FileManagerReveal(std::shared_ptr<UrlOpener> fallback, std::string busAddress = {});
    ~FileManagerReveal() override;
    FileManagerReveal(const FileManagerReveal&) = delete;
    FileManagerReveal& operator=(const FileManagerReveal&) = delete;

    // Returns at once; the answer arrives on the thread's GLib main context.
    void reveal(const std::filesystem::path& item) override;

  private:
    GDBusConnection* connection();

    std::shared_ptr<UrlOpener> fallback_;
    std::string busAddress_;
    GDBusConnection* connection_ = nullptr;
};

}  // namespace quelvo
