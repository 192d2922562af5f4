#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Social {

// One line of a login or dialog script: its first word and the rest, trimmed.
struct ScriptAnswer {
    std::string word;
    std::string rest;
    // "<file>:<line>", for reports of a malformed answer.
    std::string where;
};

// The answers of a script file (format in SocialSdk.h), used in order. A file
// that cannot be read is reported once and gives no answers.
class AnswerScript {
public:
    explicit AnswerScript(std::string _path);

    const std::string& GetPath() const { return m_path; }
    // The next answer; none once the script has run out.
    std::optional<ScriptAnswer> Next();

private:
    std::string m_path;
    std::vector<ScriptAnswer> m_answers;
    std::size_t m_next = 0;
};

// The words of a text separated by blanks.
std::vector<std::string> SplitWords(const std::string& _text);

} // namespace Kelvane::Social
