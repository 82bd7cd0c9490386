/*
 * Reads and writes the reminder records as JSON. ObjectReader checks one object key by key and
 * keeps the first error. FieldReader adapts it to the shared field lists, which read_record walks
 * to fill a default-built record. The same lists drive FieldWriter over PrettyJsonWriter for the
 * state file, so reading and writing share one key set and order. The page-facing
 * TaskReminderPayload has its own camelCase reader and an ObjectWriter-based to_json, and
 * is_active and is_open decide which to-dos and subtasks still count.
 */
#include "commands/reminder/records.h"

#include <limits>

#include "commands/arguments.h"
#include "helpers/pretty_json_writer.h"

namespace quorvel::commands::reminder {
namespace {

Error invalid_type(const Json& found, std::string_view expected) {
  return fail("invalid type: " + describe_json_value(found) + ", expected " + std::string(expected));
}

// Reads the known keys of one JSON object; the first failure sticks and later reads do nothing.
class ObjectReader {
 public:
  // When the value is not an object, the error is set and m_object stays null. find returns before
  // touching m_object whenever an error is set, so no later read dereferences it.
  ObjectReader(const Json& value, std::string_view record) {
    if (!value.is_object())
      m_error = invalid_type(value, "struct " + std::string(record));
    else
      m_object = &value;
  }

  // A key is optional unless `required` is set. An absent optional key leaves target unchanged,
  // which in a fresh record is its default.
  void text(const char* key, std::string& target, bool required = false) {
    if (const Json* found = find(key, required)) {
      if (found->is_string())
        target = found->get<std::string>();
      else
        m_error = invalid_type(*found, "a string");
    }
  }

  void optional_text(const char* key, std::optional<std::string>& target) {
    // A present null counts as absent and leaves the optional empty. The nested text call repeats
    // the lookup and does the type check. On a wrong type it still assigns an empty string, but
    // finish then returns the error and the record is dropped.
    if (const Json* found = find(key, false); found != nullptr && !found->is_null()) {
      std::string value;
      text(key, value);
      target = std::move(value);
    }
  }

  void boolean(const char* key, bool& target) {
    if (const Json* found = find(key, false)) {
      if (found->is_boolean())
        target = found->get<bool>();
      else
        m_error = invalid_type(*found, "a boolean");
    }
  }

  void seconds(const char* key, int64_t& target, bool required = false) {
    if (const Json* found = find(key, required)) {
      if (auto value = read_seconds(*found))
        target = value.value();
      else
        m_error = value.take_error();
    }
  }

  // As with optional_text, null leaves the optional empty and a non-integer fails through seconds.
  void optional_seconds(const char* key, std::optional<int64_t>& target) {
    if (const Json* found = find(key, false); found != nullptr && !found->is_null()) {
      int64_t value = 0;
      seconds(key, value);
      target = value;
    }
  }

  template <class Record, class Read>
  void optional_record(const char* key, std::optional<Record>& target, Read read) {
    if (const Json* found = find(key, false); found != nullptr && !found->is_null()) {
      // The nested reader's error becomes this reader's, so the first failing field anywhere in
      // the tree is the one reported.
      if (auto value = read(*found))
        target = std::move(value).value();
      else
        m_error = value.take_error();
    }
  }

  template <class Record, class Read>
  void list(const char* key, std::vector<Record>& target, Read read) {
    if (const Json* found = find(key, false)) {
      // An absent list leaves target unchanged. A present value must be an array, and one bad
      // element fails the whole list.
      if (auto value = read_list<Record>(*found, read))
        target = std::move(value).value();
      else
        m_error = value.take_error();
    }
  }

  template <class Record>
  Result<Record> finish(Record record) const {
    // The record is returned only when no read failed; otherwise its partly filled contents are
    // discarded.
    if (m_error) return *m_error;
    return record;
  }

  template <class Record, class Read>
  static Result<std::vector<Record>> read_list(const Json& value, Read read) {
    // Only the first failing element's error comes back; the records read before it are dropped
    // with the vector.
    if (!value.is_array()) return invalid_type(value, "a sequence");
    std::vector<Record> records;
    records.reserve(value.size());
    for (const Json& element : value) {
      auto record = read(element);
      if (!record) return record.take_error();
      records.push_back(std::move(record).value());
    }
    return records;
  }

 private:
  const Json* find(const char* key, bool required) {
    // Once an error is set, every later lookup answers nullptr, which makes each remaining read do
    // nothing.
    if (m_error) return nullptr;
    const auto found = m_object->find(key);
    if (found != m_object->end()) return &*found;
    if (required) m_error = fail("missing field `" + std::string(key) + "`");
    return nullptr;
  }

  // Whole seconds as a signed 64-bit number: negative values are fine, fractions and larger
  // numbers are not.
  static Result<int64_t> read_seconds(const Json& value) {
    // The unsigned test comes first because parsed non-negative integers are held as unsigned, and
    // get<int64_t> on one above the int64 maximum would not keep its value. Examples: 42 gives 42,
    // and -5 fails this test and is read as signed below. 9223372036854775808 gives the invalid
    // value error, and 1.5 gives invalid type.
    if (value.is_number_unsigned()) {
      const auto number = value.get<uint64_t>();
      if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return fail("invalid value: integer `" + std::to_string(number) + "`, expected i64");
      }
      return static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<int64_t>();
    return invalid_type(value, "i64");
  }

  const Json* m_object = nullptr;
  std::optional<Error> m_error;
};

// The keys of each record, in the order the page and the state file use: the one list that both
// the reader and the state file's writer walk.
template <class Fields, class Reminder>
void reminder_fields(Fields& fields, Reminder& reminder) {
  // The Fields type decides the direction: FieldReader fills a mutable record and FieldWriter
  // emits a const one. A key added here therefore changes both the reader and the state file.
  fields.field("method", reminder.method);
  fields.field("remind_at", reminder.remind_at);
}

template <class Fields, class Subtask>
void subtask_fields(Fields& fields, Subtask& subtask) {
  fields.field("completed", subtask.completed);
  fields.field("completed_at", subtask.completed_at);
  fields.field("deleted_at", subtask.deleted_at);
}

template <class Fields, class Todo>
void todo_fields(Fields& fields, Todo& todo) {
  // id and name are not required, so a to-do without them reads with empty strings.
  fields.field("id", todo.id);
  fields.field("name", todo.name);
  fields.field("display_status", todo.display_status);
  fields.field("priority", todo.priority);
  fields.field("completed", todo.completed);
  fields.field("completed_at", todo.completed_at);
  fields.field("deleted_at", todo.deleted_at);
  fields.field("start_at", todo.start_at);
  fields.field("due_at", todo.due_at);
  fields.field("reminder", todo.reminder);
  fields.field("subtasks", todo.subtasks);
}

// Declared ahead because FieldReader names them in its overloads before their definitions below.
Result<NativeTodoReminder> read_native_todo_reminder(const Json& value);
Result<NativeTodoSubtask> read_native_todo_subtask(const Json& value);

// Reads each field with the reader by its type.
class FieldReader {
 public:
  explicit FieldReader(ObjectReader& reader) : m_reader(reader) {}

  // Each key is routed by its field's type. There is no overload for a plain int64_t, so a field
  // list using one would not compile with this reader.
  void field(const char* key, std::string& target) { m_reader.text(key, target); }
  void field(const char* key, std::optional<std::string>& target) { m_reader.optional_text(key, target); }
  void field(const char* key, bool& target) { m_reader.boolean(key, target); }
  void field(const char* key, std::optional<int64_t>& target) { m_reader.optional_seconds(key, target); }
  void field(const char* key, std::optional<NativeTodoReminder>& target) {
    m_reader.optional_record(key, target, read_native_todo_reminder);
  }
  void field(const char* key, std::vector<NativeTodoSubtask>& target) {
    m_reader.list(key, target, read_native_todo_subtask);
  }

 private:
  ObjectReader& m_reader;
};

template <class Record, class Walk>
Result<Record> read_record(const Json& value, std::string_view name, Walk walk) {
  ObjectReader reader(value, name);
  FieldReader fields(reader);
  // Default construction gives every absent key its default value before the walk.
  Record record;
  walk(fields, record);
  return reader.finish(std::move(record));
}

Result<NativeTodoReminder> read_native_todo_reminder(const Json& value) {
  return read_record<NativeTodoReminder>(value, "NativeTodoReminder",
                                         [](auto& fields, auto& reminder) { reminder_fields(fields, reminder); });
}

Result<NativeTodoSubtask> read_native_todo_subtask(const Json& value) {
  return read_record<NativeTodoSubtask>(value, "NativeTodoSubtask",
                                        [](auto& fields, auto& subtask) { subtask_fields(fields, subtask); });
}

Result<std::string> read_string(const Json& value) {
  // Reads each element of triggered_ids.
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

}  // namespace

Result<NativeCachedTodo> read_native_cached_todo(const Json& value) {
  return read_record<NativeCachedTodo>(value, "NativeCachedTodo",
                                       [](auto& fields, auto& todo) { todo_fields(fields, todo); });
}

Result<std::vector<NativeCachedTodo>> read_native_cached_todos(const Json& value) {
  return ObjectReader::read_list<NativeCachedTodo>(value, read_native_cached_todo);
}

Result<TaskReminderPayload> read_task_reminder_payload(const Json& value) {
  ObjectReader reader(value, "TaskReminderPayload");
  TaskReminderPayload payload;
  // Unlike the to-do fields, every payload key is required, and the keys are camelCase. A payload
  // without triggerAt fails with "missing field `triggerAt`".
  reader.text("id", payload.id, true);
  reader.text("todoId", payload.todo_id, true);
  reader.text("kind", payload.kind, true);
  reader.text("label", payload.label, true);
  reader.text("time", payload.time, true);
  reader.text("title", payload.title, true);
  reader.text("priority", payload.priority, true);
  reader.text("priorityLabel", payload.priority_label, true);
  reader.text("advice", payload.advice, true);
  reader.seconds("triggerAt", payload.trigger_at, true);
  return reader.finish(std::move(payload));
}

Result<ReminderSchedulerPersisted> read_reminder_scheduler_persisted(const Json& value) {
  ObjectReader reader(value, "ReminderSchedulerPersisted");
  ReminderSchedulerPersisted state;
  // Each list is optional and an absent one stays empty, so `{}` reads as an empty state.
  reader.list("todos", state.todos, read_native_cached_todo);
  reader.list("triggered_ids", state.triggered_ids, read_string);
  reader.list("snoozed_reminders", state.snoozed_reminders, read_task_reminder_payload);
  reader.list("active_reminders", state.active_reminders, read_task_reminder_payload);
  return reader.finish(std::move(state));
}

namespace {

// Builds a JSON object field by field in the order given, without the copy of every value that the
// brace-list constructor makes through its temporary list.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::size_t fields) : m_object(Json::object()) {
    // ordered_json's object_t is vector-backed, so reserving the slots up front avoids regrowth
    // while fields are added.
    m_object.get_ref<Json::object_t&>().reserve(fields);
  }

  template <class Value>
  ObjectWriter& add(const char* key, Value&& value) {
    // The keys are distinct by construction: the map's search for an existing one is skipped.
    auto& fields = m_object.get_ref<Json::object_t&>();
    // Calling the underlying container's emplace_back keeps insertion order and skips the lookup,
    // so a repeated key would produce two entries.
    fields.Json::object_t::Container::emplace_back(key, std::forward<Value>(value));
    return *this;
  }

  Json take() { return std::move(m_object); }

 private:
  Json m_object;
};

}  // namespace

Json to_json(const TaskReminderPayload& payload) {
  // The count passed matches the ten add calls below, so adding a field means raising it.
  return ObjectWriter(10)
      .add("id", payload.id)
      .add("todoId", payload.todo_id)
      .add("kind", payload.kind)
      .add("label", payload.label)
      .add("time", payload.time)
      .add("title", payload.title)
      .add("priority", payload.priority)
      .add("priorityLabel", payload.priority_label)
      .add("advice", payload.advice)
      .add("triggerAt", payload.trigger_at)
      .take();
}

Json to_json(const std::vector<TaskReminderPayload>& payloads) {
  Json list = Json::array();
  // An empty vector gives an empty array, not null.
  for (const TaskReminderPayload& payload : payloads) list.push_back(to_json(payload));
  return list;
}

namespace {

// Writes each field by its type; the nested records as objects of their own fields.
class FieldWriter {
 public:
  explicit FieldWriter(helpers::PrettyJsonWriter& writer) : m_writer(writer) {}

  template <class Value>
  void field(const char* key, const Value& value) {
    // The overloads below are non-templates, so they win over this one for the reminder and the
    // subtask list. Every other field goes straight to PrettyJsonWriter::field.
    m_writer.field(key, value);
  }
  void field(const char* key, const std::optional<NativeTodoReminder>& reminder) {
    m_writer.key(key);
    // A missing reminder is written as null so the key is always present.
    if (reminder)
      object([&](FieldWriter& fields) { reminder_fields(fields, *reminder); });
    else
      m_writer.value(nullptr);
  }
  void field(const char* key, const std::vector<NativeTodoSubtask>& subtasks) {
    m_writer.key(key);
    m_writer.begin_array();
    // Each subtask becomes its own object inside the array.
    for (const NativeTodoSubtask& subtask : subtasks)
      object([&](FieldWriter& fields) { subtask_fields(fields, subtask); });
    m_writer.end_array();
  }

  template <class Walk>
  void object(Walk walk) {
    m_writer.begin_object();
    walk(*this);
    m_writer.end_object();
  }

 private:
  helpers::PrettyJsonWriter& m_writer;
};

}  // namespace

std::string native_reminder_state_text(const ReminderSchedulerPersisted& state) {
  // A to-do takes about 350 bytes of the text.
  helpers::PrettyJsonWriter writer(1024 + 400 * state.todos.size());
  writer.begin_object();
  writer.key("todos");
  writer.begin_array();
  // One FieldWriter serves all to-dos; each object call wraps one to-do's fields in begin_object
  // and end_object.
  FieldWriter fields(writer);
  for (const NativeCachedTodo& todo : state.todos)
    fields.object([&](FieldWriter& todo_writer) { todo_fields(todo_writer, todo); });
  writer.end_array();
  writer.key("triggered_ids");
  writer.begin_array();
  for (const std::string& id : state.triggered_ids) writer.value(id);
  writer.end_array();
  // At most a few hundred occurrences: their one definition of keys and order serves here too.
  writer.field("snoozed_reminders", to_json(state.snoozed_reminders));
  writer.field("active_reminders", to_json(state.active_reminders));
  writer.end_object();
  return writer.take();
}

// A to-do with completed false but completed_at set is still inactive.
bool is_active(const NativeCachedTodo& todo) { return !todo.deleted_at && !todo.completed && !todo.completed_at; }

bool is_open(const NativeTodoSubtask& subtask) {
  return !subtask.deleted_at && !subtask.completed && !subtask.completed_at;
}

// Duplicate entries collapse into one id, which counts as active if any of its entries is active.
std::unordered_set<std::string> active_native_todo_ids(const std::vector<NativeCachedTodo>& todos) {
  std::unordered_set<std::string> ids;
  for (const NativeCachedTodo& todo : todos) {
    if (is_active(todo)) ids.insert(todo.id);
  }
  return ids;
}

}  // namespace quorvel::commands::reminder
