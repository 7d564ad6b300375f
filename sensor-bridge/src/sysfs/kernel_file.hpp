#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calidra::sensor_bridge {

// A file of the kernel's interfaces (a sysfs attribute, a procfs table, a device node),
// opened once at discovery and read again on every pass without reopening it.
class KernelFile {
  public:
    // Nothing when the file cannot be opened (gone, or no permission) or is no regular
    // file: sysfs and procfs attributes are, and anything else may block a read.
    static std::optional<KernelFile> open(const std::filesystem::path& path);
    // A device node, which only ever takes ioctls; nothing when it is no character device.
    static std::optional<KernelFile> open_character_device(const std::filesystem::path& path);

    KernelFile(KernelFile&& other) noexcept;
    KernelFile& operator=(KernelFile&& other) noexcept;
    KernelFile(const KernelFile&) = delete;
    KernelFile& operator=(const KernelFile&) = delete;
    ~KernelFile();

    // The file's text from its start, as much as fits in `buffer`, in one pread: some
    // drivers answer EAGAIN or EIO forever, so a failure is never retried. Nothing on an
    // error or an empty answer.
    std::optional<std::string_view> read(std::span<char> buffer) const;

    // As `read`, for a file that must fit whole: an answer that fills the buffer may have
    // been cut short, and a cut value would read as a different one, so it yields nothing.
    std::optional<std::string_view> read_whole(std::span<char> buffer) const;

    // The file read as one decimal integer; surrounding white space is allowed.
    std::optional<std::int64_t> read_integer() const;

    int descriptor() const { return fd_; }

  private:
    explicit KernelFile(int fd) : fd_(fd) {}
    static std::optional<KernelFile> open_of_kind(const std::filesystem::path& path, mode_t kind);
    int fd_ = -1;
};

// A short attribute read whole at discovery (a chip name, a label, a drive model), with
// white space trimmed at both ends; nothing when it is absent, unreadable or blank.
std::optional<std::string> read_attribute_text(const std::filesystem::path& path);

std::string_view trim_whitespace(std::string_view text);

}  // namespace calidra::sensor_bridge
