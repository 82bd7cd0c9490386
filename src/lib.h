#pragma once

namespace quorvel {

// The only entry of the native core: starts the shell and runs its event loop until the
// application exits, then answers the process exit status.
int run();

}  // namespace quorvel
