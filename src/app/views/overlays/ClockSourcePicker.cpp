/*
 * Turns device paths into a menu of titled entries and reports the operator's pick as a path.
 * update() computes the entries with items(), lets fill() rebuild the menu if they differ, then
 * selects the entry of the given path. The entries in items_ and the titles in titles_ share one
 * order, so a menu index is valid for both. While the code itself moves the menu, updating_ keeps
 * onSelected() silent.
 */
#include "views/overlays/ClockSourcePicker.hpp"

#include <algorithm>

#include "clock/ControllerClockInput.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {
namespace {

constexpr int idealWidth = 130;
constexpr int height = 24;

std::string fileName(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/dev/ttyUSB0" gives "ttyUSB0"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Labels that shorten in the middle, so both ends of a long device name stay readable.
Glib::RefPtr<Gtk::ListItemFactory> middleTruncatingLabels() {
    auto factory = Gtk::SignalListItemFactory::create();
    // GTK reuses row widgets: setup creates the label once, and bind writes the text each time the
    // row receives another item.
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* label = Gtk::make_managed<Gtk::Label>();
        label->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
        label->set_xalign(0);
        item->set_child(*label);
    });
    factory->signal_bind().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto text = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
        if (auto* label = dynamic_cast<Gtk::Label*>(item->get_child()); label && text) {
            label->set_text(text->get_string());
        }
    });
    return factory;
}

}  // namespace

std::vector<ClockSourcePicker::Item> ClockSourcePicker::items(
    const std::vector<std::string>& devices, const std::string& selection, bool allowSimulator) {
    const std::string simulator = ControllerClockInput::simulatorPath;
    std::vector<Item> entries{{"", "Off"}};
    if (allowSimulator) entries.push_back({simulator, "Simulator · Test only"});
    std::vector<std::string> paths = devices;
    if (!selection.empty() && selection != simulator) paths.push_back(selection);
    std::erase_if(paths,
                  [&](const std::string& path) { return path.empty() || path == simulator; });
    // std::unique drops only neighbouring duplicates, so the paths are sorted first. Devices
    // "/dev/b" and "/dev/a" with "/dev/b" selected give "Off", "a", "b".
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) entries.push_back({path, fileName(path)});
    return entries;
}

// titles_ is declared before menu_ and so already exists when the menu is built on it.
ClockSourcePicker::ClockSourcePicker() : menu_(titles_) {
    menu_.set_factory(middleTruncatingLabels());
    menu_.add_css_class("quelvo-caption-1");
    menu_.set_size_request(-1, height);
    menu_.set_hexpand(true);
    set_size_request(idealWidth, height);
    Accessibility::label(menu_, "Clock source");
    menu_.property_selected().signal_changed().connect(
        sigc::mem_fun(*this, &ClockSourcePicker::onSelected));
    append(menu_);
}

void ClockSourcePicker::fillRow() {
    set_size_request(-1, height);
    set_hexpand(true);
}

void ClockSourcePicker::update(const std::vector<std::string>& devices,
                               const std::string& selection, bool allowSimulator) {
    // Stored first, as onSelected() compares the operator's next pick with it.
    selection_ = selection;
    const std::vector<Item> entries = items(devices, selection, allowSimulator);
    if (entries != items_) fill(entries);
    const auto match = std::find_if(items_.begin(), items_.end(),
                                    [&](const Item& item) { return item.path == selection; });
    // This happens when the simulator is selected but not allowed, as items() then leaves its path
    // out.
    if (match == items_.end()) {
        menu_.set_tooltip_text("");
        menu_.set_has_tooltip(false);
        return;
    }
    WidgetUpdates::tooltip(menu_, match->title);
    const auto index = static_cast<guint>(match - items_.begin());
    if (menu_.get_selected() != index) {
        updating_ = true;
        menu_.set_selected(index);
        updating_ = false;
    }
}

void ClockSourcePicker::fill(const std::vector<Item>& entries) {
    // Read before the splice, which can move the selection.
    const guint shown = menu_.get_selected();
    items_ = entries;
    std::vector<Glib::ustring> titles;
    for (const Item& item : items_) titles.emplace_back(item.title);
    updating_ = true;
    titles_->splice(0, titles_->get_n_items(), titles);
    // A new list keeps the entry at the same place when there is one.
    if (shown < items_.size()) menu_.set_selected(shown);
    updating_ = false;
}

void ClockSourcePicker::onSelected() {
    if (updating_) return;
    const guint index = menu_.get_selected();
    // A menu without a selection reports GTK_INVALID_LIST_POSITION, which this bound rejects too.
    if (index >= items_.size()) return;
    const std::string& path = items_[index].path;
    if (path != selection_) chosen_.emit(path);
}

}  // namespace quelvo
