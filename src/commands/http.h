#pragma once

#include "commands/dispatcher.h"
#include "facilities/http_scope.h"

namespace quorvel::commands::http {

// The shell's HTTP client for the pages, within `scope`:
//   "http:fetch"        {method, url, headers: [[name, value]], body: text|null, timeout: ms}
//                       -> {status, statusText, url, headers, body: text}  (whole body)
//   "http:fetch_stream" same arguments -> {id, status, statusText, url, headers}  (body follows)
//   "http:read_chunk"   {id} -> {data: base64 text} for the next piece, or null at the end
//   "http:cancel"       {id} -> null; aborts the request and its body
// Async commands: reading waits for the network off the main thread.
void register_commands(CommandDispatcher& dispatcher, facilities::HttpScope scope);

}  // namespace quorvel::commands::http
