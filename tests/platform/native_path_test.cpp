#include "platform/posix/native_path.h"

#include <gtest/gtest.h>

#include "tests/fixtures/temp_dir.h"

namespace tavrel {
namespace {

using testing::TempDir;

TEST(NativePathTest, SpellingAndTheLastElementAsWin32ReadsIt) {
    struct Case {
        const char* stored;
        const char* spelled;
        bool verbatim;
        // The spelling after trailing dots and spaces go: "x. ." ends as "x", while "." and ".."
        // stay whole.
        const char* win32;
    };
    const Case cases[] = {
        {"\\\\server\\share\\dir\\", "//server/share/dir/", false, "//server/share/dir/"},
        {"/srv/data/pstudent.dbf ", "/srv/data/pstudent.dbf ", false, "/srv/data/pstudent.dbf"},
        {"/srv/data\\x. .", "/srv/data/x. .", false, "/srv/data/x"},
        {"/srv/data. /x", "/srv/data. /x", false, "/srv/data. /x"},  // only the last element
        {"/srv/data/.", "/srv/data/.", false, "/srv/data/."},
        {"/srv/data/..", "/srv/data/..", false, "/srv/data/.."},
        {"/srv/data/ ", "/srv/data/ ", false, "/srv/data/"},
        {"x. ", "x. ", false, "x"},
        {"\\\\?\\UNC\\server\\share\\x. ", "//server/share/x. ", true, "//server/share/x. "},
        {"\\\\?\\unc\\server\\x", "//server/x", true, "//server/x"},
        {"\\\\?\\/srv/data/x.", "/srv/data/x.", true, "/srv/data/x."},
        {"//?/srv/x.", "//?/srv/x.", false, "//?/srv/x"},  // only backslashes make it verbatim
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const NativeSpelling spelling = nativeSpelling(c.stored);
        EXPECT_EQ(spelling.path, c.spelled);
        EXPECT_EQ(spelling.verbatim, c.verbatim);
        EXPECT_EQ(withWin32LastElement(spelling), c.win32);
    }
}

TEST(NativePathTest, TheExactNameFirstWhenItExists) {
    TempDir dir;
    dir.makeFile("both.dbf");
    dir.makeFile("both.dbf ");
    dir.makeFile("plain.dbf");
    dir.makeFile("only. ");
    const std::string base = dir.str() + "\\";
    // "both.dbf " exists and is kept; "both.dbf." does not, so the trimmed name is taken. With
    // neither spelling on disk, as for "missing. ", the result is still the trimmed path.
    const std::pair<std::string, std::string> cases[] = {
        {base + "both.dbf ", dir.str() + "/both.dbf "},
        {base + "both.dbf.", dir.str() + "/both.dbf"},
        {base + "plain.dbf ", dir.str() + "/plain.dbf"},
        {base + "plain.dbf", dir.str() + "/plain.dbf"},
        {base + "only. ", dir.str() + "/only. "},
        {base + "missing. ", dir.str() + "/missing"},
    };
    for (const auto& [stored, native] : cases) {
        EXPECT_EQ(toNativePath(stored), native) << '"' << stored << '"';
    }
}

}  // namespace
}  // namespace tavrel
