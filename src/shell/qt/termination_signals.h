#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <vector>

namespace quorvel::shell::qt {

// Ends the application through its own quit on SIGTERM, SIGINT and SIGHUP (a session ending, a
// service manager stopping it, a terminal closing): the default action ends the process on the
// spot, and what the pages wrote to local storage in the last seconds, not yet written out by the
// engine, would be lost. A second signal while the quit runs ends the process as before; a signal
// the starter set to be ignored stays ignored.
class TerminationSignals : public QObject {
 public:
  // `on_signal` runs on the thread that owns this object, with the signal's number.
  explicit TerminationSignals(std::function<void(int)> on_signal, QObject* parent = nullptr);
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void receive();

  std::function<void(int)> m_on_signal;
  int m_read_end = -1;
  std::vector<int> m_handled;
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quorvel::shell::qt
