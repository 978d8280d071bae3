// A full disk in a test: while a TFileSizeLimit is in scope, every regular
// file this process writes ends at the given size, and a write beyond it
// fails (EFBIG, as ENOSPC on a full disk; SIGXFSZ is ignored meanwhile).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace test_util {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Previous);
        PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = Previous;
        Limit.rlim_cur = Bytes;
        Set = setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Previous);
        std::signal(SIGXFSZ, PreviousHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    bool Set = false;  // the limit could be lowered

private:
    rlimit Previous{};
    void (*PreviousHandler)(int) = SIG_DFL;
};

}  // namespace test_util
