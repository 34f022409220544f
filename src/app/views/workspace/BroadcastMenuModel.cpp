#include "views/workspace/BroadcastMenuModel.hpp"

namespace quelvo {

namespace {

constexpr BroadcastMenuCommand commands[] = {
    BroadcastMenuCommand::reportProblem,   BroadcastMenuCommand::settings,
    BroadcastMenuCommand::reviewFiles,     BroadcastMenuCommand::watchPage,
    BroadcastMenuCommand::providerConsole, BroadcastMenuCommand::connectYouTube,
    BroadcastMenuCommand::refreshYouTube,  BroadcastMenuCommand::disconnectYouTube,
    BroadcastMenuCommand::endYouTube,      BroadcastMenuCommand::finishManually,
    BroadcastMenuCommand::record,          BroadcastMenuCommand::runChecks,
    BroadcastMenuCommand::resumeSending,   BroadcastMenuCommand::stopSending,
    BroadcastMenuCommand::stopProgram,     BroadcastMenuCommand::startProgram,
    BroadcastMenuCommand::cancelBroadcast};

std::string actionName(BroadcastMenuCommand command) {
    return "broadcast-" + std::to_string(int(command));
}

}  // namespace

BroadcastMenuModel::BroadcastMenuModel(Gio::ActionMap& actions, std::string group, Perform perform)
    : group_(std::move(group)) {
    for (BroadcastMenuCommand command : commands) {
        auto action = Gio::SimpleAction::create(actionName(command));
        action->set_enabled(false);
        action->signal_activate().connect(
            [perform, command](const Glib::VariantBase&) { perform(command); });
        actions.add_action(action);
        actions_[command] = action;
    }
}

void BroadcastMenuModel::show(std::vector<BroadcastMenuItem> items) {
    for (auto& [command, action] : actions_) action->set_enabled(false);
    for (BroadcastMenuItem& item : items) {
        if (item.command) actions_[*item.command]->set_enabled(item.enabled);
        item.enabled = true;
    }
    if (items == shown_) return;
    shown_ = std::move(items);
    fill();
}

bool BroadcastMenuModel::enabled(BroadcastMenuCommand command) const {
    return actions_.at(command)->get_enabled();
}

// A section per divider; a plain line has no action, so it shows but cannot be chosen.
void BroadcastMenuModel::fill() {
    menu_->remove_all();
    auto section = Gio::Menu::create();
    for (const BroadcastMenuItem& item : shown_) {
        if (item.kind == BroadcastMenuItem::Kind::divider) {
            menu_->append_section(section);
            section = Gio::Menu::create();
        } else if (item.command) {
            section->append(item.title, group_ + "." + actionName(*item.command));
        } else {
            section->append_item(Gio::MenuItem::create(item.title, ""));
        }
    }
    menu_->append_section(section);
}

}  // namespace quelvo
