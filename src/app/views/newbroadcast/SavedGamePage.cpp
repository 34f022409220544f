/*
 * Offers a saved game for resuming or for a fresh copy, with the destination form embedded below.
 * Choosing a segment sets startFresh on the flow, and the change comes back through refresh, which
 * sets the segment and the explanation together. Index 0 means resume and 1 means fresh
 * throughout.
 */
#include "views/newbroadcast/SavedGamePage.hpp"

#include "views/components/QuelvoCard.hpp"
#include "views/components/SheetParts.hpp"

namespace quelvo {

SavedGamePage::SavedGamePage(NewBroadcastFlow& flow, ClipboardWriter clipboard)
    : flow_(flow),
      scores_("Scores", {"Resume saved scores", "Start fresh copy"}, flow.startFresh() ? 1 : 0,
              [&flow](int index) { flow.setStartFresh(index == 1); }),
      destination_(flow, std::move(clipboard)) {
    SheetParts::page(*this, 16);
    // The lines are optional, and the page works without them; when present, three are needed.
    if (const auto lines = flow.savedGameLines()) {
        append(SheetParts::text((*lines)[0], {"quelvo-headline"}));
        append(SheetParts::text((*lines)[1], {"quelvo-secondary"}));
        append(SheetParts::text((*lines)[2], {"quelvo-caption-1", "quelvo-secondary"}));
    }
    append(scores_);
    explanation_.add_css_class("quelvo-caption-1");
    explanation_.add_css_class("quelvo-secondary");
    explanation_.set_xalign(0);
    append(explanation_);
    append(divider());
    append(destination_);
    append(SheetParts::text(
        "Nothing starts automatically. A new streaming destination requires Run checks again.",
        {"quelvo-caption-1", "quelvo-secondary"}));
    flow.changed.connect(sigc::mem_fun(*this, &SavedGamePage::refresh));
    refresh();
}

void SavedGamePage::refresh() {
    // Setting the segment this way does not call setStartFresh, so the update cannot loop.
    scores_.show(flow_.startFresh() ? 1 : 0);
    explanation_.set_text(
        flow_.startFresh()
            ? "Create a separate game. Keep the original history and recordings."
            : "Continue the same game, including its score, stage and play history.");
}

}  // namespace quelvo
