/*
 * Binds Escape to an action through a shortcut controller added to the widget.
 */
#include "views/components/EscapeKey.hpp"

namespace quelvo {

void onEscape(Gtk::Widget& widget, std::function<void()> action, bool global) {
    auto keys = Gtk::ShortcutController::create();
    if (global) keys->set_scope(Gtk::ShortcutScope::GLOBAL);
    keys->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
        Gtk::CallbackAction::create([action](Gtk::Widget&, const Glib::VariantBase&) {
            action();
            // True marks the key press as handled. Each onEscape call adds another controller
            // rather than replacing an earlier one.
            return true;
        })));
    widget.add_controller(keys);
}

}  // namespace quelvo
