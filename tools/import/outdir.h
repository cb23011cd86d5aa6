// The output directory is built under a temporary name beside it and renamed into
// place only when every file is complete, so a failed import leaves no working
// directory that looks finished. ../pedigrees.txt, which lies outside it, is written
// the same way and renamed just before.
#pragma once

#include <filesystem>
#include <string>

namespace timp {

class StagedDir {
 public:
  // Checks that `out` can be made (when it exists and is not empty, only with `force`)
  // and creates the temporary directory. Throws InputError when it cannot.
  StagedDir(const std::string& out, bool force);
  // Removes what was written unless commit() ran.
  ~StagedDir();
  StagedDir(const StagedDir&) = delete;
  StagedDir& operator=(const StagedDir&) = delete;

  // Path of a file in the temporary directory.
  std::string file(const std::string& name) const { return (tmp_ / name).string(); }
  // Temporary path of ../pedigrees.txt.
  std::string population() const { return pop_tmp_.string(); }
  // Renames both into place. Throws InputError when a rename fails.
  void commit();

 private:
  std::filesystem::path out_, tmp_, pop_tmp_;
  bool force_ = false, done_ = false;
};

}  // namespace timp
