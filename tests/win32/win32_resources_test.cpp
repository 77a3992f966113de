// The resources of the built programs as Windows reads them: the version information
// through the version API, the manifest and the icon through the resource API of a
// module loaded as data.

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_text.h"

namespace tavrel::testing {
namespace {

// One built program and what its resources should say: file is the path the tests open, while
// originalName is the name expected in the version information and the source of the test's name.
struct Program {
    const char* file;
    const char* description;
    const char* originalName;
};

// The window program takes part only in builds that define TAVREL_GUI_PROGRAM; the macros of the
// other two must be defined for this to compile.
const std::vector<Program> kPrograms = {
#ifdef TAVREL_GUI_PROGRAM
    {TAVREL_GUI_PROGRAM, "Tavrel", "tavrel.exe"},
#endif
    {TAVREL_CHECK_PROGRAM, "Tavrel monitoring check", "tavrel-check.exe"},
    {TAVREL_CONFIG_PROGRAM, "Tavrel settings without a window", "tavrel-config.exe"},
};

// The text must be convertible, since the result is dereferenced at once; callers pass program
// paths from the build and literal names.
std::wstring wide(const char* text) {
    return *win32::toWide(text);
}

// The version information block of a file, empty when it has none.
std::vector<char> versionBlock(const char* file) {
    const std::wstring path = wide(file);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<char> block(size);
    // A size of 0 means there is no version information to read. A failed read clears the block
    // too, so callers have one sign to check, an empty block.
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        block.clear();
    }
    return block;
}

// One string of the US English, Unicode table, or "(missing)".
std::string versionString(std::vector<char>& block, const char* name) {
    // The table name is language and code page in hex: 0409 is US English and 04B0 is 1200,
    // UTF-16.
    const std::wstring query = L"\\StringFileInfo\\040904B0\\" + wide(name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
        return "(missing)";
    }
    // The value points into the block, so there is nothing to free, and it is copied out as UTF-8
    // here.
    return win32::toUtf8(static_cast<const wchar_t*>(value));
}

// A module loaded as data only: its resources can be read, nothing of it runs.
class DataModule {
public:
    // A file that cannot be loaded leaves a null module, so tests check get() before they ask for
    // resources.
    explicit DataModule(const char* file)
        : m_module(LoadLibraryExW(wide(file).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~DataModule() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    // The destructor frees the module, so a copy would free it a second time.
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    HMODULE get() const { return m_module; }

    // The bytes of one resource, empty when it is missing.
    std::vector<unsigned char> resource(LPCWSTR type, LPCWSTR name) const {
        // FindResourceW takes the name before the type, the reverse of this method's own order.
        HRSRC found = FindResourceW(m_module, name, type);
        if (found == nullptr) {
            return {};
        }
        HGLOBAL loaded = LoadResource(m_module, found);
        const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
        const DWORD size = SizeofResource(m_module, found);
        if (bytes == nullptr) {
            return {};
        }
        // Copied, because the locked bytes belong to the module and go away when it is freed.
        return {bytes, bytes + size};
    }

private:
    HMODULE m_module;
};

class ProgramResources : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramResources, VersionInformationNamesTheProductAndItsMaker) {
    const Program& program = GetParam();
    std::vector<char> block = versionBlock(program.file);
    ASSERT_FALSE(block.empty()) << program.file << " has no version information";

    const std::string dots = TAVREL_VERSION_DOTS;
    EXPECT_EQ(versionString(block, "CompanyName"), "Orvantis");
    EXPECT_EQ(versionString(block, "ProductName"), "Tavrel");
    EXPECT_EQ(versionString(block, "FileDescription"), program.description);
    EXPECT_EQ(versionString(block, "FileVersion"), dots);
    EXPECT_EQ(versionString(block, "ProductVersion"), TAVREL_VERSION_TEXT);
    EXPECT_EQ(versionString(block, "OriginalFilename"), program.originalName);

    // The numbers Explorer shows and installers compare.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The query "\" gives the fixed, numeric part of the block, again as a pointer into it.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const std::string fileVersion = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                    std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                                    std::to_string(LOWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fileVersion, dots);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(ProgramResources, ManifestAsksForNoElevationPerMonitorScalingAndLongPaths) {
    const Program& program = GetParam();
    DataModule module(program.file);
    ASSERT_NE(module.get(), nullptr) << program.file;
    // Type 24 is RT_MANIFEST, and 1 is the id under which Windows looks for a program's own
    // manifest.
    const auto bytes = module.resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(bytes.empty()) << program.file << " has no manifest";
    const std::string manifest(bytes.begin(), bytes.end());

    // Searched for as exact text, so other spacing or another order of attributes in the manifest
    // fails here even where the XML means the same.
    const std::vector<std::string> expected = {
        R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
        // Windows 10 and 11
        R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
        R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>)",
        R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
    };
    for (const std::string& element : expected) {
        EXPECT_NE(manifest.find(element), std::string::npos) << element;
    }
    // With a start position of 0, rfind can match only at the very beginning, so nothing may come
    // before the XML declaration.
    EXPECT_EQ(manifest.rfind("<?xml", 0), 0u);
    EXPECT_NE(manifest.find("</assembly>"), std::string::npos);
}

TEST_P(ProgramResources, IconHasEverySizeWindowsShowsAndEachOneLoads) {
    const Program& program = GetParam();
    DataModule module(program.file);
    ASSERT_NE(module.get(), nullptr) << program.file;
    // The first icon group, as Explorer takes it.
    auto group = module.resource(MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u) << program.file << " has no icon";

    // The group: a 6-byte header, then 14 bytes per picture (width, height where 0 means
    // 256, ..., and at 12 the id of its RT_ICON resource).
    const unsigned count = group[4] | (group[5] << 8);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<int> sizes;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* entry = group.data() + 6 + 14 * i;
        const int width = entry[0] == 0 ? 256 : entry[0];
        const int height = entry[1] == 0 ? 256 : entry[1];
        EXPECT_EQ(width, height);
        sizes.insert(width);
        const int id = entry[12] | (entry[13] << 8);
        // Type 3 is RT_ICON, a single picture; the group holds only its id.
        auto picture = module.resource(MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(id));
        ASSERT_FALSE(picture.empty()) << "picture " << id;
        // A 256-pixel picture is a PNG; the others are device-independent bitmaps.
        const bool png = picture.size() > 8 && std::memcmp(picture.data(), "\x89PNG", 4) == 0;
        EXPECT_EQ(png, width == 256) << "picture " << id;
        // Only the bitmaps are turned into icons here; a PNG picture is checked by its signature
        // alone.
        if (!png) {
            HICON icon =
                CreateIconFromResourceEx(picture.data(), static_cast<DWORD>(picture.size()), TRUE,
                                         0x00030000, width, height, LR_DEFAULTCOLOR);
            EXPECT_NE(icon, nullptr) << "picture " << id;
            ICONINFO info{};
            if (icon != nullptr && GetIconInfo(icon, &info)) {
                BITMAP bitmap{};
                // Measures the bitmap Windows actually made, so the picture is tested and not just
                // the width the group claims.
                GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
                EXPECT_EQ(bitmap.bmWidth, width);
                // GetIconInfo creates both bitmaps for the caller, who must delete them;
                // destroying the icon does not.
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
            if (icon != nullptr) {
                DestroyIcon(icon);
            }
        }
    }
    // Compared as a whole set, so an extra size fails just as a missing one does, while two
    // pictures of the same size count once.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 256}));
}

INSTANTIATE_TEST_SUITE_P(BuiltPrograms, ProgramResources, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             std::string name = info.param.originalName;
                             std::string result;
                             // GoogleTest accepts no dots or hyphens in these names, so
                             // "tavrel-check.exe" becomes "tavrelcheckexe". The names must still
                             // differ from one another once stripped.
                             for (const char c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     result += c;
                                 }
                             }
                             return result;
                         });

}  // namespace
}  // namespace tavrel::testing
