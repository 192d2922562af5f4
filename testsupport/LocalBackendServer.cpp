/*
 * Runs a backend for tests, either inside the test process or as a separate program, and steers it
 * over HTTP. The constructor only prepares a private folder, the database path and, for HTTPS,
 * certificates; start() launches the server and sets m_baseUrl. Each control call makes a new
 * client from that address, so it has to come after a successful start(). Answers pass through
 * Accepted, which prints an unexpected one and lets the caller return false, an empty optional or
 * -1. stop() ends either kind of server, kill() only a program.
 */
#include "testsupport/LocalBackendServer.h"

#include "backend/LocalBackend.h"
#include "testsupport/ThreadSanitizerSuppressions.h"

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. posix_spawn gets it below, so the backend sees
// the test's environment.
extern char** environ;

namespace testsupport {

namespace {

// How long a program may take to print its address: only a hang takes this long. At a load
// average of 46, a sanitized backend once printed nothing within 10 s.
constexpr int kStartTimeoutMs = 60000;

// mkdtemp fills in the X characters in place, which is why it works on a local string. An empty
// result means that no folder was made, and the destructor then removes nothing.
std::string makeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "local-backend-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return "";
    return pattern;
}

bool writeFile(const std::string& _path, const std::string& _text)
{
    std::ofstream file(_path, std::ios::binary | std::ios::trunc);
    file << _text;
    return static_cast<bool>(file);
}

// The first line the program prints, or empty when none comes in time.
std::string readLine(int _descriptor)
{
    // Reads byte by byte, so nothing after the newline is consumed. The time limit starts again
    // for each byte. If the program exits, poll wakes up and read returns 0, so its death is
    // noticed without waiting for the limit; whatever had arrived by then is returned.
    std::string line;
    pollfd waiting{_descriptor, POLLIN, 0};
    while (poll(&waiting, 1, kStartTimeoutMs) > 0) {
        char c = 0;
        if (read(_descriptor, &c, 1) != 1 || c == '\n')
            break;
        line += c;
    }
    return line;
}

// Whether a control call got the status it expects (0: any below 300). When not, the backend's
// answer or the transport's error goes to standard error, beside the test that failed on it.
bool Accepted(const httplib::Result& _result, const std::string& _call, int _expected)
{
    if (_result && (_expected == 0 ? _result->status < 300 : _result->status == _expected))
        return true;
    if (_result)
        std::fprintf(stderr, "local backend: %s: status %d: %s\n", _call.c_str(), _result->status, _result->body.c_str());
    else
        std::fprintf(stderr, "local backend: %s: no answer (%s)\n", _call.c_str(), httplib::to_string(_result.error()).c_str());
    return false;
}

// The JSON answer of a control call that expects 200.
std::optional<Json::Value> AcceptedJson(const httplib::Result& _result, const std::string& _call)
{
    return Accepted(_result, _call, 200) ? backend::parseJson(_result->body) : std::nullopt;
}

// What the backend kept of the requests to _path: their count and latest arrivals.
std::optional<Json::Value> RequestRecord(httplib::Client& _client, const std::string& _path)
{
    return AcceptedJson(_client.Get("/_control/requests", httplib::Params{{"path", _path}}, httplib::Headers{}),
                        "GET /_control/requests " + _path);
}

} // namespace

// An empty program path is what makes start() run the backend inside this process.
LocalBackendServer::LocalBackendServer(Transport _transport, const std::string& _databasePath)
    : LocalBackendServer("", _transport, _databasePath)
{
}

LocalBackendServer::LocalBackendServer(const std::string& _programPath, Transport _transport,
                                       const std::string& _databasePath, std::vector<std::string> _arguments,
                                       Control _control)
    : m_transport(_transport), m_programPath(_programPath), m_arguments(std::move(_arguments)), m_control(_control),
      m_folder(makeFolder())
{
    useThreadSanitizerSuppressions();
    // A path given by the caller is used as it is. If it lies outside m_folder it outlives this
    // object, so another server can open the same data.
    m_databasePath = _databasePath.empty() ? m_folder + "/backend.sqlite" : _databasePath;
    if (m_transport == Transport::Https) {
        // Clients get only the authority's certificate, through m_caFile; the server presents the
        // one that the authority issued. With plain HTTP m_caFile stays empty, which client()
        // tests.
        m_authority = std::make_unique<TestCertificateAuthority>("Local Backend Test Authority");
        m_identity = m_authority->issueServerCertificate();
        m_caFile = m_folder + "/authority.pem";
        m_authority->writeCertificateFile(m_caFile);
    }
}

LocalBackendServer::~LocalBackendServer()
{
    // The server must have ended before the folder with its database and key files is removed.
    stop();
    if (!m_folder.empty()) {
        // This overload reports failure through the error code instead of throwing, which a
        // destructor must not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool LocalBackendServer::start()
{
    if (!m_programPath.empty())
        return startProgram();
    backend::LocalBackend::Options options;
    options.databasePath = m_databasePath;
    // Plain pointers: m_identity keeps ownership, so it has to stay unchanged while the backend
    // runs.
    options.certificate = m_identity.certificate.get();
    options.key = m_identity.key.get();
    // On regardless of m_control, which matters only to a started program.
    options.controlRoutes = true;
    options.settings.storeKey = kStoreKey;
    m_inProcess = std::make_unique<backend::LocalBackend>(options);
    std::string error;
    if (!m_inProcess->start(error)) {
        std::fprintf(stderr, "local backend did not start: %s\n", error.c_str());
        return false;
    }
    m_baseUrl = m_inProcess->baseUrl();
    return true;
}

bool LocalBackendServer::startProgram()
{
    // Port 0 leaves the choice of a free port to the system, so the address is known only once the
    // program prints it.
    std::vector<std::string> arguments = {m_programPath, "--port", "0", "--database", m_databasePath,
                                          "--die-with-parent"};
    if (m_transport == Transport::Https) {
        m_certificateFile = m_folder + "/server.pem";
        m_keyFile = m_folder + "/server-key.pem";
        if (!writeFile(m_certificateFile, m_identity.certificatePem()) || !writeFile(m_keyFile, m_identity.keyPem()))
            return false;
        arguments.insert(arguments.end(), {"--cert", m_certificateFile, "--key", m_keyFile});
    }
    const std::string storeKeyFile = m_folder + "/store-key";
    if (!writeFile(storeKeyFile, kStoreKey))
        return false;
    arguments.insert(arguments.end(), {"--store-key-file", storeKeyFile});
    if (m_control == Control::On)
        arguments.push_back("--control-routes");
    arguments.insert(arguments.end(), m_arguments.begin(), m_arguments.end());
    // argv holds pointers into the strings of arguments, so that vector must not change or go away
    // before the spawn. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child: its standard output becomes the writing end of the pipe, and
    // its copy of the reading end is closed.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // Not the test's own error output: a test runner would wait for that to close.
    const std::string errors = m_folder + "/backend-errors.txt";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&m_process, m_programPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its writing end before it reads. Otherwise the pipe would never
    // report its end, and a program that died at once would cost the whole time limit.
    close(output[1]);
    // posix_spawn returns the error number itself, hence strerror on the result and not on errno.
    // The process id is unspecified after a failure, so it is set to -1, which stop() and kill()
    // skip.
    if (spawned != 0) {
        close(output[0]);
        m_process = -1;
        std::fprintf(stderr, "cannot start %s: %s\n", m_programPath.c_str(), std::strerror(spawned));
        return false;
    }
    m_baseUrl = readLine(output[0]);
    close(output[0]);
    // The test covers "https" as well. Anything else, including an empty line after a timeout,
    // counts as a failed start, and the text the program left in its error file is printed as the
    // reason.
    if (m_baseUrl.rfind("http", 0) != 0) {
        std::ifstream reported(errors);
        const std::string reason((std::istreambuf_iterator<char>(reported)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s printed no address: %s\n", m_programPath.c_str(), reason.c_str());
        // The member function, not the system call: it also collects the ended process and resets
        // m_process.
        kill();
        return false;
    }
    return true;
}

// Both branches clear what they stopped, so a second call, such as the destructor's after an
// explicit stop, does nothing.
void LocalBackendServer::stop()
{
    if (m_inProcess) {
        m_inProcess->stop();
        m_inProcess.reset();
    }
    if (m_process > 0) {
        ::kill(m_process, SIGTERM);
        // Waits until the program has really exited, so its files are closed, and leaves no zombie
        // process behind. There is no time limit here.
        waitpid(m_process, nullptr, 0);
        m_process = -1;
    }
}

// SIGKILL can't be caught, so the program gets no chance to shut down in order. A backend inside
// this process is left running.
void LocalBackendServer::kill()
{
    if (m_process > 0) {
        ::kill(m_process, SIGKILL);
        waitpid(m_process, nullptr, 0);
        m_process = -1;
    }
}

long LocalBackendServer::peakMemoryKb() const
{
    std::ifstream status("/proc/" + std::to_string(m_process) + "/status");
    std::string line;
    // VmHWM is the peak resident size that Linux reports in kB. The number starts after the six
    // characters of the label; strtol skips the blanks and stops before the unit, so "VmHWM: 20480
    // kB" gives 20480. Without a running program the loop is not entered and the result is -1.
    while (m_process > 0 && std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::unique_ptr<httplib::Client> LocalBackendServer::client() const
{
    auto client = std::make_unique<httplib::Client>(m_baseUrl);
    // As patient as the server: a password's hashing takes seconds on a busy machine, and a
    // loaded one may take that long to come to a new connection.
    client->set_read_timeout(60, 0);
    client->set_write_timeout(60, 0);
    client->set_connection_timeout(60, 0);
    // The test authority is unknown to the system's certificate store, so an HTTPS client has to
    // be told to accept it.
    if (!m_caFile.empty())
        client->set_ca_cert_path(m_caFile.c_str());
    return client;
}

bool LocalBackendServer::addFault(const std::string& _path, const backend::Fault& _fault)
{
    Json::Value script(Json::objectValue);
    script["path"] = _path;
    script["status"] = _fault.status;
    script["delayMs"] = _fault.delayMs;
    script["drop"] = _fault.drop;
    script["badSignature"] = _fault.badSignature;
    script["paddedSignature"] = _fault.paddedSignature;
    script["omitMember"] = _fault.omitMember;
    script["answerStatus"] = _fault.answerStatus;
    script["times"] = _fault.times;
    script["cutAfter"] = static_cast<Json::Int64>(_fault.cutAfter);
    script["ignoreRange"] = _fault.ignoreRange;
    script["lengthDelta"] = static_cast<Json::Int64>(_fault.lengthDelta);
    script["corrupt"] = _fault.corrupt;
    script["method"] = _fault.method;
    // Sent only when set, so a fault with an empty body stays distinct from one without a body.
    if (_fault.body)
        script["body"] = *_fault.body;
    const httplib::Result result = client()->Post("/_control/faults", backend::compactJson(script), "application/json");
    return Accepted(result, "POST /_control/faults " + _path, 204);
}

std::optional<std::string> LocalBackendServer::putAsset(const std::string& _name, const std::string& _bytes,
                                                         const std::string& _segment)
{
    // Encoding keeps characters such as "/", "?" or "&" in a name from changing the route or the
    // query: "a/b" is sent as "a%2Fb".
    const std::string target = "/_control/assets/" + httplib::detail::encode_query_param(_name) +
                               (_segment.empty() ? "" : "?segment=" + httplib::detail::encode_query_param(_segment));
    const std::optional<Json::Value> answer =
        AcceptedJson(client()->Put(target, _bytes, "application/octet-stream"), "PUT " + target);
    // Returns the path that the backend reports for the asset, not the control route used to store
    // it.
    return answer ? std::optional<std::string>((*answer)["path"].asString()) : std::nullopt;
}

bool LocalBackendServer::clearAssets()
{
    const httplib::Result result = client()->Delete("/_control/assets");
    return Accepted(result, "DELETE /_control/assets", 204);
}

std::optional<std::vector<std::string>> LocalBackendServer::assetRanges()
{
    const std::optional<Json::Value> answer =
        AcceptedJson(client()->Get("/_control/assets/ranges"), "GET /_control/assets/ranges");
    // An empty optional means that the call failed; an empty list means that the backend reported
    // no ranges.
    if (!answer)
        return std::nullopt;
    std::vector<std::string> ranges;
    for (const Json::Value& range : (*answer)["ranges"])
        ranges.push_back(range.asString());
    return ranges;
}

bool LocalBackendServer::clearFaults()
{
    const httplib::Result result = client()->Delete("/_control/faults");
    return Accepted(result, "DELETE /_control/faults", 204);
}

int64_t LocalBackendServer::requestCount(const std::string& _path)
{
    // The temporary client lives until the end of this full expression, so the reference stays
    // valid throughout the request.
    const std::optional<Json::Value> answer = RequestRecord(*client(), _path);
    // -1 marks a failed call, since 0 is a valid count.
    return answer ? (*answer)["count"].asInt64() : -1;
}

std::optional<std::vector<int64_t>> LocalBackendServer::requestArrivals(const std::string& _path)
{
    const std::optional<Json::Value> answer = RequestRecord(*client(), _path);
    if (!answer)
        return std::nullopt;
    std::vector<int64_t> arrivals;
    for (const Json::Value& ms : (*answer)["arrivalsMs"])
        arrivals.push_back(ms.asInt64());
    return arrivals;
}

bool LocalBackendServer::resetRequestCounts()
{
    const httplib::Result result = client()->Delete("/_control/requests");
    return Accepted(result, "DELETE /_control/requests", 204);
}

bool LocalBackendServer::setAccessTokenLifetime(int _seconds)
{
    Json::Value settings(Json::objectValue);
    settings["accessTokenLifetime"] = _seconds;
    const httplib::Result result = client()->Put("/_control/settings", backend::compactJson(settings), "application/json");
    return Accepted(result, "PUT /_control/settings", 204);
}

std::optional<int64_t> LocalBackendServer::playerCount()
{
    const std::optional<Json::Value> answer = AcceptedJson(client()->Get("/_control/players"), "GET /_control/players");
    if (!answer)
        return std::nullopt;
    return (*answer)["count"].asInt64();
}

// The argument is ignored and an empty JSON object is posted. An answer that can't be parsed, or
// whose refreshToken is not a string, gives an empty optional.
std::optional<std::string> LocalBackendServer::registerPlayer(const std::string&)
{
    const std::optional<std::string> body = controlPost("/_control/players", "{}");
    const std::optional<Json::Value> answer = body ? backend::parseJson(*body) : std::nullopt;
    if (!answer || !(*answer)["refreshToken"].isString())
        return std::nullopt;
    return (*answer)["refreshToken"].asString();
}

// Takes any status below 300, as the expected 0 says, because routes differ in their success code.
// The body is returned unparsed.
std::optional<std::string> LocalBackendServer::controlPost(const std::string& _path, const std::string& _json)
{
    const httplib::Result result = client()->Post(_path, _json, "application/json");
    if (!Accepted(result, "POST " + _path, 0))
        return std::nullopt;
    return result->body;
}

} // namespace testsupport
