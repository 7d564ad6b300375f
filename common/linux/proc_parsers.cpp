/*
 * Reads the kernel's processor files into maps and lists, and turns two /proc/stat samples into a
 * busy percentage. Each parser walks the text with for_each_line and cuts lines with split_fields
 * or trim. A value is kept only when parse_number accepts the whole field. No function keeps state
 * between calls.
 */
#include "common/linux/proc_parsers.hpp"

#include <charconv>

namespace calidra::procfs {
namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Succeeds only when from_chars consumes the whole text, so an empty field or "12a" yields
// nullopt.
template <typename Number>
std::optional<Number> parse_number(std::string_view text) {
    Number value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// Calls `line_action` for each line of `text`.
template <typename LineAction>
void for_each_line(std::string_view text, LineAction&& line_action) {
    // A final newline adds no empty line: "a\nb\n" gives "a" then "b".
    while (!text.empty()) {
        const auto end = text.find('\n');
        line_action(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Splits on spaces only and collapses runs of them, so "cpu0  5 6" gives three fields.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const auto end = line.find(' ');
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end);
    }
    return fields;
}

}  // namespace

std::map<int, CpuTimes> parse_proc_stat(std::string_view text) {
    // Field order: user nice system idle iowait irq softirq steal guest guest_nice. Guest
    // time is already counted in user and nice, so it is left out of the total.
    constexpr std::size_t kIdle = 3;
    constexpr std::size_t kIowait = 4;
    constexpr std::size_t kCountedFields = 8;
    std::map<int, CpuTimes> result;
    for_each_line(text, [&](std::string_view line) {
        // Requiring a digit after "cpu" skips the aggregate line, and it guarantees that fields[0]
        // exists.
        if (!line.starts_with("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9') return;
        const auto fields = split_fields(line);
        const auto index = parse_number<int>(fields[0].substr(3));
        if (!index || fields.size() < 5) return;
        CpuTimes times;
        std::uint64_t idle = 0;
        // Sums at most the first eight counters, through steal, and one non-numeric counter drops
        // the whole line. Example "cpu0 10 2 3 100 5 1 1 0 7 0" gives total 122, idle 105 and busy
        // 17.
        for (std::size_t i = 1; i < fields.size() && i <= kCountedFields; ++i) {
            const auto value = parse_number<std::uint64_t>(fields[i]);
            if (!value) return;
            times.total += *value;
            if (i - 1 == kIdle || i - 1 == kIowait) idle += *value;
        }
        times.busy = times.total - idle;
        result[*index] = times;
    });
    return result;
}

std::map<int, CpuInfoEntry> parse_cpuinfo(std::string_view text) {
    std::map<int, CpuInfoEntry> result;
    std::optional<int> current;
    // A "processor" line opens the entry that later fields fill. Fields before the first such
    // line, or after a processor number that fails to parse, are dropped.
    for_each_line(text, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const auto key = trim(line.substr(0, colon));
        const auto value = trim(line.substr(colon + 1));
        if (key == "processor") {
            current = parse_number<int>(value);
            if (current) result[*current];
        } else if (current && key == "cpu MHz") {
            result[*current].mhz = parse_number<double>(value);
        } else if (current && key == "model name") {
            result[*current].model_name = std::string(value);
        }
    });
    return result;
}

std::optional<std::vector<int>> parse_cpu_list(std::string_view text) {
    text = trim(text);
    std::vector<int> cpus;
    // Example "0-3,8,10-11" gives 0,1,2,3,8,10,11. A space inside the list, an empty item or a
    // reversed range such as "3-1" makes the whole list nothing.
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto range = text.substr(0, comma);
        const auto dash = range.find('-');
        const auto first = parse_number<int>(range.substr(0, dash));
        const auto last =
            dash == std::string_view::npos ? first : parse_number<int>(range.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        for (int cpu = *first; cpu <= *last; ++cpu)
            cpus.push_back(cpu);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (cpus.empty()) return std::nullopt;
    return cpus;
}

float usage_between(const CpuTimes& before, const CpuTimes& after) {
    // Example: busy going 100→150 while total goes 1000→1200 gives 100 × 50 / 200 = 25. A busy
    // delta larger than the total delta also gives 0.
    if (after.total <= before.total || after.busy < before.busy) return 0.0F;
    const auto busy = static_cast<double>(after.busy - before.busy);
    const auto total = static_cast<double>(after.total - before.total);
    if (busy > total) return 0.0F;
    return static_cast<float>(100.0 * busy / total);
}

}  // namespace calidra::procfs
