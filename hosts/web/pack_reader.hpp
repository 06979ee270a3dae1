// The web host's files: those of the data packs the page has fetched, read where the page keeps
// them. Lacks: files written at run time (the screenshots go to the in-memory file system).
#pragma once

#include <string>

#include "engine/core/file_reader.hpp"

namespace web {

class PackReader : public engine::FileReader {
  public:
    /// The file's bytes from the packs ("//game/x" and "/game/x" name the same file). Throws
    /// engine::FileReadError when no fetched pack holds it.
    std::string read(const std::string& path, std::size_t maxBytes) const override;
};

}  // namespace web
