#include "platform/browser/embedded_files.hpp"

#include <gtest/gtest.h>

#include <array>

namespace calidra::platform {
namespace {

constexpr unsigned char kBytes[] = {'x'};
constexpr std::array<EmbeddedFile, 3> kSite{{
    {"index.html", kBytes},
    {"assets/app-1a2b.js", kBytes},
    {"fonts/Inter.WOFF2", kBytes},
}};

TEST(ResolvePageRequest, FilesByPathRoutesByIndexAndMissingFilesByNothing) {
    struct Case {
        const char* url_path;
        const char* file;  // null: not found
        const char* mime;
    };
    for (const auto& [url_path, file, mime] : std::vector<Case>{
             {"", "index.html", "text/html"},
             {"/", "index.html", "text/html"},
             {"/index.html", "index.html", "text/html"},
             {"/cpu", "index.html", "text/html"},
             {"/settings/alerts/", "index.html", "text/html"},
             {"/assets/app-1a2b.js", "assets/app-1a2b.js", "text/javascript"},
             {"//assets/app-1a2b.js", "assets/app-1a2b.js", "text/javascript"},
             {"/fonts/Inter.WOFF2", "fonts/Inter.WOFF2", "font/woff2"},
             {"/assets/app.js", nullptr, nullptr},
             {"/favicon.ico", nullptr, nullptr},
             {"/../index.html", nullptr, nullptr},
         }) {
        const auto page = resolve_page_request(kSite, url_path);
        if (!file) {
            EXPECT_FALSE(page) << url_path;
            continue;
        }
        ASSERT_TRUE(page) << url_path;
        EXPECT_EQ(page->file->path, file) << url_path;
        EXPECT_EQ(page->mime_type, mime) << url_path;
    }
}

TEST(ResolvePageRequest, WithoutAnIndexRoutesFindNothing) {
    const std::array<EmbeddedFile, 1> site{{{"app.js", kBytes}}};
    EXPECT_FALSE(resolve_page_request(site, "/cpu"));
    EXPECT_TRUE(resolve_page_request(site, "/app.js"));
}

TEST(MimeTypeFor, KnownExtensionsInAnyCaseElseBinary) {
    EXPECT_EQ(mime_type_for("a/b.CSS"), "text/css");
    EXPECT_EQ(mime_type_for("logo.svg"), "image/svg+xml");
    EXPECT_EQ(mime_type_for("x.woff"), "font/woff");
    EXPECT_EQ(mime_type_for("app.js.map"), "application/json");
    EXPECT_EQ(mime_type_for("README"), "application/octet-stream");
    EXPECT_EQ(mime_type_for(".hidden"), "application/octet-stream");
    EXPECT_EQ(mime_type_for("archive.tar.zst"), "application/octet-stream");
}

}  // namespace
}  // namespace calidra::platform
