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
  /// root is the folder the relative names are under; it and any subfolders are created as needed.
  explicit Writer(std::string root) : root_(std::move(root)) {}

  /// Writes root/relative unless it already holds exactly these bytes, so a rebuild leaves
  /// unchanged files (and their times) alone. The file is replaced whole through a temporary
  /// beside it. On failure prints one line to stderr and returns false.
  bool Put(const std::string& relative, const std::vector<uint8_t>& bytes);
  bool PutPng(const std::string& relative, const Image& image);

  /// Counts a failure to make the file at root/relative and prints it; returns false.
  bool Fail(const std::string& relative, const std::string& reason);

  bool Ok() const { return failures_ == 0; }
  int Written() const { return written_; }
  int Unchanged() const { return unchanged_; }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
  int written_ = 0, unchanged_ = 0, failures_ = 0;
};

}  // namespace assetgen
