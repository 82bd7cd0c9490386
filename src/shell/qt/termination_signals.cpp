#include "shell/qt/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace quorvel::shell::qt {
namespace {

constexpr std::array kTerminationSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may only do what is async-signal-safe: it writes the signal's number to a pipe the
// event loop watches, and gives the next one of its kind the default action.
volatile std::sig_atomic_t write_end = -1;

// Async-signal-safe, as the handler needs.
void restore_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
}

void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  const auto byte = static_cast<unsigned char>(signal_number);
  if (write_end >= 0) [[maybe_unused]] const ssize_t ignored = ::write(write_end, &byte, 1);
  restore_default_action(signal_number);
  errno = saved_errno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal, QObject* parent)
    : QObject(parent), m_on_signal(std::move(on_signal)) {
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the default actions stay
  m_read_end = ends[0];
  write_end = ends[1];
  m_notifier = new QSocketNotifier(m_read_end, QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::receive);
  struct sigaction action {};
  action.sa_handler = on_termination_signal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal_number : kTerminationSignals) {
    // A signal the starter ignores stays ignored (nohup, a shell's background job and Ctrl+C).
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    if (::sigaction(signal_number, &action, nullptr) == 0) m_handled.push_back(signal_number);
  }
}

TerminationSignals::~TerminationSignals() {
  if (m_read_end < 0) return;
  for (const int signal_number : m_handled) restore_default_action(signal_number);
  const int writer = write_end;
  write_end = -1;
  ::close(writer);
  ::close(m_read_end);
}

void TerminationSignals::receive() {
  unsigned char byte = 0;
  while (::read(m_read_end, &byte, 1) == 1) m_on_signal(byte);
}

}  // namespace quorvel::shell::qt
