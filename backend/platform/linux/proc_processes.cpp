#include "platform/linux/proc_processes.hpp"

#include <charconv>
#include <map>
#include <system_error>

#include "platform/linux/text_files.hpp"

namespace calidra::platform::linux_proc {
namespace {

std::optional<std::uint32_t> parse_pid(std::string_view text) {
    std::uint32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return pid;
}

// Directory entries, skipping any that vanish while they are listed (processes come and
// go); an unreadable directory lists nothing.
template <typename Visit>
void for_each_entry(const std::filesystem::path& directory, Visit visit) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        visit(it->path());
    }
}

std::string file_name_of(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::vector<std::uint32_t> process_ids(const std::filesystem::path& procfs_root) {
    std::vector<std::uint32_t> ids;
    for_each_entry(procfs_root, [&](const std::filesystem::path& entry) {
        if (const auto pid = parse_pid(entry.filename().native())) ids.push_back(*pid);
    });
    return ids;
}

std::string executable_name(const std::filesystem::path& procfs_root, std::uint32_t pid) {
    const auto directory = procfs_root / std::to_string(pid);
    std::error_code error;
    const auto target = std::filesystem::read_symlink(directory / "exe", error);
    if (!error) {
        // A replaced or removed executable still names the process.
        constexpr std::string_view kDeleted = " (deleted)";
        std::string name = target.filename().native();
        if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
        return name;
    }
    const auto command_line = read_text_file(directory / "cmdline");
    if (!command_line) return {};
    return file_name_of(std::string_view(*command_line).substr(0, command_line->find('\0')));
}

std::optional<std::string> command_name(const std::filesystem::path& procfs_root,
                                        std::uint32_t pid) {
    auto text = read_text_file(procfs_root / std::to_string(pid) / "comm");
    if (text && text->ends_with('\n')) text->pop_back();
    return text;
}

std::optional<std::uint32_t> parse_parent_pid(std::string_view stat_text) {
    // "{pid} ({comm}) {state} {ppid} ...": the name ends at the last parenthesis.
    const auto name_end = stat_text.rfind(')');
    if (name_end == std::string_view::npos) return std::nullopt;
    auto rest = stat_text.substr(name_end + 1);
    if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
    rest.remove_prefix(3);
    return parse_pid(rest.substr(0, rest.find(' ')));
}

std::vector<std::uint32_t> process_and_descendants(const std::filesystem::path& procfs_root,
                                                   std::uint32_t pid) {
    std::multimap<std::uint32_t, std::uint32_t> children;
    for (const auto id : process_ids(procfs_root)) {
        const auto stat = read_text_file(procfs_root / std::to_string(id) / "stat");
        if (!stat) continue;
        if (const auto parent = parse_parent_pid(*stat)) children.emplace(*parent, id);
    }
    std::vector<std::uint32_t> family{pid};
    for (std::size_t i = 0; i < family.size(); ++i) {
        const auto [first, last] = children.equal_range(family[i]);
        for (auto child = first; child != last; ++child)
            family.push_back(child->second);
    }
    return family;
}

bool holds_socket(const std::filesystem::path& procfs_root, std::uint32_t pid,
                  std::uint64_t inode) {
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    bool found = false;
    for_each_entry(
        procfs_root / std::to_string(pid) / "fd", [&](const std::filesystem::path& entry) {
            std::error_code error;
            found = found || std::filesystem::read_symlink(entry, error).native() == wanted;
        });
    return found;
}

}  // namespace calidra::platform::linux_proc
