/*
 * Searches a display tree through one recursive walk that appends matches in the order it meets
 * them. The name lookups wrap allMatching, and the first and last forms take an end of its list,
 * so they walk the whole tree too.
 */
#include "support/FindNamed.h"

namespace tarvok::test {
namespace {

void walk(const engine::Group& root, const Match& match, std::vector<engine::DisplayPtr>& out) {
  for (const auto& c : root.children()) {
    // Skipping before the recursion drops a removed group's whole subtree.
    if (c->isRemoved()) continue;
    if (match(*c)) out.push_back(c);
    // A group that matched is still searched, so its matching descendants follow it in the list.
    if (auto* g = dynamic_cast<const engine::Group*>(c.get())) walk(*g, match, out);
  }
}

}  // namespace

std::vector<engine::DisplayPtr> allMatching(const engine::Group& root, const Match& match) {
  std::vector<engine::DisplayPtr> out;
  walk(root, match, out);
  return out;
}

std::vector<engine::DisplayPtr> allNamed(const engine::Group& root, std::string_view name) {
  return allMatching(root, [name](const engine::DisplayObject& o) { return o.name() == name; });
}

engine::DisplayPtr firstNamed(const engine::Group& root, std::string_view name) {
  auto found = allNamed(root, name);
  return found.empty() ? nullptr : found.front();
}

engine::DisplayPtr lastNamed(const engine::Group& root, std::string_view name) {
  auto found = allNamed(root, name);
  return found.empty() ? nullptr : found.back();
}

}  // namespace tarvok::test
