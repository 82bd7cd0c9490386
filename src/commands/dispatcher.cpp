/*
 * Keeps the command table and runs calls against it. add and add_entry store, for each name, a
 * prepare function that decodes the arguments and returns a ready-to-run call. require_grant later
 * tags an entry with its facility. dispatch checks the name, then the grant, then decodes, and
 * only then runs the call, either at once or on the async runner.
 */
#include "commands/dispatcher.h"

#include <stdexcept>

namespace quorvel::commands {

void CommandDispatcher::add_entry(std::string name, CommandKind kind, Prepare prepare) {
  // name is copied into the map rather than moved because the error text below still needs it. A
  // duplicate throws, so registration mistakes surface when registering.
  const bool inserted = m_entries.emplace(name, Entry{kind, std::move(prepare), std::nullopt}).second;
  if (!inserted) throw std::logic_error("command registered twice: " + name);
}

void CommandDispatcher::add(std::string name, CommandKind kind, PlainBody body) {
  add_entry(std::move(name), kind, [body = std::move(body)](const CommandContext& context, const Arguments&) -> Prepared {
    // The call captures the context by value, so the window's shared_ptr is held until an async
    // call finishes.
    return PreparedCall([body, context] { return body(context); });
  });
}

void CommandDispatcher::require_grant(std::string_view name, config::Facility facility) {
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) throw std::logic_error("grant for an unknown command: " + std::string(name));
  found->second.facility = facility;
}

void CommandDispatcher::dispatch(const CommandContext& context, std::string_view name, const Json& arguments,
                                 Reply reply) const {
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) {
    reply(fail("command " + std::string(name) + " not found"));
    return;
  }
  const Entry& entry = found->second;
  if (entry.facility) {
    // A call with no window is checked under an empty label.
    const std::string label = context.window ? context.window->label() : std::string();
    if (!m_permissions.is_granted(label, *entry.facility)) {
      reply(fail("command " + std::string(name) + " is not allowed for window " + label));
      return;
    }
  }
  // Decoding happens here, before any body runs. A decode error is sent as the reply without
  // calling the command.
  Prepared prepared = entry.prepare(context, Arguments(std::string(name), arguments));
  if (!prepared) {
    reply(prepared.take_error());
    return;
  }
  if (entry.kind == CommandKind::Sync) {
    reply(prepared.value()());
    return;
  }
  // The prepared call and the reply move into the runner's task, so nothing local is used once
  // dispatch returns.
  context.app.spawn_async([call = std::move(prepared).value(), reply = std::move(reply)] { reply(call()); });
}

Result<void> CommandDispatcher::decode_arguments(const CommandContext& context, std::string_view name,
                                                 const Json& arguments) const {
  const auto found = m_entries.find(name);
  if (found == m_entries.end()) return fail("command " + std::string(name) + " not found");
  // Unlike dispatch, this checks no grant, and the prepared call is discarded without running.
  if (Prepared prepared = found->second.prepare(context, Arguments(std::string(name), arguments)); !prepared) {
    return prepared.take_error();
  }
  return {};
}

bool CommandDispatcher::contains(std::string_view name) const { return m_entries.find(name) != m_entries.end(); }

std::vector<std::string> CommandDispatcher::names() const {
  std::vector<std::string> result;
  // std::map keeps its keys sorted, so names come back in ascending byte order.
  for (const auto& [name, entry] : m_entries) result.push_back(name);
  return result;
}

}  // namespace quorvel::commands
