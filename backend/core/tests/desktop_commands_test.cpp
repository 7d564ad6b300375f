#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/commands.hpp"
#include "core/hottest_temperature.hpp"

namespace calidra::core {
namespace {

using platform::CommandReply;

// Launch on start-up as a flag, with a failure to hand out on request.
class FakeLaunchOnStartup final : public platform::LaunchOnStartup {
  public:
    bool enabled() const override { return enabled_; }
    std::optional<std::string> set_enabled(bool enabled) override {
        ++changes;
        if (failure) return failure;
        enabled_ = enabled;
        return std::nullopt;
    }

    int changes = 0;
    std::optional<std::string> failure;

  private:
    bool enabled_ = false;
};

class DesktopCommands : public ::testing::Test {
  protected:
    std::optional<CommandReply> call(std::string_view command, std::string_view args) {
        return dispatch_desktop_command(command, args, desktop_);
    }

    FakeLaunchOnStartup launch_;
    std::vector<bool> tray_choices_;
    DesktopPreferences desktop_{launch_,
                                [this](bool enabled) { tray_choices_.push_back(enabled); }};
};

TEST_F(DesktopCommands, LaunchOnStartupIsSetAndReadBack) {
    EXPECT_EQ(call("get_launch_on_startup", "{}")->text, "false");
    const auto on = call("set_launch_on_startup", R"({"enabled":true})");
    EXPECT_EQ(on->kind, CommandReply::Kind::result);
    EXPECT_EQ(on->text, "true");
    EXPECT_EQ(call("get_launch_on_startup", "{}")->text, "true");
    EXPECT_EQ(call("set_launch_on_startup", R"({ "enabled" : false })")->text, "false");
    EXPECT_EQ(launch_.changes, 2);
}

TEST_F(DesktopCommands, MinimizeToTrayReachesTheShell) {
    EXPECT_EQ(call("set_minimize_to_tray", R"({"enabled":true})")->text, "null");
    EXPECT_EQ(call("set_minimize_to_tray", R"({"enabled":false})")->text, "null");
    EXPECT_EQ(tray_choices_, (std::vector<bool>{true, false}));
}

TEST_F(DesktopCommands, SettersTakeExactlyOneBooleanAndChangeNothingElse) {
    for (const char* command : {"set_launch_on_startup", "set_minimize_to_tray"}) {
        for (const char* args :
             {"{}", R"({"enabled":1})", R"({"enabled":"true"})", R"({"enabled":null})",
              R"({"enabled":[true]})", R"({"Enabled":true})", R"({"enabled":true,"also":1})",
              "true", "[true]", "not json"}) {
            const auto reply = call(command, args);
            ASSERT_TRUE(reply) << command << ' ' << args;
            EXPECT_EQ(reply->kind, CommandReply::Kind::refusal) << command << ' ' << args;
            EXPECT_EQ(reply->text,
                      std::string(command) + R"( takes {"enabled": true} or {"enabled": false})");
        }
    }
    EXPECT_EQ(launch_.changes, 0);
    EXPECT_TRUE(tray_choices_.empty());
}

TEST_F(DesktopCommands, AFailedChangeIsReportedAsAFailure) {
    launch_.failure = "cannot create /nowhere: Permission denied";
    const auto reply = call("set_launch_on_startup", R"({"enabled":true})");
    EXPECT_EQ(reply->kind, CommandReply::Kind::failure);
    EXPECT_EQ(reply->text,
              "Cannot change launch on start-up: cannot create /nowhere: Permission denied");
    EXPECT_EQ(call("get_launch_on_startup", "{}")->text, "false");
}

TEST_F(DesktopCommands, OtherNamesAreNotTheirs) {
    for (const char* name : {"get_sensors", "Set_launch_on_startup", "set_minimize_to_tray ",
                             "get_minimize_to_tray", ""})
        EXPECT_EQ(call(name, R"({"enabled":true})"), std::nullopt) << name;
    EXPECT_EQ(launch_.changes, 0);
}

TEST(HottestTemperature, IsTheHighestFiniteReadingOfATemperatureSensor) {
    using model::SensorType;
    model::SensorCache cache;
    const auto sensor = [](std::string id, SensorType type) {
        return model::SensorInfo{id, id, "CPU", "active", type, model::SensorSource::sysinfo, ""};
    };
    const auto reading = [](std::string id, double value) {
        return model::SensorReading{id, value, 1, model::Confidence::high,
                                    model::SensorSource::sysinfo};
    };
    EXPECT_EQ(hottest_temperature(cache), std::nullopt);

    cache.sensors = {sensor("cpu", SensorType::temperature), sensor("gpu", SensorType::temperature),
                     sensor("fan", SensorType::fan), sensor("nan", SensorType::temperature)};
    cache.readings = {reading("fan", 1800.0), reading("nan", std::nan("")),
                      reading("unlisted", 120.0)};
    EXPECT_EQ(hottest_temperature(cache), std::nullopt);

    cache.readings.push_back(reading("cpu", 61.5));
    cache.readings.push_back(reading("gpu", 72.25));
    EXPECT_EQ(hottest_temperature(cache), 72.25);
}

}  // namespace
}  // namespace calidra::core
