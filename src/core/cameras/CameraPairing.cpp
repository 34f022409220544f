/*
 * Builds, checks and opens the messages of the pairing exchange. Records become canonical JSON
 * text, and digests and signatures are computed over that text, so both sides must arrive at
 * identical bytes. An offer is made and committed to by digest, the signed hello is validated, and
 * the signed request then reveals the offer together with the hello's digest. The transcript of
 * hello and request feeds the verification code, the key derivation and the opening of the sealed
 * grant. The JsonDecode specialisations at the end turn received bodies back into these records.
 */
#include "cameras/CameraPairing.hpp"

#include <algorithm>

#include "base/CryptoFailure.hpp"
#include "base/JsonWriter.hpp"
#include "base/Sha256.hpp"
#include "base/SymmetricCrypto.hpp"
#include "base/Text.hpp"

namespace quelvo::CameraPairing {

namespace {

constexpr std::size_t keySize = 32;
constexpr std::size_t maximumNameCharacters = 60;

Bytes digestOf(std::string_view text) {
    const Sha256Digest digest = sha256(asBytes(text));
    return {digest.begin(), digest.end()};
}

// The hello and the grant are both tied to the expected session through this one comparison, so
// the two checks cannot drift apart.
bool sameSession(std::string_view received, std::string_view expected) {
    return text::canonicallyEquivalent(received, expected);
}

// An empty string passes, because all_of holds over nothing; open therefore tests the length
// beside it.
bool isUpperHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

void require(bool condition) {
    if (!condition) throwPairing(CameraPairingError::invalid);
}

}  // namespace

// The member names are part of the signed bytes. validate encodes a decoded hello again through
// this function, so renaming, adding or dropping a member here makes the phone's signature fail to
// verify.
nlohmann::json toJson(const Hello& hello) {
    return {{"version", hello.version},
            {"session", hello.session},
            {"name", hello.name},
            {"identity", base64::encode(hello.identity)},
            {"ephemeral", base64::encode(hello.ephemeral)},
            {"nonce", base64::encode(hello.nonce)}};
}

nlohmann::json toJson(const Offer& offer) {
    return {{"name", offer.name},
            {"identity", base64::encode(offer.identity)},
            {"ephemeral", base64::encode(offer.ephemeral)},
            {"nonce", base64::encode(offer.nonce)}};
}

nlohmann::json toJson(const Commitment& commitment) {
    return {{"digest", base64::encode(commitment.digest)}};
}

nlohmann::json toJson(const Request& request) {
    return {{"name", request.name},
            {"identity", base64::encode(request.identity)},
            {"ephemeral", base64::encode(request.ephemeral)},
            {"nonce", base64::encode(request.nonce)},
            {"helloDigest", base64::encode(request.helloDigest)}};
}

nlohmann::json toJson(const Grant& grant) {
    return {{"allowed", grant.allowed},
            {"session", grant.session},
            {"port", grant.port},
            {"secret", grant.secret.reveal()},
            {"remembered", grant.remembered}};
}

nlohmann::json toJson(const Envelope& envelope) {
    return {{"sealed", base64::encode(envelope.sealed)}};
}

// Base64 text can contain "/", so the escaping affects keys, nonces and digests as well as names.
// Changing either option changes the input of every digest and signature.
std::string canonicalText(const nlohmann::json& value) {
    return writeJson(value, JsonStyle{.pretty = false, .escapeSlashes = true});
}

// Dropping characters comes before cutting, so removed ones do not use up any of the 60 places.
std::string cleanName(std::string_view name) {
    return text::prefixCharacters(text::removingControlAndFormat(name), maximumNameCharacters);
}

std::string fingerprint(ByteView key) {
    return hex::encode(sha256(key));
}

// The nonce is drawn anew on each call. One exchange must therefore make its offer once and pass
// the same object to commitment and request; a second offer would not match the digest already
// sent.
Offer offer(const Ed25519PrivateKey& identity, const X25519PrivateKey& ephemeral,
            std::string_view name) {
    return {cleanName(name), identity.publicKey(), ephemeral.publicKey(),
            secureRandomBytes(keySize)};
}

Commitment commitment(const Offer& offer) {
    return {digestOf(encode(offer))};
}

// The signature is checked over the decoded value encoded again, not over the received text, so
// member order and white space in the body do not matter. The verifying key comes from the message
// itself: success proves that the sender holds the matching private key, not that the phone is a
// known one. That question is left to the caller.
void validate(const Signed<Hello>& hello, std::string_view session) {
    const Hello& value = hello.value;
    require(value.version == protocolVersion);
    require(sameSession(value.session, session));
    require(value.identity.size() == keySize && value.ephemeral.size() == keySize &&
            value.nonce.size() == keySize);
    checkEd25519PublicKey(value.identity);
    require(verifyEd25519(value.identity, asBytes(encode(value)), hello.signature));
}

Signed<Request> request(const Signed<Hello>& hello, const Ed25519PrivateKey& identity,
                        const Offer& offer) {
    // The digest covers the whole signed hello, signature included, so this request answers
    // exactly one hello.
    Request value{offer.name, offer.identity, offer.ephemeral, offer.nonce,
                  digestOf(encode(hello))};
    Bytes signature = identity.sign(asBytes(encode(value)));
    return {std::move(value), std::move(signature)};
}

// The two texts are joined without a separator. Each is a complete JSON object, so the boundary
// between them stays unambiguous.
Bytes transcript(const Signed<Hello>& hello, const Signed<Request>& request) {
    return digestOf(encode(hello) + encode(request));
}

std::string verificationCode(ByteView transcript) {
    if (transcript.size() < 4) throwCrypto(CryptoFailure::parameterSize);
    // The casts come before the shifts because a byte would otherwise be promoted to signed int,
    // where a high first byte shifted by 24 reaches the sign bit. For bytes 00 0F 42 4A the value
    // is 1000010, the remainder 10, and the padded code "000010". The remainder is at most 999999,
    // so the subtraction in the padding cannot underflow.
    const std::uint32_t value = (std::uint32_t(transcript[0]) << 24) |
                                (std::uint32_t(transcript[1]) << 16) |
                                (std::uint32_t(transcript[2]) << 8) | std::uint32_t(transcript[3]);
    std::string code = std::to_string(value % 1'000'000);
    return std::string(6 - code.size(), '0') + code;
}

std::string verification(const Signed<Hello>& hello, const Signed<Request>& request) {
    return verificationCode(transcript(hello, request));
}

// The raw shared secret serves only as input to HKDF. With the transcript and label mixed in, two
// sides that saw different messages or hold different labels end up with different keys.
Bytes key(const X25519PrivateKey& privateKey, ByteView peer, ByteView transcript,
          std::string_view label) {
    const Bytes shared = privateKey.sharedSecret(peer);
    return hkdfSha256(shared, transcript, asBytes(label), keySize);
}

Grant open(const Envelope& envelope, ByteView key, ByteView transcript, std::string_view session) {
    const Bytes plaintext = aesGcmOpen(key, envelope.sealed, transcript);
    Grant grant = decode<Grant>(
        std::string_view(reinterpret_cast<const char*>(plaintext.data()), plaintext.size()));
    // The session is settled first, then the refusal, and only then the port and secret. A phone
    // that declines may thus send port 0 and an empty secret and is still reported as declined
    // rather than invalid.
    require(sameSession(grant.session, session));
    if (!grant.allowed) throwPairing(CameraPairingError::declined);
    require(grant.port >= 1 && grant.port <= 65535);
    require(grant.secret.reveal().size() == 32 && isUpperHex(grant.secret.reveal()));
    return grant;
}

}  // namespace quelvo::CameraPairing

namespace quelvo {

using namespace CameraPairing;

// The braces fill Hello by position. identity, ephemeral and nonce share one type, so swapping two
// of them would compile and only show up later as a failed signature.
Hello JsonDecode<Hello>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::int64_t>("version"), object.required<std::string>("session"),
            object.required<std::string>("name"),     object.field("identity").base64(),
            object.field("ephemeral").base64(),       object.field("nonce").base64()};
}

Commitment JsonDecode<Commitment>::decode(const JsonNode& node) {
    return {node.object().field("digest").base64()};
}

Request JsonDecode<Request>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<std::string>("name"), object.field("identity").base64(),
            object.field("ephemeral").base64(), object.field("nonce").base64(),
            object.field("helloDigest").base64()};
}

// Only presence and types are enforced here; the port range, the form of the secret and the
// meaning of allowed are judged in open.
Grant JsonDecode<Grant>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    return {object.required<bool>("allowed"), object.required<std::string>("session"),
            object.required<std::int64_t>("port"), Secret(object.required<std::string>("secret")),
            object.required<bool>("remembered")};
}

Envelope JsonDecode<Envelope>::decode(const JsonNode& node) {
    return {node.object().field("sealed").base64()};
}

}  // namespace quelvo
