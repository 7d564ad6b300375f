#include "core/setup_hook.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/tests/recording_app_handle.hpp"

namespace calidra::core {
namespace {

struct BodyStart {
    std::thread::id thread;
    std::vector<std::string> events_so_far;
    bool got_the_app;
    bool got_the_cache;
};

TEST(SetupHook, AnnouncesStartUpThenRunsTheSensorThreadOnItsOwnThread) {
    const auto app = std::make_shared<testing::RecordingAppHandle>();
    const auto cache = model::make_sensor_cache();
    // Shared with the detached thread, which may outlive this test.
    const auto started = std::make_shared<std::promise<BodyStart>>();
    auto start = started->get_future();

    setupHook(
        app, cache,
        [started, app, cache](std::shared_ptr<AppHandle> handle, model::SensorCacheHandle shared) {
            started->set_value(
                {std::this_thread::get_id(), app->names(), handle == app, shared == cache});
        });

    const auto body = start.get();
    EXPECT_NE(body.thread, std::this_thread::get_id());
    EXPECT_EQ(body.events_so_far, std::vector<std::string>{"backend-status"});
    EXPECT_TRUE(body.got_the_app);
    EXPECT_TRUE(body.got_the_cache);
    EXPECT_EQ(app->events()[0].payload, R"("initializing")");
}

}  // namespace
}  // namespace calidra::core
