#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

namespace quelvo {

// The compact menu in which the operator picks where the game clock comes from: off, the
// simulated console (when allowed) or one of the serial adapters. It holds no model: its owner
// gives it the values and hears the operator's choice.
class ClockSourcePicker : public Gtk::Box {
  public:
    struct Item {
        std::string path;
        std::string title;
        bool operator==(const Item&) const = default;
    };

    // "Off", the simulator when allowed, then the devices and a chosen device that is no longer
    // listed, in path order and titled by file name.
    static std::vector<Item> items(const std::vector<std::string>& devices,
                                   const std::string& selection, bool allowSimulator);

    ClockSourcePicker();

    // Takes the width its row leaves it instead of its own 130 points.
    void fillRow();

    // Brings the menu up to date; it is rebuilt only when its entries change, and a selection
    // that matches no entry leaves the shown entry as it is.
    void update(const std::vector<std::string>& devices, const std::string& selection,
                bool allowSimulator);

    // The operator chose a source other than the current selection.
    sigc::signal<void(const std::string&)>& signalChosen() { return chosen_; }

    const std::vector<Item>& shownItems() const { return items_; }
    Gtk::DropDown& menu() { return menu_; }

  private:
    void fill(const std::vector<Item>& items);
    void onSelected();

    Glib::RefPtr<Gtk::StringList> titles_ = Gtk::StringList::create({});
    Gtk::DropDown menu_;
    std::vector<Item> items_;
    std::string selection_;
    bool updating_ = false;
    sigc::signal<void(const std::string&)> chosen_;
};

}  // namespace quelvo
