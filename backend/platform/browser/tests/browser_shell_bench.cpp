// Requests on a kept-alive connection to the browser shell, as a browser's page, a
// Prometheus server and scripts make them: the page, a command and /metrics, 20 requests
// each after the one that opens the connection (target: 2 ms each).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <future>
#include <string>

#include "core/commands.hpp"
#include "platform/browser/browser_shell.hpp"

namespace calidra::platform {
namespace {

constexpr int kSensors = 80;
constexpr int kKeptAliveRequests = 20;

const std::string& index_html() {
    static const std::string html =
        "<!doctype html><html><head><title>Calidra</title></head>"
        "<body><div id=\"root\"></div>" +
        std::string(1500, ' ') + "</body></html>";
    return html;
}

FileTable page_files() {
    static const EmbeddedFile files[] = {
        {"index.html",
         {reinterpret_cast<const unsigned char*>(index_html().data()), index_html().size()}},
    };
    return files;
}

model::SensorCacheHandle sensor_cache() {
    auto cache = model::make_sensor_cache();
    cache->with_lock([](model::SensorCache& state) {
        for (int i = 0; i < kSensors; ++i) {
            model::SensorInfo sensor;
            sensor.id = "/hwmon/chip" + std::to_string(i / 10) + "/temp" + std::to_string(i % 10);
            sensor.name = "Sensor " + std::to_string(i);
            sensor.sensorType = model::SensorType::temperature;
            sensor.category = "cpu";
            sensor.hardwareName = "Test CPU";
            state.sensors.push_back(sensor);
            state.readings.push_back({sensor.id, 40.0 + i * 0.25, 1'780'000'000'000});
        }
        state.initialized = true;
    });
    return cache;
}

// One shell for every benchmark, serving on its own thread until the program ends.
class RunningShell {
  public:
    RunningShell() : cache_(sensor_cache()) {
        BrowserSettings settings;
        settings.metrics = [] {
            std::string text;
            for (int i = 0; i < kSensors; ++i)
                text += "calidra_sensor_value{id=\"/hwmon/chip" + std::to_string(i) +
                        "\",type=\"temperature\"} " + std::to_string(40 + i) + ".5\n";
            return text;
        };
        auto started = BrowserShell::start(
            page_files(),
            [cache = cache_](std::string_view command,
                             std::string_view) -> std::optional<CommandReply> {
                if (auto answer = core::commandDispatcher(command, cache)) return *answer;
                return std::nullopt;
            },
            settings);
        if (!started.shell) throw std::runtime_error(started.error);
        shell_ = std::move(started.shell);
        served_ = std::async(std::launch::async, [this] { shell_->run(); });
    }
    ~RunningShell() {
        do {
            shell_->stop();
        } while (served_.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    }
    std::uint16_t port() const { return shell_->port(); }

  private:
    model::SensorCacheHandle cache_;
    std::unique_ptr<BrowserShell> shell_;
    std::future<void> served_;
};

RunningShell& running_shell() {
    static RunningShell shell;
    return shell;
}

using Request = httplib::Result (*)(httplib::Client&);

// Each iteration is one request on the connection that the first, unmeasured, opened. The
// client sends without delay, as Chromium and Prometheus do, so that what is measured is the
// shell's side.
void BM_KeptAliveRequest(benchmark::State& state, Request request) {
    httplib::Client client("127.0.0.1", running_shell().port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    if (const auto first = request(client); !first || first->status != 200) {
        state.SkipWithError("the first request failed");
        return;
    }
    for (auto _ : state) {
        const auto response = request(client);
        if (!response || response->status != 200) {
            state.SkipWithError("a kept-alive request failed");
            break;
        }
    }
}

httplib::Result get_page(httplib::Client& client) {
    return client.Get("/");
}
httplib::Result get_sensors(httplib::Client& client) {
    return client.Post("/api/invoke/get_sensors", "{}", "application/json");
}
httplib::Result get_metrics(httplib::Client& client) {
    return client.Get("/metrics");
}

BENCHMARK_CAPTURE(BM_KeptAliveRequest, page, get_page)
    ->Iterations(kKeptAliveRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeptAliveRequest, command, get_sensors)
    ->Iterations(kKeptAliveRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeptAliveRequest, metrics, get_metrics)
    ->Iterations(kKeptAliveRequests)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calidra::platform

BENCHMARK_MAIN();
