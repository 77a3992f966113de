#pragma once
// Placeholder until the SQLite store lands: refuses every opening.

#include <string>

#include "platform/registry.h"

namespace tavrel {

class SqliteRegistry final : public Registry {
public:
    explicit SqliteRegistry(std::string path) : m_path(std::move(path)) {}
    std::unique_ptr<RegistryKey> openKey(std::string_view) override { return nullptr; }

private:
    std::string m_path;
};

}  // namespace tavrel
