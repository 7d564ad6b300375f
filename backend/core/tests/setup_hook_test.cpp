#include "core/setup_hook.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/tests/recording_app_handle.hpp"

namespace calidra::core {
namespace {

TEST(SetupHook, AnnouncesStartUpThenRunsTheSensorThreadOnItsOwnThread) {
    const auto app = std::make_shared<testing::RecordingAppHandle>();
    const auto cache = model::make_sensor_cache();
    std::promise<std::thread::id> body_thread;
    std::promise<void> body_may_end;
    std::vector<std::string> events_when_body_started;

    setupHook(app, cache, [&](std::shared_ptr<AppHandle> handle, model::SensorCacheHandle shared) {
        events_when_body_started = app->names();
        EXPECT_EQ(handle, app);
        EXPECT_EQ(shared, cache);
        body_thread.set_value(std::this_thread::get_id());
        body_may_end.get_future().wait();
    });

    EXPECT_NE(body_thread.get_future().get(), std::this_thread::get_id());
    EXPECT_EQ(events_when_body_started, std::vector<std::string>{"backend-status"});
    EXPECT_EQ(app->events()[0].payload, R"("initializing")");
    body_may_end.set_value();
}

}  // namespace
}  // namespace calidra::core
