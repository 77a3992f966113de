#include "platform/file_system.h"

#include "platform/errors.h"

namespace tavrel {

namespace {

// What a file system that holds on to nothing finds: the name, opened and looked up again.
class FoundByName final : public FileSystem::FoundFile {
public:
    FoundByName(FileSystem& fileSystem, std::string pattern)
        : m_fileSystem(fileSystem), m_pattern(std::move(pattern)) {}
    FileSystem::Measured open() override { return m_fileSystem.openForLengthWithStamp(m_pattern); }
    std::optional<DirEntry> lookAgain() override { return m_fileSystem.findFirst(m_pattern); }

private:
    FileSystem& m_fileSystem;
    std::string m_pattern;
};

}  // namespace

FileSystem::Found FileSystem::findFirstToOpen(const std::string& pattern) {
    Found found;
    found.entry = findFirst(pattern);
    if (found.entry) {
        found.file = foundByName(pattern);
    }
    return found;
}

FileSystem::Content FileSystem::readContent(const std::string&) {
    throw InOutError(InOutCode::kNotSupported);
}

std::unique_ptr<FileSystem::FoundFile> FileSystem::foundByName(const std::string& pattern) {
    return std::make_unique<FoundByName>(*this, pattern);
}

}  // namespace tavrel
