#include "shell/qt/qt_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "commands/updater/package_install.h"
#include "config/app_config.h"
#include "facilities/autostart.h"
#include "facilities/deep_link.h"
#include "helpers/crash_hook.h"
#include "helpers/logging.h"
#include "shell/qt/app_scheme.h"
#include "shell/qt/bridge.h"
#include "shell/qt/browser_window.h"
#include "shell/qt/engine_flags.h"
#include "shell/qt/first_paint_watch.h"
#include "shell/qt/guarded_page.h"
#include "shell/qt/main_thread.h"
#include "shell/qt/qt_http_client.h"
#include "shell/qt/qt_desktop_services.h"
#include "shell/qt/qt_tray.h"
#include "shell/qt/single_instance.h"
#include "shell/qt/termination_signals.h"
#include "shell/qt/x11_key_grabber.h"

namespace quorvel::shell::qt {
namespace {

// How long a quit waits for the pages to run their pagehide handlers.
constexpr int kPageHideWaitMilliseconds = 800;
// The longest the set-up after the first paint waits for the main window to paint.
constexpr int kFirstPaintWaitMilliseconds = 5000;

QString random_token() {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  return QString::fromLatin1(bytes.toHex());
}

QString to_qt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void apply_definition(BrowserWindow* widget, const WindowDefinition& definition) {
  widget->setWindowTitle(QString::fromStdString(definition.title));
  Qt::WindowFlags flags = Qt::Window;
  if (!definition.decorations) flags |= Qt::FramelessWindowHint;
  if (definition.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (!definition.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  if (!definition.shadow) flags |= Qt::NoDropShadowWindowHint;
  if (!definition.maximizable) flags &= ~Qt::WindowMaximizeButtonHint;
  widget->setWindowFlags(flags);
  if (definition.transparent) {
    widget->setAttribute(Qt::WA_TranslucentBackground);
    widget->page()->setBackgroundColor(Qt::transparent);
  }
  const QSize size(static_cast<int>(std::lround(definition.width)), static_cast<int>(std::lround(definition.height)));
  if (definition.resizable) {
    widget->resize(size);
    if (definition.min_width || definition.min_height) {
      widget->setMinimumSize(static_cast<int>(definition.min_width.value_or(0)),
                             static_cast<int>(definition.min_height.value_or(0)));
    }
  } else {
    widget->setFixedSize(size);
  }
  if (definition.position) {
    const double scale = widget->scale_factor();
    widget->move(static_cast<int>(std::lround(definition.position->x / scale)),
                 static_cast<int>(std::lround(definition.position->y / scale)));
  }
}

void add_document_script(QWebEnginePage* page, const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  // Frames inside a page never get the bridge.
  script.setRunsOnSubFrames(false);
  page->scripts().insert(script);
}

}  // namespace

QtApp::QtApp(const ShellOptions& options)
    : m_options(options),
      m_tray(std::make_unique<QtTray>()),
      m_autostart(facilities::platform_autostart(
          {options.product_name, options.identifier, QCoreApplication::applicationFilePath().toStdString()})),
      m_key_grabber(std::make_unique<X11KeyGrabber>()),
      m_dialogs(std::make_unique<QtDialogs>()),
      m_opener(std::make_unique<QtOpener>()),
      m_deep_links(std::make_unique<facilities::DeepLinkState>(std::string(config::kDeepLinkScheme),
                                                               facilities::process_launch_arguments())) {}

QtApp::~QtApp() {
  {
    std::lock_guard lock(m_windows_mutex);
    for (auto& [label, window] : m_windows) delete window->widget();
    m_windows.clear();
  }
  // The pages are gone, so the profile can go too; ending it writes out the pages' local storage
  // now rather than with the application object, which may never be reached on a forced end.
  delete m_profile.data();
}

void QtApp::begin_ending() {
  if (m_http_client) m_http_client->cancel_all("the application is ending");
}

Result<void> QtApp::initialise() {
  const auto storage = std::filesystem::absolute(m_options.directories.local_data / "webengine");
  const auto cache = std::filesystem::absolute(m_options.directories.cache / "webengine");
  std::error_code error;
  std::filesystem::create_directories(storage, error);
  if (error) return fail("failed to create " + storage.string() + ": " + error.message());
  // One persistent profile for every window, so that all pages share one local storage. Its
  // storage path must be absolute or local storage silently stops working.
  m_profile = new QWebEngineProfile(QStringLiteral("quorvel"), QCoreApplication::instance());
  m_profile->setPersistentStoragePath(to_qt(storage));
  m_profile->setCachePath(to_qt(cache));
  m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  // The pages never show a PDF, a plugin or a spelling mark: none of that machinery is started.
  m_profile->settings()->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  m_profile->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  m_profile->setSpellCheckEnabled(false);
  m_scheme_handler = std::make_unique<AppSchemeHandler>(m_options.content_security_policy);
  m_profile->installUrlSchemeHandler(QByteArray("app"), m_scheme_handler.get());
  m_http_client = std::make_unique<QtHttpClient>();
  // Async commands may wait on the network (a streamed answer can last minutes), so the runner
  // needs more threads than cores.
  QThreadPool::globalInstance()->setMaxThreadCount(32);
  return {};
}

std::shared_ptr<Window> QtApp::window(std::string_view label) {
  std::lock_guard lock(m_windows_mutex);
  const auto found = m_windows.find(label);
  return found == m_windows.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<QtWindow>> QtApp::all_windows() {
  std::lock_guard lock(m_windows_mutex);
  std::vector<std::shared_ptr<QtWindow>> windows;
  for (const auto& [label, window] : m_windows) windows.push_back(window);
  return windows;
}

Result<std::shared_ptr<Window>> QtApp::create_window(const WindowDefinition& definition) {
  return call_on_main_thread([this, &definition] { return create_window_on_main_thread(definition); });
}

Result<std::shared_ptr<Window>> QtApp::create_window_on_main_thread(const WindowDefinition& definition) {
  if (window(definition.label)) return fail("a window labelled " + definition.label + " already exists");
  if (!m_profile) return fail("the web engine profile is not ready");

  const QString origin = QString::fromStdString(m_options.page_origin);
  auto* page = new GuardedPage(m_profile, origin, nullptr);
  const std::string label = definition.label;
  auto* widget = new BrowserWindow(page, [this, label](WindowEvent& event) {
    if (auto target = window(label)) m_options.on_window_event(*this, *target, event);
  });
  page->setParent(widget);
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  apply_definition(widget, definition);

  const QString token = random_token();
  auto* bridge = new Bridge(
      page, token,
      [this, label](const std::string& command, const Json& arguments, std::function<void(Result<Json>)> reply) {
        m_options.on_command(*this, window(label), command, arguments, std::move(reply));
      },
      [this](const std::string& event, const Json& payload) { deliver(std::nullopt, event, payload); }, widget);
  auto* channel = new QWebChannel(widget);
  channel->registerObject(QStringLiteral("quorvelBridge"), bridge);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);

  const QString label_text = QString::fromStdString(label);
  add_document_script(page, "quorvel-globals",
                      QString::fromStdString(m_options.common_page_script + definition.initialization_script));
  add_document_script(page, "quorvel-bridge", Bridge::injected_script(label_text, token));

  auto window_handle = std::make_shared<QtWindow>(label, widget, bridge);
  {
    std::lock_guard lock(m_windows_mutex);
    m_windows.emplace(label, window_handle);
  }
  page->load(QUrl(origin + "/" + QString::fromStdString(definition.page)));
  if (definition.visible) {
    widget->show();
    if (definition.focused) widget->activateWindow();
  }
  return std::shared_ptr<Window>(window_handle);
}

std::vector<Monitor> QtApp::monitors() {
  return call_on_main_thread([] {
    std::vector<Monitor> result;
    for (const QScreen* screen : QGuiApplication::screens()) result.push_back(describe_screen(screen));
    return result;
  });
}

std::optional<Monitor> QtApp::primary_monitor() {
  return call_on_main_thread([]() -> std::optional<Monitor> {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return std::nullopt;
    return describe_screen(screen);
  });
}

void QtApp::deliver(std::optional<std::string> label, const std::string& event, const Json& payload) {
  for (const auto& target : all_windows()) {
    if (label && target->label() != *label) continue;
    if (Bridge* bridge = target->bridge()) bridge->deliver_event(event, payload);
  }
}

Result<void> QtApp::emit(std::string_view event, const Json& payload) {
  return run_on_main_thread([this, event = std::string(event), payload] { deliver(std::nullopt, event, payload); });
}

Result<void> QtApp::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  return run_on_main_thread([this, label = std::string(label), event = std::string(event), payload] {
    deliver(label, event, payload);
  });
}

Result<void> QtApp::run_on_main_thread(std::function<void()> task) {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr || QCoreApplication::closingDown() || main_thread_calls_refused()) {
    return fail("the event loop is not running");
  }
  if (!QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection)) {
    return fail("failed to queue a task on the main thread");
  }
  return {};
}

void QtApp::spawn_async(std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); }

void QtApp::restart() {
  const auto folder = running_executable_dir();
  const auto root = folder ? commands::updater::install_root_of(*folder) : std::nullopt;
  // An installed program restarts into the current version, which an update may have changed.
  if (root) {
    m_restart_program = *root / "current" / "quorvel";
  } else {
    std::error_code error;
    const auto running = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) m_restart_program = running;
  }
  exit(0);
}

void QtApp::exit(int code) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), [this, code] { end_after_pages_hide(code); },
                            Qt::QueuedConnection);
}

void QtApp::end_after_pages_hide(int code) {
  // The pages never see an unload when the application ends: each gets the pagehide a browser
  // would give, so that what a page writes on its way out (the record of a clean close) is
  // written. The loop ends once every page has run it, or after a short wait for a busy one.
  struct Ending {
    int code = 0;
    int waiting = 0;
    bool ended = false;
    void end() {
      if (ended) return;
      ended = true;
      QCoreApplication::exit(code);
    }
  };
  auto ending = std::make_shared<Ending>();
  ending->code = code;
  const auto windows = all_windows();
  for (const auto& window : windows) {
    BrowserWindow* widget = window->widget();
    if (widget == nullptr || widget->page() == nullptr) continue;
    ++ending->waiting;
    widget->page()->runJavaScript(
        QStringLiteral("window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));"),
        QWebEngineScript::MainWorld, [ending](const QVariant&) {
          if (--ending->waiting == 0) ending->end();
        });
  }
  if (ending->waiting == 0) {
    ending->end();
    return;
  }
  QTimer::singleShot(kPageHideWaitMilliseconds, QCoreApplication::instance(), [ending] { ending->end(); });
}

Result<std::filesystem::path> QtApp::local_data_dir() const { return m_options.directories.local_data; }
Result<std::filesystem::path> QtApp::cache_dir() const { return m_options.directories.cache; }
Result<std::filesystem::path> QtApp::log_dir() const { return m_options.directories.logs; }
std::optional<std::filesystem::path> QtApp::executable_dir() const { return running_executable_dir(); }
HttpClient* QtApp::http_client() { return m_http_client.get(); }
Tray* QtApp::tray() { return m_tray.get(); }
Autostart* QtApp::autostart() { return m_autostart.get(); }
KeyGrabber* QtApp::key_grabber() { return m_key_grabber.get(); }
Dialogs* QtApp::dialogs() { return m_dialogs.get(); }
Opener* QtApp::opener() { return m_opener.get(); }
DeepLinks* QtApp::deep_links() { return m_deep_links.get(); }

void QtApp::register_deep_link_scheme() {
#if !defined(__APPLE__)
  const facilities::SchemeHandler handler{std::string(config::kDeepLinkScheme), m_options.product_name,
                                          m_options.identifier, QCoreApplication::applicationFilePath().toStdString()};
  if (const auto registered = facilities::register_scheme_handler(handler); !registered) {
    helpers::logging::error(helpers::logging::kLibTarget,
                            "[deep-link] registering the link scheme failed: " + registered.error());
  }
#endif
}

void QtApp::receive_second_launch(const std::vector<std::string>& arguments) {
  const std::vector<std::string> links = m_deep_links->receive(arguments);
  if (!links.empty()) deliver(std::nullopt, std::string(facilities::kDeepLinkEvent), Json(links));
}

namespace {

// Runs `finish` on a thread of its own while this (the main) thread keeps handling events, so that
// threads waiting for a window call on the main thread are answered and can end; returns when
// `finish` has returned.
void finish_on_main_thread_answering(App& app, const std::function<void(App&)>& finish) {
  std::atomic<bool> finished = false;
  std::thread finisher([&] {
    finish(app);
    finished = true;
    // Wakes the wait for events below.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  finisher.join();
}

// Replaces this process with `program`; answers only when that failed.
Result<void> exec_program(const std::filesystem::path& program) {
  helpers::logging::flush();
  static char program_name[] = "quorvel";
  char* const arguments[] = {program_name, nullptr};
  ::execv(program.c_str(), arguments);
  return fail("failed to restart into " + program.string() + ": " + std::strerror(errno));
}

// How long the end of the loop waits for async commands that are still running. They have been
// told to stop (their network requests fail, their calls to the main thread are answered or
// refused), so they normally end at once; one stuck elsewhere must not keep the process alive.
constexpr int kAsyncRunnerDrainMilliseconds = 2000;

// Waits for the async runner's tasks while the main thread keeps answering their calls; answers
// whether all of them ended in time.
bool drain_async_runner() {
  QThreadPool* runner = QThreadPool::globalInstance();
  QElapsedTimer waited;
  waited.start();
  while (!runner->waitForDone(10)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (waited.elapsed() > kAsyncRunnerDrainMilliseconds) return false;
  }
  return true;
}

// The event loop and everything built for it; when the loop ends for a restart, `restart_into`
// names the program to start in this process once all of it is torn down.
Result<int> run_event_loop(ShellOptions& options, std::optional<std::filesystem::path>& restart_into) {
  static int argc = 1;
  static char program_name[] = "quorvel";
  static char* argv[] = {program_name, nullptr};
  add_engine_flags();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromStdString(options.product_name));
  // Hidden windows keep the application alive; only an explicit quit ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  std::error_code error;
  std::filesystem::create_directories(options.directories.local_data, error);
  if (error) return fail("failed to create " + options.directories.local_data.string() + ": " + error.message());

  auto app = std::make_unique<QtApp>(options);
  const QString instance_name =
      "quorvel-" + QString::number(qHash(to_qt(std::filesystem::absolute(options.directories.local_data))), 16);
  auto instance = std::make_unique<SingleInstance>(to_qt(options.directories.local_data / "instance.lock"),
                                                   instance_name, [&](const std::vector<std::string>& arguments) {
                                                     app->receive_second_launch(arguments);
                                                     options.on_second_instance(*app);
                                                   });
  if (instance->claim(facilities::process_launch_arguments()) == SingleInstance::Role::Second) return 0;
  // A session ending or a service manager stopping the app quits it like the tray's quit does.
  const TerminationSignals termination([&app](int signal_number) {
    helpers::logging::info(helpers::logging::kLibTarget, "[lib] ending on signal " + std::to_string(signal_number));
    app->exit(0);
  });
  install_bundle_icons();
  app->register_deep_link_scheme();

  if (auto ready = app->initialise(); !ready) return ready.take_error();
  auto main = app->create_window(options.main_window);
  if (!main) return main.take_error();
  if (auto setup = options.on_setup(*app); !setup) helpers::logging::fatal(setup.error());
  if (options.after_first_paint) {
    const auto main_window = std::static_pointer_cast<QtWindow>(main.value());
    QWebEnginePage* main_page = main_window->widget()->page();
    new FirstPaintWatch(
        main_page,
        [&options, &app] {
          if (auto rest = options.after_first_paint(*app); !rest) helpers::logging::fatal(rest.error());
        },
        kFirstPaintWaitMilliseconds, main_page);
  }
  const int code = QApplication::exec();

  // Nothing may now wait on the loop: requests fail, the window work ends with the main thread
  // still answering it, then calls to the main thread are refused and the async runner drains.
  app->begin_ending();
  if (options.on_loop_end) finish_on_main_thread_answering(*app, options.on_loop_end);
  refuse_main_thread_calls();
  const bool drained = drain_async_runner();
  restart_into = app->restart_program();
  // The instance lock goes first: a restarted program takes this process's id and must find it free.
  instance.reset();
  app.reset();
  if (!drained) {
    // The application object would wait for the stuck task without end. Everything worth keeping
    // (local storage, logs) has been written out above.
    helpers::logging::error(helpers::logging::kLibTarget,
                            "[lib] async commands still running at exit; ending without them");
    if (restart_into) {
      const Result<void> restarted = exec_program(*restart_into);
      helpers::logging::error(helpers::logging::kLibTarget, "[lib] " + restarted.error());
    }
    helpers::logging::flush();
    std::_Exit(code);
  }
  return code;
}

}  // namespace

Result<int> run_shell(ShellOptions options) {
  register_app_scheme();
  std::optional<std::filesystem::path> restart_into;
  const Result<int> ended = run_event_loop(options, restart_into);
  if (!ended || !restart_into) return ended;
  // The lock file and the instance socket are gone with the loop, so the new program starts as the
  // first instance; it takes over this process.
  return exec_program(*restart_into).take_error();
}

}  // namespace quorvel::shell::qt
