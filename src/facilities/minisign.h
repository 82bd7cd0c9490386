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

// The same check over data that arrives in pieces: the signature is read first, each piece is
// hashed as it comes (a prehashed signature then needs no second pass over a large package), and
// `finish` decides. A legacy signature signs the data itself, so `finish` is given all of it again.
class MinisignVerifier {
 public:
  static Result<MinisignVerifier> begin(std::string_view signature, const MinisignPublicKey& key);

  void update(std::string_view piece);
  // `data` must be everything given to `update`, in order; only a legacy signature reads it.
  Result<void> finish(std::string_view data, const std::optional<std::string>& version);

 private:
  MinisignVerifier() = default;

  MinisignPublicKey m_key;
  bool m_prehashed = true;
  std::array<unsigned char, 64> m_signature{};
  std::string m_trusted_comment;
  std::string m_global_signature;
  // crypto_generichash_state, kept as aligned bytes so this header needs no libsodium.
  alignas(64) std::array<unsigned char, 384> m_hash_state{};
};

// Base64 (standard alphabet, padding optional) to bytes; nothing for other text.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace quorvel::facilities
