// The pure pieces: name tables, parsers of kernel text, unit scaling, options.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "catalog.hpp"
#include "options.hpp"
#include "sources/block_stat_source.hpp"
#include "sources/chip_profile.hpp"
#include "sources/counter_rate.hpp"
#include "sources/gpu_device_source.hpp"
#include "sources/nvme_health_log.hpp"
#include "sysfs/attribute_name.hpp"
#include "sysfs/device_path.hpp"
#include "units.hpp"

namespace calidra::sensor_bridge {
namespace {

using protocol::SensorType;
using namespace std::chrono_literals;

// Each name splits into channel kind, index and item: temp10_label gives temperature, 10, label,
// and a bare pwm3 with no suffix gives the item value.
TEST(AttributeName, RealNamesMapToKindIndexAndItem) {
    const std::vector<std::pair<std::string_view, AttributeName>> cases{
        {"temp1_input", {ChannelKind::temperature, 1, AttributeItem::input}},
        {"temp10_label", {ChannelKind::temperature, 10, AttributeItem::label}},
        {"fan7_input", {ChannelKind::fan, 7, AttributeItem::input}},
        {"in0_input", {ChannelKind::voltage, 0, AttributeItem::input}},
        {"power1_average", {ChannelKind::power, 1, AttributeItem::average}},
        {"power2_input", {ChannelKind::power, 2, AttributeItem::input}},
        {"pwm3", {ChannelKind::pwm, 3, AttributeItem::value}},
        {"energy2_input", {ChannelKind::energy, 2, AttributeItem::input}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(parse_attribute_name(name), expected) << name;
}

// Rejected here are names with no index, a zero-padded index (temp01), a trailing space, an index
// too long to fit, items not read such as _max, _crit_alarm and pwm1_enable, and kinds not read
// such as curr and freq.
TEST(AttributeName, JunkAndUnreadAttributesAreRejected) {
    for (const auto* name :
         {"", "name", "uevent", "temp", "temp_input", "tempX_input", "temp1", "temp01_input",
          "temp1_max", "temp1_crit_alarm", "pwm1_enable", "intrusion0_alarm", "in0", "curr1_input",
          "freq1_input", "power1_average_interval", "fan1_input ", "temp99999999999_input"})
        EXPECT_EQ(parse_attribute_name(name), std::nullopt) << name;
}

// The key skips nodes numbered in probe order: nvme/nvme0 gives the PCI address above it, and the
// HID node ending in .0004 gives the USB interface 3-2:1.0. Names such as thermal_zone0,
// nct6775.656 and 0:0:0:0 are kept as they are, and a virtual hwmon gives just virtual.
TEST(DevicePath, KeysSkipWhatIsNumberedInProbeOrder) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases{
        {"/sys/devices/pci0000:00/0000:00:18.3", "0000:00:18.3"},
        {"/sys/devices/pci0000:00/0000:00:01.1/0000:01:00.0/nvme/nvme0", "0000:01:00.0"},
        {"/sys/devices/platform/nct6775.656", "nct6775.656"},
        {"/sys/devices/pci0000:00/0000:00:08.1/usb3/3-2/3-2:1.0/0003:1E71:170E.0004", "3-2:1.0"},
        {"/sys/devices/virtual/thermal/thermal_zone0", "thermal_zone0"},
        {"/sys/devices/virtual/hwmon/hwmon4", "virtual"},
        {"/x/ata1/host0/target0:0:0/0:0:0:0", "0:0:0:0"},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(stable_device_key(path), key) << path;

    // The trailing hwmon/hwmonN, or a bare hwmonN, is stripped to reach the device directory.
    EXPECT_EQ(hwmon_device_dir("/d/0000:00:18.3/hwmon/hwmon2"), "/d/0000:00:18.3");
    EXPECT_EQ(hwmon_device_dir("/d/nvme/nvme0/hwmon1"), "/d/nvme/nvme0");
    // Lowercased, with the space, the # and the / each turned into an underscore: BAT0 #1/x gives
    // bat0__1_x.
    EXPECT_EQ(id_fragment("BAT0 #1/x"), "bat0__1_x");
}

// Names the table does not know, such as acpitz, iwlwifi_1, BAT0, spd5118 and the empty name, all
// fall to other.
TEST(ChipProfile, ChipNamesGiveCategories) {
    // The names the hwmon drivers register, one or more for each family the table knows.
    const std::vector<std::pair<std::string_view, Category>> cases{
        {"k10temp", Category::cpu},
        {"coretemp", Category::cpu},
        {"zenpower", Category::cpu},
        {"amdgpu", Category::gpu},
        {"nouveau", Category::gpu},
        {"i915", Category::gpu},
        {"xe", Category::gpu},
        {"nvme", Category::storage},
        {"drivetemp", Category::storage},
        // Super-I/O and board chips.
        {"nct6798", Category::motherboard},
        {"nct6687", Category::motherboard},
        {"nct7802", Category::motherboard},
        {"it87", Category::motherboard},
        {"it8688", Category::motherboard},
        {"w83627ehf", Category::motherboard},
        {"w83795g", Category::motherboard},
        {"f71882fg", Category::motherboard},
        {"f71889ed", Category::motherboard},
        {"sch5627", Category::motherboard},
        {"sch5636", Category::motherboard},
        {"smsc47m1", Category::motherboard},
        {"smsc47b397", Category::motherboard},
        {"dme1737", Category::motherboard},
        // Board firmware, embedded controllers, laptops.
        {"atk0110", Category::motherboard},
        {"asusec", Category::motherboard},
        {"asus_wmi_sensors", Category::motherboard},
        {"asus", Category::motherboard},
        {"gigabyte_wmi", Category::motherboard},
        {"hp_wmi_sensors", Category::motherboard},
        {"dell_smm", Category::motherboard},
        {"dell_ddv", Category::motherboard},
        {"thinkpad", Category::motherboard},
        {"lenovo_ec_sensors", Category::motherboard},
        {"applesmc", Category::motherboard},
        {"steamdeck_hwmon", Category::motherboard},
        // Liquid coolers and fan hubs go with the board, power supplies under "Other".
        {"kraken2", Category::motherboard},
        {"kraken3", Category::motherboard},
        {"z53", Category::motherboard},
        {"nzxtsmart2", Category::motherboard},
        {"d5next", Category::motherboard},
        {"octo", Category::motherboard},
        {"quadro", Category::motherboard},
        {"aquaero", Category::motherboard},
        {"highflownext", Category::motherboard},
        {"corsaircpro", Category::motherboard},
        {"asus_rog_ryujin", Category::motherboard},
        {"corsairpsu", Category::other},
        // Everything else.
        {"acpitz", Category::other},
        {"iwlwifi_1", Category::other},
        {"BAT0", Category::other},
        {"spd5118", Category::other},
        {"", Category::other},
    };
    for (const auto& [chip, category] : cases)
        EXPECT_EQ(chip_category(chip), category) << chip;
    // drivetemp and nvme are both storage, but only drivetemp is slow, so slowness is a property
    // separate from category.
    EXPECT_TRUE(chip_is_slow("drivetemp"));
    EXPECT_FALSE(chip_is_slow("nvme"));
}

// GPU channels get fixed role names: amdgpu edge and nouveau temp1 both give temp-core and GPU
// Core, and xe energy on the card gives power. A label naming a CPU, GPU or pump fan adds a suffix
// to the id and becomes the name (CPU_Opt gives fan1-cpu). Unlabelled channels fall back to the
// chip or the category plus the index.
TEST(ChipProfile, ChannelsAreNamedForThePagesThatLookForThem) {
    struct Case {
        ChannelDescription channel;
        std::string_view id_part;
        std::string_view name;
    };
    const std::vector<Case> cases{
        {{Category::gpu, "amdgpu", ChannelKind::temperature, 1, "edge", ""},
         "temp-core",
         "GPU Core"},
        {{Category::gpu, "nouveau", ChannelKind::temperature, 1, "", ""}, "temp-core", "GPU Core"},
        {{Category::gpu, "amdgpu", ChannelKind::pwm, 1, "", ""}, "fan-control", "GPU Fan Control"},
        {{Category::gpu, "amdgpu", ChannelKind::power, 2, "fastPPT", ""}, "power2", "GPU fastPPT"},
        {{Category::gpu, "amdgpu", ChannelKind::fan, 2, "", ""}, "fan2", "GPU Fan #2"},
        {{Category::gpu, "xe", ChannelKind::temperature, 2, "pkg", ""}, "temp-core", "GPU Core"},
        {{Category::gpu, "xe", ChannelKind::temperature, 3, "vram", ""},
         "temp-memory",
         "GPU Memory"},
        {{Category::gpu, "xe", ChannelKind::energy, 1, "card", ""}, "power", "GPU Power"},
        {{Category::gpu, "xe", ChannelKind::energy, 2, "pkg", ""},
         "power-package",
         "GPU Package Power"},
        {{Category::gpu, "i915", ChannelKind::energy, 1, "", ""}, "power", "GPU Power"},
        {{Category::motherboard, "nct6798", ChannelKind::fan, 2, "", ""}, "fan2", "nct6798 Fan #2"},
        {{Category::motherboard, "asus", ChannelKind::fan, 1, "CPU_Opt", ""},
         "fan1-cpu",
         "CPU_Opt"},
        {{Category::other, "kraken2", ChannelKind::fan, 2, "Pump", ""}, "fan2-pump", "Pump"},
        {{Category::motherboard, "dell_smm", ChannelKind::fan, 3, "Video Fan", ""},
         "fan3-gpu",
         "Video Fan"},
        {{Category::motherboard, "dell_smm", ChannelKind::pwm, 1, "", "Processor Fan"},
         "pwm1-cpu",
         "Processor Fan Control"},
        {{Category::motherboard, "nct6798", ChannelKind::pwm, 4, "", ""},
         "pwm4",
         "nct6798 Fan Control #4"},
        {{Category::cpu, "coretemp", ChannelKind::temperature, 1, "Package id 0", ""},
         "temp1",
         "Package id 0"},
        {{Category::cpu, "k10temp", ChannelKind::temperature, 2, "", ""},
         "temp2",
         "CPU Temperature #2"},
        {{Category::storage, "drivetemp", ChannelKind::temperature, 1, "", ""},
         "temp1",
         "Drive Temperature #1"},
        {{Category::motherboard, "nct6798", ChannelKind::voltage, 0, "", ""},
         "in0",
         "nct6798 Voltage #0"},
    };
    // The id part and the name are checked separately, and each failure is tagged with the other
    // expected value to identify the case.
    for (const auto& [channel, id_part, name] : cases) {
        const auto naming = name_channel(channel);
        EXPECT_EQ(naming.channel, id_part) << name;
        EXPECT_EQ(naming.name, name) << id_part;
    }
}

// A second device with the same name gets " #2". Repeated sensor ids get -2, then -3, counted
// across the whole catalog and not per device, since the first such id went to the other device.
TEST(Catalog, IdenticalDevicesGetDistinctNamesAndIds) {
    Catalog catalog;
    const auto first = catalog.add_hardware("/storage/0000:01:00.0", "SSD 990", Category::storage);
    const auto second = catalog.add_hardware("/storage/0000:02:00.0", "SSD 990", Category::storage);
    EXPECT_EQ(catalog.hardware()[first].name, "SSD 990");
    EXPECT_EQ(catalog.hardware()[second].name, "SSD 990 #2");

    catalog.add_sensor(first, "storage-block-virtual-read", "Read Speed", SensorType::throughput);
    catalog.add_sensor(second, "storage-block-virtual-read", "Read Speed", SensorType::throughput);
    catalog.add_sensor(second, "storage-block-virtual-read", "Read Speed", SensorType::throughput);
    EXPECT_EQ(catalog.sensors()[1].id, "storage-block-virtual-read-2");
    EXPECT_EQ(catalog.sensors()[2].id, "storage-block-virtual-read-3");
    EXPECT_TRUE(catalog.has_sensors(second));
}

// Millidegrees and millivolts divide by 1000, microwatts and microjoules by a million, and
// kilohertz by 1000 to give megahertz. A PWM duty of 0 to 255 becomes a percent (102 gives 40). A
// sector is 512 bytes (20480 gives 10485760). An NVMe data unit is 512,000 bytes, given in
// gigabytes (1953125 units are 10^12 bytes, so 1000).
TEST(Units, RawValuesScaleToTheMonitorsUnits) {
    EXPECT_EQ(to_sensor_unit(RawUnit::millidegree_celsius, 41850), 41.85);
    EXPECT_EQ(to_sensor_unit(RawUnit::millidegree_celsius, -273150), -273.15);
    EXPECT_EQ(to_sensor_unit(RawUnit::millivolt, 1032), 1.032);
    EXPECT_EQ(to_sensor_unit(RawUnit::microwatt, 45'000'000), 45.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::microjoule, 65'400'000), 65.4);
    EXPECT_EQ(to_sensor_unit(RawUnit::rpm, 1210), 1210.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::pwm_duty, 255), 100.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::pwm_duty, 102), 40.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::kilohertz, 3'800'000), 3800.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::sector, 20480), 10'485'760.0);
    EXPECT_EQ(to_sensor_unit(RawUnit::nvme_data_unit, 1'953'125), 1000.0);
}

// As pinned here, temperature accepts -20 through 200 but not 200.001, and rejects -273.15, -128
// and 65261.85. Fan accepts 0 and 30000 but not 1350000, load stops at 100, and voltage accepts
// -12.1 but not 65535. A negative throughput and a NaN power are both rejected.
TEST(Units, SentinelsAndImpossibleValuesAreNotPlausible) {
    const std::vector<std::tuple<SensorType, double, bool>> cases{
        {SensorType::temperature, 45.0, true},
        {SensorType::temperature, -273.15, false},
        {SensorType::temperature, 65261.85, false},
        {SensorType::temperature, -128.0, false},
        {SensorType::temperature, 200.0, true},
        {SensorType::temperature, 200.001, false},
        {SensorType::temperature, -20.0, true},
        {SensorType::fan, 0.0, true},
        {SensorType::fan, 30000.0, true},
        {SensorType::fan, 1'350'000.0, false},
        {SensorType::load, 100.0, true},
        {SensorType::load, 100.5, false},
        {SensorType::voltage, -12.1, true},
        {SensorType::voltage, 65535.0, false},
        {SensorType::throughput, -1.0, false},
        {SensorType::power, std::nan(""), false},
    };
    for (const auto& [type, value, plausible] : cases)
        EXPECT_EQ(is_plausible(type, value), plausible)
            << protocol::sensor_type_name(type) << " " << value;
}

TEST(CounterRate, RatesFollowTheCounterAcrossItsWrap) {
    const SteadyTime start{};
    // Built with 1000 as the value the counter wraps at; the first update only records a starting
    // point and gives no rate.
    CounterRate energy(1000);
    EXPECT_EQ(energy.update(900, start), std::nullopt);
    // (950 - 900) over 0.5 s is 100 per second.
    EXPECT_EQ(energy.update(950, start + 500ms), 100.0);
    EXPECT_EQ(energy.update(50, start + 1500ms), 100.0);         // 50 up to the wrap, 50 after it
    EXPECT_EQ(energy.update(60, start + 1500ms), std::nullopt);  // no time has passed

    CounterRate sectors;
    EXPECT_EQ(sectors.update(5000, start), std::nullopt);
    EXPECT_EQ(sectors.update(100, start + 1s), std::nullopt);  // a reset device starts again
    // Counted from the 100 recorded at the reset: 200 over one second.
    EXPECT_EQ(sectors.update(300, start + 2s), 200.0);
    // forget drops the stored point, so the next update starts over without a rate.
    sectors.forget();
    EXPECT_EQ(sectors.update(400, start + 3s), std::nullopt);
}

// The clock is the level marked with *, whatever its index, even a letter such as S, and both Mhz
// and MHz parse. A table with no marked level, a non-numeric value or no unit gives nothing.
TEST(KernelText, ActiveDpmLevelGivesTheClock) {
    const std::vector<std::pair<std::string_view, std::optional<double>>> cases{
        {"0: 500Mhz \n1: 1850Mhz *\n2: 2575Mhz \n", 1850.0},
        {"0: 96Mhz *\n1: 456Mhz \n", 96.0},
        {"S: 19Mhz *\n0: 500Mhz \n", 19.0},
        {"0: 500MHz\n1: 800MHz *", 800.0},
        {"0: 500Mhz \n1: 1850Mhz \n", std::nullopt},
        {"1: fastMhz *\n", std::nullopt},
        {"1: 1850 *\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [table, clock] : cases)
        EXPECT_EQ(parse_active_dpm_clock(table), clock) << table;
}

// The third and seventh whitespace-separated fields are sectors read and written. Fewer than seven
// fields, or a non-numeric third field, gives nothing.
TEST(KernelText, BlockStatGivesSectorsReadAndWritten) {
    const auto counts = parse_block_stat(
        "  812334     1203 61234560    48211   441233     8812 98234112   120332 "
        "       0    98233   181223        0        0        0        0\n");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->read, 61234560U);
    EXPECT_EQ(counts->written, 98234112U);
    EXPECT_EQ(parse_block_stat("1 2 3 4 5 6"), std::nullopt);
    EXPECT_EQ(parse_block_stat("1 2 x 4 5 6 7"), std::nullopt);
    EXPECT_EQ(parse_block_stat(""), std::nullopt);
}

// Byte 3 is available spare and byte 5 percentage used, and health is 100 minus percentage used (7
// gives 93). Data units written start at byte 48, least significant byte first.
TEST(KernelText, NvmeHealthLogGivesHealthSpareAndDataWritten) {
    std::array<std::uint8_t, kNvmeHealthLogSize> page{};
    page[3] = 98;     // available spare
    page[5] = 7;      // percentage used
    page[48] = 0x12;  // data units written: 0x0312 = 786 units of 512,000 bytes
    page[49] = 0x03;
    const auto health = parse_nvme_health_log(page);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->health_percent, 93.0);
    EXPECT_EQ(health->available_spare, 98.0);
    // 786 units of 512,000 bytes are 402,432,000 bytes, or 0.402432 GB; EXPECT_DOUBLE_EQ allows
    // for rounding in that product.
    EXPECT_DOUBLE_EQ(health->data_written_gb, 786 * 0.000512);

    page[5] = 130;  // drives report past 100 % used once their rated endurance is spent
    // Health is held at zero rather than going negative.
    EXPECT_EQ(parse_nvme_health_log(page)->health_percent, 0.0);
    // A 100-byte span is rejected.
    EXPECT_EQ(parse_nvme_health_log(std::span(page).first(100)), std::nullopt);
}

// Runs parse_options with a lookup that answers from the given map, so tests set the environment
// without touching the process's own.
OptionsOutcome parse(std::vector<std::string_view> arguments,
                     std::map<std::string, std::string> environment = {}) {
    return parse_options(arguments, [&](std::string_view name) -> std::optional<std::string> {
        const auto found = environment.find(std::string(name));
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

// The first positional argument is the interval in milliseconds, and with no overrides the roots
// are /sys, /proc and /dev.
TEST(Options, TheMonitorsCommandLineAndTheRootOverrides) {
    const auto plain = parse({"1000", "--port", "49152"});
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_EQ(plain.options->interval, 1000ms);
    EXPECT_EQ(plain.options->port, 49152);
    EXPECT_EQ(plain.options->roots.sysfs, "/sys");
    EXPECT_EQ(plain.options->roots.procfs, "/proc");
    EXPECT_EQ(plain.options->roots.dev, "/dev");

    // A flag beats the environment, an environment variable beats the default, and an empty
    // variable counts as unset. The interval may also come after the options.
    const auto overridden = parse({"--port", "1", "50", "--sysfs-root", "/flag/sys"},
                                  {{"CALIDRA_SYSFS_ROOT", "/env/sys"},
                                   {"CALIDRA_PROCFS_ROOT", "/env/proc"},
                                   {"CALIDRA_DEV_ROOT", ""}});
    ASSERT_TRUE(overridden.options) << overridden.error;
    EXPECT_EQ(overridden.options->interval, 50ms);
    EXPECT_EQ(overridden.options->roots.sysfs, "/flag/sys");
    EXPECT_EQ(overridden.options->roots.procfs, "/env/proc");
    EXPECT_EQ(overridden.options->roots.dev, "/dev");
}

// Each case reports one problem: the interval is checked before --port, the port must be all
// digits from 1 to 65535, and the interval must be whole milliseconds from 10 to 86400000, so 1e3
// fails.
TEST(Options, BadCommandLinesSayWhatIsWrong) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string_view>> cases{
        {{}, "the interval in milliseconds is missing"},
        {{"1000"}, "--port is missing"},
        {{"1000", "--port"}, "option --port needs a value"},
        {{"1000", "--port", "0"}, "the port must be a number from 1 to 65535"},
        {{"1000", "--port", "65536"}, "the port must be a number from 1 to 65535"},
        {{"1000", "--port", "80x"}, "the port must be a number from 1 to 65535"},
        {{"5", "--port", "80"},
         "the interval must be a whole number of milliseconds from 10 to 86400000"},
        {{"1e3", "--port", "80"},
         "the interval must be a whole number of milliseconds from 10 to 86400000"},
        {{"1000", "2000", "--port", "80"}, "unexpected argument '2000'"},
        {{"1000", "--port", "80", "--verbose", "yes"}, "unknown option --verbose"},
    };
    for (const auto& [arguments, error] : cases) {
        const auto outcome = parse(arguments);
        // A failure leaves no options and sets error to the exact message.
        EXPECT_FALSE(outcome.options);
        EXPECT_EQ(outcome.error, error);
    }
}

}  // namespace
}  // namespace calidra::sensor_bridge
