#pragma once

#include <gtkmm.h>

#include <map>
#include <memory>
#include <vector>

#include "model/MenuCommands.hpp"
#include "views/workspace/BroadcastMenuModel.hpp"

namespace quelvo {

// The application's menu bar over the model's menu rules: one application action per command,
// or the main window's action where a control of the window names it too, and the menu model
// rebuilt whenever an item's title or visibility changes. Until the rules are attached only Quit
// is offered.
class QuelvoMenuBar {
  public:
    explicit QuelvoMenuBar(Gtk::Application& application);
    ~QuelvoMenuBar();

    void attach(std::unique_ptr<MenuCommands> commands);
    Glib::RefPtr<Gio::Menu> menu() const { return bar_; }

  private:
    struct Section {
        Glib::RefPtr<Gio::Menu> menu;
        std::vector<MenuCommand> commands;
    };

    void addActions(Gtk::Application& application);
    Section& addSection(const Glib::RefPtr<Gio::Menu>& parent, std::vector<MenuCommand> commands);
    void refresh();
    void fill(Section& section);

    Glib::RefPtr<Gio::Menu> bar_ = Gio::Menu::create();
    std::vector<Section> sections_;
    std::map<MenuCommand, Glib::RefPtr<Gio::SimpleAction>> actions_;
    std::map<MenuCommand, MenuItemState> shownStates_;
    BroadcastMenuModel broadcast_;
    std::unique_ptr<MenuCommands> commands_;
    std::vector<sigc::connection> watching_;
};

}  // namespace quelvo
