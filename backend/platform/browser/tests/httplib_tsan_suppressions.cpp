// ThreadSanitizer sees the HTTP library's own memory traffic only through the calls it
// intercepts (memcmp, memcpy, new), because Debian ships the library as a separate,
// uninstrumented shared object whose locking it cannot observe. Those reports are about
// the library's internals, never about our code, so they are not reported.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n";
}
