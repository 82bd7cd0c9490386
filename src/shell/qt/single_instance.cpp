#include "shell/qt/single_instance.h"

#include <QLocalSocket>
#include <QThread>

namespace quorvel::shell::qt {
namespace {

constexpr int kNotifyAttempts = 20;
constexpr int kNotifyRetryMilliseconds = 100;

}  // namespace

SingleInstance::SingleInstance(const QString& lock_path, const QString& server_name,
                               std::function<void()> on_second_launch)
    : m_lock(lock_path), m_server_name(server_name), m_on_second_launch(std::move(on_second_launch)) {
  // Never treat a live holder's lock as stale by age; a dead holder's lock is detected by its pid.
  m_lock.setStaleLockTime(0);
}

SingleInstance::Role SingleInstance::claim() {
  if (m_lock.tryLock(0)) {
    listen();
    return Role::First;
  }
  notify_running_instance();
  return Role::Second;
}

void SingleInstance::listen() {
  // A socket file left by a crashed instance would make listen() fail.
  QLocalServer::removeServer(m_server_name);
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
      connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
      connection->disconnectFromServer();
      m_on_second_launch();
    }
  });
  m_server->listen(m_server_name);
}

bool SingleInstance::notify_running_instance() {
  // The first instance may still be starting; give it a moment to listen.
  for (int attempt = 0; attempt < kNotifyAttempts; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(m_server_name);
    if (socket.waitForConnected(500)) {
      socket.write("show\n");
      socket.waitForBytesWritten(500);
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(kNotifyRetryMilliseconds);
  }
  return false;
}

}  // namespace quorvel::shell::qt
