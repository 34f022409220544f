#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/WorkerPool.hpp"

namespace quelvo {

// The pictures of image clips for their tiles, read and decoded on a worker under the limits of
// every picture the program draws, and kept by file and modification time so that a tile drawn
// again reads nothing. A file that cannot be read gives no picture.
class ClipThumbnails {
  public:
    using Shown = std::function<void(Glib::RefPtr<Gdk::Texture>)>;

    ClipThumbnails();
    ~ClipThumbnails();
    ClipThumbnails(const ClipThumbnails&) = delete;
    ClipThumbnails& operator=(const ClipThumbnails&) = delete;

    // Calls `shown` on the main loop with the file's picture (empty when there is none), once the
    // worker looked at the file: from the cache while the file is unchanged, else read anew.
    void request(const std::filesystem::path& file, Shown shown);
    // Requests answered and files read so far: a picture taken from the cache reads nothing.
    int answered() const { return answered_; }
    int reads() const { return reads_; }

  private:
    struct Read;
    struct Entry {
        std::filesystem::file_time_type modified;
        Glib::RefPtr<Gdk::Texture> texture;
    };
    void deliver(Read& read);

    WorkerPool workers_{1, "quelvo.clip.thumbnails"};
    std::map<std::filesystem::path, Entry> cache_;
    int answered_ = 0;
    int reads_ = 0;
    std::shared_ptr<ClipThumbnails*> self_;
};

}  // namespace quelvo
