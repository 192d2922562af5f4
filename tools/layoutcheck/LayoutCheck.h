#pragma once
#include "tools/layoutcheck/BakedFonts.h"

#include <set>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

struct GUIScene;

// The checks a layout must pass before it ships: the record rules (missing or
// mistyped members), members nothing reads, web addresses that are not http or
// https, icon files outside the content roots, composite faces that name
// themselves, (given the string literals of the game's sources) widget names that
// no screen binds, and (given the baked fonts) texts that do not fit their box and
// buttons that show nothing. One line per finding.
class LayoutCheck {
public:
    // Every string literal of the C++ files under the folder, for the binding check.
    void AddSources(const std::string& _folder);
    void AddBoundName(const std::string& _name)
    {
        m_checkBinding = true;
        m_bound.insert(_name);
    }

    // The fonts file the texts are measured with; false, with the reason, when it cannot be read.
    bool AddFonts(const std::string& _path, std::string& _error);

    // Findings of one layout file; empty when it passes.
    std::vector<std::string> CheckFile(const std::string& _path) const;

private:
    void CheckScene(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const;
    // A tutorial page (tutorial_*.json) needs "ok_button" in "main": no tap closes it otherwise.
    void CheckTutorial(const std::string& _path, const GUIScene& _scene, std::vector<std::string>& _findings) const;
    void CheckFaces(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const;
    // Each text inside the button it captions, else inside the 640-wide layout, clear of the
    // other texts of that box; each button with a picture, a face or a caption.
    void CheckLook(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _findings) const;

    std::set<std::string> m_bound;
    bool m_checkBinding = false;
    BakedFonts m_fonts;
    bool m_checkLook = false;
};

} // namespace Kelvane::Fizzgrove
