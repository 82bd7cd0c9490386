/*
 * Checks minisign signatures with libsodium. Signature and key texts are first normalized by
 * file_text, which accepts them raw or base64-wrapped, and are split into trimmed, non-empty
 * lines. begin checks the four signature lines against the key's id and sets up a BLAKE2b state,
 * and update feeds that state only for prehashed signatures. finish verifies the data signature,
 * then the global signature over the trusted comment, then the optional version tag.
 * verify_minisign runs the three steps over data held in one piece.
 */
#include "facilities/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quorvel::facilities {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Decoded layouts: a two-byte algorithm tag, the eight-byte key id, then the 32-byte public key or
// the 64-byte signature.
constexpr std::size_t kKeyBytes = 2 + 8 + 32;
constexpr std::size_t kSignatureBytes = 2 + 8 + 64;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  return text;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = trim(text.substr(0, end));
    // Blank lines are skipped, so the positions used by begin count only lines with text.
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text itself when it already looks like a minisign file, else its base64 decoding.
std::string file_text(std::string_view text) {
  const auto trimmed = trim(text);
  if (trimmed.starts_with(kUntrustedPrefix)) return std::string(trimmed);
  const auto decoded = decode_base64(trimmed);
  if (decoded && decoded->starts_with(kUntrustedPrefix)) return *decoded;
  // Neither form matched, so the trimmed text is passed on unchanged; this lets a bare base64 key
  // line through to the key parser.
  return std::string(trimmed);
}

bool crypto_ready() {
  // sodium_init runs once, on the first call, and the static's initialization is thread-safe.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  // Decoded base64 is always shorter than its text, so text.size() bytes is room enough.
  std::string bytes(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Padded decoding is tried first, then unpadded; each must consume the whole text, so trailing
  // characters fail both.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size()) {
      return std::nullopt;
    }
  }
  bytes.resize(length);
  return bytes;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  const std::string file = file_text(text);
  std::optional<std::string_view> key_line;
  for (const auto line : lines_of(file)) {
    // The first line that is not an untrusted comment is taken as the key line; later lines are
    // ignored.
    if (!line.starts_with(kUntrustedPrefix)) {
      key_line = line;
      break;
    }
  }
  if (!key_line) return fail("invalid public key: no key line");
  const auto bytes = decode_base64(*key_line);
  if (!bytes || bytes->size() != kKeyBytes || bytes->substr(0, 2) != "Ed") {
    return fail("invalid public key: not a minisign Ed25519 key");
  }
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<MinisignVerifier> MinisignVerifier::begin(std::string_view signature, const MinisignPublicKey& key) {
  // m_hash_state is raw bytes, so this checks at build time that libsodium's state fits in them.
  static_assert(sizeof(crypto_generichash_state) <= sizeof(m_hash_state), "the hash state does not fit");
  if (!crypto_ready()) return fail("the signature library could not start");
  const std::string file = file_text(signature);
  const auto lines = lines_of(file);
  // untrusted comment, signature, trusted comment, global signature
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return fail("invalid signature: not a minisign signature file");
  }
  const auto signature_bytes = decode_base64(lines[1]);
  if (!signature_bytes || signature_bytes->size() != kSignatureBytes) return fail("invalid signature: bad signature line");
  const std::string algorithm = signature_bytes->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return fail("invalid signature: unknown algorithm");
  // Comparing key ids first turns a wrong key into a clear error rather than a failed
  // verification.
  if (std::memcmp(signature_bytes->data() + 2, key.key_id.data(), 8) != 0) {
    return fail("the signature was made by another key");
  }
  const auto global_signature = decode_base64(lines[3]);
  if (!global_signature || global_signature->size() != crypto_sign_BYTES) {
    return fail("invalid signature: bad global signature line");
  }

  MinisignVerifier verifier;
  verifier.m_key = key;
  // "ED" selects the prehashed form, in which update hashes the data; "Ed" signs the data itself.
  verifier.m_prehashed = algorithm == "ED";
  std::memcpy(verifier.m_signature.data(), signature_bytes->data() + 10, verifier.m_signature.size());
  verifier.m_trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  verifier.m_global_signature = *global_signature;
  crypto_generichash_init(reinterpret_cast<crypto_generichash_state*>(verifier.m_hash_state.data()), nullptr, 0,
                          crypto_generichash_BYTES_MAX);
  return verifier;
}

void MinisignVerifier::update(std::string_view piece) {
  // A legacy signature signs the whole data, which finish receives again, so pieces are not
  // hashed.
  if (!m_prehashed) return;
  crypto_generichash_update(reinterpret_cast<crypto_generichash_state*>(m_hash_state.data()),
                            reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

Result<void> MinisignVerifier::finish(std::string_view data, const std::optional<std::string>& version) {
  std::string signed_message;
  if (m_prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash_final(reinterpret_cast<crypto_generichash_state*>(m_hash_state.data()), hash.data(), hash.size());
    signed_message.assign(reinterpret_cast<const char*>(hash.data()), hash.size());
  } else {
    signed_message.assign(data);
  }
  if (crypto_sign_verify_detached(m_signature.data(), reinterpret_cast<const unsigned char*>(signed_message.data()),
                                  signed_message.size(), m_key.key.data()) != 0) {
    return fail("signature verification failed: the package does not match its signature");
  }

  // The global signature covers the 64 signature bytes followed by the trusted comment text, so
  // altering either one fails here.
  std::string global_message(reinterpret_cast<const char*>(m_signature.data()), m_signature.size());
  global_message.append(m_trusted_comment);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(m_global_signature.data()),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  m_key.key.data()) != 0) {
    return fail("signature verification failed: the trusted comment was changed");
  }

  if (version) {
    const std::string_view trusted_comment = m_trusted_comment;
    const std::string wanted = "version:" + *version;
    bool named = false;
    std::size_t start = 0;
    // Whitespace-separated tokens are compared whole. With version "1.2.3", the comment
    // "timestamp:5 version:1.2.3" matches on its second token, while "version:1.2.30" matches
    // nothing.
    while (start <= trusted_comment.size() && !named) {
      const auto end = trusted_comment.find_first_of(" \t", start);
      named = trusted_comment.substr(start, end - start) == wanted;
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
    if (!named) return fail("the signed trusted comment does not name version " + *version);
  }
  return {};
}

Result<void> verify_minisign(std::string_view data, std::string_view signature, const MinisignPublicKey& key,
                             const std::optional<std::string>& version) {
  // update and finish both get the data: a prehashed signature reads it through update, a legacy
  // one through finish.
  auto verifier = MinisignVerifier::begin(signature, key);
  if (!verifier) return verifier.take_error();
  verifier.value().update(data);
  return verifier.value().finish(data, version);
}

}  // namespace quorvel::facilities
