#include "platform/linux/connection_owner.hpp"

#include "platform/linux/proc_processes.hpp"
#include "platform/linux/proc_tcp_table.hpp"
#include "platform/linux/text_files.hpp"

namespace calidra::platform::linux_proc {

bool peer_held_by_process_tree(const std::filesystem::path& procfs_root,
                               const TcpStream& connection, std::uint32_t pid,
                               bool accept_root_owned) {
    const auto ends = connection_ends(connection);
    if (!ends) return false;
    const auto table = read_text_file(procfs_root / "net" / "tcp");
    if (!table) return false;
    for (const auto& socket : parse_tcp_table(*table)) {
        // The peer's socket is the one whose local end is our remote end and vice versa.
        if (socket.local != ends->peer || socket.remote != ends->local) continue;
        // Inode 0: whoever held the socket has closed it, and nothing tells who that was.
        if (socket.inode == 0) return false;
        if (accept_root_owned && socket.uid == 0) return true;
        // The launched process itself is by far the likeliest holder; only then its
        // descendants, which takes a walk through every process.
        if (holds_socket(procfs_root, pid, socket.inode)) return true;
        for (const auto member : process_and_descendants(procfs_root, pid)) {
            if (member != pid && holds_socket(procfs_root, member, socket.inode)) return true;
        }
        return false;
    }
    return false;
}

}  // namespace calidra::platform::linux_proc
