#pragma once
// The FileSystem that forwards every call to a prober process over a socket pair and
// waits for its answer. The calling thread waits on the channel, never in the kernel's
// file-system code, so the program can always end; a call given up (see GiveUp) stops
// waiting at once and the prober is told. The prober is started at the first call and
// again after it has ended.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace tavrel::prober {

enum class Kind : std::uint8_t;  // a message's kind (channel.h)

class ProberFileSystem final : public FileSystem {
public:
    ProberFileSystem(std::string proberProgram, OpenMode mode);
    // Closes the channel; never waits for a call or for the prober.
    ~ProberFileSystem() override;
    ProberFileSystem(const ProberFileSystem&) = delete;
    ProberFileSystem& operator=(const ProberFileSystem&) = delete;

    // These raise Error when the prober cannot be started, is of another version than the
    // program (its hello says so), ends before it answers, or can keep no locks (it then
    // makes no call). A path longer than the channel carries is
    // not there (no directory, no entry, no file).
    bool isDirectory(const std::string& path) override;
    // What the prober's file system keeps (a plain name's file) the prober keeps for this
    // program: its open opens exactly the file found, and confirming its entry asks the
    // prober; what it does not keep is opened by the pattern, through the prober.
    Found findFirst(const std::string& pattern) override;
    // Read by the prober, which stops reading once the call is given up.
    Content readContent(const std::string& path) override;

    // The prober opens the file at a path for its length, as its file system does.
    Measured openForLength(const std::string& path);

    // Starts the prober now, on a thread of its own, instead of at the first call, so that
    // its start overlaps with what the program does before it checks. Never raises: a
    // prober that cannot be started is reported by the first call. Only for a file system
    // that is never destroyed (the thread may still be using it).
    void startNow() noexcept;

    // The process id of the prober now serving the calls, once it has said it; nothing
    // before the first call or after the prober ended. For tests and the benchmark.
    std::optional<long> proberProcessId();
    // The directory the prober now serving keeps its locks in, once it has said it.
    std::string lockDirectory();

    struct Connection;

private:
    std::shared_ptr<Connection> connection();
    struct Reply;
    class KeptByProber;
    Reply call(Kind kind, const std::string& path);
    // Makes the call on that connection; raises Error when it has ended.
    static Reply callOn(const std::shared_ptr<Connection>& connection, Kind kind,
                        const std::string& path, std::uint32_t kept);

    std::string m_program;
    OpenMode m_mode;
    std::mutex m_mutex;
    std::shared_ptr<Connection> m_connection;
};

// The prober installed with the running program: next to it under libexec, as installed,
// or in the build tree's libexec.
std::string installedProberProgram();

// The file system the programs check their locations through.
std::unique_ptr<FileSystem> makeLocationFileSystem(OpenMode mode);

}  // namespace tavrel::prober
