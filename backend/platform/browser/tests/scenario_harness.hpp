#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/commands.hpp"
#include "model/sensor_cache.hpp"
#include "platform/shell.hpp"

namespace calidra::platform::testing {

// The back end as scenario_page/assets/scenario.js expects it: the query commands over a
// cache with one sensor, "start_ticks" (three "tick" events emitted from another thread)
// and "report", which hands the page's findings to the test.
class ScenarioHarness {
  public:
    ScenarioHarness() {
        cache_->with_lock([](model::SensorCache& state) {
            state.initialized = true;
            state.sensors.push_back({"cpu-0", "Core 0", "CPU", "active", model::SensorType::load,
                                     model::SensorSource::sysinfo, "Test CPU"});
        });
    }

    ~ScenarioHarness() {
        for (auto& thread : tick_threads_)
            thread.join();
    }

    // Replies to "report" (the page's next step) and "still_here" are up to the test.
    std::function<nlohmann::json(const nlohmann::json& report)> on_report = [](const auto&) {
        return nlohmann::json::object();
    };
    // With the arguments of "still_here": what the page found after its next step.
    std::function<void(const nlohmann::json& findings)> on_still_here = [](const auto&) {};

    CommandHandler commands(Shell*& shell) {
        return [this, &shell](std::string_view command,
                              std::string_view args_json) -> std::optional<std::string> {
            if (command == "start_ticks") {
                tick_threads_.emplace_back([&shell] {
                    for (int tick = 1; tick <= 3; ++tick)
                        shell->emit("tick", std::to_string(tick));
                });
                return "null";
            }
            if (command == "report") {
                auto report = nlohmann::json::parse(args_json);
                const auto reply = on_report(report);
                {
                    std::lock_guard lock(mutex_);
                    report_ = std::move(report);
                }
                reported_.notify_all();
                return reply.dump();
            }
            if (command == "still_here") {
                on_still_here(nlohmann::json::parse(args_json));
                return "null";
            }
            return core::commandDispatcher(command, cache_);
        };
    }

    std::optional<nlohmann::json> wait_for_report(std::chrono::seconds timeout) {
        std::unique_lock lock(mutex_);
        reported_.wait_for(lock, timeout, [&] { return report_.has_value(); });
        return report_;
    }

  private:
    model::SensorCacheHandle cache_ = model::make_sensor_cache();
    std::vector<std::thread> tick_threads_;
    std::mutex mutex_;
    std::condition_variable reported_;
    std::optional<nlohmann::json> report_;
};

// What every shell must have reported for the scenario to pass.
inline void expect_scenario_passed(const nlohmann::json& report) {
    ASSERT_FALSE(report.contains("failure")) << report.dump();
    EXPECT_EQ(report["bridgeBeforePageScripts"], true);
    EXPECT_EQ(report["initialized"], true);
    ASSERT_EQ(report["sensors"].size(), 1u);
    EXPECT_EQ(report["sensors"][0]["id"], "cpu-0");
    EXPECT_EQ(report["unknownCommand"]["isError"], true);
    EXPECT_EQ(report["unknownCommand"]["message"], R"(Unknown command "no_such_command")");
    EXPECT_EQ(report["ticks"], nlohmann::json::parse("[1,2,3]"));
    EXPECT_EQ(report["routeStatus"], 200);
    EXPECT_EQ(report["missingFileStatus"], 404);
    EXPECT_EQ(report["styleType"], "text/css");
}

}  // namespace calidra::platform::testing
