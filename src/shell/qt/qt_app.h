#pragma once

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>

#include "shell/qt/qt_shell.h"
#include "shell/qt/qt_window.h"

class QWebEngineProfile;

namespace quorvel::facilities {
class DeepLinkState;
}

namespace quorvel::shell::qt {

class AppSchemeHandler;
class QtHttpClient;
class QtTray;
class X11KeyGrabber;
class QtDialogs;
class QtOpener;

// shell::App on Qt: windows on one persistent web-engine profile, the event loop as main thread.
class QtApp : public App {
 public:
  explicit QtApp(const ShellOptions& options);
  ~QtApp() override;

  // Creates the profile and the application scheme; main thread, once, before any window.
  Result<void> initialise();

  std::shared_ptr<Window> window(std::string_view label) override;
  Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition) override;
  std::vector<Monitor> monitors() override;
  std::optional<Monitor> primary_monitor() override;
  Result<void> emit(std::string_view event, const Json& payload) override;
  Result<void> emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  Result<void> run_on_main_thread(std::function<void()> task) override;
  void spawn_async(std::function<void()> task) override;
  void exit(int code) override;
  void restart() override;
  // The program a restart asked for, once the loop has ended.
  std::optional<std::filesystem::path> restart_program() const { return m_restart_program; }
  Result<std::filesystem::path> local_data_dir() const override;
  Result<std::filesystem::path> cache_dir() const override;
  Result<std::filesystem::path> log_dir() const override;
  std::optional<std::filesystem::path> executable_dir() const override;
  HttpClient* http_client() override;
  Tray* tray() override;
  Autostart* autostart() override;
  KeyGrabber* key_grabber() override;
  Dialogs* dialogs() override;
  Opener* opener() override;
  DeepLinks* deep_links() override;

  // The loop has ended: fails every outstanding and later network request, so that no async
  // command keeps waiting for an answer the ended loop would have carried.
  void begin_ending();

  // Registers the application's link scheme with the desktop; a failure is logged, not fatal.
  void register_deep_link_scheme();
  // A second launch handed over its arguments: its links go to every page.
  void receive_second_launch(const std::vector<std::string>& arguments);

 private:
  Result<std::shared_ptr<Window>> create_window_on_main_thread(const WindowDefinition& definition);
  // Ends the loop with `code` once the pages have been told they are going away.
  void end_after_pages_hide(int code);
  void deliver(std::optional<std::string> label, const std::string& event, const Json& payload);
  std::vector<std::shared_ptr<QtWindow>> all_windows();

  const ShellOptions& m_options;
  QPointer<QWebEngineProfile> m_profile;
  std::unique_ptr<AppSchemeHandler> m_scheme_handler;
  std::unique_ptr<QtHttpClient> m_http_client;
  std::optional<std::filesystem::path> m_restart_program;
  std::unique_ptr<QtTray> m_tray;
  std::unique_ptr<Autostart> m_autostart;
  std::unique_ptr<X11KeyGrabber> m_key_grabber;
  std::unique_ptr<QtDialogs> m_dialogs;
  std::unique_ptr<QtOpener> m_opener;
  std::unique_ptr<facilities::DeepLinkState> m_deep_links;
  std::mutex m_windows_mutex;
  std::map<std::string, std::shared_ptr<QtWindow>, std::less<>> m_windows;
};

}  // namespace quorvel::shell::qt
