// questbookencode <book.json> <book.enc>
// Checks a quest book document (a root array of quest objects, each with a text
// "Name" and a numeric "Hash", neither repeated) and writes it in the game's
// number-and-check text form. Prints "<file>: <problem>" and exits 1 on a finding.
#include "crosslane/Util/StringProtection.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

int Fail(const std::string& _file, const std::string& _problem)
{
    std::fprintf(stderr, "%s: %s\n", _file.c_str(), _problem.c_str());
    return 1;
}

} // namespace

int main(int _argc, char** _argv)
{
    if (_argc != 3) {
        std::fprintf(stderr, "usage: questbookencode <book.json> <book.enc>\n");
        return 2;
    }
    const std::string input = _argv[1];
    std::ifstream in(input, std::ios::binary);
    if (!in)
        return Fail(input, "cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return Fail(input, "not JSON: " + errors);
    if (!root.isArray())
        return Fail(input, "the document is not an array of quests");
    std::set<std::string> names;
    std::set<Json::UInt64> hashes;
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& quest = root[i];
        const std::string where = "quest " + std::to_string(i);
        if (!quest.isObject() || !quest["Name"].isString() || !quest["Hash"].isUInt())
            return Fail(input, where + ": needs a text \"Name\" and a 32-bit \"Hash\"");
        if (!names.insert(quest["Name"].asString()).second || !hashes.insert(quest["Hash"].asUInt64()).second)
            return Fail(input, where + ": its name or hash repeats an earlier quest's");
    }

    std::ofstream out(_argv[2], std::ios::binary | std::ios::trunc);
    out << Kelvane::Crosslane_Legacy::EncryptStringToU32NumbersAndCRCText(text);
    if (!out.flush())
        return Fail(_argv[2], "cannot be written");
    return 0;
}
