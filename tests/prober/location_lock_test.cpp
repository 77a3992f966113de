// Where the no-pile-up locks live and what they are keyed by: the lock directory chosen, and
// refused when someone else could take it over; a location's file system found by its
// path's text alone.

#include "prober/location_lock.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/fixtures/temp_dir.h"

namespace tavrel::prober {
namespace {

namespace fs = std::filesystem;

// No path here has to exist, since only the text is folded. In "/m5/share/a/../b/./" the ".."
// takes "a" away and the "." and last slash drop out, leaving "/m5/share/b"; a ".." at the root
// stays at the root.
TEST(FoldPathTest, FoldsByTheTextAlone) {
    struct Case {
        const char* path;
        const char* folded;
    };
    const Case cases[] = {
        {"/m5/share", "/m5/share"},
        {"/m5/./share/", "/m5/share"},
        {"//m5//share", "/m5/share"},
        {"/m5/share/a/../b/./", "/m5/share/b"},
        {"/../../m5", "/m5"},
        {"/", "/"},
        {"//", "/"},
        {"/m5/share/..", "/m5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(foldPath(c.path), c.folded);
    }
    // A relative path is taken from the working directory.
    EXPECT_EQ(foldPath("a/../b"), foldPath(fs::current_path().string() + "/b"));
}

TEST(FileSystemKeyTest, TheLongestMountPointThatHoldsThePathByWholeNames) {
    // Laid out as Linux's mountinfo: the third field is the device as major:minor, which becomes
    // the key (0:44 gives fs-0-44), and the fifth is the mount point. A space in a mount point is
    // written there as \040 and has to be decoded before it is compared.
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:44 / /mnt/share rw - fuse.x x rw\n"
        "31 22 0:45 / /mnt/share2 rw - fuse.x x rw\n"
        "32 30 0:46 / /mnt/share/inner rw - fuse.x x rw\n"
        "33 22 0:47 / /mnt/with\\040space rw - fuse.x x rw\n"
        "34 22 0:48 /sub /mnt/bound rw - fuse.x x rw\n"
        "35 22 0:49 / /mnt/bound rw - fuse.x x rw\n";
    struct Case {
        const char* path;
        const char* key;
    };
    // The text "/mnt/sharex" starts with "/mnt/share", but the match does not end at a slash, so
    // only "/" holds it and the key is fs-8-1. Where two lines have the same mount point, the
    // later line wins.
    const Case cases[] = {
        {"/home/user", "fs-8-1"},
        {"/mnt/share", "fs-0-44"},
        {"/mnt/share/dir", "fs-0-44"},
        {"/mnt/share2/dir", "fs-0-45"},  // not below /mnt/share by its names
        {"/mnt/sharex", "fs-8-1"},
        {"/mnt/share/inner/dir", "fs-0-46"},
        {"/mnt/with space/dir", "fs-0-47"},
        {"/mnt/bound/dir", "fs-0-49"},  // mounted later, on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileSystemKeyIn(table, c.path).value_or("none"), c.key);
    }
    // With no line for even the root, there is no mount to fall back on, so the answer is empty
    // and not a made-up key.
    EXPECT_FALSE(fileSystemKeyIn("", "/x").has_value());
}

// Two spellings with different keys would lock different files and so not keep each other out.
// Backslashes count as separators here, and pstudent.dbf is never created: its key comes from the
// directory part of its name.
TEST(FileSystemKeyTest, EverySpellingOfOneLocationHasOneKey) {
    testing::TempDir dir;
    dir.makeDir("share/dir");
    const std::string base = dir.str() + "/share";
    const std::string key = lockKeyOfDirectory(base);
    EXPECT_EQ(key.rfind("fs-", 0), 0u) << key;
    for (const std::string& spelling :
         {base + "/", base + "/./dir/..", "/" + base + "//", base + "\\dir\\..\\"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(lockKeyOfDirectory(spelling), key);
    }
    // A file is keyed by its directory, and a directory of the same file system alike.
    EXPECT_EQ(lockKeyOfFile(base + "/pstudent.dbf"), key);
    EXPECT_EQ(lockKeyOfDirectory(base + "/dir"), key);
}

// Each test fills in the inputs it needs, calls choose(), and then checks place with
// expectUsable() or expectRefused(). The candidate directories all lie under the temporary
// directory, so the machine's own run and tmp directories play no part.
class LockPlaceTest : public ::testing::Test {
protected:
    // packageRun is only named here, not created: the package counts as absent until
    // makePackageRun() is called.
    void SetUp() override {
        inputs.euid = ::geteuid();
        inputs.packageRun = (dir.path() / "run-tavrel").string();
        inputs.tmp = (dir.path() / "tmp").string();
        fs::create_directories(inputs.tmp);
    }
    // A directory of the user's own, mode 0700.
    std::string ownDirectory(const std::string& name) {
        const fs::path path = dir.path() / name;
        fs::create_directories(path);
        // Set after creation because the mode a new directory gets depends on the umask.
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }
    void makePackageRun() {
        fs::create_directories(inputs.packageRun);
        // Mode 1777: anyone may add an entry, but the sticky bit keeps users from removing or
        // renaming the entries of others.
        fs::permissions(inputs.packageRun, fs::perms::all | fs::perms::sticky_bit);
    }
    void choose() { place = chooseLockPlace(inputs); }
    void expectUsable(const std::string& path) {
        EXPECT_EQ(place.problem, "");
        EXPECT_EQ(place.path, path);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(place.descriptor.isOpen());
        struct stat st {};
        // Asked of the descriptor and not of the path, so the directory examined is the one
        // actually held open, whatever its name leads to by now.
        ASSERT_EQ(::fstat(place.descriptor.get(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, inputs.euid);
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    void expectRefused(const std::string& path) {
        EXPECT_FALSE(place.descriptor.isOpen());
        // The path still names the refused place, which shows that the choice stopped there and
        // did not move on to a later candidate.
        EXPECT_EQ(place.path, path);
        EXPECT_NE(place.problem.find(path), std::string::npos) << place.problem;
        EXPECT_NE(place.problem.find("No location is checked"), std::string::npos) << place.problem;
    }

    testing::TempDir dir;
    LockPlaceInputs inputs;
    LockPlace place;
};

TEST_F(LockPlaceTest, TheUnitsRuntimeDirectoryComesFirstAndHoldsTheLocksItself) {
    // A list separated by colons, of which the first entry is taken. The package's directory and
    // the user's runtime directory are both usable too, so the result shows the order of
    // preference.
    inputs.runtimeDirectory = ownDirectory("unit") + ":" + ownDirectory("other");
    makePackageRun();
    inputs.xdgRuntimeDir = ownDirectory("xdg");
    choose();
    expectUsable(dir.str() + "/unit");
}

TEST_F(LockPlaceTest, ThePackagesDirectoryGivesEachUserOneOfTheirOwn) {
    makePackageRun();
    inputs.xdgRuntimeDir = ownDirectory("xdg");
    choose();
    // The subdirectory is named by the numeric user id, so uid 1000 gets run-tavrel/1000.
    const std::string mine = inputs.packageRun + "/" + std::to_string(inputs.euid);
    expectUsable(mine);
    // The next run finds the same one.
    place.descriptor.reset();
    choose();
    expectUsable(mine);
}

TEST_F(LockPlaceTest, WithoutThePackageTheUsersRuntimeDirectoryThenTmp) {
    inputs.xdgRuntimeDir = ownDirectory("xdg");
    choose();
    expectUsable(inputs.xdgRuntimeDir + "/tavrel");
    place.descriptor.reset();
    // With the unit's, the package's and the user's runtime directories all absent, only tmp is
    // left; the name carries the uid because users share that directory.
    inputs.xdgRuntimeDir.clear();
    choose();
    expectUsable(inputs.tmp + "/tavrel-" + std::to_string(inputs.euid));
}

TEST_F(LockPlaceTest, APlaceOthersCouldTakeOverIsRefusedAndNoOtherIsTried) {
    // Open to the group: the user's own, but not the user's alone.
    const std::string open = ownDirectory("open");
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_all);
    inputs.runtimeDirectory = open;
    choose();
    expectRefused(open);
    EXPECT_NE(place.problem.find("mode 0770"), std::string::npos) << place.problem;
    inputs.runtimeDirectory.clear();

    // Something at the user's place under /tmp: a link, a file, a FIFO.
    const std::string mine = inputs.tmp + "/tavrel-" + std::to_string(inputs.euid);
    // The target would be accepted under its own name, being the user's and 0700, so the refusal
    // can only come from the link.
    const std::string target = ownDirectory("target");
    fs::create_directory_symlink(target, mine);
    choose();
    expectRefused(mine);
    EXPECT_NE(place.problem.find("symbolic link"), std::string::npos) << place.problem;
    fs::remove(mine);
    // Opening a FIFO just for reading normally waits for a writer, so a choice that did so would
    // hang here instead of refusing.
    ASSERT_EQ(::mkfifo(mine.c_str(), 0600), 0);
    choose();
    expectRefused(mine);
    EXPECT_NE(place.problem.find("FIFO"), std::string::npos) << place.problem;
    fs::remove(mine);

    // The package's directory, not root's or open to all without the sticky bit.
    makePackageRun();
    // Replaces the whole mode, which takes the sticky bit away and leaves 0777.
    fs::permissions(inputs.packageRun, fs::perms::all);
    choose();
    expectRefused(inputs.packageRun);
    EXPECT_NE(place.problem.find("sticky"), std::string::npos) << place.problem;
}

TEST_F(LockPlaceTest, AnotherUsersDirectoryAtTheUsersPlaceIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a directory to another user needs root";
    }
    makePackageRun();
    const std::string mine = inputs.packageRun + "/" + std::to_string(inputs.euid);
    fs::create_directory(mine);
    // With the mode as it should be, the owner is the only thing left to refuse. The xdg directory
    // set below is usable, yet must not be taken instead.
    fs::permissions(mine, fs::perms::owner_all);
    ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    inputs.xdgRuntimeDir = ownDirectory("xdg");
    choose();
    expectRefused(mine);
    EXPECT_NE(place.problem.find("uid 65534"), std::string::npos) << place.problem;
    // The package's directory itself must be root's.
    fs::remove(mine);
    // The directory keeps mode 1777 from makePackageRun(), so again only its owner is wrong.
    ASSERT_EQ(::chown(inputs.packageRun.c_str(), 65534, 65534), 0);
    choose();
    expectRefused(inputs.packageRun);
}

TEST(LockFileTest, BytesOfOneSlotTellHolderAndStuckApart) {
    testing::TempDir dir;
    const int directory = ::open(dir.str().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    // Key and slot together name the file: "fs-0-99" and slot 0 give fs-0-99-0.lock. Two separate
    // opens in one process must conflict, so the locks have to belong to the open file and not to
    // the process.
    const int holder = openLockFile(directory, "fs-0-99", 0);
    const int other = openLockFile(directory, "fs-0-99", 0);
    ASSERT_GE(holder, 0);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "fs-0-99-0.lock"));
    EXPECT_TRUE(tryLockHolder(holder));
    EXPECT_FALSE(tryLockHolder(other));  // another open of the file: another holder
    // Holding the slot and being stuck are separate marks: other is refused the slot, yet sees no
    // stuck mark until holder sets one, and clearing it does not give up the slot.
    EXPECT_FALSE(markedStuckByOther(other));
    markStuck(holder, true);
    EXPECT_TRUE(markedStuckByOther(other));
    markStuck(holder, false);
    EXPECT_FALSE(markedStuckByOther(other));
    // The holder's locks go with its last descriptor.
    ::close(holder);
    EXPECT_TRUE(tryLockHolder(other));
    ::close(other);
    // Never through a link.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "fs-0-98-0.lock");
    // The link dangles, so an open that followed it and created the file would leave "elsewhere"
    // behind; the next check shows that nothing was made there.
    EXPECT_LT(openLockFile(directory, "fs-0-98", 0), 0);
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
    ::close(directory);
}

}  // namespace
}  // namespace tavrel::prober
