#include "prober/prober_file_system.h"

#include <condition_variable>
#include <map>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/posix/file_descriptor.h"
#include "prober/channel.h"
#include "prober/prober_start.h"

namespace tavrel::prober {

struct ProberFileSystem::Reply {
    Answer answer;
    bool givenUp = false;
    bool sent = false;  // the prober was asked
};

struct ProberFileSystem::Connection {
    // One call waiting for its answer; woken alone, so an answer wakes only its caller.
    struct Pending {
        std::optional<Answer> answer;
        bool givenUp = false;
        std::condition_variable changed;
    };

    Connection(SpawnedProber spawned, std::string program)
        : channel(std::move(spawned.channel)),
          firstProcess(spawned.firstProcess),
          program(std::move(program)) {}

    bool write(const Request& request) {
        std::lock_guard lock(writeMutex);
        return writeFrame(channel.get(), encode(request));
    }

    // Reaps the prober's first process, then hands each answer to its waiting call until
    // the channel ends. Calls are sent meanwhile: the channel holds them for the prober.
    static void readAnswers(const std::shared_ptr<Connection>& self) {
        if (!reapFirstProcess(self->firstProcess)) {
            std::lock_guard lock(self->mutex);
            self->failure = "Cannot start the prober " + self->program;
            self->endCalls();
            return;
        }
        FrameReader frames(self->channel.get());
        bool greeted = false;
        while (const auto body = frames.next()) {
            const auto answer = decodeAnswer(*body);
            std::lock_guard lock(self->mutex);
            if (!greeted) {
                // The hello comes first; a prober that says another version, or none the
                // program can read, is not spoken to at all.
                if (const std::string refusal = self->refusalOf(answer); !refusal.empty()) {
                    self->failure = refusal;
                    ::shutdown(self->channel.get(), SHUT_RDWR);
                    break;
                }
                greeted = true;
                self->proberPid = answer->processId;
                self->lockDirectory = answer->lockDirectory;
                self->lockProblem = answer->message;
                continue;
            }
            if (!answer) {
                break;
            }
            const auto it = self->pending.find(answer->id);
            if (it != self->pending.end()) {
                it->second->answer = *answer;
                it->second->changed.notify_one();
            }
        }
        std::lock_guard lock(self->mutex);
        self->endCalls();
    }

    // No answer will come any more; with the mutex held.
    void endCalls() {
        broken = true;
        for (const auto& waiting : pending) {
            waiting.second->changed.notify_one();
        }
    }

    // Why a first message is not the hello of a prober of this program's version; empty
    // when it is.
    std::string refusalOf(const std::optional<Answer>& hello) const {
        if (hello && (hello->kind == Kind::Hello || hello->kind == Kind::UnversionedHello)) {
            if (hello->version == kChannelVersion) {
                return {};
            }
            return "The prober " + program + " is of another version (its channel's " +
                   std::to_string(hello->version) + ", this program's " +
                   std::to_string(kChannelVersion) +
                   "); the program was probably upgraded while it ran: start it again";
        }
        return "The prober " + program +
               " does not greet as this program's prober does; it may be of another version: "
               "start the program again";
    }

    // Why calls on it fail once it is broken.
    std::string brokenText() const {
        return failure.empty() ? std::string("The prober ended before it answered") : failure;
    }

    const FileDescriptor channel;  // closed when the last user of the connection lets go
    const pid_t firstProcess;
    const std::string program;
    std::string failure;  // set when the prober did not start
    std::mutex writeMutex;
    std::mutex mutex;
    std::map<std::uint32_t, std::shared_ptr<Pending>> pending;
    std::uint32_t nextId = 1;
    bool broken = false;
    std::optional<long> proberPid;
    std::string lockDirectory;  // as the hello said
    std::string lockProblem;    // why the prober keeps no locks and makes no call
};

ProberFileSystem::ProberFileSystem(std::string proberProgram, OpenMode mode)
    : m_program(std::move(proberProgram)), m_mode(mode) {}

ProberFileSystem::~ProberFileSystem() {
    std::lock_guard lock(m_mutex);
    if (m_connection) {
        // The prober sees the end of its channel and ends once its calls have returned.
        ::shutdown(m_connection->channel.get(), SHUT_RDWR);
    }
}

std::shared_ptr<ProberFileSystem::Connection> ProberFileSystem::connection() {
    std::lock_guard lock(m_mutex);
    if (m_connection) {
        std::lock_guard state(m_connection->mutex);
        if (!m_connection->broken) {
            return m_connection;
        }
    }
    if (m_connection) {
        ::shutdown(m_connection->channel.get(), SHUT_RDWR);
        m_connection.reset();
    }
    auto fresh = std::make_shared<Connection>(spawnProber(m_program, m_mode), m_program);
    try {
        std::thread(Connection::readAnswers, fresh).detach();
    } catch (const std::exception& failure) {
        ::shutdown(fresh->channel.get(), SHUT_RDWR);
        reapFirstProcess(fresh->firstProcess);
        throw Error(std::string("Cannot start a thread: ") + failure.what());
    }
    m_connection = fresh;
    return fresh;
}

void ProberFileSystem::startNow() noexcept {
    // On a thread of its own, so the caller goes on at once; the first call waits for the
    // start to finish (it holds m_mutex throughout), then uses the prober it started. The
    // file system must outlive the thread: the programs never destroy theirs.
    try {
        std::thread([this] {
            try {
                connection();
            } catch (...) {
                // The first call tries again and reports why it cannot.
            }
        }).detach();
    } catch (...) {
        // No thread: the first call starts the prober.
    }
}

ProberFileSystem::Reply ProberFileSystem::call(Kind kind, const std::string& path) {
    GiveUp* giveUp = currentGiveUp();
    if (giveUp && giveUp->triggered()) {
        return Reply{{}, true, false};
    }
    return callOn(connection(), kind, path, 0);
}

ProberFileSystem::Reply ProberFileSystem::callOn(const std::shared_ptr<Connection>& c, Kind kind,
                                                 const std::string& path, std::uint32_t kept) {
    GiveUp* giveUp = currentGiveUp();
    if (giveUp && giveUp->triggered()) {
        return Reply{{}, true, false};
    }
    if (path.size() > kMaxPath) {
        // Longer than the channel carries, and than any file system takes: not there.
        return Reply{{}, true, false};
    }
    auto pending = std::make_shared<Connection::Pending>();
    Request request;
    request.kind = kind;
    request.path = path;
    request.kept = kept;
    {
        std::lock_guard lock(c->mutex);
        if (!c->lockProblem.empty()) {
            throw Error(c->lockProblem);
        }
        if (c->broken) {
            throw Error(c->brokenText());
        }
        request.id = c->nextId++;
        c->pending[request.id] = pending;
    }
    if (giveUp) {
        giveUp->setHook([c, pending] {
            std::lock_guard lock(c->mutex);
            pending->givenUp = true;
            pending->changed.notify_one();
        });
    }
    const bool sent = c->write(request);
    std::unique_lock lock(c->mutex);
    if (!sent) {
        c->broken = true;  // the next call starts a new prober
    }
    pending->changed.wait(
        lock, [&] { return !sent || pending->answer || pending->givenUp || c->broken; });
    c->pending.erase(request.id);
    const std::optional<Answer> answer = pending->answer;
    const bool givenUp = pending->givenUp;
    lock.unlock();
    if (giveUp) {
        giveUp->clearHook();
    }
    if (answer) {
        if (answer->kind == Kind::Failure) {
            throw Error(answer->message);
        }
        return Reply{*answer, answer->kind == Kind::GaveUp, true};
    }
    if (givenUp && sent) {
        Request giveUpRequest;
        giveUpRequest.id = request.id;
        giveUpRequest.kind = Kind::GiveUp;
        c->write(giveUpRequest);
        return Reply{{}, true, true};
    }
    std::lock_guard state(c->mutex);
    throw Error(c->brokenText());
}

// A file the prober keeps for this program: opened there, or let go of when dropped.
class ProberFileSystem::KeptByProber final : public FileSystem::FoundFile {
public:
    KeptByProber(std::shared_ptr<Connection> connection, std::uint32_t kept)
        : m_connection(std::move(connection)), m_kept(kept) {}
    ~KeptByProber() override {
        if (!m_spent) {
            Request letGo;
            letGo.id = m_kept;
            letGo.kind = Kind::LetGo;
            m_connection->write(letGo);  // nothing to do when the prober has gone
        }
    }
    KeptByProber(const KeptByProber&) = delete;
    KeptByProber& operator=(const KeptByProber&) = delete;

    Measured open() override {
        if (m_spent) {
            throw InOutError(InOutCode::kFileNotFound);
        }
        const Reply reply = callOn(m_connection, Kind::OpenKept, {}, m_kept);
        // Once asked, the prober lets go of the file itself, whether it opens it or not.
        m_spent = reply.sent;
        return measuredOf(reply);
    }
    std::optional<DirEntry> confirmed() override {
        if (m_spent) {
            return std::nullopt;
        }
        const Reply reply = callOn(m_connection, Kind::LookAgain, {}, m_kept);
        if (reply.givenUp || reply.answer.kind != Kind::Entry) {
            return std::nullopt;
        }
        return reply.answer.entry;
    }

    static Measured measuredOf(const Reply& reply) {
        if (reply.givenUp || reply.answer.kind != Kind::Length) {
            // Nobody waits for this answer any more; it is the "not there" one.
            throw InOutError(InOutCode::kFileNotFound);
        }
        if (reply.answer.errorCode != 0) {
            throw InOutError(reply.answer.errorCode);
        }
        return Measured{reply.answer.length, reply.answer.stamp};
    }

private:
    std::shared_ptr<Connection> m_connection;
    std::uint32_t m_kept;
    bool m_spent = false;
};

std::string ProberFileSystem::lockDirectory() {
    std::lock_guard lock(m_mutex);
    if (!m_connection) {
        return {};
    }
    std::lock_guard state(m_connection->mutex);
    return m_connection->lockDirectory;
}

std::optional<long> ProberFileSystem::proberProcessId() {
    std::lock_guard lock(m_mutex);
    if (!m_connection) {
        return std::nullopt;
    }
    std::lock_guard state(m_connection->mutex);
    if (m_connection->broken) {
        return std::nullopt;
    }
    return m_connection->proberPid;
}

bool ProberFileSystem::isDirectory(const std::string& path) {
    const Reply reply = call(Kind::IsDirectory, path);
    return !reply.givenUp && reply.answer.kind == Kind::Directory && reply.answer.isDirectory;
}

FileSystem::Measured ProberFileSystem::openForLength(const std::string& path) {
    return KeptByProber::measuredOf(call(Kind::OpenForLength, path));
}

FileSystem::Content ProberFileSystem::readContent(const std::string& path) {
    const Reply reply = call(Kind::ReadContent, path);
    if (reply.givenUp || reply.answer.kind != Kind::Content) {
        // Nobody waits for this answer any more; it is the "not there" one.
        throw InOutError(InOutCode::kFileNotFound);
    }
    if (reply.answer.errorCode != 0) {
        throw InOutError(reply.answer.errorCode);
    }
    Content content;
    content.sha256 = reply.answer.sha256;
    content.bytesRead = reply.answer.bytesRead;
    content.length = reply.answer.length;
    content.lastWriteUtc = reply.answer.stamp;
    return content;
}

FileSystem::Found ProberFileSystem::findFirst(const std::string& pattern) {
    GiveUp* giveUp = currentGiveUp();
    if (giveUp && giveUp->triggered()) {
        return {};
    }
    const auto c = connection();
    const Reply reply = callOn(c, Kind::FindToOpen, pattern, 0);
    Found found;
    if (reply.givenUp || reply.answer.kind != Kind::Entry) {
        return found;
    }
    found.entry = reply.answer.entry;
    if (reply.answer.kept) {
        found.file = std::make_unique<KeptByProber>(c, reply.answer.id);
    } else if (found.entry) {
        found.file = foundByName(*found.entry, [this, pattern] { return openForLength(pattern); });
    }
    return found;
}

std::string installedProberProgram() {
    char buffer[4096];
    const ssize_t size = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string directory = ".";
    if (size > 0) {
        directory.assign(buffer, static_cast<std::size_t>(size));
        const auto slash = directory.rfind('/');
        directory = slash == std::string::npos ? std::string(".") : directory.substr(0, slash);
    }
    std::string installed = directory + "/" TAVREL_PROBER_FROM_BINDIR;
    if (::access(installed.c_str(), X_OK) == 0) {
        return installed;
    }
    return directory + "/../libexec/tavrel/tavrel-prober";
}

std::unique_ptr<FileSystem> makeLocationFileSystem(OpenMode mode) {
    return std::make_unique<ProberFileSystem>(installedProberProgram(), mode);
}

}  // namespace tavrel::prober
