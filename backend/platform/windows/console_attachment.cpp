// Linked into the Windows program only. It is a GUI subsystem program, so starting it opens
// no console window beside the page's. Started from a console, it still writes its help, its
// version and its log lines there: unless its output was redirected, it attaches to the
// console of the process that started it before main() runs.
#include <windows.h>

#include <cstdio>

namespace {

bool has_handle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

struct ParentConsoleAttachment {
    ParentConsoleAttachment() {
        attach();
        // The C runtime buffers standard error when it is a file or a pipe; each log line
        // must be there at once, and still be there should the program be ended.
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }

    static void attach() {
        const bool has_output = has_handle(STD_OUTPUT_HANDLE);
        const bool has_error = has_handle(STD_ERROR_HANDLE);
        if ((has_output && has_error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
        if (!has_output) std::freopen("CONOUT$", "w", stdout);
        if (!has_error) std::freopen("CONOUT$", "w", stderr);
    }
};

const ParentConsoleAttachment attachment;

}  // namespace
