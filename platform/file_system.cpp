#include "platform/file_system.h"

#include <utility>

namespace tavrel {

namespace {

// What a file system that holds on to nothing finds: the name, opened when asked; its
// entry was asked of the file system by the look-up itself.
class FoundByName final : public FileSystem::FoundFile {
public:
    FoundByName(DirEntry entry, std::function<FileSystem::Measured()> open)
        : m_entry(std::move(entry)), m_open(std::move(open)) {}
    FileSystem::Measured open() override { return m_open(); }
    std::optional<DirEntry> confirmed() override { return m_entry; }

private:
    DirEntry m_entry;
    std::function<FileSystem::Measured()> m_open;
};

}  // namespace

std::unique_ptr<FileSystem::FoundFile> foundByName(DirEntry entry,
                                                   std::function<FileSystem::Measured()> open) {
    return std::make_unique<FoundByName>(std::move(entry), std::move(open));
}

}  // namespace tavrel
