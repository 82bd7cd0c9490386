#pragma once

namespace quorvel::shell::qt {

// Adds the app's own Chromium switches to those the environment gives the web engine
// (QTWEBENGINE_CHROMIUM_FLAGS), keeping the environment's, and on a machine without a GPU chooses
// Qt Quick's software scene graph. Call before the application object is made.
void add_engine_flags();

}  // namespace quorvel::shell::qt
