#include "shell/qt/single_instance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace quorvel::shell::qt {
namespace {

constexpr int kNotifyAttempts = 20;
constexpr int kNotifyRetryMilliseconds = 100;
// A launch message larger than this, or not complete in time, is dropped.
constexpr qint64 kLaunchMessageLimit = 1 << 20;
constexpr int kLaunchMessageMilliseconds = 3000;

QByteArray launch_message(const std::vector<std::string>& arguments) {
  QJsonArray list;
  for (const std::string& argument : arguments) list.append(QString::fromStdString(argument));
  const QJsonObject message{{"arguments", list}, {"cwd", QDir::currentPath()}};
  return QJsonDocument(message).toJson(QJsonDocument::Compact) + "\n";
}

std::vector<std::string> launch_arguments(const QByteArray& line) {
  std::vector<std::string> arguments;
  const QJsonValue list = QJsonDocument::fromJson(line.trimmed()).object().value("arguments");
  for (const QJsonValue& argument : list.toArray()) {
    if (argument.isString()) arguments.push_back(argument.toString().toStdString());
  }
  return arguments;
}

}  // namespace

SingleInstance::SingleInstance(const QString& lock_path, const QString& server_name, SecondLaunch on_second_launch)
    : m_lock(lock_path), m_server_name(server_name), m_on_second_launch(std::move(on_second_launch)) {
  // Never treat a live holder's lock as stale by age; a dead holder's lock is detected by its pid.
  m_lock.setStaleLockTime(0);
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& arguments) {
  if (m_lock.tryLock(0)) {
    listen();
    return Role::First;
  }
  notify_running_instance(arguments);
  return Role::Second;
}

void SingleInstance::listen() {
  // A socket file left by a crashed instance would make listen() fail.
  QLocalServer::removeServer(m_server_name);
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
      // One launch per connection: its message ends with a line feed or when the sender hangs up.
      auto delivered = std::make_shared<bool>(false);
      auto deliver = [this, connection, delivered] {
        if (*delivered) return;
        *delivered = true;
        const QByteArray message = connection->readAll();
        connection->disconnectFromServer();
        connection->deleteLater();
        m_on_second_launch(launch_arguments(message));
      };
      connect(connection, &QLocalSocket::readyRead, this, [connection, deliver] {
        if (connection->bytesAvailable() > kLaunchMessageLimit ||
            connection->peek(kLaunchMessageLimit).contains('\n')) {
          deliver();
        }
      });
      connect(connection, &QLocalSocket::disconnected, this, deliver);
      QTimer::singleShot(kLaunchMessageMilliseconds, connection, deliver);
    }
  });
  m_server->listen(m_server_name);
}

bool SingleInstance::notify_running_instance(const std::vector<std::string>& arguments) {
  // The first instance may still be starting; give it a moment to listen.
  for (int attempt = 0; attempt < kNotifyAttempts; ++attempt) {
    QLocalSocket socket;
    socket.connectToServer(m_server_name);
    if (socket.waitForConnected(500)) {
      socket.write(launch_message(arguments));
      socket.waitForBytesWritten(500);
      socket.disconnectFromServer();
      return true;
    }
    QThread::msleep(kNotifyRetryMilliseconds);
  }
  return false;
}

}  // namespace quorvel::shell::qt
