#pragma once

#include <optional>
#include <string>

#include "model/QuelvoOrganizationModel.hpp"

namespace quelvo {

// What the scorekeeping access control shows for the route the game was given: a status with
// its symbol and tone for the icon, and a button with the action it takes.
struct ScoringAccessStatus {
    enum class Tone { neutral, success, attention };
    // `manage` calls the owner's manage action; `retry` restores the organization connection.
    enum class Action { manage, retry };

    // The icon form: a title, a symbol name and the tone of its colour.
    struct Icon {
        std::string title;
        std::string symbol;
        Tone tone = Tone::neutral;
        friend bool operator==(const Icon&, const Icon&) = default;
    };

    // What the organization route reads of its model, the coordinator and the scorekeeper page.
    struct Organization {
        QuelvoOrganizationModel::State state;
        bool busy = false;
        // The approval's capabilities include scorekeeping.
        bool scorekeeping = false;
        // The coordinator's: this device may keep score for the selected game.
        bool ready = false;
        // The coordinator is still checking access to this game.
        bool checkingGame = false;
    };

    static constexpr const char* checkingAccessMessage = "Checking access to this game\u2026";

    std::string title;
    std::string button;
    std::string symbol;
    Tone tone = Tone::neutral;
    Action action = Action::manage;
    // An operation is running; the button cannot be pressed.
    bool busy = false;

    friend bool operator==(const ScoringAccessStatus&, const ScoringAccessStatus&) = default;

    // The device-approval route, where only `ready` counts and the action is always `manage`.
    static ScoringAccessStatus device(bool ready);
    static ScoringAccessStatus organization(const Organization& route);
    // The coordinator checks the game while it shows no message or its checking text.
    static bool checkingGame(const std::optional<std::string>& coordinatorMessage);

    Icon icon() const { return {title, symbol, tone}; }
    // The organization route's icon, where a ready game's scorekeeper page speaks first.
    Icon organizationIcon(bool ready, bool pageHasMessage, bool pageLoading) const;
};

}  // namespace quelvo
