#include "prober/prober_service.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "platform/errors.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/posix_file_system.h"
#include "prober/channel.h"
#include "prober/location_lock.h"

namespace tavrel::prober {

namespace {

// One slot of a file system's lock, as this prober holds it.
struct Slot {
    FileDescriptor lock;     // the slot's lock file, held while open
    int running = 0;         // calls made under it inside the file system now
    int givenUpRunning = 0;  // of those, the ones their program gave up on: it is stuck
};

// A file system the calls are made on, by its lock key.
struct Location {
    Slot slots[kLockSlots];
};

// How often a call that waits for another prober's slot looks again: a lock of another
// process cannot wake this one, and a slot's holder may turn stuck while it is waited for.
constexpr auto kLockPoll = std::chrono::milliseconds(20);

struct Call {
    Request request;
    std::string location;
    bool givenUp = false;
    bool running = false;
    int slot = -1;            // the slot it runs under
    int keptDescriptor = -1;  // OpenKept, LookAgain: the kept file they are made on, which
                              // its KeptFile owns and keeps open while the call is busy
};

// A file a FindToOpen found, held by its path descriptor under the number of that call
// until its program opens it or lets it go.
struct KeptFile {
    FileDescriptor descriptor;
    std::string location;
    std::string name;
    bool busy = false;   // a call on it is under way; it is let go of when that ends
    bool letGo = false;  // let go of while busy
};

class Service {
public:
    Service(int channel, OpenMode mode)
        : m_channel(channel), m_fs(mode), m_lockPlace(openLockPlace()) {}

    [[noreturn]] void run() {
        Answer hello;
        hello.kind = Kind::Hello;
        hello.version = kChannelVersion;
        hello.processId = static_cast<long>(::getpid());
        hello.lockDirectory = m_lockPlace.path;
        hello.message = m_lockPlace.problem;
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
        // Nobody waits for the calls still running: they count as given up, so a call stuck
        // among them lets the next check take another slot of its file system (its program
        // may have ended before it could say it gave up).
        for (const auto& entry : m_calls) {
            if (!entry.second->givenUp) {
                giveUpLocked(*entry.second);
            }
        }
        // Nobody will open what is kept: let go of it now, so no kept file holds its share
        // for as long as a stuck call keeps this process.
        for (auto it = m_kept.begin(); it != m_kept.end();) {
            if (it->second.busy) {
                it->second.letGo = true;
                ++it;
            } else {
                it = m_kept.erase(it);  // closes it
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
        if (!m_lockPlace.problem.empty()) {
            // Never a call on a location without the lock that keeps stuck calls from
            // piling up: the program is told why, every time.
            Answer answer;
            answer.id = request.id;
            answer.kind = Kind::Failure;
            answer.message = m_lockPlace.problem;
            send(answer);
            return;
        }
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
                    call->keptDescriptor = kept->second.descriptor.get();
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
            call->location = request.kind == Kind::IsDirectory ? lockKeyOfDirectory(request.path)
                                                               : lockKeyOfFile(request.path);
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
        m_kept.erase(it);  // closes it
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
            m_kept.erase(it);  // closes it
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
        giveUpLocked(*it->second);
    }

    // Under m_mutex.
    void giveUpLocked(Call& call) {
        call.givenUp = true;
        if (call.running) {
            Slot& slot = m_locations[call.location].slots[call.slot];
            if (++slot.givenUpRunning == 1) {
                // Others may take the next slot instead of waiting for this one.
                markStuck(slot.lock.get(), true);
            }
        }
        m_changed.notify_all();
    }

    // Lets go of a slot once no call of this prober runs under it.
    static void releaseIfIdle(Slot& slot) {
        if (slot.running == 0) {
            slot.lock.reset();
        }
    }

    enum class Admission { Admitted, GivenUp, NoLockFile };

    // Waits until the call may go on its file system: under a slot this prober holds and
    // that is not stuck, or under the first slot it can take, passing only slots whose
    // holders are stuck. A slot held by a prober whose calls still run is waited for.
    Admission admit(std::unique_lock<std::mutex>& lock, Call& call, Location& location) {
        for (;;) {
            if (call.givenUp) {
                return Admission::GivenUp;
            }
            for (int s = 0; s < kLockSlots; ++s) {
                if (location.slots[s].lock.isOpen() && location.slots[s].givenUpRunning == 0) {
                    call.slot = s;
                    return Admission::Admitted;
                }
            }
            for (int s = 0; s < kLockSlots; ++s) {
                Slot& slot = location.slots[s];
                if (slot.lock.isOpen()) {
                    continue;  // this prober's own, and stuck
                }
                FileDescriptor lockFile(
                    openLockFile(m_lockPlace.descriptor.get(), call.location, s));
                if (!lockFile.isOpen()) {
                    call.slot = s;
                    return Admission::NoLockFile;
                }
                if (tryLockHolder(lockFile.get())) {
                    slot.lock = std::move(lockFile);
                    call.slot = s;
                    return Admission::Admitted;
                }
                const bool stuck = markedStuckByOther(lockFile.get());
                // No lock of this descriptor's own goes with it (they are the open file's).
                lockFile.reset();
                if (!stuck) {
                    break;
                }
            }
            m_changed.wait_for(lock, kLockPoll);
        }
    }

    void handle(const std::shared_ptr<Call>& call) {
        std::unique_lock lock(m_mutex);
        Location& location = m_locations[call->location];
        const Admission admission = admit(lock, *call, location);
        if (admission != Admission::Admitted) {
            doneWithKept(*call);
            m_calls.erase(call->request.id);
            m_changed.notify_all();
            lock.unlock();
            Answer answer;
            answer.id = call->request.id;
            if (admission == Admission::GivenUp) {
                answer.kind = Kind::GaveUp;
            } else {
                answer.kind = Kind::Failure;
                answer.message = "cannot open the lock file " + call->location + "-" +
                                 std::to_string(call->slot) + ".lock in " + m_lockPlace.path;
            }
            send(answer);
            return;
        }
        Slot& slot = location.slots[call->slot];
        ++slot.running;
        ++m_runningTotal;
        call->running = true;
        lock.unlock();

        perform(*call);

        lock.lock();
        --slot.running;
        --m_runningTotal;
        if (call->givenUp && --slot.givenUpRunning == 0 && slot.lock.isOpen()) {
            markStuck(slot.lock.get(), false);
        }
        doneWithKept(*call);
        m_calls.erase(call->request.id);
        releaseIfIdle(slot);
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
            case Kind::FindToOpen: {
                answer.kind = Kind::Entry;
                PosixFileSystem::Kept found = m_fs.findFirstKept(request.path);
                FileDescriptor foundFile(found.descriptor);
                answer.entry = found.entry;
                if (foundFile.isOpen()) {
                    std::lock_guard lock(m_mutex);
                    // Nobody will open it when its call was given up or the channel has
                    // ended; nor under a number that already keeps a file (the program's
                    // numbers are its calls', never used twice): that file may be in use,
                    // so it stays the one the number names.
                    if (call.givenUp || m_closed || m_kept.contains(request.id)) {
                        foundFile.reset();
                    } else {
                        m_kept.emplace(request.id, KeptFile{std::move(foundFile), call.location,
                                                            found.entry->name});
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
                FileDescriptor opened;
                try {
                    const auto result = request.kind == Kind::OpenKept
                                            ? m_fs.openKept(call.keptDescriptor)
                                            : m_fs.openAndMeasure(request.path);
                    opened.reset(result.descriptor);
                    answer.length = result.measured.length;
                    answer.stamp = result.measured.lastWriteUtc;
                } catch (const InOutError& failure) {
                    answer.errorCode = failure.code();
                }
                send(answer);
                opened.reset();  // held open until the answer has gone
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
    LockPlace m_lockPlace;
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
