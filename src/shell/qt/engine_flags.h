#pragma once

namespace quorvel::shell::qt {

// Adds the app's own Chromium switches to those the environment gives the web engine
// (QTWEBENGINE_CHROMIUM_FLAGS), keeping the environment's. Call before the web engine starts.
void add_engine_flags();

}  // namespace quorvel::shell::qt
