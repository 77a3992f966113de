/*
 * Checks who owns a descriptor after each operation, comparing what the FileDescriptor reports
 * with what the kernel says of the number itself. The kernel hands out the lowest free number
 * again, so each check that a number is closed has to run before anything else opens a descriptor.
 */
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

bool isOpenHere(int fd) {
    // F_GETFD only reads the descriptor's flags, and fails on a number that is not open.
    return ::fcntl(fd, F_GETFD) != -1;
}

int openNull() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // An ASSERT would not compile here, as it returns without a value.
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(FileDescriptorTest, TheOwnerClosesItsDescriptorWhenItGoes) {
    const int fd = openNull();
    {
        const FileDescriptor owner(fd);
        EXPECT_TRUE(owner.isOpen());
        EXPECT_EQ(owner.get(), fd);
        EXPECT_TRUE(isOpenHere(fd));
    }
    EXPECT_FALSE(isOpenHere(fd));
}

TEST(FileDescriptorTest, AFailedOpenHoldsNothing) {
    const FileDescriptor none(::open("/nonexistent/tavrel-issue-32-codecs", O_RDONLY));
    EXPECT_FALSE(none.isOpen());
    EXPECT_FALSE(FileDescriptor().isOpen());
}

TEST(FileDescriptorTest, AReleasedDescriptorStaysOpen) {
    int fd = -1;
    {
        FileDescriptor owner(openNull());
        // From here the number is the test's own to close.
        fd = owner.release();
        EXPECT_FALSE(owner.isOpen());
    }
    EXPECT_TRUE(isOpenHere(fd));
    ::close(fd);
}

TEST(FileDescriptorTest, AMoveHandsItOnAndResetClosesTheOldOne) {
    const int first = openNull();
    const int second = openNull();
    FileDescriptor a(first);
    FileDescriptor b(std::move(a));
    EXPECT_FALSE(a.isOpen());  // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_EQ(b.get(), first);
    // b held first, so taking second must close it.
    b.reset(second);
    EXPECT_FALSE(isOpenHere(first));
    EXPECT_TRUE(isOpenHere(second));
    FileDescriptor c;
    c = std::move(b);
    EXPECT_EQ(c.get(), second);
    EXPECT_TRUE(isOpenHere(second));
}

TEST(FileDescriptorTest, CloseTellsTheOutcomeAndLeavesNothing) {
    FileDescriptor owner(openNull());
    // Kept because the closed owner no longer gives the number, which the last check hands to a
    // new owner to get EBADF.
    const int fd = owner.get();
    EXPECT_EQ(owner.close(), 0);
    EXPECT_FALSE(owner.isOpen());
    EXPECT_FALSE(isOpenHere(fd));
    EXPECT_EQ(owner.close(), 0);  // nothing held: nothing to close
    // A descriptor that is no longer open: the close's own error.
    EXPECT_EQ(FileDescriptor(fd).close(), EBADF);
}

}  // namespace
}  // namespace tavrel
