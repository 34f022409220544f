/*
 * Stands in for the desktop: links, folders, revealed items and file panels are recorded in call
 * order instead of reaching the system.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/Url.hpp"
#include "model/FileChooser.hpp"
#include "model/ItemRevealer.hpp"
#include "model/UrlOpener.hpp"

namespace quelvo::model_test {

class OpenedUrls final : public UrlOpener {
  public:
    // Keeps the address as text, so tests can compare it with plain strings.
    void open(const Url& url) override { opened.push_back(url.text()); }
    void openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
    }
    std::vector<std::string> opened;
    std::vector<std::filesystem::path> openedFolders;
};

// Keeps each panel's request and answer for the test to give.
class HeldFileChooser final : public FileChooser {
  public:
    void chooseFile(Request request, Choice choice) override;

    std::vector<Request> requests;
    // Calling an entry answers its panel: a path confirms, nullopt cancels.
    std::vector<Choice> choices;
};

class RevealedItems final : public ItemRevealer {
  public:
    void reveal(const std::filesystem::path& item) override { revealed.push_back(item); }
    std::vector<std::filesystem::path> revealed;
};

}  // namespace quelvo::model_test
