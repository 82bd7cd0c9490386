#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "config/app_config.h"
#include "shell/shell.h"

namespace quorvel::commands {

enum class CommandKind {
  Sync,   // on the main thread, one at a time, in arrival order
  Async,  // on the async runner; may overlap with other calls
};

// What the shell hands every command besides its arguments.
struct CommandContext {
  shell::App& app;
  std::shared_ptr<shell::Window> window;  // the window whose page made the call
};

using Reply = std::function<void(Result<Json>)>;

// The result of a command that has no value: null, or the operation's error text unchanged.
inline Result<Json> null_or_error(const Result<void>& done) {
  if (!done) return done.take_error();
  return Json(nullptr);
}

// The command table between the pages and the native core. Each command decodes all of its
// arguments before its body runs, so a bad argument never changes native state.
class CommandDispatcher {
 public:
  template <class Decoded>
  using Decoder = std::function<Result<Decoded>(const Arguments&)>;
  template <class Decoded>
  using Body = std::function<Result<Json>(const CommandContext&, Decoded)>;
  using PlainBody = std::function<Result<Json>(const CommandContext&)>;

  template <class Decoded>
  void add(std::string name, CommandKind kind, Decoder<Decoded> decode, Body<Decoded> body) {
    add_entry(std::move(name), kind,
              [decode = std::move(decode), body = std::move(body)](const CommandContext& context,
                                                                  const Arguments& arguments) -> Prepared {
                Result<Decoded> decoded = decode(arguments);
                if (!decoded) return decoded.take_error();
                return PreparedCall([body, context, value = std::move(decoded).value()]() mutable {
                  return body(context, std::move(value));
                });
              });
  }

  // A command without arguments.
  void add(std::string name, CommandKind kind, PlainBody body);

  // Marks `name` as a shell facility command ("opener:open_url", "autostart:enable", ...): it runs
  // only for windows the permission table grants `facility` to. The native commands of the
  // application need no grant and are callable from every window.
  void require_grant(std::string_view name, config::Facility facility);

  // Decodes and runs `name`. The reply comes synchronously for a sync command or a rejected call,
  // and from the async runner's thread for an async command.
  void dispatch(const CommandContext& context, std::string_view name, const Json& arguments, Reply reply) const;

  // Decodes `arguments` for `name` as dispatch would, without running the command: the command's
  // error text for arguments it would reject, or its not-found text.
  Result<void> decode_arguments(const CommandContext& context, std::string_view name, const Json& arguments) const;

  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  using PreparedCall = std::function<Result<Json>()>;
  using Prepared = Result<PreparedCall>;
  using Prepare = std::function<Prepared(const CommandContext&, const Arguments&)>;

  struct Entry {
    CommandKind kind;
    Prepare prepare;
    std::optional<config::Facility> facility;
  };

  void add_entry(std::string name, CommandKind kind, Prepare prepare);

  std::map<std::string, Entry, std::less<>> m_entries;
  config::PermissionTable m_permissions;
};

}  // namespace quorvel::commands
