#pragma once

#include <gtkmm.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/CaptureDevice.hpp"
#include "views/components/SourceSelectionChip.hpp"
#include "views/components/ViewBinding.hpp"

namespace quelvo {

// The choice of one input's device: a chip for no device, one per listed device, and a warning
// chip while the chosen device is no longer listed, wrapping over as many rows as the width
// needs. A click writes the chip's identifier, and only when it differs from the selection.
class SourceChips : public Gtk::Widget {
  public:
    static constexpr double spacing = 8;

    struct Chip {
        std::string id;
        SourceSelectionChip::Look look;
        bool operator==(const Chip&) const = default;
    };

    // The chips for `selection` among `devices`, in the order they show.
    static std::vector<Chip> chipsOf(const std::string& selection,
                                     const std::vector<CaptureDevice>& devices,
                                     const std::string& emptyLabel,
                                     const std::string& unavailableLabel);

    SourceChips(std::string label, ViewBinding<std::string> selection);
    ~SourceChips() override;

    // Draws the chips again from the binding's selection; chips already there are kept.
    void show(const std::vector<CaptureDevice>& devices, const std::string& emptyLabel,
              const std::string& unavailableLabel);

    std::size_t size() const { return chips_.size(); }
    SourceSelectionChip& chip(std::size_t index) { return *chips_.at(index); }
    const std::string& chipID(std::size_t index) const { return entries_.at(index).id; }

  private:
    void choose(std::size_t index);

    std::string label_;
    ViewBinding<std::string> selection_;
    std::vector<Chip> entries_;
    std::vector<std::unique_ptr<SourceSelectionChip>> chips_;
    // Chips taken away wait for the main loop, since one may be running its own click.
    std::vector<std::unique_ptr<SourceSelectionChip>> retired_;
    sigc::connection retiring_;
};

}  // namespace quelvo
