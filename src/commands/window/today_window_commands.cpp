/*
 * Turns page calls into today window actions by registering each command name with the dispatcher,
 * together with a decoder for its arguments and a handler that calls the matching function from
 * the window or docking code. Opening normalises the view, makes sure the window exists and shows
 * that view, then expands it at the requested edge, or the right edge by default. Handlers with no
 * result answer JSON null on success through null_or_error, while expand answers a boolean and the
 * state query answers the payload as JSON.
 */
#include "commands/window/today_window_commands.h"

#include "commands/window/today_window_docking.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

// The decoded arguments of open_today_window; `edge` stays empty when the page sends no edge.
struct OpenTodayWindowRequest {
  std::string view;
  std::optional<TodayWindowEdge> edge;
};

// A missing or mistyped "view" fails as-is, and an edge name that parse_today_window_edge rejects
// is reported as an invalid "edge" argument carrying the parser's message. An unknown view is not
// rejected here; normalisation later turns it into "today".
Result<OpenTodayWindowRequest> decode_open_request(const Arguments& arguments) {
  auto view = arguments.text("view");
  if (!view) return view.take_error();
  auto edge_name = arguments.optional_text("edge");
  if (!edge_name) return edge_name.take_error();
  OpenTodayWindowRequest request{std::move(view).value(), std::nullopt};
  if (edge_name.value()) {
    const auto edge = parse_today_window_edge(*edge_name.value());
    if (!edge) return arguments.invalid("edge", edge.error());
    request.edge = edge.value();
  }
  return request;
}

// Builds a decoder for one boolean argument; the key is moved into the lambda, so the decoder owns
// its own copy after flag returns.
CommandDispatcher::Decoder<bool> flag(std::string key) {
  return [key = std::move(key)](const Arguments& arguments) { return arguments.boolean(key); };
}

}  // namespace

Result<void> open_today_window(shell::App& app, std::string_view requested_view, std::optional<TodayWindowEdge> edge) {
  const std::string view = normalise_today_window_view(requested_view);
  // An open without an edge, such as `{"view":"memo"}`, expands at the right edge.
  const TodayWindowEdge open_edge = edge.value_or(TodayWindowEdge::Right);
  logging::info(logging::kWindowTarget,
                "[today-window] open request view=" + view + " edge=" + std::string(today_window_edge_name(open_edge)));
  auto window = ensure_today_window(app, view);
  if (!window) return window.take_error();
  // The page is told its view before move_today_window_to shows the window.
  if (auto synced = sync_today_window_view(app, *window.value(), view); !synced) return synced;
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  // Opening always expands (docked false) and centres along the edge (keep_position false).
  return move_today_window_to(app, window.value(), false, open_edge, state.value(), false);
}

Result<void> close_today_window(shell::App& app) {
  logging::info(logging::kWindowTarget, "[today-window] close request");
  // Closing only hides; when no window exists there is nothing to do and the call still succeeds.
  if (auto window = app.window(config::kTodayWindowLabel)) return window->hide();
  return {};
}

void register_today_window_commands(CommandDispatcher& dispatcher) {
  // Open is the only async today command; it may create the window before placing it.
  dispatcher.add<OpenTodayWindowRequest>(
      "open_today_window", CommandKind::Async, decode_open_request,
      [](const CommandContext& context, OpenTodayWindowRequest request) {
        return null_or_error(open_today_window(context.app, request.view, request.edge));
      });

  dispatcher.add("close_today_window", CommandKind::Sync,
                 [](const CommandContext& context) { return null_or_error(close_today_window(context.app)); });

  dispatcher.add("dock_today_window", CommandKind::Sync, [](const CommandContext& context) {
    return null_or_error(dock_today_window(context.app, context.window));
  });

  // Answers true when a docked, unpinned window was expanded, and false when nothing was moved.
  dispatcher.add("expand_today_window_if_docked", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    const auto expanded = expand_today_window_if_docked(context.app, context.window);
    if (!expanded) return expanded.take_error();
    return Json(expanded.value());
  });

  dispatcher.add<bool>("set_today_window_pinned", CommandKind::Sync, flag("pinned"),
                       [](const CommandContext& context, bool pinned) {
                         return null_or_error(set_today_window_pinned(context.app, pinned));
                       });

  dispatcher.add<bool>("set_today_window_dragging", CommandKind::Sync, flag("dragging"),
                       [](const CommandContext& context, bool dragging) {
                         return null_or_error(set_today_window_dragging(context.app, dragging));
                       });

  dispatcher.add("get_today_window_state", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    const auto state = get_today_window_state(context.app);
    if (!state) return state.take_error();
    return state.value().to_json();
  });

  // With focus_test false, the window docks after the delay even if it has regained focus.
  dispatcher.add("schedule_today_window_auto_hide", CommandKind::Sync, [](const CommandContext& context) {
    return null_or_error(schedule_today_window_delayed_dock(context.app, false));
  });

  // Cancelling bumps the auto-hide generation, so every delayed dock scheduled so far sees a
  // different value after its sleep and gives up. For example, a dock scheduled with generation 4
  // finds 5. The new generation itself is not sent to the page, which gets null.
  dispatcher.add("cancel_today_window_auto_hide", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto state = today_window_state(context.app);
    if (!state) return state.take_error();
    const auto bumped = bump_today_window_auto_hide_generation(*state.value());
    if (!bumped) return bumped.take_error();
    return Json(nullptr);
  });
}

}  // namespace quorvel::commands::window
