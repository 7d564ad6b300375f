// A real Prometheus server scrapes the real program, which reads the fake bridge: what the
// server holds must be what the program's own commands answer. Everything talks over
// loopback only, and the test starts and ends every process itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/tests/fake_bridge/fake_bridge_installation.hpp"
#include "metrics/tests/promtool.hpp"

namespace calidra::metrics {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr auto kWaitLimit = 20s;

// A process of the test's own, killed when the object goes. Its standard output can be
// read line by line; its standard error goes to a log file for failure messages.
class Child {
  public:
    Child(std::vector<std::string> arguments, const std::filesystem::path& error_log) {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0)
            << arguments[0];
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        stdout_ = out[0];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(stdout_);
    }

    // One line of standard output; empty when none comes in time.
    std::string read_line() {
        std::string line;
        char c = 0;
        pollfd poll_fd{stdout_, POLLIN, 0};
        while (poll(&poll_fd, 1, static_cast<int>(std::chrono::milliseconds(kWaitLimit).count())) >
                   0 &&
               read(stdout_, &c, 1) == 1) {
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

  private:
    pid_t pid_ = 0;
    int stdout_ = -1;
};

// The process of a bridge the test has stopped; a stopped process ignores everything but
// SIGKILL, so it is killed at the end whatever happened.
struct StoppedProcess {
    explicit StoppedProcess(pid_t pid) : pid(pid) { kill(pid, SIGSTOP); }
    ~StoppedProcess() { kill(pid, SIGKILL); }
    pid_t pid;
};

std::uint16_t free_loopback_port() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(listener);
    return ntohs(address.sin_port);
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct FakeSensor {
    std::string id;
    std::string name;
    std::string sensor_type;
    std::string category;
    std::string hardware;
    double value;
};

// Names with everything the text format must escape or carry as it is.
const std::vector<FakeSensor> kSensors = {
    {"cpu-temp", R"(CPU "Package")", "Temperature", "CPU", R"(Fake\CPU)", 55.5},
    {"cpu-load", "CPU Total", "Load", "CPU", R"(Fake\CPU)", 42.5},
    {"cpu-clock", "Core #1\nClock", "Clock", "CPU", R"(Fake\CPU)", 4200.25},
    {"cpu-power", "CPU Package", "Power", "CPU", R"(Fake\CPU)", 65.125},
    {"gpu-fan", "Lüfter 温度", "Fan", "GPU", "Fake GPU", 1400},
    {"board-vcore", "Vcore", "Voltage", "Motherboard", R"(Board "X\n")", 1.35},
    // What the fleet's alerting rules look for in a drive (packaging/prometheus).
    {"storage-nvme-fake-health", "Health", "Load", "Storage", "Fake SSD", 97},
    {"storage-nvme-fake-spare", "Available Spare", "Load", "Storage", "Fake SSD", 100},
};

// Discovery, then the same values four times a second for a minute, so that the program's
// answers and the server's samples can be compared without racing a change.
std::string steady_scenario() {
    json sensors = json::array();
    json readings = json::array();
    for (const auto& s : kSensors) {
        sensors.push_back({{"id", s.id},
                           {"name", s.name},
                           {"sensorType", s.sensor_type},
                           {"identifier", "/fake/" + s.id},
                           {"parent", "/fake"},
                           {"hardwareName", s.hardware},
                           {"category", s.category}});
        readings.push_back({{"sensorId", s.id}, {"value", s.value}, {"sensorType", s.sensor_type}});
    }
    const json discovery = {
        {"type", "discovery"},
        {"sensors", sensors},
        {"hardware",
         json::array({{{"identifier", "/fake"}, {"name", "Fake"}, {"hardwareType", "Cpu"}}})},
        {"isElevated", false}};
    const json batch = {{"type", "readings"}, {"readings", readings}};
    std::string scenario = "connect\nheartbeat\nsend " + discovery.dump() + "\n";
    for (int i = 0; i < 240; ++i)
        scenario += "send " + batch.dump() + "\nsleep 250\n";
    return scenario;
}

// The program copied beside a fake bridge that plays `steady_scenario`, serving on `port`.
class RunningProgram {
  public:
    RunningProgram(std::uint16_t port, const std::vector<std::string>& extra_arguments)
        : bridge_(steady_scenario()), port_(port) {
        const auto program = bridge_.directory() / "calidra";
        std::filesystem::copy_file(CALIDRA_EXECUTABLE, program);
        std::vector<std::string> arguments = {program.string(), "--serve", "--port",
                                              std::to_string(port)};
        arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
        // Its history goes beside it, not into the user's data folder.
        setenv("XDG_DATA_HOME", (bridge_.directory() / "data").c_str(), 1);
        process_.emplace(arguments, bridge_.directory() / "calidra.log");
        address_ = process_->read_line();
    }

    // The process of its bridge, found by the executable only this test runs; 0 if none.
    pid_t bridge_pid() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code unreadable;
            const auto executable = std::filesystem::read_symlink(entry.path() / "exe", unreadable);
            if (!unreadable && executable == bridge_.executable())
                return std::stoi(entry.path().filename().string());
        }
        return 0;
    }

    // The address it printed, with the access token when there is one.
    const std::string& address() const { return address_; }
    std::string log() const { return file_text(bridge_.directory() / "calidra.log"); }

    json invoke(const std::string& command) const {
        httplib::Client client("127.0.0.1", port_);
        const auto response = client.Post("/api/invoke/" + command, "{}", "application/json");
        return response && response->status == 200 ? json::parse(response->body) : json();
    }

  private:
    bridge::testing::FakeBridgeInstallation bridge_;
    std::uint16_t port_;
    std::optional<Child> process_;
    std::string address_;
};

// A Prometheus server of the test's own on a free loopback port, scraping every second.
class PrometheusServer {
  public:
    // `scrape_configs` is the YAML list of the configuration's scrape jobs; `rule_file`, if
    // given, a file of rules evaluated every second.
    explicit PrometheusServer(const std::string& scrape_configs, const std::string& rule_file = "")
        : directory_(bridge::testing::make_private_directory("calidra-prometheus-")),
          port_(free_loopback_port()) {
        std::ofstream configuration(directory_ / "prometheus.yml");
        configuration << "global:\n  scrape_interval: 1s\n  scrape_timeout: 900ms\n"
                         "  evaluation_interval: 1s\n";
        if (!rule_file.empty()) configuration << "rule_files:\n  - '" << rule_file << "'\n";
        configuration << "scrape_configs:\n" << scrape_configs;
        configuration.close();
        process_.emplace(
            std::vector<std::string>{
                "/usr/bin/prometheus", "--config.file=" + (directory_ / "prometheus.yml").string(),
                "--storage.tsdb.path=" + (directory_ / "data").string(),
                "--web.listen-address=127.0.0.1:" + std::to_string(port_), "--log.level=warn"},
            directory_ / "prometheus.log");
        const auto ready = wait_until([&] {
            httplib::Client client("127.0.0.1", port_);
            const auto response = client.Get("/-/ready");
            return response && response->status == 200;
        });
        EXPECT_TRUE(ready) << log();
    }
    ~PrometheusServer() {
        process_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }

    // The result vector of an instant query; empty when there is none or the query fails.
    json query(const std::string& promql) const {
        httplib::Client client("127.0.0.1", port_);
        const auto response =
            client.Get("/api/v1/query", httplib::Params{{"query", promql}}, httplib::Headers{});
        if (!response || response->status != 200) return json::array();
        return json::parse(response->body)["data"]["result"];
    }

    // Whether a query's result came to satisfy `accept` in time.
    bool wait_for(const std::string& promql, const std::function<bool(const json&)>& accept) const {
        return wait_until([&] { return accept(query(promql)); });
    }

    std::string log() const { return file_text(directory_ / "prometheus.log"); }

  private:
    static bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    std::filesystem::path directory_;
    std::uint16_t port_;
    std::optional<Child> process_;
};

std::string scrape_job(const std::string& name, std::uint16_t target, const std::string& token) {
    std::string job =
        "  - job_name: " + name +
        "\n    static_configs:\n      - targets: ['127.0.0.1:" + std::to_string(target) + "']\n";
    if (!token.empty()) job += "    authorization:\n      credentials: " + token + "\n";
    return job;
}

// The single sample of a one-series result, or nothing.
std::optional<double> single_value(const json& result) {
    if (result.size() != 1) return std::nullopt;
    return std::stod(result[0]["value"][1].get<std::string>());
}

std::function<bool(const json&)> single_value_is(double expected) {
    return [expected](const json& result) { return single_value(result) == expected; };
}

// A reading's value as the server should hold it: its family and the value in base units.
std::pair<std::string, double> in_base_unit(const std::string& sensor_type, double value) {
    if (sensor_type == "temperature") return {"calidra_sensor_temperature_celsius", value};
    if (sensor_type == "load") return {"calidra_sensor_load_ratio", value / 100};
    if (sensor_type == "clock") return {"calidra_sensor_clock_hertz", value * 1e6};
    if (sensor_type == "power") return {"calidra_sensor_power_watts", value};
    if (sensor_type == "fan") return {"calidra_sensor_fan_speed_rpm", value};
    if (sensor_type == "voltage") return {"calidra_sensor_voltage_volts", value};
    ADD_FAILURE() << "no family for " << sensor_type;
    return {};
}

TEST(PrometheusScrape, HoldsTheProgramsReadingsAndSeesTheBridgeGoSilent) {
    const auto program_port = free_loopback_port();
    RunningProgram program(program_port, {});
    ASSERT_EQ(program.address(),
              "Calidra is running at http://127.0.0.1:" + std::to_string(program_port) + "/")
        << program.log();
    PrometheusServer prometheus(scrape_job("calidra", program_port, ""));

    ASSERT_TRUE(
        prometheus.wait_for("count_over_time(calidra_bridge_up[1m]) >= 2 and "
                            "calidra_bridge_up == 1",
                            [](const json& result) { return result.size() == 1; }))
        << prometheus.log() << program.log();

    const auto sensors = program.invoke("get_sensors");
    const auto readings = program.invoke("get_readings");
    ASSERT_EQ(readings.size(), kSensors.size()) << readings;
    std::map<std::string, json> stored;
    for (const auto& series : prometheus.query(R"({__name__=~"calidra_sensor_.+"})"))
        stored[series["metric"]["sensor"].get<std::string>()] = series;
    EXPECT_EQ(stored.size(), readings.size());
    for (const auto& reading : readings) {
        const auto id = reading["sensorId"].get<std::string>();
        const auto sensor = std::find_if(sensors.begin(), sensors.end(),
                                         [&](const json& s) { return s["id"] == id; });
        ASSERT_NE(sensor, sensors.end()) << id;
        ASSERT_TRUE(stored.contains(id)) << id;
        const auto& series = stored[id];
        const auto [family, value] =
            in_base_unit((*sensor)["sensorType"], reading["temperature"].get<double>());
        EXPECT_EQ(series["metric"]["__name__"], family) << id;
        EXPECT_EQ(std::stod(series["value"][1].get<std::string>()), value) << id;
        EXPECT_EQ(series["metric"]["name"], (*sensor)["name"]) << id;
        EXPECT_EQ(series["metric"]["hardware"], (*sensor)["hardwareName"]) << id;
        EXPECT_EQ(series["metric"]["category"], (*sensor)["category"]) << id;
    }
    EXPECT_EQ(single_value(prometheus.query("calidra_fallback_mode")), 0);
    EXPECT_GE(single_value(prometheus.query("calidra_readings_batches_total")).value_or(0), 2);

    httplib::Client direct("127.0.0.1", program_port);
    const auto scraped = direct.Get("/metrics");
    ASSERT_TRUE(scraped);
    EXPECT_EQ(scraped->get_header_value("Content-Type"),
              "text/plain; version=0.0.4; charset=utf-8");
    const auto verdict = testing::promtool_check_metrics(scraped->body);
    EXPECT_EQ(verdict.status, 0) << verdict.output << scraped->body;
    EXPECT_EQ(verdict.output, "") << scraped->body;
    // The Host rule holds for /metrics as for every other request on loopback.
    EXPECT_EQ(direct.Get("/metrics", {{"Host", "rebound.example:" + std::to_string(program_port)}})
                  ->status,
              403);

    const auto bridge_pid = program.bridge_pid();
    ASSERT_GT(bridge_pid, 0);
    const StoppedProcess silent_bridge(bridge_pid);
    EXPECT_TRUE(prometheus.wait_for("calidra_bridge_up", single_value_is(0)))
        << prometheus.query("calidra_bridge_up");
    // Its last readings are left out rather than repeated.
    EXPECT_TRUE(prometheus.wait_for(R"({__name__=~"calidra_sensor_.+"})",
                                    [](const json& result) { return result.empty(); }));
}

// As the service runs it: beyond loopback, with the access token from a file.
TEST(PrometheusScrape, BeyondLoopbackOnlyTheBearerTokenGetsMetrics) {
    const std::string token = "scrape-test-token-0123456789abcdef";
    const auto token_file = std::filesystem::temp_directory_path() /
                            ("calidra-scrape-token-" + std::to_string(getpid()));
    std::ofstream(token_file) << token << '\n';
    const auto program_port = free_loopback_port();
    // An IPv4-mapped address counts as beyond loopback for the access token, yet listens
    // on loopback only.
    RunningProgram program(program_port,
                           {"--bind", "::ffff:127.0.0.1", "--token-file", token_file.string()});
    std::filesystem::remove(token_file);
    // A token of the user's own stays out of the output.
    ASSERT_EQ(program.address(), "Calidra is running at http://[::ffff:127.0.0.1]:" +
                                     std::to_string(program_port) + "/")
        << program.log();
    PrometheusServer prometheus(scrape_job("with_token", program_port, token) +
                                scrape_job("without_token", program_port, ""));

    EXPECT_TRUE(prometheus.wait_for(R"(up{job="with_token"})", single_value_is(1)))
        << prometheus.log();
    EXPECT_TRUE(prometheus.wait_for(R"(calidra_sensor_temperature_celsius{job="with_token"})",
                                    [](const json& result) { return result.size() == 1; }));
    EXPECT_TRUE(prometheus.wait_for(R"(up{job="without_token"})", single_value_is(0)));
    EXPECT_TRUE(prometheus.query(R"({__name__=~"calidra_.+",job="without_token"})").empty());

    httplib::Client direct("127.0.0.1", program_port);
    const auto bearer = [](const std::string& credentials) {
        return httplib::Headers{{"Authorization", "Bearer " + credentials}};
    };
    EXPECT_EQ(direct.Get("/metrics", bearer(token))->status, 200);
    EXPECT_EQ(direct.Get("/metrics", bearer(std::string(64, '0')))->status, 401);
    EXPECT_EQ(direct.Get("/metrics", bearer(token.substr(1)))->status, 401);
    // The bearer token opens /metrics only; the page still takes the token's cookie.
    EXPECT_EQ(direct.Get("/", bearer(token))->status, 401);
}

// The fleet's alerting rules and Grafana dashboard (packaging/) name metrics and labels of
// the program's: each of their selectors and queries must find the program's series, so
// that renaming a metric fails here rather than silently in someone's fleet.
TEST(PrometheusScrape, TheFleetsRulesAndDashboardFindTheProgramsSeries) {
    const auto program_port = free_loopback_port();
    RunningProgram program(program_port, {});
    const std::filesystem::path packaging = CALIDRA_PACKAGING_DIR;
    const auto rules_file = packaging / "prometheus" / "calidra-rules.yml";
    // The job name the rules expect of a fleet's scrape configuration.
    PrometheusServer prometheus(scrape_job("calidra", program_port, ""), rules_file.string());
    const auto found = [](const json& result) { return !result.empty(); };

    ASSERT_TRUE(prometheus.wait_for(R"(up{job="calidra"} == 1)", found)) << prometheus.log();
    EXPECT_TRUE(prometheus.wait_for("calidra:sensor_temperature_limit_celsius", found))
        << prometheus.log();

    const auto rules = file_text(rules_file);
    const std::regex selector(R"(calidra_[a-z_]+(\{[^}]*\})?)");
    std::set<std::string> selectors;
    for (auto match = std::sregex_iterator(rules.begin(), rules.end(), selector);
         match != std::sregex_iterator(); ++match)
        selectors.insert(match->str());
    EXPECT_GE(selectors.size(), 4U);
    for (const auto& series : selectors)
        EXPECT_TRUE(prometheus.wait_for(series, found)) << "the rules' " << series;

    // Grafana's variables, as a dashboard with every machine chosen would send them.
    const auto dashboard = json::parse(file_text(packaging / "grafana" / "calidra.json"));
    const auto as_sent = [](std::string query) {
        for (const auto& [variable, value] :
             {std::pair{"$instance", ".+"}, {"$__rate_interval", "1m"}, {"$__range", "1m"}})
            for (auto at = query.find(variable); at != std::string::npos; at = query.find(variable))
                query.replace(at, std::string_view(variable).size(), value);
        return query;
    };
    std::vector<std::string> queries;
    for (const auto& panel : dashboard["panels"])
        for (const auto& target : panel["targets"])
            queries.push_back(target["expr"].get<std::string>());
    EXPECT_GE(queries.size(), 9U);
    // label_values(METRIC, LABEL) asks for the series of METRIC.
    const std::regex label_values(R"(label_values\((.+), *[a-z_]+\))");
    for (const auto& variable : dashboard["templating"]["list"]) {
        if (variable["type"] != "query") continue;
        std::smatch match;
        const auto definition = variable["definition"].get<std::string>();
        ASSERT_TRUE(std::regex_match(definition, match, label_values)) << definition;
        queries.push_back(match[1]);
    }
    for (const auto& query : queries)
        EXPECT_TRUE(prometheus.wait_for(as_sent(query), found))
            << "the dashboard's " << query << "\n"
            << prometheus.query(as_sent(query));
}

}  // namespace
}  // namespace calidra::metrics
