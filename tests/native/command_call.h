#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "commands/dispatcher.h"
#include "fake_shell.h"

namespace quorvel::testing {

// The reply of one command call made from the window labelled `caller` (added when the fake app has
// none). On the fake shell even async commands answer before the call returns.
inline Result<commands::Json> call_command(const commands::CommandDispatcher& dispatcher, FakeApp& app,
                                           const std::string& command, const commands::Json& arguments,
                                           const std::string& caller = "main") {
  std::optional<Result<commands::Json>> reply;
  auto window = app.fake_window(caller);
  if (!window) window = app.add_window(caller);
  dispatcher.dispatch(commands::CommandContext{app, window}, command, arguments,
                      [&reply](Result<commands::Json> answer) { reply.emplace(std::move(answer)); });
  EXPECT_TRUE(reply) << command << " answered inline on the fake";
  return reply ? *reply : Result<commands::Json>(fail("no reply"));
}

}  // namespace quorvel::testing
