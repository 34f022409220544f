#include "views/overlays/ScoreboardColorControls.hpp"

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

ScoreboardColorControls::Row::Row(ScoreboardColorChoice choice)
    : swatch(16, 16, 8, {{1, 1, 1, 0.4}, 1}), title(std::string(quelvo::title(choice))) {
    title.set_use_markup(false);
    spacer.set_hexpand(true);
    QuelvoSymbols::show(check, "checkmark");
    content.append(swatch);
    content.append(title);
    content.append(spacer);
    content.append(check);
    button.set_child(content);
    button.add_css_class("quelvo-color-row");
    button.add_css_class("quelvo-caption-1");
    Accessibility::label(button, title.get_text());
}

ScoreboardColorControls::ScoreboardColorControls(QuelvoModel& model)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 5), model_(model) {
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        auto& row = rows_[std::size_t(choice)];
        row = std::make_unique<Row>(choice);
        row->button.signal_clicked().connect(
            [this, choice] { model_.content().setScoreboardColorChoice(choice); });
    }
    const ContentControls& content = model.content();
    const BroadcastState& broadcast = model.broadcast();
    refreshOn(sigc::mem_fun(*this, &ScoreboardColorControls::refresh),
              content.teamScoreboardColors(), content.scoreboardColorChoice(),
              content.quelvoScoreboardColor(), broadcast.gameSession, broadcast.adHocSession);
    refresh();
}

void ScoreboardColorControls::list(const std::vector<ScoreboardColorChoice>& choices) {
    if (choices == listed_) return;
    for (ScoreboardColorChoice choice : listed_) remove(row(choice));
    for (ScoreboardColorChoice choice : choices) append(row(choice));
    listed_ = choices;
}

void ScoreboardColorControls::refresh() {
    const ContentControls& content = model_.content();
    list(content.scoreboardColorChoices());
    const std::string& quelvo = content.quelvoScoreboardColor().get();
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        Row& row = *rows_[std::size_t(choice)];
        const bool selected = content.scoreboardColorChoice().get() == choice;
        const bool available = content.scoreboardColorAvailable(choice);
        row.swatch.show(
            ScoreboardColors::color(content.teamScoreboardColors()->hex(choice, quelvo)));
        row.check.set_visible(selected);
        TileParts::mark(row.button, "selected", selected);
        row.button.set_sensitive(available);
        WidgetUpdates::tooltip(row.button, available ? availableHelp : unavailableHelp);
        Accessibility::selected(row.button, selected);
    }
}

}  // namespace quelvo
