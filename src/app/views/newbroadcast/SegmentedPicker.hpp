#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quelvo {

// A row of linked toggle buttons of which exactly one is chosen, named `name` as a whole.
class SegmentedPicker : public Gtk::Box {
  public:
    SegmentedPicker(const std::string& name, const std::vector<std::string>& options, int chosen,
                    std::function<void(int)> choose, int width = -1);

    // Shows `index` chosen without telling the owner.
    void show(int index);
    Gtk::ToggleButton& option(std::size_t index) { return *options_.at(index); }

  private:
    std::vector<std::unique_ptr<Gtk::ToggleButton>> options_;
    std::function<void(int)> choose_;
    bool showing_ = false;
};

}  // namespace quelvo
