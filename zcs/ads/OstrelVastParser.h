#pragma once
#include "tarnel/modules/util/JSON.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zcs::ads {

// Reads one VAST document into a flat multimap of values, streaming, with expat: the impressions,
// error URLs, the tracking URLs under trackingKey(event name) (apart, so no event name reads as
// another value), a wrapper's next tag URI, the first playable media file
// with its type and delivery, the linear click-through and click-tracking URLs, and the companions
// as one JSON array text under "companions". Equal keys keep document order. The document is
// outside input: it is capped in size and element depth, and a document that declares entities is
// refused, so nothing is expanded. One object serves one document.
class OstrelVastParser {
public:
    using Result = std::multimap<std::string, std::string>;

    OstrelVastParser() = default;
    ~OstrelVastParser();
    OstrelVastParser(const OstrelVastParser&) = delete;
    OstrelVastParser& operator=(const OstrelVastParser&) = delete;

    static constexpr std::size_t kMaxDocumentBytes = std::size_t(1) << 20;
    static constexpr int kMaxDepth = 64;

    // False (logged) for a document over the size cap or a parser that cannot be made.
    bool initWithData(const std::string& _data);
    // What was read; a malformed document logs "Parse error: ..." and gives what came before it.
    Result parse();
    // Why the last parse stopped early; empty when it read the whole document.
    const std::string& error() const { return m_error; }

    // The key the linear tracking URLs of the event are kept under: "tracking:" and its name.
    static std::string trackingKey(const std::string& _event) { return "tracking:" + _event; }

    // Media types the player takes.
    static bool isVideoTypeSupported(const std::string& _type);

    // expat's handlers; public only for the C callbacks.
    void didStartElement(const char* _name, const char** _attributes);
    void foundCharacters(const char* _text, int _length);
    void didEndElement(const char* _name);
    void refuse(const std::string& _reason);

private:
    struct State {
        std::optional<std::string> key;
        std::string value;
        bool withinCreative = false;
        bool withinLinear = false;
        bool withinWrapper = false;
        bool withinCompanion = false;
    };

    const std::string* m_data = nullptr;
    void* m_parser = nullptr;
    State _state;
    util::JSON _companion;
    std::vector<util::JSON> _companions;
    Result _result;
    int m_depth = 0;
    std::string m_error;
};

} // namespace zcs::ads
