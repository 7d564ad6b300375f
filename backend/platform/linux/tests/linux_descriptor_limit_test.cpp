#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/descriptor_limit.hpp"

namespace calidra::platform {
namespace {

// In a child process, so that this one keeps its own limits.
TEST(DescriptorLimit, TheSoftLimitIsRaisedToTheHardOne) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        const auto hard = limit.rlim_max;
        limit.rlim_cur = 64;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
        raise_descriptor_limit();
        getrlimit(RLIMIT_NOFILE, &limit);
        _exit(limit.rlim_cur == hard && limit.rlim_max == hard ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace calidra::platform
