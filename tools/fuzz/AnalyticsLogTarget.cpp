/*
 * Feeds arbitrary bytes to the analytics log parsers, plain and gzipped, and checks that a
 * completely read gzipped log survives being written and read again.
 */
#include "tools/fuzz/FuzzTargets.h"
#include "zcs/analytics/EventLogCodec.h"
#include "zcs/analytics/analyticsevents.pb.h"

#include <string>

namespace Kelvane::Tools {

int FuzzAnalyticsLog(const uint8_t* _data, size_t _size)
{
    using namespace zcs::analytics;
    const std::string bytes(reinterpret_cast<const char*>(_data), _size);
    StoredLogs logs;
    std::string error;
    // The result is ignored: the plain parser only has to get through any input.
    parseMessage(bytes, logs, error);
    // Read as the log file is: what reads whole writes back and reads the same.
    if (parseGzipped(bytes, logs, error) != ParseResult::Complete)
        return 0;
    StoredLogs again;
    // The logs are compared in serialized form, which covers every field at once.
    if (parseGzipped(serializeGzipped(logs), again, error) != ParseResult::Complete ||
        again.SerializeAsString() != logs.SerializeAsString())
        FuzzFinding();
    return 0;
}

// One seed is gzipped and one plain, so each parser starts from input it can read.
std::vector<std::vector<uint8_t>> AnalyticsLogSeeds()
{
    using namespace zcs::analytics;
    StoredLogs logs;
    EventLog* log = logs.add_logs();
    log->set_token("token,environment");
    Event* event = log->add_events();
    event->set_name("level_won");
    event->set_timestamp("2018-03-01T12:34:56.007+0200");
    Parameter* parameter = event->add_parameters();
    parameter->set_key("level");
    parameter->set_value("12");
    // A second log with an empty token and no events covers the bare case.
    logs.add_logs()->set_token("");
    const std::string gzipped = serializeGzipped(logs);
    const std::string plain = logs.SerializeAsString();
    return {std::vector<uint8_t>(gzipped.begin(), gzipped.end()), std::vector<uint8_t>(plain.begin(), plain.end())};
}

} // namespace Kelvane::Tools
