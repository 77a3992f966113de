#include "prober/prober_service.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/posix/posix_file_system.h"
#include "prober/channel.h"
#include "prober/location_lock.h"

namespace tavrel::prober {

namespace {

struct Location {
    int running = 0;         // calls on it inside the file system now
    int givenUpRunning = 0;  // of those, the ones their program gave up on
    int waiting = 0;         // calls waiting to be let in
    bool held = false;       // this prober holds the location's lock
    bool locking = false;    // a thread is taking the lock now
    int lockFd = -1;
};

struct Call {
    Request request;
    std::string location;
    bool givenUp = false;
    bool running = false;
    int keptDescriptor = -1;  // OpenKept, LookAgain: the kept file they are made on
};

// A file a FindToOpen found, held by its path descriptor under the number of that call
// until its program opens it or lets it go.
struct KeptFile {
    int descriptor = -1;
    std::string location;
    std::string name;
    bool busy = false;   // a call on it is under way; it is let go of when that ends
    bool letGo = false;  // let go of while busy
};

class Service {
public:
    Service(int channel, OpenMode mode)
        : m_channel(channel), m_fs(mode), m_lockDirectory(openLockDirectory()) {}

    [[noreturn]] void run() {
        Answer hello;
        hello.kind = Kind::Hello;
        hello.length = ::getpid();
        send(hello);
        FrameReader frames(m_channel);
        while (const auto body = frames.next()) {
            const auto request = decodeRequest(*body);
            if (!request) {
                break;  // not our program's speech: treat as the end of the channel
            }
            if (request->kind == Kind::GiveUp) {
                giveUp(request->id);
            } else if (request->kind == Kind::LetGo) {
                std::lock_guard lock(m_mutex);
                letGo(request->id);
            } else {
                start(*request);
            }
        }
        std::unique_lock lock(m_mutex);
        m_closed = true;
        // Nobody will open what is kept: let go of it now, so no kept file holds its share
        // for as long as a stuck call keeps this process.
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->second.busy) {
                it->second.letGo = true;
                ++it;
            } else {
                ::close(it->second.descriptor);
                it = m_kept.erase(it);
            }
        }
        // Nothing more is said: the program's side sees the end of the channel.
        ::shutdown(m_channel, SHUT_WR);
        // Calls stuck in the file system keep the process; the others are let go of.
        m_changed.wait(lock, [&] { return m_runningTotal == 0; });
        ::_exit(0);
    }

private:
    void start(const Request& request) {
        auto call = std::make_shared<Call>();
        call->request = request;
        if (request.kind == Kind::OpenKept || request.kind == Kind::LookAgain) {
            bool found = false;
            {
                std::lock_guard lock(m_mutex);
                const auto kept = m_kept.find(request.kept);
                if (kept != m_kept.end() && !kept->second.busy) {
                    found = true;
                    kept->second.busy = true;
                    call->location = kept->second.location;
                    call->keptDescriptor = kept->second.descriptor;
                }
            }
            if (!found) {
                Answer answer;
                answer.id = request.id;
                answer.kind = Kind::Failure;
                answer.message = "The prober keeps no such file";
                send(answer);
                return;
            }
        } else {
            call->location = request.kind == Kind::IsDirectory ? locationOfDirectory(request.path)
                                                               : locationOfFile(request.path);
        }
        {
            std::lock_guard lock(m_mutex);
            m_calls[request.id] = call;
            m_queue.push_back(call);
            if (m_queue.size() <= m_idleWorkers) {
                m_work.notify_one();
                return;
            }
        }
        try {
            // A thread is made only when none is free: one stuck in the file system holds
            // up nothing but its own call.
            std::thread([this] { work(); }).detach();
        } catch (const std::exception& failure) {
            {
                std::lock_guard lock(m_mutex);
                if (std::erase(m_queue, call) == 0) {
                    return;  // a thread that came free took it meanwhile
                }
                m_calls.erase(request.id);
                doneWithKept(*call);
            }
            Answer answer;
            answer.id = request.id;
            answer.kind = Kind::Failure;
            answer.message = std::string("Cannot start a thread: ") + failure.what();
            send(answer);
        }
    }

    // Closes the kept file of that call, or has its busy call close it; under m_mutex.
    void letGo(std::uint32_t keptId) {
        const auto it = m_kept.find(keptId);
        if (it == m_kept.end()) {
            return;
        }
        if (it->second.busy) {
            it->second.letGo = true;
            return;
        }
        ::close(it->second.descriptor);
        m_kept.erase(it);
    }

    // A call on a kept file is over: an open used it up, a look let go of meanwhile takes
    // it along; under m_mutex.
    void doneWithKept(Call& call) {
        if (call.keptDescriptor < 0) {
            return;
        }
        call.keptDescriptor = -1;
        const auto it = m_kept.find(call.request.kept);
        if (it == m_kept.end()) {
            return;
        }
        it->second.busy = false;
        if (call.request.kind == Kind::OpenKept || it->second.letGo) {
            ::close(it->second.descriptor);
            m_kept.erase(it);
        }
    }

    // A thread that makes calls, one after the other, while there are any.
    [[noreturn]] void work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idleWorkers;
            m_work.wait(lock, [&] { return !m_queue.empty(); });
            --m_idleWorkers;
            const std::shared_ptr<Call> call = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            handle(call);
            lock.lock();
        }
    }

    void giveUp(std::uint32_t id) {
        std::lock_guard lock(m_mutex);
        // A look-up given up after it answered keeps nothing for the program any more.
        letGo(id);
        const auto it = m_calls.find(id);
        if (it == m_calls.end() || it->second->givenUp) {
            return;
        }
        Call& call = *it->second;
        call.givenUp = true;
        if (call.running) {
            ++m_locations[call.location].givenUpRunning;
        }
        m_changed.notify_all();
    }

    // Lets go of the location's lock once nothing of this prober needs it.
    void releaseIfIdle(Location& location) {
        if (location.held && location.running == 0 && location.waiting == 0) {
            if (location.lockFd >= 0) {
                ::close(location.lockFd);
            }
            location.lockFd = -1;
            location.held = false;
        }
    }

    // Waits until the call may go on the location; false when it was given up first.
    bool admit(std::unique_lock<std::mutex>& lock, Call& call, Location& location) {
        for (;;) {
            if (call.givenUp) {
                return false;
            }
            if (location.givenUpRunning == 0 && location.held) {
                return true;
            }
            if (location.givenUpRunning == 0 && !location.locking) {
                location.locking = true;
                lock.unlock();
                const int fd = openLockFile(m_lockDirectory, call.location);
                // Waits for another prober's stuck call on the location to return; given
                // up meanwhile, the lock is let go of again as soon as it is had.
                while (fd >= 0 && ::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
                }
                lock.lock();
                location.locking = false;
                location.lockFd = fd;
                location.held = true;
                m_changed.notify_all();
                continue;
            }
            m_changed.wait(lock);
        }
    }

    void handle(const std::shared_ptr<Call>& call) {
        std::unique_lock lock(m_mutex);
        Location& location = m_locations[call->location];
        ++location.waiting;
        const bool admitted = admit(lock, *call, location);
        --location.waiting;
        if (!admitted) {
            releaseIfIdle(location);
            doneWithKept(*call);
            m_calls.erase(call->request.id);
            m_changed.notify_all();
            lock.unlock();
            Answer answer;
            answer.id = call->request.id;
            answer.kind = Kind::GaveUp;
            send(answer);
            return;
        }
        ++location.running;
        ++m_runningTotal;
        call->running = true;
        lock.unlock();

        perform(*call);

        lock.lock();
        --location.running;
        --m_runningTotal;
        if (call->givenUp) {
            --location.givenUpRunning;
        }
        doneWithKept(*call);
        m_calls.erase(call->request.id);
        releaseIfIdle(location);
        m_changed.notify_all();
    }

    // Makes the call and answers it; an opened file is closed after its answer has gone.
    void perform(Call& call) {
        const Request& request = call.request;
        Answer answer;
        answer.id = request.id;
        switch (request.kind) {
            case Kind::IsDirectory:
                answer.kind = Kind::Directory;
                answer.isDirectory = m_fs.isDirectory(request.path);
                send(answer);
                return;
            case Kind::FindFirst:
                answer.kind = Kind::Entry;
                answer.entry = m_fs.findFirst(request.path);
                send(answer);
                return;
            case Kind::FindToOpen: {
                answer.kind = Kind::Entry;
                PosixFileSystem::Kept found = m_fs.findFirstKept(request.path);
                answer.entry = found.entry;
                answer.fromCache = found.fromCache;
                if (found.descriptor >= 0) {
                    std::lock_guard lock(m_mutex);
                    if (call.givenUp || m_closed) {
                        ::close(found.descriptor);  // nobody will open it
                    } else {
                        m_kept[request.id] =
                            KeptFile{found.descriptor, call.location, found.entry->name};
                        answer.kept = true;
                    }
                }
                send(answer);
                return;
            }
            case Kind::LookAgain: {
                answer.kind = Kind::Entry;
                std::string name;
                {
                    std::lock_guard lock(m_mutex);
                    name = m_kept.at(request.kept).name;
                }
                answer.entry = m_fs.lookAgainKept(call.keptDescriptor, name);
                {
                    // Free for the open that may follow the answer at once.
                    std::lock_guard lock(m_mutex);
                    doneWithKept(call);
                }
                send(answer);
                return;
            }
            case Kind::ReadContent:
                answer = readContent(call);
                send(answer);
                return;
            default: {
                answer.kind = Kind::Length;
                int descriptor = -1;
                try {
                    const auto opened = request.kind == Kind::OpenKept
                                            ? m_fs.openKept(call.keptDescriptor)
                                            : m_fs.openAndMeasure(request.path);
                    answer.length = opened.measured.length;
                    answer.stamp = opened.measured.lastWriteUtc;
                    descriptor = opened.descriptor;
                } catch (const InOutError& failure) {
                    answer.errorCode = failure.code();
                }
                send(answer);
                if (descriptor >= 0) {
                    ::close(descriptor);
                }
                return;
            }
        }
    }

    // Reads the file whole for its digest; stops between two reads once the program has
    // given the call up, so a slow share is not read on for nobody.
    Answer readContent(const Call& call) {
        Answer answer;
        answer.id = call.request.id;
        answer.kind = Kind::Content;
        try {
            const FileSystem::Content content =
                m_fs.readContentUntil(call.request.path, [this, &call] {
                    std::lock_guard lock(m_mutex);
                    return call.givenUp;
                });
            answer.sha256 = content.sha256;
            answer.bytesRead = content.bytesRead;
            answer.length = content.length;
            answer.stamp = content.lastWriteUtc;
        } catch (const InOutError& failure) {
            answer.errorCode = failure.code();
        }
        return answer;
    }

    void send(const Answer& answer) {
        std::lock_guard lock(m_writeMutex);
        writeFrame(m_channel, encode(answer));
    }

    int m_channel;
    PosixFileSystem m_fs;
    int m_lockDirectory;
    std::mutex m_writeMutex;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Location> m_locations;
    std::map<std::uint32_t, std::shared_ptr<Call>> m_calls;
    std::map<std::uint32_t, KeptFile> m_kept;   // by the number of the call that found it
    std::deque<std::shared_ptr<Call>> m_queue;  // calls no thread has taken yet
    std::size_t m_idleWorkers = 0;
    std::condition_variable m_work;
    int m_runningTotal = 0;
    bool m_closed = false;
};

}  // namespace

void serve(int channel, OpenMode mode) {
    // Lives until the process ends: detached call threads use it to the last.
    auto* service = new Service(channel, mode);
    service->run();
}

}  // namespace tavrel::prober
