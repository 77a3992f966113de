#pragma once
// A FUSE file system of the test's own that mirrors a directory and whose calls on the
// top-level directory "hung" never return until the test ends it, as a dead share does.
// Needs /dev/fuse and the right to mount; available() says why not where it is missing.

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::testing {

class DeadShare final {
public:
    // Mounts the backing directory at the mount point (both made when missing).
    DeadShare(const std::filesystem::path& program, const std::filesystem::path& backing,
              const std::filesystem::path& mountPoint);
    // Ends the file system: every hung call returns.
    ~DeadShare();
    DeadShare(const DeadShare&) = delete;
    DeadShare& operator=(const DeadShare&) = delete;

    // Empty when mounted; otherwise why not.
    const std::string& problem() const { return m_problem; }
    // A location whose every call hangs, and the mount point itself, which answers.
    std::string hungLocation() const { return (m_mountPoint / "hung").string() + "/"; }
    const std::filesystem::path& mountPoint() const { return m_mountPoint; }
    // Ends the file system now; the hung calls return.
    void end();
    // The hung location answers from now on; the calls held so far stay held. kill() makes
    // it hang again.
    void revive();
    void kill();
    // Waits until a call has started to hang since the last such wait, or the time is up;
    // true when one has.
    bool waitForHungCall(int timeoutMs);

private:
    std::filesystem::path m_mountPoint;
    pid_t m_server = -1;
    // One byte per call that started to hang, written by the file system.
    int m_hungCalls = -1;
    // One byte each time the server has made a switch asked of it (revive, kill).
    int m_switched = -1;
    std::string m_problem;
};

// A program run as a service runs it: in a mount namespace of its own with a fresh /tmp
// (only the given directory of the test's kept in it at its place), optionally with another
// directory in place of /run, with things planted there first, without XDG_RUNTIME_DIR.
struct Plant {
    enum class Kind { Directory, Link, File, Fifo };
    Kind kind = Kind::Directory;
    std::string path;
    uid_t owner = 0;
    std::string target;  // of a link
};
struct PrivateRun {
    std::vector<std::string> words;  // the program and its arguments
    std::string kept;                // a directory right under /tmp that stays visible
    std::string run;                 // mounted over /run when not empty
    std::vector<Plant> plants;
    std::string mark;  // an environment entry added, to find the run's helpers by
};
struct Finished {
    int status = -1;
    std::string output;  // its standard output
    std::chrono::milliseconds took{0};
    bool reaped = false;
};
// Whether runs in a private /tmp can be had here; empty when they can, otherwise why not.
std::string privateRunsProblem();
// Runs the program, reads its output to the end and reaps it; gives up after the patience.
Finished runPrivately(const PrivateRun& run, int patienceMs);

// Stores settings with the visible locations given (up to ten, in slot order, the others
// hidden), the files "/pstudent.dbf", "/courses.dbf" and "/grades.dbf", every column on,
// old after 2 days.
void writeLocationSettings(const std::filesystem::path& store,
                           const std::vector<std::string>& locations);

// Stores settings with two visible locations (slots 1 and 2, the others hidden), the files
// "/pstudent.dbf", "/courses.dbf" and "/grades.dbf", every column on, old after 2 days.
void writeTwoLocationSettings(const std::filesystem::path& store, const std::string& first,
                              const std::string& second);

// The processes running the program whose environment holds the entry (for finding the
// helpers a test's programs left behind).
std::vector<pid_t> processesWith(const std::string& program, const std::string& environmentEntry);

// Waits until at most `left` of the processes still run, or the time is up; gives those
// still running.
std::vector<pid_t> waitUntilAtMost(const std::vector<pid_t>& processes, std::size_t left,
                                   int timeoutMs);

}  // namespace tavrel::testing
