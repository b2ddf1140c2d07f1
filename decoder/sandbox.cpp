#include "decoder/sandbox.h"

#include "system/sanitizers.h"

#include <seccomp.h>

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {
constexpr rlim_t kAddressSpace = rlim_t(1) << 30;
constexpr rlim_t kRequestSeconds = 10;

struct FilterRelease {
    void operator()(scmp_filter_ctx filter) const { seccomp_release(filter); }
};

// Everything is allowed but what reaches outside the process: opening or
// making files, sockets, other programs and other processes. Refused with
// EPERM rather than a kill, so a library that merely looks for a file of
// its own goes on without it.
bool installFilter()
{
    std::unique_ptr<void, FilterRelease> filter(seccomp_init(SCMP_ACT_ALLOW));
    if (!filter)
        return false;
    const uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
    const int refused[] = {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat),
        SCMP_SYS(open_by_handle_at), SCMP_SYS(name_to_handle_at), SCMP_SYS(truncate),
        SCMP_SYS(mkdir), SCMP_SYS(mkdirat), SCMP_SYS(mknod), SCMP_SYS(mknodat), SCMP_SYS(rmdir),
        SCMP_SYS(link), SCMP_SYS(linkat), SCMP_SYS(symlink), SCMP_SYS(symlinkat), SCMP_SYS(unlink),
        SCMP_SYS(unlinkat), SCMP_SYS(rename), SCMP_SYS(renameat), SCMP_SYS(renameat2),
        SCMP_SYS(chmod), SCMP_SYS(fchmodat), SCMP_SYS(chown), SCMP_SYS(lchown), SCMP_SYS(fchownat),
        SCMP_SYS(utimensat), SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect),
        SCMP_SYS(bind), SCMP_SYS(listen), SCMP_SYS(accept), SCMP_SYS(accept4), SCMP_SYS(execve),
        SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(ptrace),
        SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev), SCMP_SYS(kill), SCMP_SYS(mount),
        SCMP_SYS(chroot), SCMP_SYS(pivot_root), SCMP_SYS(setrlimit), SCMP_SYS(setns),
        SCMP_SYS(unshare)};
    for (const int call : refused)
        if (seccomp_rule_add(filter.get(), refuse, call, 0) != 0)
            return false;
    // Threads, which the decoders start, but no new process; clone3 is
    // refused as unknown, so the C library falls back to clone.
    const auto pid = scmp_datum_t(::getpid());
    return seccomp_rule_add(filter.get(), refuse, SCMP_SYS(clone), 1,
               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0))
        == 0
        && seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0
        // Signals to its own threads only, and limits on itself only.
        && seccomp_rule_add(filter.get(), refuse, SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_NE, pid))
        == 0
        && seccomp_rule_add(filter.get(), refuse, SCMP_SYS(prlimit64), 1, SCMP_A0(SCMP_CMP_NE, 0))
        == 0
        && seccomp_load(filter.get()) == 0;
}

bool setLimit(__rlimit_resource_t resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit {soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}
} // namespace

void enterSandbox()
{
    // No PR_SET_PDEATHSIG: it follows the viewer's thread that started the
    // process, and a worker thread that ends would take the process with it
    // in the middle of another thread's request. The process ends instead
    // when the viewer's end of its socket closes, as it does when the
    // viewer ends in any way.
    // Each malloc arena reserves 64 MB of address space; the decoders' threads
    // would otherwise spend the process's bound on reservations.
    ::mallopt(M_ARENA_MAX, 2);
    // The sanitized test build runs the process without these two limits.
    if (!kAddressSanitized)
        setLimit(RLIMIT_AS, kAddressSpace, kAddressSpace);
    setLimit(RLIMIT_CORE, 0, 0);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (!kAddressSanitized)
        installFilter();
}

void limitRequestTime()
{
    // The soft limit counts from what the process has used so far; its
    // signal, SIGXCPU, ends the process.
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    rlimit current {};
    ::getrlimit(RLIMIT_CPU, &current);
    const rlim_t soft = used + kRequestSeconds;
    setLimit(RLIMIT_CPU,
        current.rlim_max == RLIM_INFINITY ? soft : std::min(soft, current.rlim_max),
        current.rlim_max);
}

QStringList heldLimits()
{
    const auto line = [](const char *limit, bool held) {
        return QString::fromLatin1(limit) + (held ? ": held" : ": not held");
    };
    QStringList lines;
    void *large = ::mmap(nullptr, size_t(3) << 29, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    lines << line("address space 1 GB", large == MAP_FAILED);
    if (large != MAP_FAILED)
        ::munmap(large, size_t(3) << 29);
    limitRequestTime();
    rlimit cpu {};
    ::getrlimit(RLIMIT_CPU, &cpu);
    lines << line("CPU time 10 s a request", cpu.rlim_cur != RLIM_INFINITY);
    lines << line("no new privileges", ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1);
    const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    lines << line("no files opened", file < 0 && errno == EPERM);
    if (file >= 0)
        ::close(file);
    const int network = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    lines << line("no network", network < 0 && errno == EPERM);
    if (network >= 0)
        ::close(network);
    char *const none[] = {nullptr};
    lines << line("no programs started",
        ::execve("/nonexistent/brindlewick", none, none) < 0 && errno == EPERM);
    return lines;
}
