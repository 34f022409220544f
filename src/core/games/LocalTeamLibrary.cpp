/*
 * Keeps a list of teams in memory and in one JSON file, and turns a chosen picture into PNG bytes
 * for a logo. The constructor loads the list or records an issue, and while that is set save and
 * remove throw, so a file that could not be read is not overwritten. Both build a new list and
 * pass it to write, which replaces the file before the memory. importLogo touches neither and
 * returns the bytes to its caller.
 */
#include "games/LocalTeamLibrary.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "base/Text.hpp"
#include "media/PictureCodec.hpp"
#include "media/PictureHeader.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"
#include "platform/LocalFile.hpp"
#include "platform/UserFolders.hpp"

namespace quelvo {
namespace {

std::vector<LocalTeamProfile> loaded(const std::filesystem::path& file) {
    // Nothing at the path means an empty library. symlink_status does not follow links, so a
    // dangling link goes on to the read instead of passing for a new library.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file))) return {};
    // Matches write, which refuses maxFileBytes and above; raising that bound alone could leave a
    // saved file that no longer loads.
    const std::string bytes =
        Folder::open(file.parent_path())
            .readFile(file.filename().string(), LocalTeamLibrary::maxFileBytes - 1);
    return parseJsonArray(bytes, LocalTeamLibrary::maxFileBytes - 1).elements<LocalTeamProfile>();
}

// By name in the user's language, ignoring case but not accents; equal names keep their order.
void sortByName(std::vector<LocalTeamProfile>& teams) {
    // The C locale reads as en_US_POSIX, whose collation is code-point order: upper case before
    // all lower case. Its language and country alone give the language's own order.
    const icu::Locale& user = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(user.getLanguage(), user.getCountry()), status));
    // Without the locale's collation data the stored order stands.
    if (U_FAILURE(status) || !collator) return;
    collator->setStrength(icu::Collator::SECONDARY);
    std::stable_sort(teams.begin(), teams.end(), [&](const auto& a, const auto& b) {
        // Fresh for each comparison, because ICU functions do nothing when handed a status that
        // already failed.
        UErrorCode compared = U_ZERO_ERROR;
        return collator->compareUTF8(a.name, b.name, compared) == UCOL_LESS;
    });
}

std::vector<std::uint8_t> chosenLogo(const std::filesystem::path& file) {
    const std::optional<std::uint64_t> size = regularFileSize(file);
    if (!size || *size > LocalTeamLibrary::maxLogoFileBytes) {
        throw QuelvoError(LocalTeamLibrary::logoTooLarge);
    }
    std::string bytes;
    try {
        bytes = Folder::open(file.parent_path())
                    .readFile(file.filename().string(), LocalTeamLibrary::maxLogoFileBytes);
    } catch (const FileError& error) {
        // It grew after its size was read.
        if (error.errorNumber() == EFBIG) throw QuelvoError(LocalTeamLibrary::logoUnreadable);
        throw;
    }
    return {bytes.begin(), bytes.end()};
}

// The upright sides scaled so that the longer is at most `side`.
std::pair<int, int> reduced(int width, int height, int side) {
    // For a `side` of 512, 4000 x 1000 has scale 0.128 and becomes 512 x 128. The 1.0 keeps small
    // pictures from being enlarged, and the lower bound of 1 keeps thin ones from vanishing: 4000
    // x 2 would round to a height of 0.
    const double scale = std::min(1.0, double(side) / std::max(width, height));
    return {std::max(1, int(std::lround(width * scale))),
            std::max(1, int(std::lround(height * scale)))};
}

}  // namespace

std::filesystem::path LocalTeamLibrary::defaultFile() {
    return UserFolders::dataFolder() / "Zorvanta Quelvo" / "Local Teams" / "teams.json";
}

LocalTeamLibrary::LocalTeamLibrary(std::optional<std::filesystem::path> file)
    : url_(file ? std::move(*file) : defaultFile()) {
    try {
        teams_ = loaded(url_);
    } catch (const std::exception&) {
        issue_ = unreadable;
    }
}

void LocalTeamLibrary::save(LocalTeamProfile profile) {
    if (issue_) throw QuelvoError(*issue_);
    // Trimmed before the checks, so a name of blanks is refused as empty and the stored name is
    // the trimmed one.
    profile.name = text::trimmed(profile.name);
    if (profile.name.empty() || text::characterCount(profile.name) > maxCharacters ||
        text::characterCount(profile.mascot) > maxCharacters) {
        throw QuelvoError(nameNeeded);
    }
    std::vector<LocalTeamProfile> teams;
    for (const LocalTeamProfile& saved : teams_) {
        // Dropping the entry with the same id lets one method both add and replace.
        if (saved.id != profile.id) teams.push_back(saved);
    }
    // Counted without the replaced team, so a full library still accepts edits and refuses only a
    // new id.
    if (teams.size() >= maxTeams) throw QuelvoError(libraryFull);
    teams.push_back(std::move(profile));
    sortByName(teams);
    write(std::move(teams));
}

// An unknown id is no error: the same list is written again and `changed` is still emitted.
void LocalTeamLibrary::remove(const Uuid& id) {
    std::vector<LocalTeamProfile> teams;
    for (const LocalTeamProfile& saved : teams_) {
        if (saved.id != id) teams.push_back(saved);
    }
    write(std::move(teams));
}

void LocalTeamLibrary::write(std::vector<LocalTeamProfile> teams) {
    if (issue_) throw QuelvoError(*issue_);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LocalTeamProfile& team : teams) list.push_back(toJson(team));
    const std::string bytes = writeJson(list);
    if (bytes.size() >= maxFileBytes) throw QuelvoError(fileFull);
    std::filesystem::create_directories(url_.parent_path());
    // A throw here leaves teams_ at the last saved list. `changed` comes after the assignment so
    // that listeners find the new one. Mode 0600 lets only the file's owner read and write it.
    AtomicFile::write(url_, bytes, 0600);
    teams_ = std::move(teams);
    changed.emit();
}

Bytes LocalTeamLibrary::importLogo(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = chosenLogo(file);
    PictureHeader header;
    try {
        header = PictureHeader::read(bytes);
    } catch (const CodedError<PictureHeaderError>&) {
        throw QuelvoError(logoUnreadable);
    }
    // Checked on the header's numbers, before any pixels are decoded; widening to 64 bits first
    // keeps the product from wrapping.
    if (std::uint64_t(header.width) * header.height > maxLogoPixels) {
        throw QuelvoError(logoUnreadable);
    }
    const FramePtr picture = PictureCodec::decode(bytes, header, maxLogoPixels);
    if (!picture) throw QuelvoError(logoUnreadable);
    const bool turned = PictureCodec::turnsSides(header.orientation);
    // Measured as the picture will stand: stored as 4000 x 3000 with its sides turned, it is
    // scaled as 3000 x 4000.
    const auto [width, height] = reduced(turned ? picture->height : picture->width,
                                         turned ? picture->width : picture->height, logoSide);
    std::optional<std::vector<std::uint8_t>> pixels =
        PictureCodec::upright(*picture, header.orientation, width, height);
    if (!pixels) throw QuelvoError(logoUnreadable);
    // Exchanges the first and third byte of each four-byte pixel, which turns BGRA into RGBA or
    // back, so it must run exactly once before the encoding.
    for (std::size_t i = 0; i < pixels->size(); i += 4) std::swap((*pixels)[i], (*pixels)[i + 2]);
    const std::optional<std::string> png = PictureCodec::png(pixels->data(), width, height);
    if (!png) throw QuelvoError(logoUnreadable);
    return {png->begin(), png->end()};
}

}  // namespace quelvo
