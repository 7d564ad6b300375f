#include "sysfs/attribute_name.hpp"

#include <array>
#include <charconv>

namespace calidra::sensor_bridge {
namespace {

struct KindPrefix {
    std::string_view prefix;
    ChannelKind kind;
    bool bare_value;  // the value file has no suffix ("pwm1")
};

constexpr std::array<KindPrefix, 6> kKindPrefixes{{
    {"temp", ChannelKind::temperature, false},
    {"fan", ChannelKind::fan, false},
    {"pwm", ChannelKind::pwm, true},
    {"in", ChannelKind::voltage, false},
    {"power", ChannelKind::power, false},
    {"energy", ChannelKind::energy, false},
}};

struct ItemSuffix {
    std::string_view suffix;
    AttributeItem item;
};

constexpr std::array<ItemSuffix, 3> kItemSuffixes{{
    {"_input", AttributeItem::input},
    {"_average", AttributeItem::average},
    {"_label", AttributeItem::label},
}};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<AttributeName> parse_attribute_name(std::string_view file_name) {
    for (const auto& [prefix, kind, bare_value] : kKindPrefixes) {
        if (!file_name.starts_with(prefix)) continue;
        const auto rest = file_name.substr(prefix.size());
        std::size_t digits = 0;
        while (digits < rest.size() && is_digit(rest[digits]))
            ++digits;
        // The ABI numbers channels without leading zeros; "in" also starts "intrusion".
        if (digits == 0 || (digits > 1 && rest[0] == '0')) continue;
        unsigned index = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, index);
        if (error != std::errc{}) return std::nullopt;
        const auto suffix = rest.substr(digits);
        if (suffix.empty()) {
            if (!bare_value) return std::nullopt;
            return AttributeName{kind, index, AttributeItem::value};
        }
        for (const auto& [item_suffix, item] : kItemSuffixes) {
            if (suffix == item_suffix) return AttributeName{kind, index, item};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace calidra::sensor_bridge
