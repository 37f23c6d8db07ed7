#pragma once
// A fresh, empty folder under the system's temporary directory, removed with everything in it
// on destruction. The one scratch folder of every test.
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvok::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // A path inside the folder: tmp / "docs".
  std::filesystem::path operator/(std::string_view name) const {
    return std::filesystem::path(path_) / name;
  }

 private:
  std::string path_;
};

}  // namespace tarvok::test
