#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace pixora {

class GameObject;

// An object template: a function that builds a subtree under a root object it
// is given. Instantiating it is how cells, list entries and avatars are made.
// The builder creates children, adds components and sets their fields; the
// components' Awake and OnEnable run once the whole subtree is built.
class Template {
public:
    using Builder = std::function<void(GameObject& root)>;

    Template(std::string name, Builder builder) : name(std::move(name)), builder(std::move(builder)) {}
    static std::shared_ptr<const Template> Make(std::string name, Builder builder) {
        return std::make_shared<const Template>(std::move(name), std::move(builder));
    }

    // The name every instance's root gets.
    const std::string& Name() const { return name; }

    // Builds a new instance as the last child of parent (nullptr: the active
    // scene's root) and returns its root.
    GameObject* Instantiate(GameObject* parent) const;

private:
    friend class GameObject;
    // Runs the builder on an existing root (no lifecycle flush of its own).
    void BuildInto(GameObject& root) const;

    std::string name;
    Builder builder;
};

} // namespace pixora
