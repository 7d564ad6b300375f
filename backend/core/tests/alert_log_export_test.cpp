#include "core/alert_log_export.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/json_text.hpp"
#include "platform/paths.hpp"

namespace calidra::core {
namespace {

using platform::CommandReply;
using platform::SaveChoice;
using platform::SavePathChooser;

const SavePathChooser kNoDialog = [](std::string_view) { return SaveChoice{}; };

TEST(AlertLogExport, RefusesAnythingButOneCsvTextWithinTheCap) {
    bool asked = false;
    const SavePathChooser never = [&](std::string_view) {
        asked = true;
        return SaveChoice{};
    };
    const std::string too_long = R"({"csv":")" + std::string(kMaxAlertLogCsvBytes + 1, 'x') + "\"}";
    const std::string cases[] = {
        "", "{}", "[]", R"({"csv":3})", R"({"csv":"a","path":"/etc/passwd"})", too_long};
    for (const auto& args : cases) {
        const auto answer = dispatch_alert_log_export("export_alert_log_csv", args, never);
        ASSERT_TRUE(answer) << args;
        EXPECT_EQ(answer->kind, CommandReply::Kind::refusal) << args.substr(0, 40);
        EXPECT_EQ(answer->text, R"(export_alert_log_csv takes {"csv": text of at most 4 MiB})");
    }
    EXPECT_FALSE(asked);
    EXPECT_FALSE(dispatch_alert_log_export("export_history_csv", "{}", never));
}

TEST(AlertLogExport, HandsTheTextBackToAShellWithoutADialog) {
    const auto answer = dispatch_alert_log_export("export_alert_log_csv",
                                                  R"({"csv":"time,sensor\r\n"})", kNoDialog);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, R"({"fileName":"calidra-alerts.csv","csv":"time,sensor\r\n"})");
}

TEST(AlertLogExport, WritesWhereTheUserChoseOrNothingWhenCancelled) {
    const auto directory =
        std::filesystem::temp_directory_path() / ("calidra-alert-log-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto target = directory / "alerts.csv";
    const auto answer = dispatch_alert_log_export(
        "export_alert_log_csv", R"({"csv":"a,b\r\n1,2\r\n"})", [&](std::string_view name) {
            EXPECT_EQ(name, "calidra-alerts.csv");
            return SaveChoice{SaveChoice::Kind::chosen, target};
        });
    std::string expected = R"({"savedTo":)";
    common::append_json_string(expected, platform::path_text(target));
    EXPECT_EQ(answer->text, expected + "}");
    std::ifstream written(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "a,b\r\n1,2\r\n");

    const auto unwritable =
        dispatch_alert_log_export("export_alert_log_csv", R"({"csv":"x"})", [&](std::string_view) {
            return SaveChoice{SaveChoice::Kind::chosen, directory / "missing" / "alerts.csv"};
        });
    EXPECT_EQ(unwritable->kind, CommandReply::Kind::failure);

    const auto cancelled =
        dispatch_alert_log_export("export_alert_log_csv", R"({"csv":"x"})", [](std::string_view) {
            return SaveChoice{SaveChoice::Kind::cancelled, {}};
        });
    EXPECT_EQ(cancelled->text, R"({"cancelled":true})");
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace calidra::core
