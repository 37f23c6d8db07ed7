#include "engine/storage/Storage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace tarvok::engine {

namespace fs = std::filesystem;

Storage::Storage(fs::path documents, fs::path temporary, fs::path resources)
    : documents_(std::move(documents)),
      temporary_(std::move(temporary)),
      resources_(std::move(resources)) {}

const fs::path& Storage::dir(Folder f) const {
  switch (f) {
    case Folder::Documents: return documents_;
    case Folder::Temporary: return temporary_;
    case Folder::Resource: break;
  }
  return resources_;
}

std::optional<fs::path> Storage::path(Folder f, std::string_view name) const {
  if (name.empty()) return std::nullopt;
  fs::path rel(name);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return dir(f) / rel;
}

std::optional<std::string> Storage::read(Folder f, std::string_view name) const {
  auto p = path(f, name);
  if (!p) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool Storage::write(Folder f, std::string_view name, std::string_view data) {
  if (f == Folder::Resource) {
    logLine("storage", "resources are read-only: " + std::string(name));
    return false;
  }
  auto p = path(f, name);
  if (!p) {
    logLine("storage", "refused unsafe name: " + std::string(name));
    return false;
  }
  std::error_code ec;
  fs::create_directories(p->parent_path(), ec);
  fs::path tmp = *p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      logLine("storage", "cannot write " + p->string());
      return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      logLine("storage", "cannot write " + p->string());
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  if (crashBeforeRename_) return false;
  fs::rename(tmp, *p, ec);
  if (ec) {
    logLine("storage", "cannot replace " + p->string() + ": " + ec.message());
    fs::remove(tmp, ec);
    return false;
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
  return p && fs::remove(*p, ec);
}

}  // namespace tarvok::engine
