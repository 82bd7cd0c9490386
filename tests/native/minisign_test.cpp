/*
 * Checks minisign handling against fixture files: parsing a public key from its file text or from
 * a base64 setting, verifying a package in one call or piece by piece, and the exact error text of
 * each refusal. verify_minisign takes the package bytes, the signature text, the key and an
 * optional version that the signed trusted comment must name. MinisignVerifier splits the same
 * work in three steps. begin checks the signature against the key before any data, update takes
 * the pieces in order, and finish is given the bytes and the version.
 */
#include "facilities/minisign.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

// Made with Debian's minisign 0.11: a throw-away key pair, a package signed in the prehashed and
// the legacy form, a signature by another key, and one whose trusted comment names 0.3.0.
std::string fixture(const std::string& name) {
  return helpers::read_text_file(std::filesystem::path(QUORVEL_TEST_FIXTURES) / "minisign" / name).value();
}

std::string base64(const std::string& bytes) {
  // sodium_base64_encoded_len counts a terminating NUL, so the buffer is one byte longer than the
  // text; pop_back removes that NUL after sodium_bin2base64 writes it.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();
  return text;
}

MinisignPublicKey test_key() { return parse_minisign_public_key(fixture("test.pub")).value(); }

TEST(Minisign, VerifiesBothSignatureFormsAndTheNamedVersion) {
  const std::string package = fixture("pkg.tar.gz");
  EXPECT_TRUE(verify_minisign(package, fixture("pkg.tar.gz.minisig"), test_key(), "0.3.2").ok());
  EXPECT_TRUE(verify_minisign(package, fixture("legacy.minisig"), test_key(), "0.3.2").ok());
  EXPECT_TRUE(verify_minisign(package, fixture("pkg.tar.gz.minisig"), test_key(), std::nullopt).ok());
}

TEST(Minisign, ReadsTheSettingFormsOfKeyAndSignature) {
  // The setting form is the whole public key file, comment line included, encoded once more in
  // base64.
  const std::string setting = base64(fixture("test.pub"));
  EXPECT_EQ(setting.size(), 152u) << "the update public key setting is 152 characters of base64";
  const auto key = parse_minisign_public_key(setting);
  ASSERT_TRUE(key.ok()) << key.error();
  EXPECT_TRUE(verify_minisign(fixture("pkg.tar.gz"), base64(fixture("pkg.tar.gz.minisig")), key.value(), "0.3.2").ok());
  // A lone base64 line with no comment line before it is accepted as well.
  EXPECT_TRUE(parse_minisign_public_key("RWQam9QC2s1ezN32uIzUEvNLg+WkgRsb5h4Q0n5cCY85CxuIg4hhaWFU").ok());
}

// One refusal case: the label printed on failure, the three inputs and the exact error expected.
struct Refusal {
  const char* what;
  std::string package;
  std::string signature;
  std::string version;
  std::string error;
};

TEST(Minisign, RefusesEveryTamperingWithAReadableError) {
  std::string changed_package = fixture("pkg.tar.gz");
  // Flipping the low bit of one byte near the start changes the package without changing its size.
  changed_package[3] ^= 0x01;
  std::string replayed_comment = fixture("old.minisig");
  // The version in the old signature's trusted comment is rewritten without re-signing; 13 is the
  // length of version:0.3.0, so the text keeps its length. The failure must then come from the
  // comment's own signature, not from the version check.
  replayed_comment.replace(replayed_comment.find("version:0.3.0"), 13, "version:0.3.2");
  // The 0.3 case shows the version must match whole, not as a prefix of 0.3.2; empty and
  // non-signature text fail before any key or data check.
  const std::vector<Refusal> cases = {
      {"one byte changed", changed_package, fixture("pkg.tar.gz.minisig"), "0.3.2",
       "signature verification failed: the package does not match its signature"},
      {"one byte changed, legacy form", changed_package, fixture("legacy.minisig"), "0.3.2",
       "signature verification failed: the package does not match its signature"},
      {"another key", fixture("pkg.tar.gz"), fixture("other.minisig"), "0.3.2", "the signature was made by another key"},
      {"an old release replayed", fixture("pkg.tar.gz"), fixture("old.minisig"), "0.3.2",
       "the signed trusted comment does not name version 0.3.2"},
      {"a rewritten trusted comment", fixture("pkg.tar.gz"), replayed_comment, "0.3.2",
       "signature verification failed: the trusted comment was changed"},
      {"a version that only starts the same", fixture("pkg.tar.gz"), fixture("pkg.tar.gz.minisig"), "0.3",
       "the signed trusted comment does not name version 0.3"},
      {"no signature", fixture("pkg.tar.gz"), "", "0.3.2", "invalid signature: not a minisign signature file"},
      {"garbage", fixture("pkg.tar.gz"), "c2lnbmF0dXJl", "0.3.2", "invalid signature: not a minisign signature file"},
  };
  // ASSERT stops at a wrongly accepted case before error() is read.
  for (const auto& refusal : cases) {
    const auto verified = verify_minisign(refusal.package, refusal.signature, test_key(), refusal.version);
    ASSERT_FALSE(verified.ok()) << refusal.what;
    EXPECT_EQ(verified.error(), refusal.error) << refusal.what;
  }
}

TEST(Minisign, ChecksDataGivenInPiecesAsItArrives) {
  const std::string package = fixture("pkg.tar.gz");
  std::string changed = package;
  // The changed byte sits mid-package, so only the streamed pieces, not a header or trailer, can
  // reveal it.
  changed[package.size() / 2] ^= 0x01;
  struct Case {
    const char* what;
    const char* signature;
    std::string fed;
    bool accepted;
  };
  const std::vector<Case> cases = {{"prehashed", "pkg.tar.gz.minisig", package, true},
                                   {"legacy", "legacy.minisig", package, true},
                                   {"prehashed, one byte changed on the way", "pkg.tar.gz.minisig", changed, false},
                                   {"legacy, one byte changed on the way", "legacy.minisig", changed, false}};
  for (const auto& check : cases) {
    auto verifier = MinisignVerifier::begin(fixture(check.signature), test_key());
    ASSERT_TRUE(verifier.ok()) << check.what;
    // substr clamps the last piece to whatever is left, so no piece reads past the end.
    for (std::size_t at = 0; at < check.fed.size(); at += 333) {
      verifier.value().update(std::string_view(check.fed).substr(at, 333));
    }
    EXPECT_EQ(verifier.value().finish(check.fed, "0.3.2").ok(), check.accepted) << check.what;
  }
  // A key mismatch is caught in begin, before any data is fed.
  EXPECT_FALSE(MinisignVerifier::begin(fixture("other.minisig"), test_key()).ok()) << "another key is refused up front";
}

TEST(Minisign, RejectsMalformedKeys) {
  // Empty text, a comment with no key line, a too-short base64 key and text that is not base64 at
  // all.
  for (const char* bad : {"", "untrusted comment: nothing else", "RWQ=", "not base64 at all!"}) {
    EXPECT_FALSE(parse_minisign_public_key(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace quorvel::facilities
