#pragma once
#include <string>

namespace zcs::assets {

// Which version each local asset file is: the MD5 of an accepted asset file under
// "assets#<name>", and the server's hash of the version a partial file belongs to
// under "assets#<name>.part", kept as members of the registry's "cloud" object.
// Record names are asset names, or asset names with ".part"; their files are
// "assets_service/<record name>". Any thread may call these.
class Checksum {
public:
    // The recorded text when the record's file exists, else empty.
    static std::string get(const std::string& _record);
    static void set(const std::string& _record, const std::string& _value);
    static void remove(const std::string& _record);
    // The MD5 of the record's file as 32 lower-case hex digits; throws
    // zcs::Exception when the file is missing.
    static std::string calculate(const std::string& _record);
};

} // namespace zcs::assets
