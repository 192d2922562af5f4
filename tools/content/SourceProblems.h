#pragma once
#include <string>

namespace Kelvane::Tools {

// For readers of source documents: reading goes on after a problem so that
// defaults fill in, and only the first problem is reported.
class SourceProblems {
public:
    const std::string& Error() const { return m_error; }

protected:
    bool Clean() const { return m_error.empty(); }

    // Always false, so that a failed check can return it.
    bool Fail(const std::string& _where, const std::string& _problem)
    {
        if (m_error.empty())
            m_error = _where + ": " + _problem;
        return false;
    }

private:
    std::string m_error;
};

} // namespace Kelvane::Tools
