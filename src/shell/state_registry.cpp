#include "shell/state_registry.h"

namespace quorvel::shell {

bool StateRegistry::insert(std::type_index type, std::shared_ptr<void> state) {
  std::lock_guard lock(m_mutex);
  return m_states.emplace(type, std::move(state)).second;
}

std::shared_ptr<void> StateRegistry::find(std::type_index type) const {
  std::lock_guard lock(m_mutex);
  const auto found = m_states.find(type);
  return found == m_states.end() ? nullptr : found->second;
}

}  // namespace quorvel::shell
