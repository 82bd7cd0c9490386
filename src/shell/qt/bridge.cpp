#include "shell/qt/bridge.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QVariant>
#include <limits>
#include <string>

#include "shell/qt/guarded_page.h"

namespace quorvel::shell::qt {
namespace {

QString to_qt(const Json& value) {
  return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// What toInteger answers for a number that is not whole.
constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();

// Keys, ids and times are ASCII: their UTF-16 units become the bytes themselves, short texts
// without an allocation; anything else goes through Qt's UTF-8 conversion.
std::string to_std(const QString& text) {
  std::string bytes(static_cast<std::size_t>(text.size()), '\0');
  const QChar* units = text.constData();
  for (qsizetype index = 0; index < text.size(); ++index) {
    const char16_t unit = units[index].unicode();
    if (unit >= 0x80) return text.toStdString();
    bytes[static_cast<std::size_t>(index)] = static_cast<char>(unit);
  }
  return bytes;
}

// A call's arguments or an event's payload as the web channel hands them over. They cross as a
// JSON value rather than as text of their own: text inside the channel's message is escaped,
// carried and unescaped again and then parsed here, which for a list of thousands of to-dos costs
// more than the channel's own reading of the value. Whole numbers stay integers; others are
// doubles, as the JSON reader gives.
Json from_qt(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool();
    case QJsonValue::Double: {
      const qint64 whole = value.toInteger(kNotWhole);
      if (whole != kNotWhole) return static_cast<int64_t>(whole);
      return value.toDouble();
    }
    case QJsonValue::String:
      return to_std(value.toString());
    case QJsonValue::Array: {
      Json list = Json::array();
      const QJsonArray array = value.toArray();
      list.get_ref<Json::array_t&>().reserve(array.size());
      for (const QJsonValue& element : array) list.push_back(from_qt(element));
      return list;
    }
    case QJsonValue::Object: {
      Json object = Json::object();
      const QJsonObject fields = value.toObject();
      for (auto field = fields.begin(); field != fields.end(); ++field)
        object[to_std(field.key())] = from_qt(field.value());
      return object;
    }
    default:
      return nullptr;
  }
}

// The page side of the bridge. `QWebChannel` stays local to this function, so only
// window.__QUORVEL__ is visible to the page.
constexpr const char* kBootstrap = R"JS(
  const pending = new Map();
  const listeners = new Map();
  let nextCallId = 1;
  // Once connected, events go out at once instead of a turn later: a window announcing a change
  // reaches the others before its own listeners start their work. Events emitted before that
  // still wait their turn, and the ones after wait behind them, so the order is kept.
  let connected = null;
  let waitingEmits = 0;
  const nativeBridge = new Promise((resolve) => {
    const connect = () => {
      if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 5); return; }
      new QWebChannel(qt.webChannelTransport, (channel) => {
        const native = channel.objects.quorvelBridge;
        native.resolved.connect((callId, ok, text) => {
          const call = pending.get(callId);
          if (!call) return;
          pending.delete(callId);
          const value = text === '' ? null : JSON.parse(text);
          if (ok) call.resolve(value); else call.reject(value);
        });
        native.nativeEvent.connect((event, text) => {
          const handlers = listeners.get(event);
          if (!handlers) return;
          const payload = JSON.parse(text);
          for (const handler of [...handlers]) {
            try { handler({ event, payload }); } catch (error) { console.error(error); }
          }
        });
        connected = native;
        resolve(native);
      });
    };
    connect();
  });
  const api = Object.freeze({
    label,
    invoke(command, args) {
      return nativeBridge.then((native) => new Promise((resolve, reject) => {
        const callId = nextCallId++;
        pending.set(callId, { resolve, reject });
        native.invoke(token, callId, String(command), args === undefined ? {} : args);
      }));
    },
    listen(event, handler) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const entry = (message) => handler(message);
      listeners.get(name).add(entry);
      return Promise.resolve(() => { listeners.get(name)?.delete(entry); });
    },
    emit(event, payload) {
      const send = (native) => native.emitEvent(token, String(event), payload === undefined ? null : payload);
      if (connected && waitingEmits === 0) {
        try { send(connected); } catch (error) { return Promise.reject(error); }
        return Promise.resolve();
      }
      waitingEmits += 1;
      return nativeBridge.then((native) => {
        waitingEmits -= 1;
        send(native);
      });
    },
  });
  Object.defineProperty(window, '__QUORVEL__', { value: api, enumerable: false, configurable: false, writable: false });
)JS";

}  // namespace

Bridge::Bridge(GuardedPage* page, QString token, InvokeHandler on_invoke, EmitHandler on_emit, QObject* parent)
    : QObject(parent),
      m_page(page),
      m_token(std::move(token)),
      m_on_invoke(std::move(on_invoke)),
      m_on_emit(std::move(on_emit)) {}

QString Bridge::injected_script(const QString& label, const QString& token) {
  QFile channel_script(":/qtwebchannel/qwebchannel.js");
  channel_script.open(QIODevice::ReadOnly);
  const QString quoted_label = QJsonDocument::fromVariant(QVariantList{label}).toJson(QJsonDocument::Compact);
  const QString quoted_token = QJsonDocument::fromVariant(QVariantList{token}).toJson(QJsonDocument::Compact);
  return "(function () {\n'use strict';\nconst [label] = " + quoted_label + ";\nconst [token] = " + quoted_token +
         ";\n" + QString::fromUtf8(channel_script.readAll()) + "\n" + kBootstrap + "\n})();\n";
}

bool Bridge::accepts(const QString& token) const { return token == m_token && m_page->is_app_url(m_page->url()); }

void Bridge::invoke(const QString& token, int call_id, const QString& command, const QJsonValue& arguments_value) {
  if (!accepts(token)) return;
  Json arguments = from_qt(arguments_value);
  QPointer<Bridge> self(this);
  m_on_invoke(command.toStdString(), arguments, [self, call_id](Result<Json> result) {
    // Async commands answer from the runner's thread; the answer goes back on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, call_id, ok = result.ok(),
         text = result.ok() ? to_qt(result.value()) : to_qt(Json(result.error()))] {
          if (self) Q_EMIT self->resolved(call_id, ok, text);
        },
        Qt::QueuedConnection);
  });
}

void Bridge::emitEvent(const QString& token, const QString& event, const QJsonValue& payload) {
  if (!accepts(token)) return;
  m_on_emit(event.toStdString(), from_qt(payload));
}

void Bridge::deliver_event(const std::string& event, const Json& payload) {
  Q_EMIT nativeEvent(QString::fromStdString(event), to_qt(payload));
}

}  // namespace quorvel::shell::qt
