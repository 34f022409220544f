/*
 * Keeps one ready-made row for every colour choice and puts into the box only those the content
 * model lists at the moment. A click writes the choice to the model, and the watched values bring
 * refresh(), which brings the list up to date first and then repaints all rows.
 */
#include "views/overlays/ScoreboardColorControls.hpp"

#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "views/components/Accessibility.hpp"
#include "views/components/ModelWatch.hpp"
#include "views/components/QuelvoSymbols.hpp"
#include "views/components/TileParts.hpp"
#include "views/components/WidgetUpdates.hpp"

namespace quelvo {

// Radius 8 is half of 16, so the swatch is a circle. quelvo::title is qualified because the member
// title hides the function of that name here.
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

ScoreboardColorControls::ScoreboardColorControls(ContentControls& content,
                                                 const BroadcastState& broadcast)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 5), content_(content) {
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        auto& row = rows_[std::size_t(choice)];
        row = std::make_unique<Row>(choice);
        row->button.signal_clicked().connect(
            [this, choice] { content_.setScoreboardColorChoice(choice); });
    }
    refreshOn(sigc::mem_fun(*this, &ScoreboardColorControls::refresh),
              content.teamScoreboardColors(), content.scoreboardColorChoice(),
              content.quelvoScoreboardColor(), broadcast.gameSession(), broadcast.adHocSession());
    refresh();
}

// Rows taken out stay alive in rows_ and can be appended again later. The choices must hold no
// duplicates, as a widget can have only one parent.
void ScoreboardColorControls::list(const std::vector<ScoreboardColorChoice>& choices) {
    // A click on a row leads to a refresh as well; leaving an unchanged list alone keeps the
    // clicked button in place, with its keyboard focus.
    if (choices == listed_) return;
    for (ScoreboardColorChoice choice : listed_) remove(row(choice));
    for (ScoreboardColorChoice choice : choices) append(row(choice));
    listed_ = choices;
}

void ScoreboardColorControls::refresh() {
    list(content_.scoreboardColorChoices());
    const std::string& quelvo = content_.quelvoScoreboardColor().get();
    // Unlisted rows are updated too, so they are current as soon as they are listed.
    for (ScoreboardColorChoice choice : allScoreboardColorChoices) {
        Row& row = *rows_[std::size_t(choice)];
        const bool selected = content_.scoreboardColorChoice().get() == choice;
        const bool available = content_.scoreboardColorAvailable(choice);
        row.swatch.show(
            ScoreboardColors::color(content_.teamScoreboardColors()->hex(choice, quelvo)));
        row.check.set_visible(selected);
        TileParts::mark(row.button, "selected", selected);
        row.button.set_sensitive(available);
        WidgetUpdates::tooltip(row.button, available ? availableHelp : unavailableHelp);
        Accessibility::selected(row.button, selected);
    }
}

}  // namespace quelvo
