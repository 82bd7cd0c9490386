#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <functional>

#include "shell/shell.h"

namespace quorvel::shell::qt {

class GuardedPage;

// The object each window's page talks to over the web channel. Calls must carry the window's
// secret token, which only the script injected into our own main frame knows, and must come
// while the main frame shows one of our own pages; anything else is dropped.
class Bridge : public QObject {
  Q_OBJECT

 public:
  using InvokeHandler = std::function<void(const std::string& command, const Json& arguments,
                                           std::function<void(Result<Json>)> reply)>;
  using EmitHandler = std::function<void(const std::string& event, const Json& payload)>;

  Bridge(GuardedPage* page, QString token, InvokeHandler on_invoke, EmitHandler on_emit, QObject* parent);

  // Delivers a native event to this page.
  void deliver_event(const std::string& event, const Json& payload);

  // The script that gives the page window.__QUORVEL__.
  static QString injected_script(const QString& label, const QString& token);

 public Q_SLOTS:
  void invoke(const QString& token, int call_id, const QString& command, const QJsonValue& arguments_value);
  void emitEvent(const QString& token, const QString& event, const QJsonValue& payload);

 Q_SIGNALS:
  void resolved(int call_id, bool ok, const QString& result_json);
  void nativeEvent(const QString& event, const QString& payload_json);

 private:
  bool accepts(const QString& token) const;

  GuardedPage* m_page;
  QString m_token;
  InvokeHandler m_on_invoke;
  EmitHandler m_on_emit;
};

}  // namespace quorvel::shell::qt
