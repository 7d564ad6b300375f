#include "sysfs/device_path.hpp"

#include <cctype>
#include <vector>

namespace calidra::sensor_bridge {
namespace {

bool is_hex_run(std::string_view text, std::size_t start, std::size_t length) {
    if (start + length > text.size()) return false;
    for (std::size_t i = start; i < start + length; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// "0003:1E71:170E.0004": bus, vendor, product and an instance count.
bool is_hid_instance(std::string_view segment) {
    return segment.size() == 19 && segment[4] == ':' && segment[9] == ':' && segment[14] == '.' &&
           is_hex_run(segment, 0, 4) && is_hex_run(segment, 5, 4) && is_hex_run(segment, 10, 4) &&
           is_hex_run(segment, 15, 4);
}

}  // namespace

std::filesystem::path hwmon_device_dir(const std::filesystem::path& hwmon_dir) {
    auto parent = hwmon_dir.parent_path();
    if (parent.filename() == "hwmon") parent = parent.parent_path();
    return parent;
}

std::string stable_device_key(const std::filesystem::path& device_dir) {
    std::vector<std::string> segments;
    for (const auto& part : device_dir.relative_path())
        segments.push_back(part.string());
    std::size_t end = segments.size();
    while (end > 0) {
        const std::string_view segment = segments[end - 1];
        const std::string_view parent = end > 1 ? std::string_view(segments[end - 2]) : "";
        if (end > 1 && is_class_instance(segment, parent)) {
            end -= 2;
        } else if (is_hid_instance(segment)) {
            end -= 1;
        } else {
            return segments[end - 1];
        }
    }
    return "root";
}

bool is_class_instance(std::string_view segment, std::string_view class_name) {
    return !class_name.empty() && segment.starts_with(class_name) &&
           all_digits(segment.substr(class_name.size()));
}

bool is_pci_address(std::string_view segment) {
    return segment.size() == 12 && segment[4] == ':' && segment[7] == ':' && segment[10] == '.' &&
           is_hex_run(segment, 0, 4) && is_hex_run(segment, 5, 2) && is_hex_run(segment, 8, 2) &&
           is_hex_run(segment, 11, 1);
}

std::string id_fragment(std::string_view text) {
    std::string fragment;
    fragment.reserve(text.size());
    for (const char c : text) {
        const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                          lower == '.' || lower == '_' || lower == ':' || lower == '-';
        fragment += kept ? lower : '_';
    }
    return fragment;
}

}  // namespace calidra::sensor_bridge
