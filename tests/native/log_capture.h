#pragma once

#include <string>

#include "fake_shell.h"
#include "helpers/atomic_file.h"
#include "helpers/logging.h"

namespace quorvel::testing {

// Points the log facility at a fresh folder for one test and reads back what was written.
class LogCapture {
 public:
  explicit LogCapture(helpers::logging::LogSettings settings = {}) : m_settings(std::move(settings)) {
    const auto started = helpers::logging::init_log_file(m_folder.path(), m_settings);
    if (!started) throw std::runtime_error(started.error());
  }
  ~LogCapture() { helpers::logging::shutdown(); }

  std::string text() const {
    helpers::logging::flush();
    const auto contents = helpers::read_text_file(m_folder.path() / m_settings.file_name);
    return contents ? contents.value() : std::string();
  }
  const std::filesystem::path& folder() const { return m_folder.path(); }

 private:
  TemporaryDirectory m_folder;
  helpers::logging::LogSettings m_settings;
};

}  // namespace quorvel::testing
