#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "healthhistory/BroadcastHealthJournal.hpp"
#include "schoolhealth/SchoolHealthReporter.hpp"

namespace quelvo {

// Make the school health reporter over its outbox folder, and the broadcast health journal
// with its failure callback (called on the journal's queue).
using SchoolHealthReporterFactory =
    std::function<std::shared_ptr<SchoolHealthReporter>(std::filesystem::path outbox)>;
using BroadcastHealthJournalFactory =
    std::function<std::shared_ptr<BroadcastHealthJournal>(BroadcastHealthJournal::Completion)>;

}  // namespace quelvo
