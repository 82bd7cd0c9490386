/*
 * Drives the native auto-updater through its commands, using a scripted checker and a clock that
 * the test advances by hand. Each fixture starts the updater on a temporary data folder, manages
 * it as app state and runs the scheduler on its own thread. Tests wait for the scheduler to reach
 * a given wait, then read the check count, the update-available events, the pending release and
 * the log. Free tests cover the pure helpers: date rendering, the event payload, semantic version
 * order and manifest reading.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "commands/updater/manifest.h"
#include "commands/updater/native_auto_updater.h"
#include "commands/updater/updater_commands.h"
#include "fake_clock.h"
#include "fake_shell.h"
#include "helpers/atomic_file.h"
#include "log_capture.h"

namespace quorvel::commands::updater {
namespace {

using testing::FakeApp;
using testing::FakeClock;
using testing::TemporaryDirectory;

// Offers the scripted release (or none) and remembers how often it was asked.
class ScriptedChecker : public UpdateChecker {
 public:
  // Counts every call, failing ones included, and a set failure wins over any offered release. The
  // mutex is needed because the scheduler thread calls this while the test thread offers releases
  // and reads the count.
  Result<std::optional<UpdateRelease>> check() override {
    std::lock_guard lock(mutex);
    ++checks;
    if (failure) return fail(*failure);
    return release;
  }
  int check_count() {
    std::lock_guard lock(mutex);
    return checks;
  }
  void offer(std::optional<UpdateRelease> next) {
    std::lock_guard lock(mutex);
    release = std::move(next);
  }

  std::mutex mutex;
  int checks = 0;
  std::optional<UpdateRelease> release;
  std::optional<std::string> failure;
};

// Fields in order are version, current version, date, body and target, as the payload test below
// reads them back.
UpdateRelease release_032() {
  return UpdateRelease{"0.3.2", "0.3.1", "2026-12-20T08:00:00+08:00", "修复提醒", "linux-x86_64"};
}

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    app.data_dir = folder.path();
    app.add_window("main");
    register_commands(dispatcher);
  }
  // Asking the updater to stop before the join gives the scheduler thread a way out of its wait,
  // so the join can return.
  ~UpdaterTest() override {
    if (updater) updater->request_stop();
    if (scheduler.joinable()) scheduler.join();
  }

  std::filesystem::path config_file() const { return folder.path() / "auto-update-state.json"; }

  // The switch file must exist before init_auto_updater reads it. The updater is managed as app
  // state so the dispatched commands can reach it.
  void start(bool write_switch_off = false) {
    if (write_switch_off) std::ofstream(config_file()) << R"({"enabled": false})";
    updater = init_auto_updater(app, checker);
    app.states().manage(updater);
    scheduler = start_native_auto_update_scheduler(app, updater, clock);
  }

  // The dispatcher is expected to answer through the callback before dispatch returns; if it does
  // not, value() on the empty optional throws.
  Result<Json> call(const std::string& name, const Json& arguments = Json::object()) {
    std::optional<Result<Json>> answer;
    dispatcher.dispatch(CommandContext{app, app.window("main")}, name, arguments,
                        [&](Result<Json> result) { answer = result; });
    return answer.value();
  }

  std::vector<std::string> reasons_emitted() {
    std::vector<std::string> reasons;
    for (const auto& event : app.events) {
      if (event.event == "quorvel:update-available") reasons.push_back(event.payload["reason"]);
    }
    return reasons;
  }

  TemporaryDirectory folder;
  FakeApp app;
  CommandDispatcher dispatcher;
  std::shared_ptr<ScriptedChecker> checker = std::make_shared<ScriptedChecker>();
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'800'000'000);
  std::shared_ptr<NativeAutoUpdater> updater;
  std::thread scheduler;
};

struct SwitchFileCase {
  const char* contents;  // nullptr: no file
  bool enabled;
};

// Only a JSON object whose enabled key holds the boolean false reads as off. A missing file, bad
// JSON, a non-object and non-boolean values all read as on, and extra keys are ignored.
TEST_F(UpdaterTest, TheSwitchFileReadsAsOnUnlessItSaysFalse) {
  const std::vector<SwitchFileCase> cases = {
      {nullptr, true},           {"{}", true},          {R"({"enabled": "no"})", true}, {"not json", true},
      {R"({"enabled": 0})", true}, {R"([false])", true}, {R"({"enabled": false})", false},
      {R"({"enabled": true, "other": 1})", true},
  };
  for (const auto& entry : cases) {
    // The file is cleared for each case so the one left by the previous case cannot decide this
    // one.
    std::filesystem::remove(config_file());
    if (entry.contents != nullptr) std::ofstream(config_file()) << entry.contents;
    EXPECT_EQ(read_auto_update_config(app).enabled, entry.enabled) << (entry.contents ? entry.contents : "no file");
  }
}

TEST_F(UpdaterTest, ChecksAtStartThenEveryFourHours) {
  checker->offer(release_032());
  start();
  // The first wait ends 14 400 s (four hours) after start, and by then the startup check has
  // already run once.
  EXPECT_EQ(clock->await_wait(0), clock->now() + std::chrono::seconds(14'400));
  EXPECT_EQ(checker->check_count(), 1);
  // Moving the clock to that deadline releases the wait; await_wait(1) returns once the scheduler
  // waits again, after its second check.
  clock->advance(std::chrono::seconds(14'400));
  clock->await_wait(1);
  EXPECT_EQ(checker->check_count(), 2);
  EXPECT_EQ(reasons_emitted(), (std::vector<std::string>{"startup", "interval"}));
  for (const auto& event : app.events) EXPECT_EQ(event.label, std::optional<std::string>("main"));
}

TEST_F(UpdaterTest, WithTheSwitchOffNothingIsCheckedUntilItIsTurnedOn) {
  checker->offer(release_032());
  start(/*write_switch_off=*/true);
  EXPECT_EQ(clock->await_wait(0), std::nullopt) << "waits for the switch without a time limit";
  EXPECT_EQ(checker->check_count(), 0);
  EXPECT_EQ(call("get_auto_update_enabled").value(), false);

  // Turning the switch on wakes the waiting scheduler with no clock advance, and its check reports
  // the reason enabled. The new value is written as two-space indented JSON.
  ASSERT_TRUE(call("set_auto_update_enabled", {{"enabled", true}}).ok());
  clock->await_wait(1);
  EXPECT_EQ(checker->check_count(), 1);
  EXPECT_EQ(reasons_emitted(), (std::vector<std::string>{"enabled"}));
  EXPECT_EQ(helpers::read_text_file(config_file()).value(), "{\n  \"enabled\": true\n}");
}

TEST_F(UpdaterTest, TurningTheSwitchOffDuringTheIntervalStopsChecks) {
  start();
  clock->await_wait(0);
  ASSERT_TRUE(call("set_auto_update_enabled", {{"enabled", false}}).ok());
  // After the switch goes off, the wait that follows has no deadline, so even a 24-hour advance
  // brings no second check.
  EXPECT_EQ(clock->await_wait(1), std::nullopt) << "now waiting for the switch";
  clock->advance(std::chrono::hours(24));
  EXPECT_EQ(checker->check_count(), 1);
  EXPECT_EQ(call("get_auto_update_enabled").value(), false);
}

TEST_F(UpdaterTest, SettingTheCurrentValueWritesAndWakesNothing) {
  testing::LogCapture capture;
  start();
  clock->await_wait(0);
  // Setting true while already on writes no file and does not wake the scheduler (still one wait).
  // It also logs no enabled= line.
  ASSERT_TRUE(call("set_auto_update_enabled", {{"enabled", true}}).ok());
  EXPECT_FALSE(std::filesystem::exists(config_file()));
  EXPECT_EQ(clock->wait_count(), 1u);
  EXPECT_EQ(checker->check_count(), 1);
  EXPECT_EQ(capture.text().find("[auto-update] enabled="), std::string::npos);
}

TEST_F(UpdaterTest, AFoundReleaseStaysPendingUntilTakenOnceAndAnEmptyCheckClearsIt) {
  checker->offer(release_032());
  start();
  clock->await_wait(0);
  const auto taken = call("take_pending_auto_update");
  ASSERT_TRUE(taken.ok());
  // The payload carries the reason of the check that found the release and the date as
  // render_release_date gives it.
  EXPECT_EQ(taken.value().dump(),
            R"({"reason":"startup","currentVersion":"0.3.1","version":"0.3.2","date":"2026-12-20 08:00:00 +08:00",)"
            R"("body":"修复提醒","target":"linux-x86_64"})");
  // Taking clears the pending release, so a second take returns null.
  EXPECT_TRUE(call("take_pending_auto_update").value().is_null());

  // Found again, never taken, then gone from the manifest.
  clock->advance(std::chrono::seconds(14'400));
  clock->await_wait(1);
  // The release found at the interval check is never taken; the next check finds nothing and
  // clears it.
  checker->offer(std::nullopt);
  clock->advance(std::chrono::seconds(14'400));
  clock->await_wait(2);
  EXPECT_TRUE(call("take_pending_auto_update").value().is_null());
}

TEST_F(UpdaterTest, AFailedCheckIsLoggedAndKeepsThePendingUpdate) {
  testing::LogCapture capture;
  checker->offer(release_032());
  start();
  clock->await_wait(0);
  checker->failure = "update manifest request failed with status 503";
  clock->advance(std::chrono::seconds(14'400));
  clock->await_wait(1);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib::commands::updater][warning] [auto-update] check failed: update "
                                "manifest request failed with status 503"),
            std::string::npos)
      << capture.text();
  // The failed check leaves the startup release pending, and the log still holds the
  // update-available line written at startup.
  EXPECT_EQ(call("take_pending_auto_update").value()["version"], "0.3.2");
  EXPECT_NE(capture.text().find("[auto-update] update available current=0.3.1 next=0.3.2 target=linux-x86_64"),
            std::string::npos);
}

TEST_F(UpdaterTest, ABrokenPendingLockFailsTheCommandsWithTheFixedText) {
  start();
  clock->await_wait(0);
  // Poisoning a lock makes each command that takes it fail with one fixed text: pending backs
  // take, and config backs get and set.
  updater->pending.poison();
  EXPECT_EQ(call("take_pending_auto_update").error(), "poisoned lock: another task failed inside");
  updater->config.poison();
  EXPECT_EQ(call("get_auto_update_enabled").error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(call("set_auto_update_enabled", {{"enabled", false}}).error(), "poisoned lock: another task failed inside");
}

TEST(UpdatePayload, RendersTheDateWithItsOffsetOrNull) {
  // An offset is kept as written, Z becomes +00:00 and fractional seconds are dropped. Text that
  // is not such a timestamp gives nullopt, which the payload renders as null.
  EXPECT_EQ(render_release_date("2026-12-20T08:00:00+08:00"), "2026-12-20 08:00:00 +08:00");
  EXPECT_EQ(render_release_date("2026-12-20T00:00:00.25Z"), "2026-12-20 00:00:00 +00:00");
  EXPECT_EQ(render_release_date("20 December"), std::nullopt);
  auto release = release_032();
  release.date.reset();
  release.body.reset();
  EXPECT_EQ(to_json(make_payload(release, "interval")).dump(),
            R"({"reason":"interval","currentVersion":"0.3.1","version":"0.3.2","date":null,"body":null,)"
            R"("target":"linux-x86_64"})");
}

struct VersionOrder {
  const char* older;
  const char* newer;
};

TEST(SemanticVersions, OrderAsSemverSays) {
  // Numeric parts compare as numbers (9 < 10), and a pre-release sorts before its release. Numeric
  // identifiers compare as numbers and sort before alphanumeric ones. A shorter identifier list
  // sorts first when it is a prefix of the longer one.
  const std::vector<VersionOrder> cases = {
      {"0.3.1", "0.3.2"},        {"0.3.9", "0.3.10"},           {"0.9.0", "1.0.0"},
      {"1.0.0-beta", "1.0.0"},   {"1.0.0-alpha", "1.0.0-beta"}, {"1.0.0-beta.2", "1.0.0-beta.10"},
      {"1.0.0-1", "1.0.0-alpha"}, {"1.0.0-beta", "1.0.0-beta.1"},
  };
  for (const auto& entry : cases) {
    const auto older = parse_semantic_version(entry.older);
    const auto newer = parse_semantic_version(entry.newer);
    ASSERT_TRUE(older && newer) << entry.older << " " << entry.newer;
    EXPECT_TRUE(compare_versions(*older, *newer) < 0) << entry.older << " < " << entry.newer;
    EXPECT_TRUE(compare_versions(*newer, *older) > 0);
  }
  // A leading v is accepted, and build metadata after + does not affect order.
  EXPECT_TRUE(compare_versions(*parse_semantic_version("v1.2.3+build.7"), *parse_semantic_version("1.2.3")) == 0);
  // Rejected: too few or too many parts, a leading zero, an empty pre-release, a word and the
  // empty string.
  for (const char* bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-", "latest", ""}) {
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
  }
}

TEST(UpdateManifest, OffersOnlyANewerVersionForThisTarget) {
  const std::string manifest = R"({"version":"0.3.2","notes":"修复提醒","pub_date":"2026-12-20T08:00:00+08:00",
    "platforms":{"linux-x86_64":{"url":"https://example.test/q.tar.gz","signature":"c2ln"}}})";
  // The url comes from the target's entry under platforms, and the version and body come from the
  // top level.
  const auto offered = read_update_manifest(manifest, "0.3.1", "linux-x86_64");
  ASSERT_TRUE(offered.ok()) << offered.error();
  ASSERT_TRUE(offered.value().has_value());
  EXPECT_EQ(offered.value()->url, "https://example.test/q.tar.gz");
  EXPECT_EQ(offered.value()->release.version, "0.3.2");
  EXPECT_EQ(offered.value()->release.body, "修复提醒");

  // An equal or newer current version yields ok with no offer, unlike the errors that follow for a
  // missing target, a non-object or a non-semantic version.
  EXPECT_FALSE(read_update_manifest(manifest, "0.3.2", "linux-x86_64").value().has_value()) << "same version";
  EXPECT_FALSE(read_update_manifest(manifest, "0.4.0", "linux-x86_64").value().has_value()) << "older offer";
  EXPECT_EQ(read_update_manifest(manifest, "0.3.1", "darwin-aarch64").error(),
            "the platform `darwin-aarch64` was not found in the update manifest");
  EXPECT_EQ(read_update_manifest("[]", "0.3.1", "linux-x86_64").error(), "invalid update manifest: not a JSON object");
  EXPECT_EQ(read_update_manifest(R"({"version":"next"})", "0.3.1", "linux-x86_64").error(),
            "invalid update manifest: version next is not semantic");
  // A target entry with a url but no signature is refused.
  EXPECT_FALSE(read_update_manifest(R"({"version":"0.3.2","platforms":{"linux-x86_64":{"url":"u"}}})", "0.3.1",
                                    "linux-x86_64")
                   .ok());
}

}  // namespace
}  // namespace quorvel::commands::updater
