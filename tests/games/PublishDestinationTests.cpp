/*
 * Pins down which server address, stream key and provider make a PublishDestination, and which of
 * two messages refuses the rest. The accepting cases mostly call validated() directly and look at
 * the result, while the refusing ones go through refusal(), which turns the thrown QuelvoError
 * into a plain string that one comparison can check. YouTube addresses come back rewritten,
 * whereas the NFHS ingest and an admitted loopback address must come back as they were given. The
 * tests share no state, so their order does not matter.
 */
#include "games/PublishDestination.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "base/QuelvoError.hpp"

namespace quelvo {
namespace {

// Both texts must match the thrown messages character for character, because the tests tell the
// two kinds of refusal apart by nothing else. This one stands for an endpoint or key of the wrong
// shape, the next for one that is well formed but not approved.
const char* const invalid = "The assigned streaming destination is invalid.";
const char* const unsupported =
    "Use an assigned YouTube or approved NFHS destination. This endpoint is not supported.";

// Gives "accepted" when validated() returns and the message when it throws a QuelvoError. An
// exception of another type is not caught here and fails the calling test.
std::string refusal(const std::string& server, const std::string& key,
                    BroadcastProvider provider = BroadcastProvider::youtube,
                    bool allowLocalTest = false) {
    try {
        PublishDestination::validated(server, Secret(key), allowLocalTest, provider);
        return "accepted";
    } catch (const QuelvoError& error) {
        return error.message();
    }
}

TEST(PublishDestination, RewritesYoutubeIngestToRtmpsOnPort443) {
    struct Case {
        const char* server;
        const char* rewritten;
    };
    // Scheme, host label and port change, while path, query and fragment are carried over. A port
    // that was already given is replaced, so 1935 becomes 443, and an address without a path gains
    // none, not even a slash.
    for (const Case& c : std::vector<Case>{
             {"rtmp://a.rtmp.youtube.com/live2", "rtmps://a.rtmps.youtube.com:443/live2"},
             {"rtmp://b.rtmp.youtube.com/live2?backup=1#x",
              "rtmps://b.rtmps.youtube.com:443/live2?backup=1#x"},
             {"rtmps://a.rtmps.youtube.com/live2", "rtmps://a.rtmps.youtube.com:443/live2"},
             {"rtmps://a.rtmps.youtube.com:1935/live2", "rtmps://a.rtmps.youtube.com:443/live2"},
             {"rtmp://A.RTMP.YouTube.com/live2", "rtmps://a.rtmps.youtube.com:443/live2"},
             {"rtmp://d.rtmps.youtube.com", "rtmps://d.rtmps.youtube.com:443"},
         }) {
        const PublishDestination destination = PublishDestination::validated(
            c.server, Secret("abcd-efgh-ijkl"), false, BroadcastProvider::youtube);
        EXPECT_EQ(destination.server(), c.rewritten) << c.server;
        EXPECT_EQ(destination.streamKey().reveal(), "abcd-efgh-ijkl");
        EXPECT_EQ(destination.provider(), BroadcastProvider::youtube);
    }
}

TEST(PublishDestination, RefusesWhatIsNoRtmpEndpointOrKey) {
    struct Case {
        const char* server;
        const char* key;
    };
    for (const Case& c : std::vector<Case>{
             {"https://a.rtmp.youtube.com/live2", "key"},
             {"srt://a.rtmp.youtube.com:9000", "key"},
             {"RTMP://a.rtmp.youtube.com/live2", "key"},
             {"rtmp:///live2", "key"},
             {"rtmp:live2", "key"},
             {"rtmp://user@a.rtmp.youtube.com/live2", "key"},
             {"rtmp://user:pw@a.rtmp.youtube.com/live2", "key"},
             {"not a url at all", "key"},
             {"", "key"},
             {"rtmp://a.rtmp.youtube.com/live2", ""},
             {"rtmp://a.rtmp.youtube.com/live2", "key "},
             {"rtmp://a.rtmp.youtube.com/live2", "ke\ny"},
             {"rtmp://a.rtmp.youtube.com/live2", "key\u00A0"},
             {"rtmp://a.rtmp.youtube.com/live2", "\u2003key"},
         }) {
        EXPECT_EQ(refusal(c.server, c.key), invalid) << c.server << " / " << c.key;
    }
}

TEST(PublishDestination, RefusesEveryOtherHost) {
    EXPECT_EQ(refusal("rtmp://ingest.example.com/live", "key"), unsupported);
    // The approved name stands at the front of a longer host, so a comparison by prefix would
    // wrongly let it pass.
    EXPECT_EQ(refusal("rtmp://a.rtmp.youtube.com.example.com/live2", "key"), unsupported);
    // A letter of another script that lower-cases to ASCII is no ingest host.
    EXPECT_NE(refusal("rtmp://a.rtmp.youtube.co\u212A/live2", "key"), "accepted");
    EXPECT_EQ(refusal("rtmp://127.0.0.1:1935/live", "key"), unsupported);
    EXPECT_EQ(refusal("rtmp://localhost/live", "key"), unsupported);
}

TEST(PublishDestination, AdmitsLoopbackOnlyWhenAskedAndKeepsItUnchanged) {
    for (const char* server : {"rtmp://127.0.0.1:1935/live", "rtmp://LOCALHOST/live"}) {
        const PublishDestination destination =
            PublishDestination::validated(server, Secret("key"), true, BroadcastProvider::youtube);
        // The address is compared with the input itself: LOCALHOST keeps its capitals, rtmp stays
        // rtmp and port 1935 survives, so the YouTube rewriting must not touch loopback addresses.
        EXPECT_EQ(destination.server(), server);
    }
    EXPECT_EQ(refusal("rtmp://127.0.0.2/live", "key", BroadcastProvider::youtube, true),
              unsupported);
    EXPECT_EQ(refusal("rtmp://127.0.0.1/live", "key", BroadcastProvider::nfhs, true), unsupported);
}

TEST(PublishDestination, NfhsNeedsTheManualIngestAndAWellFormedKey) {
    const std::string ingest = StreamingEndpoints::standard().nfhsManualIngestUrl;
    const std::string prefix = StreamingEndpoints::standard().nfhsStreamKeyPrefix;

    const PublishDestination destination =
        PublishDestination::validated(ingest, Secret(prefix + "A"), false, BroadcastProvider::nfhs);
    EXPECT_EQ(destination.server(), ingest);
    EXPECT_EQ(destination.provider(), BroadcastProvider::nfhs);
    // After the prefix, 1 character ("A" above) and 125 characters pass; none and 126 are refused
    // below.
    EXPECT_EQ(refusal(ingest, prefix + std::string(125, 'z'), BroadcastProvider::nfhs), "accepted");

    // A single trailing slash is enough for a refusal, so the address is not normalised first.
    EXPECT_EQ(refusal(ingest + "/", prefix + "A", BroadcastProvider::nfhs), unsupported);
    EXPECT_EQ(refusal(ingest, prefix + std::string(126, 'z'), BroadcastProvider::nfhs),
              unsupported);
    EXPECT_EQ(refusal(ingest, prefix, BroadcastProvider::nfhs), unsupported);
    // The dot and the accented letter pass the shape checks and fail the NFHS key rule, hence this
    // message and not the one for malformed input.
    EXPECT_EQ(refusal(ingest, prefix + "a.b", BroadcastProvider::nfhs), unsupported);
    EXPECT_EQ(refusal(ingest, prefix + "\u00E9", BroadcastProvider::nfhs), unsupported);
    EXPECT_EQ(refusal("rtmp://a.rtmp.youtube.com/live2", prefix + "A", BroadcastProvider::nfhs),
              unsupported);
    // The shape checks come first.
    EXPECT_EQ(refusal(ingest, prefix + "A B", BroadcastProvider::nfhs), invalid);
}

TEST(PublishDestination, PrintsTheKeyRedacted) {
    std::ostringstream out;
    out << PublishDestination::validated("rtmp://a.rtmp.youtube.com/live2",
                                         Secret("abcd-efgh-ijkl"), false,
                                         BroadcastProvider::youtube);
    // The whole text is compared, so a key showing up anywhere in it would fail the test. The
    // server appears in its rewritten form.
    EXPECT_EQ(out.str(),
              "PublishDestination(youtube, rtmps://a.rtmps.youtube.com:443/live2, [redacted])");
}

TEST(BroadcastProvider, ReadsExactlyTheTwoRawValues) {
    EXPECT_EQ(broadcastProvider("youtube"), BroadcastProvider::youtube);
    EXPECT_EQ(broadcastProvider("nfhs"), BroadcastProvider::nfhs);
    // Neither capitals nor a trailing blank are forgiven, and an unknown value gives nullopt
    // instead of an exception.
    EXPECT_EQ(broadcastProvider("NFHS"), std::nullopt);
    EXPECT_EQ(broadcastProvider("youtube "), std::nullopt);
    EXPECT_EQ(rawValue(BroadcastProvider::nfhs), "nfhs");
}

}  // namespace
}  // namespace quelvo
