// Where the asset generator's files go: one output folder, written only where the bytes change.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "png.h"

namespace assetgen {

class Writer {
public:
    /// folder is the root the relative names are under; it and any subfolders are created as needed.
    explicit Writer(std::string folder) : root(std::move(folder)) {}

    /// Writes root/relative unless it already holds exactly these bytes, so a rebuild leaves
    /// unchanged files (and their times) alone. The file is replaced whole through a temporary
    /// beside it. On failure prints one line to stderr and returns false.
    bool Put(const std::string& relative, const std::vector<uint8_t>& bytes);
    bool PutPng(const std::string& relative, const Image& image);

    /// Counts a failure to make the file at root/relative and prints it; returns false.
    bool Fail(const std::string& relative, const std::string& reason);

    bool Ok() const { return failures == 0; }
    int Written() const { return written; }
    int Unchanged() const { return unchanged; }
    const std::string& Root() const { return root; }

private:
    std::string root;
    int written = 0, unchanged = 0, failures = 0;
};

} // namespace assetgen
