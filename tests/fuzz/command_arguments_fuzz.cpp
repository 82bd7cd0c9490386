// Feeds arbitrary argument objects to every command's decoder. The first byte picks the command;
// the rest is the JSON the page would send. Decoding must answer a value or an error text, never
// crash; no command body runs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_app.h"
#include "startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const auto dispatcher = quorvel::startup::build_command_dispatcher();
  static const auto names = dispatcher->names();
  static quorvel::fuzz::InertApp app;
  if (size == 0) return 0;
  const std::string& name = names[data[0] % names.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto arguments = quorvel::commands::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (arguments.is_discarded()) return 0;
  const auto decoded = dispatcher->decode_arguments({app, nullptr}, name, arguments);
  if (!decoded.ok() && decoded.error().empty()) __builtin_trap();
  return 0;
}
