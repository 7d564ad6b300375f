#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Facts about processes from a /proc tree; the root is a parameter so tests can build one.
namespace calidra::platform::linux_proc {

std::vector<std::uint32_t> process_ids(const std::filesystem::path& procfs_root);

// File name of the process's executable: from the `exe` link, or, when that cannot be
// read (another user's process), from the first word of its command line. The kernel's
// `comm` would not do: it keeps only 15 characters. Empty for kernel threads.
std::string executable_name(const std::filesystem::path& procfs_root, std::uint32_t pid);

// The kernel's short name of the process (`comm`, at most 15 characters).
std::optional<std::string> command_name(const std::filesystem::path& procfs_root,
                                        std::uint32_t pid);

// The parent's id from a /proc/{pid}/stat text, whose name field may hold blanks and
// parentheses.
std::optional<std::uint32_t> parse_parent_pid(std::string_view stat_text);

// `pid` and every running process it started, directly or through others.
std::vector<std::uint32_t> process_and_descendants(const std::filesystem::path& procfs_root,
                                                   std::uint32_t pid);

// Whether one of the process's open descriptors is the socket with inode `inode`.
bool holds_socket(const std::filesystem::path& procfs_root, std::uint32_t pid, std::uint64_t inode);

}  // namespace calidra::platform::linux_proc
