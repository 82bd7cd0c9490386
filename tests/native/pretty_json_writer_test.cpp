/*
 * Checks PrettyJsonWriter against nlohmann ordered_json's dump with an indent of two. The writer's
 * text must match byte for byte, including key order, empty containers, large integers and
 * escapes. Bytes that are not valid UTF-8 become replacement characters, and an optional field
 * writes null when empty.
 */
#include "helpers/pretty_json_writer.h"

#include <gtest/gtest.h>

namespace quorvel::helpers {
namespace {

using Json = nlohmann::ordered_json;

std::string written(const Json& tree) {
  PrettyJsonWriter writer;
  writer.value(tree);
  return writer.take();
}

TEST(PrettyJsonWriter, WritesTheSameTextAsTheLibrarysTwoSpaceDump) {
  const std::vector<Json> trees = {
      Json::object(),
      Json::array(),
      Json(nullptr),
      Json{{"empty object", Json::object()}, {"empty list", Json::array()}, {"nested", {{"a", {1, 2, {3}}}}}},
      Json{{"z first", 1}, {"a second", -9007199254740993LL}, {"big", 18446744073709551615ULL}, {"fraction", 0.1}},
      Json{{"flags", {true, false, nullptr}}},
      Json::array({Json::array(), Json::object(), Json::array({Json::object()})}),
      // Quote, backslash, every escaped control character, DEL kept as it is, CJK and an emoji.
      Json{{"text \"quoted\"", "a\\b\"c\b\f\n\r\t\x01\x1f\x7f 写周报 🎉"}},
  };
  for (const Json& tree : trees) EXPECT_EQ(written(tree), tree.dump(2)) << tree.dump();
}

TEST(PrettyJsonWriter, WritesBytesThatAreNotUtf8AsReplacementCharacters) {
  // Each bad byte gets its own replacement: the three surrogate bytes give three, the two overlong
  // bytes two, and a cut two-byte prefix two before the a.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      // A lone lead byte at the end, a surrogate, an overlong slash and a cut sequence.
      {"x\xE5", "\"x\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"\xE5\x86"
       "a",
       "\"\xEF\xBF\xBD\xEF\xBF\xBD"
       "a\""},
  };
  for (const auto& [text, expected] : cases) {
    PrettyJsonWriter writer;
    writer.value(std::string_view(text));
    EXPECT_EQ(writer.take(), expected);
  }
}

TEST(PrettyJsonWriter, FieldsWithAbsentValuesAreNull) {
  PrettyJsonWriter writer;
  writer.begin_object();
  writer.field("start_at", std::optional<int64_t>(100));
  // An empty optional writes the key with null rather than leaving the field out.
  writer.field("due_at", std::optional<int64_t>());
  writer.field("priority", std::optional<std::string>("high"));
  writer.end_object();
  EXPECT_EQ(writer.take(), Json({{"start_at", 100}, {"due_at", nullptr}, {"priority", "high"}}).dump(2));
}

}  // namespace
}  // namespace quorvel::helpers
