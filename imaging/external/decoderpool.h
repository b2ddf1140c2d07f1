#pragma once

#include "imaging/external/decodeprotocol.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

// The decoding processes: up to `processes` of the program `program` for
// pictures, and one more kept for headers, each started when a request
// first needs it and kept for the next, one request at a time each. A process that crashes, breaks
// a limit, answers with something unsound or not within `timeLimit` is ended, and the next request
// starts another: the request itself counts as a damaged file. Any thread may ask; one that finds
// every process busy waits for one.
class DecoderPool {
public:
    DecoderPool(QString program, int processes, std::chrono::milliseconds timeLimit);
    ~DecoderPool(); // ends every process
    DecoderPool(const DecoderPool &) = delete;
    DecoderPool &operator=(const DecoderPool &) = delete;

    // The picture the open file `fileDescriptor` holds, decoded as
    // `request` asks; nullopt when there is none, or the process failed.
    // Gives up soon after `stop` turns true (ending the process asked).
    std::optional<ExternalPicture> decode(
        int fileDescriptor, const DecodeRequest &request, const std::atomic<bool> *stop = nullptr);

    // The processes running now, idle or busy.
    QList<pid_t> processIds() const;

private:
    struct Process {
        pid_t pid = -1;
        int socket = -1;
        bool busy = false;
    };
    Process *acquire(const std::atomic<bool> *stop, bool header);
    void release(Process *process, bool keep);
    bool start(Process &process) const;
    static void end(Process &process);

    const QString program;
    const std::chrono::milliseconds timeLimit;
    mutable std::mutex lock;
    std::condition_variable freed;
    std::vector<Process> processes; // the first for headers alone
};

// The program's decoding processes: `brindlewick-decode` installed beside
// it, one per core, ten seconds a request; ended when the program ends.
DecoderPool &decoderPool();
