#pragma once

#include <filesystem>

namespace quelvo::peers {

// This test program's own desktop folders. GLib reads $XDG_CONFIG_HOME and $XDG_DATA_HOME once
// per process, so each is pointed at a private folder on first use, before anything reads it,
// and kept until the program ends: settings, recordings and the Trash stay out of other tests.
const std::filesystem::path& privateConfigHome();
const std::filesystem::path& privateDataHome();

}  // namespace quelvo::peers
