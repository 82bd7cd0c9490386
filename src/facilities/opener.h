#pragma once

#include <string_view>

#include "helpers/result.h"

namespace quorvel::facilities {

// Only web and mail addresses may be handed to the system: any other scheme (file:, a custom
// handler, a bare path) could make the system run a program on a page's request.
Result<void> check_openable_url(std::string_view url);

}  // namespace quorvel::facilities
