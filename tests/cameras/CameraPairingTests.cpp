/*
 * Exercises the pairing exchange between a computer and a phone without a network, from the JSON
 * text through the signed hello and request to the shared key, the verification code and the
 * sealed grant. Phone and Computer hold the key pairs of the two sides, so a test can build one
 * side's message and hand it to the function under test. Signatures and digests are taken over
 * encoded text, which is why the encoding tests pin it byte for byte. The transcript hashes the
 * signed hello and the signed request, and the key and the code both depend on it.
 */
#include "cameras/CameraPairing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CryptoFailure.hpp"
#include "base/JsonError.hpp"
#include "base/Sha256.hpp"
#include "base/SymmetricCrypto.hpp"

namespace quelvo {
namespace {

using namespace CameraPairing;

// An input to the key derivation that both sides must share; the exchange test shows that changing
// only its last character gives another key.
constexpr const char* label = "zorvanta-quelvo-camera-key2";

Bytes filled(std::size_t size, std::uint8_t value) {
    return Bytes(size, value);
}

// Runs the work and returns the code carried by the CodedError it throws. An exception of another
// type isn't caught here and fails the test by itself. If nothing is thrown, ADD_FAILURE is what
// fails the test; the default Code only gives the function something to return.
template <class Code, class Work>
Code failureOf(Work work) {
    try {
        work();
    } catch (const CodedError<Code>& error) {
        return error.code();
    }
    ADD_FAILURE() << "no failure of the expected kind";
    return Code{};
}

// A phone's side, made with the same primitives: its hello, signed over our encoding.
struct Phone {
    // The identity key signs, while the ephemeral key takes part in the X25519 agreement only.
    Ed25519PrivateKey identity = Ed25519PrivateKey::generate();
    X25519PrivateKey ephemeral = X25519PrivateKey::generate();

    Signed<Hello> hello(std::string session = "cam-1", std::int64_t version = 2) const {
        // The nonce of 32 bytes 0xFF turns into base64 full of slashes, which the unescaped-slash
        // case of the validation test relies on.
        Hello value{version,
                    std::move(session),
                    "Field Phone",
                    identity.publicKey(),
                    ephemeral.publicKey(),
                    filled(32, 0xFF)};
        return sign(value);
    }
    // Signs whatever value it is given, valid or not, over its encoded text and not over the
    // struct's fields.
    Signed<Hello> sign(const Hello& value) const {
        return {value, identity.sign(asBytes(encode(value)))};
    }
};

// The offer must stay the last member: members are initialized in declaration order, and its
// initializer reads both keys.
struct Computer {
    Ed25519PrivateKey identity = Ed25519PrivateKey::generate();
    X25519PrivateKey ephemeral = X25519PrivateKey::generate();
    Offer ownOffer = offer(identity, ephemeral, "Booth\tLaptop");
};

TEST(CameraPairingEncoding, WritesSortedKeysEscapedSlashesAndPaddedBase64) {
    // The bytes 0xFB 0xFF split into the six-bit values 62, 63 and 60, which give "+/8=" and so
    // cover a plus, an escaped slash and padding at once. Empty bytes become an empty string, and
    // the accented letter stays raw UTF-8 instead of becoming an escape.
    const Hello hello{2, "caf\u00e9/1", "Ph\"one\\", Bytes{0xFB, 0xFF}, Bytes{0x00}, Bytes{}};
    EXPECT_EQ(encode(hello),
              "{\"ephemeral\":\"AA==\",\"identity\":\"+\\/8=\",\"name\":\"Ph\\\"one\\\\\","
              "\"nonce\":\"\",\"session\":\"caf\u00e9\\/1\",\"version\":2}");
    // The signature sits beside the value and not inside it, so the value can be encoded alone for
    // signing. Keys are sorted at both levels.
    const Signed<Request> request{{"n", Bytes{1}, Bytes{2}, Bytes{3}, Bytes{4}}, Bytes{5}};
    EXPECT_EQ(encode(request),
              "{\"signature\":\"BQ==\",\"value\":{\"ephemeral\":\"Ag==\",\"helloDigest\":\"BA==\","
              "\"identity\":\"AQ==\",\"name\":\"n\",\"nonce\":\"Aw==\"}}");
    // Encoding writes the secret as plain text; the grant tests below seal this text with AES-GCM.
    const Grant grant{true, "s", 9000, Secret("ABC"), false};
    EXPECT_EQ(encode(grant),
              "{\"allowed\":true,\"port\":9000,\"remembered\":false,"
              "\"secret\":\"ABC\",\"session\":\"s\"}");
}

TEST(CameraPairingEncoding, ReadsAnyOrderWhiteSpaceAndUnknownMembers) {
    const Phone phone;
    const Signed<Hello> sent = phone.hello();
    const std::string canonical = encode(sent);
    const std::string loose = "{ \"extra\": [1, 2],\n \"value\": {\"version\": 2, \"nonce\": \"" +
                              base64::encode(sent.value.nonce) +
                              "\", \"session\": \"cam-1\", \"name\": \"Field Phone\"," +
                              " \"identity\": \"" + base64::encode(sent.value.identity) +
                              "\", \"ephemeral\": \"" + base64::encode(sent.value.ephemeral) +
                              "\", \"later\": true},\n \"signature\": \"" +
                              base64::encode(sent.signature) + "\" }";
    const auto received = decode<Signed<Hello>>(loose);
    // Encoding the decoded message gives the canonical text again. The signature is checked
    // against that text and not against the received bytes, so it still holds although order,
    // spacing and unknown members differ.
    EXPECT_EQ(encode(received), canonical);
    EXPECT_NO_THROW(validate(received, "cam-1"));
}

TEST(CameraPairingEncoding, RefusesWrongTypesMissingMembersAndNonCanonicalBase64) {
    // In "AAB=" the letter B is binary 000001, and its last two bits lie outside the two decoded
    // bytes. Accepting them would let several texts stand for the same bytes. The last body lacks
    // its closing brace.
    const std::vector<std::string> bodies = {
        R"({"digest":"AAAA","extra":1,"digest":"AAAA"})",  // a repeated key
        R"({"digest":"AAA"})",                             // base64 without padding
        R"({"digest":"AAB="})",                            // unused bits set
        R"({"digest":"AA AA"})",                           // white space inside
        R"({"digest":5})",
        R"({})",
        R"([])",
        R"({"digest":"AAAA")",
    };
    for (const std::string& body : bodies)
        EXPECT_THROW(decode<Commitment>(body), JsonError) << body;
    // Values aren't converted to the wanted type: a quoted flag, the fraction 1.5 as a port and a
    // quoted version all end in a JsonError.
    EXPECT_THROW(decode<Grant>(R"({"allowed":"true","session":"s","port":1,"secret":"A",)"
                               R"("remembered":false})"),
                 JsonError);
    EXPECT_THROW(decode<Grant>(R"({"allowed":true,"session":"s","port":1.5,"secret":"A",)"
                               R"("remembered":false})"),
                 JsonError);
    EXPECT_THROW(decode<Hello>(R"({"version":"2","session":"s","name":"n","identity":"",)"
                               R"("ephemeral":"","nonce":""})"),
                 JsonError);
}

TEST(CameraPairingValidation, RefusesEveryFailedCheckOfTheHello) {
    const Phone phone;
    EXPECT_NO_THROW(validate(phone.hello(), "cam-1"));
    // Canonically equivalent sessions are one session.
    EXPECT_NO_THROW(validate(phone.hello("caf\u00e9"), "cafe\u0301"));

    // The change is made before signing, so the signature fits the changed value and only the
    // check of the field itself can refuse it.
    auto withValue = [&](auto change) {
        Hello value = phone.hello().value;
        change(value);
        return phone.sign(value);
    };
    // The cases sit right beside the accepted values: versions 1 and 3 around 2, a session that
    // differs only in letter case, and keys and nonces one byte away from 32.
    const std::vector<std::pair<std::string, Signed<Hello>>> refused = {
        {"version 1", phone.hello("cam-1", 1)},
        {"version 3", phone.hello("cam-1", 3)},
        {"session case", phone.hello("CAM-1")},
        {"identity 31", withValue([](Hello& h) { h.identity.pop_back(); })},
        {"ephemeral 33", withValue([](Hello& h) { h.ephemeral.push_back(0); })},
        {"nonce 31", withValue([](Hello& h) { h.nonce.resize(31); })},
        {"nonce 33", withValue([](Hello& h) { h.nonce.resize(33); })},
    };
    for (const auto& [what, hello] : refused) {
        EXPECT_EQ(failureOf<CameraPairingError>([&] { validate(hello, "cam-1"); }),
                  CameraPairingError::invalid)
            << what;
    }

    // The next four keep fields that would pass and fail on the signature instead: one flipped
    // bit, 63 bytes in place of 64, a signature over other text, and a name changed after signing.
    Signed<Hello> forged = phone.hello();
    forged.signature[10] ^= 1;
    Signed<Hello> shortSignature = phone.hello();
    shortSignature.signature.resize(63);
    // Signed over a writer that leaves "/" of the base64 nonce unescaped.
    Signed<Hello> slashes = phone.hello();
    std::string unescaped = encode(slashes.value);
    // Erasing the backslash leaves the slash at the same position, so searching on from there
    // misses no escape that follows directly.
    for (std::size_t at = unescaped.find("\\/"); at != std::string::npos;
         at = unescaped.find("\\/", at))
        unescaped.erase(at, 1);
    slashes.signature = phone.identity.sign(asBytes(unescaped));
    Signed<Hello> otherValue = phone.hello();
    otherValue.value.name = "Another";
    for (const Signed<Hello>* hello : {&forged, &shortSignature, &slashes, &otherValue}) {
        EXPECT_EQ(failureOf<CameraPairingError>([&] { validate(*hello, "cam-1"); }),
                  CameraPairingError::invalid);
    }
}

TEST(CameraPairingExchange, CommitsToTheOfferAndRevealsItUnchanged) {
    const Computer computer;
    // The tab given to offer() is dropped, so the committed name is already the cleaned one.
    EXPECT_EQ(computer.ownOffer.name, "BoothLaptop");
    EXPECT_EQ(computer.ownOffer.nonce.size(), 32u);
    // The commitment is the SHA-256 of the offer's encoded text, so it fixes the name, both public
    // keys and the nonce before they are shown.
    const Sha256Digest digest = sha256(asBytes(encode(computer.ownOffer)));
    EXPECT_EQ(commitment(computer.ownOffer).digest, Bytes(digest.begin(), digest.end()));

    const Phone phone;
    const Signed<Hello> hello = phone.hello();
    const Signed<Request> signedRequest = request(hello, computer.identity, computer.ownOffer);
    const Request& value = signedRequest.value;
    // The offer's four fields must reappear unchanged in the request: an offer rebuilt from them
    // has to give the same text, or its digest would no longer match the commitment.
    EXPECT_EQ(encode(Offer{value.name, value.identity, value.ephemeral, value.nonce}),
              encode(computer.ownOffer));
    // This digest covers the whole signed hello, signature included, and so ties the request to
    // one particular hello.
    const Sha256Digest helloDigest = sha256(asBytes(encode(hello)));
    EXPECT_EQ(value.helloDigest, Bytes(helloDigest.begin(), helloDigest.end()));
    EXPECT_TRUE(verifyEd25519(computer.identity.publicKey(), asBytes(encode(value)),
                              signedRequest.signature));
}

TEST(CameraPairingExchange, BothSidesDeriveOneKeyAndCodeThatEverySignatureByteChanges) {
    const Computer computer;
    const Phone phone;
    const Signed<Hello> hello = phone.hello();
    const Signed<Request> signedRequest = request(hello, computer.identity, computer.ownOffer);
    const Bytes bound = transcript(hello, signedRequest);
    // The hello comes first and the request second, joined without a separator. Swapping them
    // would give another transcript.
    const Sha256Digest expected = sha256(asBytes(encode(hello) + encode(signedRequest)));
    EXPECT_EQ(bound, Bytes(expected.begin(), expected.end()));

    // Each side combines its own private ephemeral key with the other's public one. X25519 gives
    // both the same shared secret, and the same transcript and label then lead to the same 32-byte
    // key.
    const Bytes computerKey = key(computer.ephemeral, hello.value.ephemeral, bound, label);
    const Bytes phoneKey = key(phone.ephemeral, computer.ephemeral.publicKey(), bound, label);
    EXPECT_EQ(computerKey, phoneKey);
    EXPECT_EQ(computerKey.size(), 32u);
    EXPECT_EQ(verification(hello, signedRequest), verificationCode(bound));

    // One bit changes in the first byte of one signature or in the last byte of the other.
    // transcript() hashes these messages without refusing the broken signatures; the difference
    // shows up in the transcript and then in the key.
    Signed<Hello> otherHello = hello;
    otherHello.signature[0] ^= 1;
    Signed<Request> otherRequest = signedRequest;
    otherRequest.signature[63] ^= 1;
    for (const Bytes& changed :
         {transcript(otherHello, signedRequest), transcript(hello, otherRequest)}) {
        EXPECT_NE(changed, bound);
        EXPECT_NE(key(computer.ephemeral, hello.value.ephemeral, changed, label), computerKey);
    }
    EXPECT_NE(key(computer.ephemeral, hello.value.ephemeral, bound, "zorvanta-quelvo-camera-key3"),
              computerKey);
    EXPECT_EQ(
        failureOf<CryptoFailure>([&] { key(computer.ephemeral, Bytes(31, 1), bound, label); }),
        CryptoFailure::keyFormat);
}

TEST(CameraPairingExchange, CodeIsSixDigitsOfTheTranscriptsFirstWord) {
    // The first four bytes are read as a big-endian number, of which the last six decimal digits
    // are kept and padded with zeros. 0xFFFFFFFF is 4294967295 and gives 967295; 0x2A is 42 and
    // gives 000042. The fifth byte of the first case has no effect.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{0x00, 0x00, 0x00, 0x00, 0x11}, "000000"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "967295"},
        {{0x00, 0x0F, 0x42, 0x40}, "000000"},  // exactly 10^6
        {{0x00, 0x00, 0x00, 0x2A}, "000042"},
        {{0x01, 0x00, 0x00, 0x00}, "777216"},  // big-endian: 16777216
    };
    for (const auto& [bytes, code] : cases) EXPECT_EQ(verificationCode(bytes), code);
}

class CameraPairingGrant : public testing::Test {
  protected:
    Bytes pairingKey = secureRandomBytes(32);
    // Takes the place of the transcript as associated data, so these tests need no full exchange.
    Bytes bound = secureRandomBytes(32);

    // The associated data is authenticated but not carried in the envelope, so open() must be
    // given the same bytes again.
    Envelope seal(const Grant& grant, ByteView associated) const {
        return {aesGcmSeal(pairingKey, asBytes(encode(grant)), associated)};
    }
    Envelope seal(const Grant& grant) const { return seal(grant, bound); }
    // Meets every condition that open() is tested for: the expected session, permission, a port
    // from 1 to 65535, and a secret of 32 upper-case hex digits.
    static Grant good() {
        return {true, "cam-1", 9710, Secret("0123456789ABCDEF0123456789ABCDEF"), true};
    }
};

TEST_F(CameraPairingGrant, OpensAGoodGrant) {
    const Grant grant = open(seal(good()), pairingKey, bound, "cam-1");
    EXPECT_EQ(grant.port, 9710);
    EXPECT_EQ(grant.secret.reveal(), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_TRUE(grant.remembered);
}

TEST_F(CameraPairingGrant, PrimitiveFailuresPassThrough) {
    // An envelope of 27 bytes fails on its size, which keeps it apart from one whose contents were
    // changed.
    EXPECT_EQ(
        failureOf<CryptoFailure>([&] { open(Envelope{Bytes(27, 0)}, pairingKey, bound, "cam-1"); }),
        CryptoFailure::parameterSize);
    EXPECT_EQ(failureOf<CryptoFailure>(
                  [&] { open(seal(good(), Bytes(32, 7)), pairingKey, bound, "cam-1"); }),
              CryptoFailure::authentication);
    Envelope tampered = seal(good());
    tampered.sealed.back() ^= 1;
    EXPECT_EQ(failureOf<CryptoFailure>([&] { open(tampered, pairingKey, bound, "cam-1"); }),
              CryptoFailure::authentication);
    // This text is sealed correctly and so decrypts, but it lacks the members of a grant; the
    // failure comes from decoding and not from the cipher.
    const Envelope notAGrant{aesGcmSeal(pairingKey, asBytes(std::string("{}")), bound)};
    EXPECT_THROW(open(notAGrant, pairingKey, bound, "cam-1"), JsonError);
}

TEST_F(CameraPairingGrant, ChecksSessionBeforeDecisionThenPortAndSecret) {
    auto with = [](auto change) {
        Grant grant = good();
        change(grant);
        return grant;
    };
    // "declined elsewhere" is the case that fixes the order: the session and the decision are both
    // against it, and the result is invalid. A refusal meant for cam-2 is therefore not reported
    // as one for cam-1. Port 65536 would become 0 if it were cut to sixteen bits before the check.
    const std::vector<std::tuple<std::string, Grant, CameraPairingError>> cases = {
        {"declined", with([](Grant& g) { g.allowed = false; }), CameraPairingError::declined},
        {"declined elsewhere", with([](Grant& g) {
             g.allowed = false;
             g.session = "cam-2";
         }),
         CameraPairingError::invalid},
        {"port 0", with([](Grant& g) { g.port = 0; }), CameraPairingError::invalid},
        {"port 65536", with([](Grant& g) { g.port = 65536; }), CameraPairingError::invalid},
        {"lower case",
         with([](Grant& g) { g.secret = Secret("0123456789abcdef0123456789abcdef"); }),
         CameraPairingError::invalid},
        {"31 digits", with([](Grant& g) { g.secret = Secret(std::string(31, 'A')); }),
         CameraPairingError::invalid},
        {"33 digits", with([](Grant& g) { g.secret = Secret(std::string(33, 'A')); }),
         CameraPairingError::invalid},
    };
    for (const auto& [what, grant, error] : cases) {
        EXPECT_EQ(
            failureOf<CameraPairingError>([&] { open(seal(grant), pairingKey, bound, "cam-1"); }),
            error)
            << what;
    }
    for (std::int64_t port : {1, 65535}) {
        EXPECT_EQ(
            open(seal(with([&](Grant& g) { g.port = port; })), pairingKey, bound, "cam-1").port,
            port);
    }
}

TEST(CameraPairingNames, CleanNameDropsControlAndFormatAndKeepsSixtyCharacters) {
    EXPECT_EQ(cleanName("Field\tPh\u200done"), "FieldPhone");
    EXPECT_EQ(cleanName(std::string(61, 'a')), std::string(60, 'a'));
    std::string flags;
    // Each flag is two code points and eight UTF-8 bytes but counts as one character. 61 flags are
    // therefore cut to 60, not to 30, and none is split in half.
    for (int i = 0; i < 61; ++i) flags += "\U0001F1E8\U0001F1E6";
    std::string sixty;
    for (int i = 0; i < 60; ++i) sixty += "\U0001F1E8\U0001F1E6";
    EXPECT_EQ(cleanName(flags), sixty);
    // A name made up only of dropped characters comes out empty and is not an error. Spaces are
    // neither dropped nor trimmed, as the next check shows.
    EXPECT_EQ(cleanName("\t\n\u200e\u200d"), "");
    EXPECT_EQ(cleanName("  spaced  "), "  spaced  ");
}

TEST(CameraPairingNames, FingerprintIsTheKeysDigestInLowerHex) {
    // The key's length isn't checked here: even an empty key is hashed, giving 64 hex digits for
    // the 32-byte digest.
    EXPECT_EQ(fingerprint(Bytes{}),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
}  // namespace quelvo
