/*
 * Reads a whole script file in the constructor, making one answer of each line that is neither
 * blank nor a # comment. Next then hands them out by advancing an index, so later edits to the
 * file are not seen by the same object.
 */
#include "platform/social/AnswerScript.h"

#include "platform/log/Log.h"

#include <fstream>
#include <sstream>

namespace Kelvane::Social {

namespace {

// Dropping "\r" as well lets files with Windows line ends read the same.
std::string Trimmed(const std::string& _text)
{
    const std::size_t first = _text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return _text.substr(first, _text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

AnswerScript::AnswerScript(std::string _path) : m_path(std::move(_path))
{
    std::ifstream file(m_path);
    if (!file) {
        Platform::LogError((m_path + ": the social answer script cannot be read").c_str());
        return;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        // Counted before any line is skipped, so that "where" gives the line's true place in the
        // file.
        ++number;
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t blank = line.find_first_of(" \t");
        ScriptAnswer answer;
        answer.word = line.substr(0, blank);
        // "error no network" splits into "error" and "no network". A line of one word leaves blank
        // at npos, where substr would throw.
        answer.rest = blank == std::string::npos ? std::string() : Trimmed(line.substr(blank));
        answer.where = m_path + ":" + std::to_string(number);
        m_answers.push_back(std::move(answer));
    }
}

std::optional<ScriptAnswer> AnswerScript::Next()
{
    if (m_next >= m_answers.size())
        return std::nullopt;
    return m_answers[m_next++];
}

std::vector<std::string> SplitWords(const std::string& _text)
{
    std::vector<std::string> words;
    std::istringstream stream(_text);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

} // namespace Kelvane::Social
