#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::shell::qt {

// One running instance per user profile. The first instance holds a lock file and listens on a
// local socket; a later one finds the lock held, hands its arguments to the first through the
// socket (one line of JSON: {"arguments": [...], "cwd": "..."}) and quits. A lock left by a
// crashed instance is stale (its process is gone) and is taken over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role { First, Second };

  using SecondLaunch = std::function<void(const std::vector<std::string>& arguments)>;

  SingleInstance(const QString& lock_path, const QString& server_name, SecondLaunch on_second_launch);

  // Takes the lock or, when another instance holds it, hands `arguments` to that instance.
  Role claim(const std::vector<std::string>& arguments);

 private:
  void listen();
  bool notify_running_instance(const std::vector<std::string>& arguments);

  QLockFile m_lock;
  QString m_server_name;
  SecondLaunch m_on_second_launch;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace quorvel::shell::qt
