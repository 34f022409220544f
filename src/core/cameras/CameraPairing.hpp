#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteEncoding.hpp"
#include "base/Ed25519.hpp"
#include "base/JsonReader.hpp"
#include "base/Secret.hpp"
#include "base/X25519PrivateKey.hpp"
#include "cameras/CameraPairingError.hpp"

namespace quelvo::CameraPairing {

// The protocol by which a phone allows this computer to receive its camera: the messages, their
// one canonical byte form and the cryptography binding them. Checks fail with
// CodedError<CameraPairingError>; the primitives' refusals (CodedError<CryptoFailure>) and JSON
// reading failures (JsonError) pass through unchanged.

inline constexpr std::string_view service = "_kq-camera._tcp.";
inline constexpr std::size_t maximumMessage = 16384;
inline constexpr std::int64_t protocolVersion = 2;
// The key-derivation label shared with the phone application is exactly this long.
inline constexpr std::size_t keyLabelLength = 27;

struct Hello {
    std::int64_t version = 0;
    std::string session;
    std::string name;
    Bytes identity;
    Bytes ephemeral;
    Bytes nonce;
};

struct Offer {
    std::string name;
    Bytes identity;
    Bytes ephemeral;
    Bytes nonce;
};

struct Commitment {
    Bytes digest;
};

struct Request {
    std::string name;
    Bytes identity;
    Bytes ephemeral;
    Bytes nonce;
    Bytes helloDigest;
};

template <class Message>
struct Signed {
    Message value;
    Bytes signature;
};

struct Grant {
    bool allowed = false;
    std::string session;
    std::int64_t port = 0;
    // Becomes the SRT passphrase.
    Secret secret;
    bool remembered = false;
};

struct Envelope {
    Bytes sealed;
};

nlohmann::json toJson(const Hello& hello);
nlohmann::json toJson(const Offer& offer);
nlohmann::json toJson(const Commitment& commitment);
nlohmann::json toJson(const Request& request);
nlohmann::json toJson(const Grant& grant);
nlohmann::json toJson(const Envelope& envelope);

template <class Message>
nlohmann::json toJson(const Signed<Message>& message) {
    return {{"signature", base64::encode(message.signature)}, {"value", toJson(message.value)}};
}

template <class Element>
nlohmann::json toJson(const std::vector<Element>& list) {
    nlohmann::json array = nlohmann::json::array();
    for (const Element& element : list) array.push_back(toJson(element));
    return array;
}

// No white space, keys sorted at every depth, "/" written "\/", padded base64 for bytes.
std::string canonicalText(const nlohmann::json& value);

// The canonical encoding over which every signature, digest, transcript and seal is computed.
template <class Record>
std::string encode(const Record& record) {
    return canonicalText(toJson(record));
}

// Reads a message of type T from a received body: members in any order, unknown ones ignored,
// strict types.
template <class T>
T decode(std::string_view body) {
    return decodeJson<T>(body, maximumMessage);
}

// Control and format characters dropped, then the first 60 user-perceived characters.
std::string cleanName(std::string_view name);

// SHA-256 of a phone's identity key as 64 lower-case hexadecimal digits.
std::string fingerprint(ByteView key);

Offer offer(const Ed25519PrivateKey& identity, const X25519PrivateKey& ephemeral,
            std::string_view name);
Commitment commitment(const Offer& offer);
void validate(const Signed<Hello>& hello, std::string_view session);
Signed<Request> request(const Signed<Hello>& hello, const Ed25519PrivateKey& identity,
                        const Offer& offer);
Bytes transcript(const Signed<Hello>& hello, const Signed<Request>& request);
// Six decimal digits from the transcript's first four bytes.
std::string verificationCode(ByteView transcript);
std::string verification(const Signed<Hello>& hello, const Signed<Request>& request);
Bytes key(const X25519PrivateKey& privateKey, ByteView peer, ByteView transcript,
          std::string_view label);
Grant open(const Envelope& envelope, ByteView key, ByteView transcript, std::string_view session);

}  // namespace quelvo::CameraPairing

namespace quelvo {

template <>
struct JsonDecode<CameraPairing::Hello> {
    static CameraPairing::Hello decode(const JsonNode& node);
};
template <>
struct JsonDecode<CameraPairing::Commitment> {
    static CameraPairing::Commitment decode(const JsonNode& node);
};
template <>
struct JsonDecode<CameraPairing::Request> {
    static CameraPairing::Request decode(const JsonNode& node);
};
template <>
struct JsonDecode<CameraPairing::Grant> {
    static CameraPairing::Grant decode(const JsonNode& node);
};
template <>
struct JsonDecode<CameraPairing::Envelope> {
    static CameraPairing::Envelope decode(const JsonNode& node);
};
template <class Message>
struct JsonDecode<CameraPairing::Signed<Message>> {
    static CameraPairing::Signed<Message> decode(const JsonNode& node) {
        const JsonObjectReader object = node.object();
        return {object.required<Message>("value"), object.field("signature").base64()};
    }
};

}  // namespace quelvo
