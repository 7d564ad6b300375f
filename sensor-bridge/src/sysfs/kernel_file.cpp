#include "sysfs/kernel_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <utility>

namespace calidra::sensor_bridge {
namespace {

// Integer attributes are at most 21 characters and a line feed.
constexpr std::size_t kIntegerReadSize = 32;
constexpr std::size_t kAttributeTextReadSize = 4096;

}  // namespace

// Opening never waits: a FIFO or a terminal planted where an attribute should be would
// otherwise block the open until a writer or a carrier turns up, and the bridge with it.
std::optional<KernelFile> KernelFile::open_of_kind(const std::filesystem::path& path, mode_t kind) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    KernelFile file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (status.st_mode & S_IFMT) != kind) return std::nullopt;
    return file;
}

std::optional<KernelFile> KernelFile::open(const std::filesystem::path& path) {
    return open_of_kind(path, S_IFREG);
}

std::optional<KernelFile> KernelFile::open_character_device(const std::filesystem::path& path) {
    return open_of_kind(path, S_IFCHR);
}

KernelFile::KernelFile(KernelFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

KernelFile& KernelFile::operator=(KernelFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

KernelFile::~KernelFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> KernelFile::read(std::span<char> buffer) const {
    const ssize_t count = ::pread(fd_, buffer.data(), buffer.size(), 0);
    if (count <= 0) return std::nullopt;
    return std::string_view(buffer.data(), static_cast<std::size_t>(count));
}

std::optional<std::string_view> KernelFile::read_whole(std::span<char> buffer) const {
    const auto text = read(buffer);
    if (!text || text->size() == buffer.size()) return std::nullopt;
    return text;
}

std::optional<std::int64_t> KernelFile::read_integer() const {
    std::array<char, kIntegerReadSize> buffer{};
    const auto text = read_whole(buffer);
    if (!text) return std::nullopt;
    const auto digits = trim_whitespace(*text);
    std::int64_t value = 0;
    const auto* end = digits.data() + digits.size();
    const auto [ptr, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::string> read_attribute_text(const std::filesystem::path& path) {
    const auto file = KernelFile::open(path);
    if (!file) return std::nullopt;
    std::array<char, kAttributeTextReadSize> buffer{};
    const auto text = file->read_whole(buffer);
    if (!text) return std::nullopt;
    const auto trimmed = trim_whitespace(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::string_view trim_whitespace(std::string_view text) {
    constexpr std::string_view kWhitespace = " \t\r\n";
    const auto first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

}  // namespace calidra::sensor_bridge
