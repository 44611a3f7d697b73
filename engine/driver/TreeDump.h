#pragma once

#include <cstddef>
#include <ostream>

namespace pixora {

class GameObject;

// Prints a tree one object per line, indented by depth: name, shown or
// hidden, and what its widgets show (texts, button and field states). Large
// child lists are cut after maxChildren entries with a count of the rest, so
// a million-cell grid prints a screenful.
class TreeDump {
public:
    static constexpr size_t maxChildren = 40;

    static void Print(const GameObject& root, std::ostream& out);

private:
    static void PrintNode(const GameObject& node, std::ostream& out, int depth);
};

} // namespace pixora
