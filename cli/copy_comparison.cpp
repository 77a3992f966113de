#include "cli/copy_comparison.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/errors.h"
#include "platform/give_up.h"
#include "platform/sha256.h"

namespace tavrel::cli {

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Copy {
    CellReport* cell;
    std::string fullName;  // the location's path and the file's name, as the check joined them
};

// The copies found of one file slot, top to bottom.
std::vector<Copy> copiesOf(Report& report, int fileSlot) {
    std::vector<Copy> copies;
    for (LocationReport& location : report.locations) {
        for (CellReport& cell : location.cells) {
            if (cell.fileSlot == fileSlot && isFound(cell.outcome) && cell.outcome.bytes &&
                cell.outcome.lastWriteUtc) {
                copies.push_back({&cell, location.path + cell.fileName});
            }
        }
    }
    return copies;
}

bool newer(const FileTime& a, const FileTime& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

// The newest copy: the latest last-write time; of copies written at the same moment, the
// first from the top.
std::size_t newestOf(const std::vector<Copy>& copies) {
    std::size_t newest = 0;
    for (std::size_t i = 1; i < copies.size(); ++i) {
        if (newer(*copies[i].cell->outcome.lastWriteUtc,
                  *copies[newest].cell->outcome.lastWriteUtc)) {
            newest = i;
        }
    }
    return newest;
}

// One file read whole on the pool, waited for up to its deadline from the moment its
// reading starts.
struct Read {
    bool started = false;
    bool done = false;
    bool timedOut = false;
    SteadyClock::time_point deadline = SteadyClock::time_point::max();
    std::optional<FileSystem::Content> content;
    std::string failure;
    std::shared_ptr<GiveUp> giveUp = std::make_shared<GiveUp>();
    std::shared_ptr<ProbePool::Ticket> ticket;
};

// What the workers share with the waiting caller; it outlives the caller for as long as
// an abandoned worker holds it.
struct Reads {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Read> reads;
};

// Reads every copy at once, each under the deadline; a read not done by then is given up
// and abandoned, never waited for.
void readAll(const std::vector<const Copy*>& copies, const CheckEnvironment& env,
             std::chrono::milliseconds deadline, std::vector<Read>& results) {
    auto shared = std::make_shared<Reads>();
    shared->reads.resize(copies.size());
    FileSystem& fileSystem = env.fileSystem;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto ticket =
            env.pool.submit([shared, i, &fileSystem, deadline, path = copies[i]->fullName] {
                std::shared_ptr<GiveUp> giveUp;
                {
                    std::lock_guard lock(shared->mutex);
                    Read& read = shared->reads[i];
                    if (read.timedOut) {
                        return;
                    }
                    read.started = true;
                    read.deadline = SteadyClock::now() + deadline;
                    giveUp = read.giveUp;
                    shared->changed.notify_all();
                }
                std::optional<FileSystem::Content> content;
                std::string failure;
                try {
                    GiveUpScope scope(giveUp);
                    content = fileSystem.readContent(path);
                } catch (const std::exception& error) {
                    failure = error.what();
                }
                std::lock_guard lock(shared->mutex);
                Read& read = shared->reads[i];
                if (!read.timedOut) {
                    read.done = true;
                    read.content = content;
                    read.failure = std::move(failure);
                }
                shared->changed.notify_all();
            });
        std::lock_guard lock(shared->mutex);
        shared->reads[i].ticket = std::move(ticket);
    }

    // The whole check's end, where there is one, ends every read still waiting, started or not.
    const auto endBy = env.endBy.value_or(SteadyClock::time_point::max());
    std::unique_lock lock(shared->mutex);
    for (;;) {
        const auto now = SteadyClock::now();
        bool pending = false;
        std::optional<SteadyClock::time_point> next;
        if (endBy != SteadyClock::time_point::max()) {
            next = endBy;
        }
        std::vector<std::shared_ptr<ProbePool::Ticket>> late;
        for (Read& read : shared->reads) {
            if (read.done || read.timedOut) {
                continue;
            }
            if ((read.started && read.deadline <= now) || endBy <= now) {
                read.timedOut = true;
                read.giveUp->trigger();
                late.push_back(read.ticket);
                continue;
            }
            pending = true;
            if (read.started && (!next || read.deadline < *next)) {
                next = read.deadline;
            }
        }
        if (!late.empty()) {
            lock.unlock();
            for (const auto& ticket : late) {
                env.pool.abandon(ticket);  // a read nobody waits for holds no worker's place
            }
            env.pool.replenish();
            lock.lock();
            continue;
        }
        if (!pending) {
            break;
        }
        if (next) {
            shared->changed.wait_until(lock, *next);
        } else {
            shared->changed.wait(lock);
        }
    }
    results = shared->reads;
}

void compareSizes(const std::vector<Copy>& copies, std::size_t newest) {
    for (std::size_t i = 0; i < copies.size(); ++i) {
        CellReport& cell = *copies[i].cell;
        if (i == newest) {
            cell.comparison = Comparison::Newest;
        } else {
            cell.comparison = *cell.outcome.bytes == *copies[newest].cell->outcome.bytes
                                  ? Comparison::Same
                                  : Comparison::Differs;
        }
    }
}

// Why a read gives no digest to compare; empty when it gives one.
std::string unreadReason(const Read& read, const CellOutcome& checked,
                         std::chrono::seconds deadline) {
    if (read.timedOut) {
        return "its bytes could not be read within " + std::to_string(deadline.count()) + " s";
    }
    if (!read.content) {
        return "its bytes could not be read: " + read.failure;
    }
    // Its length, not its date, tells a copy written meanwhile: a directory listing's date
    // (Windows, a share) may lag behind the file's own, which would make every copy look
    // changed.
    const FileSystem::Content& content = *read.content;
    if (content.bytesRead != content.length || content.length != *checked.bytes) {
        return "it changed while it was checked";
    }
    return {};
}

// The copies of one file to read: the newest and those of its size. A copy of another
// size differs without being read.
struct FileToCompare {
    std::vector<Copy> copies;
    std::size_t newest = 0;
    std::vector<const Copy*> toRead;
};

// Names each copy same, differs or unread from what reading them gave.
void judgeContents(const FileToCompare& file, const std::vector<Read>& reads,
                   std::chrono::seconds deadline) {
    const Copy* newestCopy = &file.copies[file.newest];
    std::string newestReason;
    for (std::size_t i = 0; i < file.toRead.size(); ++i) {
        CellReport& cell = *file.toRead[i]->cell;
        const std::string reason = unreadReason(reads[i], cell.outcome, deadline);
        if (!reason.empty()) {
            cell.comparison = Comparison::Unread;
            cell.unreadReason = reason;
            if (file.toRead[i] == newestCopy) {
                newestReason = reason;
            }
        } else {
            cell.digest = hexOf(reads[i].content->sha256);
        }
    }
    for (const Copy* copy : file.toRead) {
        CellReport& cell = *copy->cell;
        if (copy == newestCopy || cell.comparison == Comparison::Unread) {
            continue;
        }
        if (!newestReason.empty()) {
            cell.comparison = Comparison::Unread;
            cell.unreadReason = "the newest copy could not be read";
        } else {
            cell.comparison =
                cell.digest == newestCopy->cell->digest ? Comparison::Same : Comparison::Differs;
        }
    }
}

}  // namespace

void compareCopies(Report& report, const CheckEnvironment& env) {
    if (report.compare == CompareMode::None) {
        return;
    }
    std::vector<FileToCompare> files;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        FileToCompare file;
        file.copies = copiesOf(report, f);
        if (file.copies.empty()) {
            continue;
        }
        file.newest = newestOf(file.copies);
        compareSizes(file.copies, file.newest);
        files.push_back(std::move(file));
    }
    if (report.compare != CompareMode::Content) {
        return;
    }
    // Every copy of every file is read at once, so the reading costs the longest read, not
    // the sum of them; each copy is read at most once.
    std::vector<const Copy*> all;
    for (FileToCompare& file : files) {
        for (const Copy& copy : file.copies) {
            if (copy.cell->comparison != Comparison::Differs) {
                file.toRead.push_back(&copy);
            }
        }
        if (file.toRead.size() < 2) {
            file.toRead.clear();  // nothing to compare the newest copy with
        }
        all.insert(all.end(), file.toRead.begin(), file.toRead.end());
    }
    if (all.empty()) {
        return;
    }
    std::vector<Read> reads;
    readAll(all, env, report.deadline, reads);
    std::size_t at = 0;
    for (const FileToCompare& file : files) {
        const std::vector<Read> own(
            reads.begin() + static_cast<std::ptrdiff_t>(at),
            reads.begin() + static_cast<std::ptrdiff_t>(at + file.toRead.size()));
        at += file.toRead.size();
        judgeContents(file, own, report.deadline);
    }
}

}  // namespace tavrel::cli
