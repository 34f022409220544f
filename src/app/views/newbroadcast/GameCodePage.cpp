/*
 * Offers the code entry field and its load button, and keeps the field and the model's game code
 * equal in both directions. Typing writes the text to the model, while a change announced by the
 * flow runs refresh, which copies the model's code back and updates the button. Both directions
 * compare before writing, so an equal value ends the exchange.
 */
#include "views/newbroadcast/GameCodePage.hpp"

#include "model/BroadcastState.hpp"
#include "model/GameLoading.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

GameCodePage::GameCodePage(NewBroadcastFlow& flow, BroadcastState& broadcast,
                           const GameLoading& loading, ClipboardWriter clipboard)
    : flow_(flow), broadcast_(broadcast), loading_(loading) {
    SheetParts::page(*this, 16);
    append(SheetParts::text("Have a game code?", {"quelvo-headline"}));
    append(SheetParts::text(
        "Your game details, scoreboard and assigned destination will load together.",
        {"quelvo-secondary"}));

    code_.set_placeholder_text("00000");
    code_.set_text(broadcast_.gameCode().get());
    code_.set_size_request(116, 34);
    code_.add_css_class("quelvo-code-field");
    Accessibility::label(code_, "Game code");
    code_.signal_changed().connect([this] {
        if (code_.get_text().raw() != broadcast_.gameCode().get()) {
            broadcast_.setGameCode(code_.get_text());
        }
    });
    // Pressing Return in the field takes the same path as the button.
    code_.signal_activate().connect([this] { flow_.loadCode(); });
    row_.append(code_);

    load_.add_css_class("quelvo-button");
    load_.add_css_class("primary");
    load_.signal_clicked().connect([this] { flow_.loadCode(); });
    row_.append(load_);
    // Decided once, when the page is built: without the sample, sample_ stays null and the
    // clipboard writer is unused.
    if (flow.offlineSampleShown()) {
        sample_ = std::make_unique<StatusInfoButton>(
            "Offline sample",
            "Try 00000 for an offline sample volleyball game. Nothing is sent to YouTube.",
            std::move(clipboard));
        row_.append(*sample_);
    }
    append(row_);
    flow.changed.connect(sigc::mem_fun(*this, &GameCodePage::refresh));
    refresh();
}

void GameCodePage::refresh() {
    const std::string& typed = broadcast_.gameCode().get();
    if (code_.get_text().raw() != typed) code_.set_text(typed);
    const bool loading = loading_.gameLoading().get();
    load_.set_label(loading ? "Loading\u2026" : "Load Game");
    Accessibility::label(load_, loading ? "Loading\u2026" : "Load Game");
    // GTK makes a widget usable only when its parents are too, so a valid code still cannot be
    // loaded while the row below is disabled.
    load_.set_sensitive(flow_.codeValid());
    row_.set_sensitive(flow_.codeRowEnabled());
}

}  // namespace quelvo
