/*
 * Checks how resolve_user_directories builds the data, cache and log folders for an app id from an
 * injected environment lookup, so no real variables are read. environment_of turns a map into that
 * lookup and returns nullopt for any name it lacks.
 */
#include "shell/paths.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvel::shell {
namespace {

EnvironmentLookup environment_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(UserDirectories, FollowTheXdgVariablesWithHomeFallbacks) {
  const std::string id = "com.orvan.quorvel.tandrel";
  // With only HOME set, data goes under HOME/.local/share and cache under HOME/.cache; in both
  // cases logs sit inside the data folder.
  const auto defaults = resolve_user_directories(id, environment_of({{"HOME", "/home/ada"}}));
  ASSERT_TRUE(defaults.ok());
  EXPECT_EQ(defaults.value().local_data, "/home/ada/.local/share/" + id);
  EXPECT_EQ(defaults.value().cache, "/home/ada/.cache/" + id);
  EXPECT_EQ(defaults.value().logs, "/home/ada/.local/share/" + id + "/logs");

  const auto xdg = resolve_user_directories(
      id, environment_of({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CACHE_HOME", "/cache"}}));
  EXPECT_EQ(xdg.value().local_data, "/data/" + id);
  EXPECT_EQ(xdg.value().cache, "/cache/" + id);
  EXPECT_EQ(xdg.value().logs, "/data/" + id + "/logs");

  const auto relative = resolve_user_directories(id, environment_of({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "data"}}));
  EXPECT_EQ(relative.value().local_data, "/home/ada/.local/share/" + id) << "relative XDG values are ignored";

  // With neither HOME nor XDG variables there is nothing to resolve, so the call fails.
  EXPECT_FALSE(resolve_user_directories(id, environment_of({})).ok());
}

}  // namespace
}  // namespace quorvel::shell
