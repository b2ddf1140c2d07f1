#include "imaging/external/decoderpool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char **environ;

namespace {
// The descriptor the process finds its socket on.
constexpr int kProcessSocket = 3;
// How often a wait looks at whether its caller gave up.
constexpr std::chrono::milliseconds kStopCheck(50);

QString installedDecoder()
{
    // Beside the program as installed; the tests, which run from the build
    // tree, find the one built with them.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/brindlewick-decode";
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
#ifdef BRINDLEWICK_DECODER_BUILT
    return QStringLiteral(BRINDLEWICK_DECODER_BUILT);
#else
    return QString();
#endif
}
} // namespace

DecoderPool::DecoderPool(QString program, int processes, std::chrono::milliseconds timeLimit)
    : program(std::move(program)),
      timeLimit(timeLimit),
      processes(size_t(std::max(processes, 1)) + 1)
{
}

DecoderPool::~DecoderPool()
{
    std::lock_guard guard(lock);
    for (Process &process : processes)
        end(process);
}

std::optional<ExternalPicture> DecoderPool::decode(
    int fileDescriptor, const DecodeRequest &request, const std::atomic<bool> *stop)
{
    Process *process = acquire(stop, request.request.want == ExternalWant::Header);
    if (!process)
        return std::nullopt;
    // A process that ended while idle (killed from outside, or past its
    // limits) is replaced before it is asked: only the request it was
    // working on counts as damaged.
    if (process->pid > 0 && ::waitpid(process->pid, nullptr, WNOHANG) != 0) {
        process->pid = -1;
        end(*process);
    }
    bool sent = process->pid > 0 && sendDecodeRequest(process->socket, request, fileDescriptor);
    if (!sent) {
        end(*process);
        sent = start(*process) && sendDecodeRequest(process->socket, request, fileDescriptor);
    }
    std::optional<ExternalPicture> picture;
    bool sound = false;
    if (sent) {
        const auto deadline = std::chrono::steady_clock::now() + timeLimit;
        while (!(stop && stop->load())) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (answerWaiting(process->socket, int(std::min(left, kStopCheck).count()))) {
                picture = receiveDecodeAnswer(process->socket, request.request, &sound);
                break;
            }
        }
    }
    release(process, sound);
    return picture;
}

QList<pid_t> DecoderPool::processIds() const
{
    std::lock_guard guard(lock);
    QList<pid_t> running;
    for (const Process &process : processes)
        if (process.pid > 0)
            running.append(process.pid);
    return running;
}

DecoderPool::Process *DecoderPool::acquire(const std::atomic<bool> *stop, bool header)
{
    // The first process is kept for headers, which the window reads as it
    // lays out the panorama: they never wait behind whole pictures.
    const auto first = header ? processes.begin() : processes.begin() + 1;
    std::unique_lock guard(lock);
    while (!(stop && stop->load())) {
        // A running process first: starting one costs more than a request.
        auto idle = std::find_if(first, processes.end(),
            [](const Process &process) { return !process.busy && process.pid > 0; });
        if (idle == processes.end())
            idle = std::find_if(
                first, processes.end(), [](const Process &process) { return !process.busy; });
        if (idle != processes.end()) {
            idle->busy = true;
            return &*idle;
        }
        freed.wait_for(guard, kStopCheck);
    }
    return nullptr;
}

void DecoderPool::release(Process *process, bool keep)
{
    // Ended outside the lock: waiting for a killed process takes a moment.
    if (!keep)
        end(*process);
    {
        std::lock_guard guard(lock);
        process->busy = false;
    }
    freed.notify_one();
}

bool DecoderPool::start(Process &process) const
{
    if (program.isEmpty())
        return false;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], kProcessSocket);
    // Nothing else of the viewer's is handed down: the process gets its
    // files one request at a time.
    posix_spawn_file_actions_addclosefrom_np(&actions, kProcessSocket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t set;
    sigemptyset(&set);
    posix_spawnattr_setsigmask(&attributes, &set);
    sigfillset(&set);
    posix_spawnattr_setsigdefault(&attributes, &set);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray path = QFile::encodeName(program);
    char *arguments[] = {const_cast<char *>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failed
        = ::posix_spawn(&pid, path.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (failed != 0) {
        ::close(pair[0]);
        return false;
    }
    process.pid = pid;
    process.socket = pair[0];
    return true;
}

void DecoderPool::end(Process &process)
{
    if (process.pid > 0) {
        ::kill(process.pid, SIGKILL);
        ::waitpid(process.pid, nullptr, 0);
    }
    if (process.socket >= 0)
        ::close(process.socket);
    process.pid = -1;
    process.socket = -1;
}

DecoderPool &decoderPool()
{
    static DecoderPool pool(
        installedDecoder(), QThread::idealThreadCount(), std::chrono::seconds(10));
    return pool;
}
