#pragma once

#include <filesystem>

namespace quelvo {

// Shows a file or folder selected among its neighbours in the file manager, without opening it.
class ItemRevealer {
  public:
    virtual ~ItemRevealer() = default;
    virtual void reveal(const std::filesystem::path& item) = 0;
};

}  // namespace quelvo
