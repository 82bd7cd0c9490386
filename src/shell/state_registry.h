#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quorvel::shell {

// Managed state by type: each state object is registered once and looked up by commands and
// handlers on any thread. Objects are shared because threads hold them beyond a lookup.
class StateRegistry {
 public:
  // Registers `state`; returns false when a state of that type is already registered.
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    return insert(std::type_index(typeid(T)), std::move(state));
  }

  template <class T>
  std::shared_ptr<T> get() const {
    return std::static_pointer_cast<T>(find(std::type_index(typeid(T))));
  }

 private:
  bool insert(std::type_index type, std::shared_ptr<void> state);
  std::shared_ptr<void> find(std::type_index type) const;

  mutable std::mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

}  // namespace quorvel::shell
