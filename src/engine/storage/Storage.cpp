/*
 * Turns a folder and a relative name into a path, then reads, replaces, looks up or deletes the
 * file there. The name goes through path(), which checks it before the disk is touched, so a
 * refused name ends as nullopt or false. A write runs in a fixed order: parent folders, temporary
 * file, flush, rename, flush of the folder. Leaving it early keeps the target as it was.
 */
#include "engine/storage/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace tarvok::engine {
namespace fs = std::filesystem;
namespace {

constexpr const char* kTag = "storage";

// A name stays inside its folder: relative, and no part of it climbs out.
bool safeName(std::string_view name) {
  // An embedded NUL would cut the name short in the C calls below, so the file opened would differ
  // from the name checked.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  fs::path p{std::string(name)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Parts are compared whole: "a..b" passes, while "a/../b" is refused although it would end up
  // inside the folder.
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

bool writeAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    // write() may take only part of the data, so the loop goes on from where it stopped; a signal
    // before any byte was written just repeats the call.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Storage::Storage(fs::path documents, fs::path temporary, fs::path resources)
    : documents_(std::move(documents)),
      temporary_(std::move(temporary)),
      resources_(std::move(resources)) {}

const fs::path& Storage::dir(Folder f) const {
  switch (f) {
    case Folder::Documents:
      return documents_;
    case Folder::Temporary:
      return temporary_;
    case Folder::Resource:
      break;
  }
  return resources_;
}

std::optional<fs::path> Storage::path(Folder f, std::string_view name) const {
  if (!safeName(name)) {
    logLine(kTag, "refused the name \"" + std::string(name) + "\": it leaves its folder");
    return std::nullopt;
  }
  return dir(f) / fs::path(std::string(name));
}

std::optional<std::string> Storage::read(Folder f, std::string_view name) const {
  auto p = path(f, name);
  if (!p) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  // An empty file inserts nothing and yields an empty string, which is distinct from the nullopt
  // of a file that cannot be opened.
  ss << in.rdbuf();
  if (in.bad()) {
    logLine(kTag, "cannot read " + p->string());
    return std::nullopt;
  }
  return ss.str();
}

bool Storage::write(Folder f, std::string_view name, std::string_view data) {
  if (f == Folder::Resource) {
    logLine(kTag, "refused to write into the resources: " + std::string(name));
    return false;
  }
  auto p = path(f, name);
  if (!p) return false;
  std::error_code ec;
  fs::create_directories(p->parent_path(), ec);
  if (ec) {
    logLine(kTag, "cannot create " + p->parent_path().string() + ": " + ec.message());
    return false;
  }
  // Write beside the file, flush it to the disk, then rename over the old one: a crash at any
  // moment leaves either the old file or the new one, whole.
  std::string tmp = p->string() + ".tmp-XXXXXX";
  // mkstemp replaces the X's in place, so tmp names the real file from here on. It creates the
  // file for the owner only, hence the fchmod below.
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    logLine(kTag, "cannot write " + p->string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  ::fchmod(fd, 0644);
  // close() stands on the left so that it runs even after a failed write; the other order would
  // leak the descriptor.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    logLine(kTag, "cannot write " + p->string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  if (crashBeforeRename_) return false;  // the test hook: as if the process died here
  if (::rename(tmp.c_str(), p->c_str()) != 0) {
    logLine(kTag, "cannot replace " + p->string() + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  // The rename itself lasts only once the folder is on the disk too.
  int dirFd = ::open(p->parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  // Failing to open or flush the folder does not change the result, since the new content already
  // stands under its name.
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool Storage::exists(Folder f, std::string_view name) const {
  auto p = path(f, name);
  std::error_code ec;
  return p && fs::exists(*p, ec);
}

bool Storage::remove(Folder f, std::string_view name) {
  if (f == Folder::Resource) return false;
  auto p = path(f, name);
  std::error_code ec;
  // False also when there was nothing to delete. The error_code overload reports failures without
  // throwing.
  return p && fs::remove(*p, ec);
}

}  // namespace tarvok::engine
