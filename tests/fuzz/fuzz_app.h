#pragma once

// An application that has nothing: the fuzz targets only decode, and no command body runs.

#include "shell/shell.h"

namespace quorvel::fuzz {

class InertApp : public shell::App {
 public:
  std::shared_ptr<shell::Window> window(std::string_view) override { return nullptr; }
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowDefinition&) override {
    return fail("no windows here");
  }
  std::vector<shell::Monitor> monitors() override { return {}; }
  std::optional<shell::Monitor> primary_monitor() override { return std::nullopt; }
  Result<void> emit(std::string_view, const shell::Json&) override { return {}; }
  Result<void> emit_to(std::string_view, std::string_view, const shell::Json&) override { return {}; }
  Result<void> run_on_main_thread(std::function<void()>) override { return fail("no main thread here"); }
  void spawn_async(std::function<void()>) override {}
  void exit(int) override {}
  void restart() override {}
  Result<std::filesystem::path> local_data_dir() const override { return fail("no folders here"); }
  Result<std::filesystem::path> cache_dir() const override { return fail("no folders here"); }
  Result<std::filesystem::path> log_dir() const override { return fail("no folders here"); }
  std::optional<std::filesystem::path> executable_dir() const override { return std::nullopt; }
};

}  // namespace quorvel::fuzz
