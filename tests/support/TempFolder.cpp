/*
 * Creates a uniquely named directory and deletes it recursively on destruction; a failed creation
 * fails the test.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace tarvok::test {
namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string tmpl = (fs::temp_directory_path() / "tarvok-test-XXXXXX").string();
  if (char* made = mkdtemp(tmpl.data())) {
    path_ = made;
  } else {
    ADD_FAILURE() << "cannot make a temporary folder from " << tmpl;
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace tarvok::test
