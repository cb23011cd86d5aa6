/*
 * The constructor checks the target and makes a hidden temporary directory beside it, named after
 * the target and the process ID. file() and population() point the writers there, and commit()
 * renames both into place and sets done_, so the destructor leaves them.
 */
#include "import/outdir.h"

#include <unistd.h>

#include "import/errors.h"

namespace fs = std::filesystem;

namespace timp {

StagedDir::StagedDir(const std::string& out, bool force) : force_(force) {
  out_ = fs::absolute(fs::path(out)).lexically_normal();
  // A path given with a trailing slash keeps an empty filename after normalizing; stepping to the
  // parent makes filename() the directory's own name.
  if (out_.filename().empty()) out_ = out_.parent_path();
  const fs::path parent = out_.parent_path();
  const std::string tag = "." + out_.filename().string() + ".tavrel-import-" + std::to_string(::getpid());
  std::error_code ec;
  if (fs::exists(out_, ec)) {
    if (!fs::is_directory(out_, ec)) throw InputError(out + " exists and is not a directory");
    // An existing but empty directory is accepted without --force.
    if (!force_ && !fs::is_empty(out_, ec)) throw InputError(out + " exists and is not empty; give --force to replace it");
  }
  fs::create_directories(parent, ec);
  tmp_ = parent / tag;
  pop_tmp_ = parent / (tag + ".pedigrees.txt");
  // Clears any leftover with the same name, which can only come from a process with the same ID.
  fs::remove_all(tmp_, ec);
  if (!fs::create_directory(tmp_, ec)) throw InputError("cannot create " + tmp_.string() + ": " + ec.message());
}

StagedDir::~StagedDir() {
  if (done_) return;
  std::error_code ec;
  fs::remove_all(tmp_, ec);
  fs::remove(pop_tmp_, ec);
}

void StagedDir::commit() {
  std::error_code ec;
  const fs::path pop = out_.parent_path() / "pedigrees.txt";
  fs::rename(pop_tmp_, pop, ec);
  if (ec) throw InputError("cannot rename " + pop_tmp_.string() + " to " + pop.string() + ": " + ec.message());
  // An existing output is moved aside before the new directory takes its name, since rename cannot
  // replace a non-empty directory, and it is removed only after the swap.
  if (fs::exists(out_)) {
    const fs::path old = tmp_.string() + ".old";
    fs::rename(out_, old, ec);
    if (ec) throw InputError("cannot move the old " + out_.string() + " aside: " + ec.message());
    fs::rename(tmp_, out_, ec);
    if (ec) throw InputError("cannot rename " + tmp_.string() + " to " + out_.string() + ": " + ec.message());
    fs::remove_all(old, ec);
  } else {
    fs::rename(tmp_, out_, ec);
    if (ec) throw InputError("cannot rename " + tmp_.string() + " to " + out_.string() + ": " + ec.message());
  }
  done_ = true;
}

}  // namespace timp
