#include "views/workspace/BroadcastMenuModel.hpp"

#include <string>

namespace quelvo {

void BroadcastMenuModel::show(std::vector<BroadcastMenuItem> items) {
    for (BroadcastMenuItem& item : items) item.enabled = true;
    if (items == shown_) return;
    shown_ = std::move(items);
    fill();
}

// A section per divider; a plain line has no action, so it shows but cannot be chosen.
void BroadcastMenuModel::fill() {
    menu_->remove_all();
    auto section = Gio::Menu::create();
    for (const BroadcastMenuItem& item : shown_) {
        if (item.kind == BroadcastMenuItem::Kind::divider) {
            menu_->append_section(section);
            section = Gio::Menu::create();
        } else if (item.action) {
            section->append(item.title,
                            std::string("win.") + BroadcastActions::nameOf(*item.action));
        } else {
            section->append_item(Gio::MenuItem::create(item.title, ""));
        }
    }
    menu_->append_section(section);
}

}  // namespace quelvo
