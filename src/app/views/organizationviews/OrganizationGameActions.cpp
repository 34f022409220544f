/*
 * Fills the block under a selected game once, at construction, and does not watch the model
 * afterwards. The notes come first, then the buttons that content::gameActions allows, each wired
 * to a callback from the caller's Actions. The block decides only what is shown; opening,
 * approving and preparing are left to those callbacks.
 */
#include "views/organizationviews/OrganizationGameActions.hpp"

#include "views/components/SheetParts.hpp"
#include "views/organizationviews/OrganizationViewParts.hpp"

namespace quelvo {

namespace content = OrganizationAccessContent;

OrganizationGameActions::OrganizationGameActions(const QuelvoOrganizationModel& model,
                                                 const QuelvoOrganizationScope& scope,
                                                 const QuelvoOrganizationGame& game,
                                                 const InfoDictionary& info, const Actions& actions)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 8) {
    set_margin_start(8);
    set_margin_end(8);
    set_margin_bottom(8);
    if (scope.binding.kind == QuelvoOrganizationBinding::Kind::teams) {
        append(
            SheetParts::text(content::teamPreviewNote, {"quelvo-caption-1", "quelvo-secondary"}));
    }
    append(SheetParts::text(content::matchupLine(game), {"quelvo-caption-1", "quelvo-secondary"}));
    // Without a way to open the game none of the buttons is added, not even the approval update or
    // the setup page.
    if (!actions.open) return;
    const content::GameActions shown = content::gameActions(model, scope, game, info);
    if (shown.broadcast) addBroadcast(model, actions, shown.needsApprovalUpdate);
    if (shown.preparation) addPreparation(game, actions);
    if (shown.scoringTest) {
        append(OrganizationViewParts::button("Open scoring test", OrganizationViewParts::primary,
                                             !model.busy().get(), actions.open));
    }
}

void OrganizationGameActions::addBroadcast(const QuelvoOrganizationModel& model,
                                           const Actions& actions, bool needsApprovalUpdate) {
    // Busy is read once here, so the button stays right only because the owner builds a new block
    // when busy changes.
    const bool idle = !model.busy().get();
    // The two buttons exclude each other: a broadcast that needs a wider approval cannot be loaded
    // from here until that approval is updated.
    if (!needsApprovalUpdate) {
        append(OrganizationViewParts::button("Load broadcast", OrganizationViewParts::primary, idle,
                                             actions.open));
        return;
    }
    append(SheetParts::text(content::broadcastUpdateText(model.includesYouTubeEnding()),
                            {"quelvo-caption-1", "quelvo-secondary"}));
    if (actions.nameField) {
        // A GTK widget has one parent at a time, so the field must leave its present one before it
        // is appended. It belongs to the caller, which has to take it back before this block goes.
        actions.nameField->unparent();
        append(*actions.nameField);
    }
    append(OrganizationViewParts::button("Update laptop approval", OrganizationViewParts::standard,
                                         idle, actions.updateApproval));
}

void OrganizationGameActions::addPreparation(const QuelvoOrganizationGame& game,
                                             const Actions& actions) {
    append(SheetParts::symbolLabel("info.circle", content::notPreparedText,
                                   {"quelvo-caption-1", "quelvo-secondary"}));
    // This button is enabled even while the model is busy, since it only calls openSetupPage.
    append(OrganizationViewParts::button(content::preparationTitle(game),
                                         OrganizationViewParts::primary, true,
                                         actions.openSetupPage));
}

}  // namespace quelvo
