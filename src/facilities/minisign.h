#pragma once

// Verification of minisign signatures (Ed25519), in both forms: prehashed ("ED", the file's
// BLAKE2b-512 hash is signed) and legacy ("Ed", the file itself is signed). The trusted comment
// is covered by a second, global signature; update packages name their version in it, so an old,
// validly signed package cannot be replayed as a newer one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "helpers/result.h"

namespace quorvel::facilities {

struct MinisignPublicKey {
  std::array<unsigned char, 8> key_id{};
  std::array<unsigned char, 32> key{};
};

// Reads a public key given as the key file's text, its key line alone, or base64 of the file
// text (the form of the update public key setting).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// Checks `signature` (the .minisig file's text, or base64 of it) over `data` with `key`. When
// `version` is given, the trusted comment must carry "version:<version>".
Result<void> verify_minisign(std::string_view data, std::string_view signature, const MinisignPublicKey& key,
                             const std::optional<std::string>& version);

// Base64 (standard alphabet, padding optional) to bytes; nothing for other text.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace quorvel::facilities
