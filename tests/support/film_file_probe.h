// The real file system, keeping count of what is read from and written to film.dat, and able to
// fail the writes that span more than one record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "store/file_system.h"
#include "store/film_record.h"

namespace kv::test {

class FilmFileProbe : public store::PosixFileSystem {
 public:
  int Open(const std::filesystem::path& path, store::OpenMode mode) override {
    const int handle = PosixFileSystem::Open(path, mode);
    if (handle >= 0 && path.filename() == "film.dat") films_.insert(handle);
    return handle;
  }
  void Close(int handle) override {
    films_.erase(handle);
    PosixFileSystem::Close(handle);
  }
  std::int64_t Read(int handle, std::int64_t offset, void* data, std::size_t size) override {
    if (films_.count(handle)) ++reads;
    return PosixFileSystem::Read(handle, offset, data, size);
  }
  std::int64_t Write(int handle, std::int64_t offset, const void* data, std::size_t size) override {
    if (films_.count(handle)) {
      if (failLongWrites && size > sizeof(store::FilmRecord)) return -1;
      writeSizes.push_back(size);
    }
    return PosixFileSystem::Write(handle, offset, data, size);
  }

  int reads = 0;
  std::vector<std::size_t> writeSizes;  // of the writes that went through
  bool failLongWrites = false;

 private:
  std::set<int> films_;
};

}  // namespace kv::test
