#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>

namespace quorvel::shell::qt {

// One running instance per user profile. The first instance holds a lock file and listens on a
// local socket; a later one finds the lock held, tells the first through the socket and quits.
// A lock left by a crashed instance is stale (its process is gone) and is taken over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  enum class Role { First, Second };

  SingleInstance(const QString& lock_path, const QString& server_name, std::function<void()> on_second_launch);

  // Takes the lock or, when another instance holds it, notifies that instance.
  Role claim();

 private:
  void listen();
  bool notify_running_instance();

  QLockFile m_lock;
  QString m_server_name;
  std::function<void()> m_on_second_launch;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace quorvel::shell::qt
