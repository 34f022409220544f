/*
 * Keeps one optional text per source in a published array and replaces the whole array on each
 * change: keep and clearBroadcastNotices copy it, alter the copy and assign it back. A Slot
 * forwards to its owner with a fixed source through a plain pointer, so it must not outlive the
 * OperatorNotices that made it.
 */
#include "model/OperatorNotices.hpp"

#include <utility>

namespace quelvo {
namespace {

std::size_t indexOf(NoticeSource source) {
    return static_cast<std::size_t>(source);
}

bool belongsToTheApplication(NoticeSource source) {
    switch (source) {
        case NoticeSource::updater:
        case NoticeSource::files:
        case NoticeSource::health:
        case NoticeSource::diagnostics:
            return true;
        default:
            return false;
    }
}

}  // namespace

void OperatorNotices::Slot::post(std::string text) const {
    notices_->post(source_, std::move(text));
}

void OperatorNotices::Slot::clear() const {
    notices_->clear(source_);
}

void OperatorNotices::Slot::clearIf(std::string_view text) const {
    if (this->text() == text) clear();
}

const std::optional<std::string>& OperatorNotices::Slot::text() const {
    return notices_->of(source_);
}

// Out of line: GCC 12 under AddressSanitizer misreads an empty optional whose store is inlined
// into the caller as used uninitialized.
void OperatorNotices::keep(NoticeSource source, std::optional<std::string> text) {
    Notices notices = notices_.get();
    notices[indexOf(source)] = std::move(text);
    notices_.assign(std::move(notices));
}

void OperatorNotices::post(NoticeSource source, std::string text) {
    // The text is copied here, not moved, because the signal still needs it. Storing comes first,
    // so a listener that reads the slot finds the new text.
    keep(source, text);
    posted_.emit(text);
}

void OperatorNotices::clear(NoticeSource source) {
    // Clearing an empty slot assigns nothing.
    if (of(source)) keep(source, std::nullopt);
}

const std::optional<std::string>& OperatorNotices::of(NoticeSource source) const {
    return notices_.get()[indexOf(source)];
}

std::vector<std::string> OperatorNotices::texts() const {
    std::vector<std::string> texts;
    for (const std::optional<std::string>& notice : notices_.get()) {
        // Empty slots are skipped, so positions here are not source indexes: with only loading and
        // files set, they come out at 0 and 1.
        if (notice) texts.push_back(*notice);
    }
    return texts;
}

void OperatorNotices::clearBroadcastNotices() {
    Notices notices = notices_.get();
    bool cleared = false;
    for (std::size_t index = 0; index < sourceCount; ++index) {
        if (belongsToTheApplication(NoticeSource(index)) || !notices[index]) continue;
        notices[index].reset();
        cleared = true;
    }
    if (cleared) notices_.assign(std::move(notices));
}

}  // namespace quelvo
