#pragma once
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

struct GUIScene;

// The checks a layout must pass before it ships: the record rules (missing or
// mistyped members), members nothing reads, web addresses that are not http or
// https, icon files outside the content roots, composite faces that name
// themselves, and (given the string literals of the game's sources) widget names
// that no screen binds. One line per finding.
class LayoutCheck {
public:
    // Every string literal of the C++ files under the folder, for the binding check.
    void AddSources(const std::string& _folder);
    void AddBoundName(const std::string& _name)
    {
        m_checkBinding = true;
        m_bound.insert(_name);
    }

    // Findings of one layout file; empty when it passes.
    std::vector<std::string> CheckFile(const std::string& _path) const;

private:
    void CheckScene(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const;
    void CheckFaces(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const;

    std::set<std::string> m_bound;
    bool m_checkBinding = false;
};

} // namespace Kelvane::Fizzgrove
