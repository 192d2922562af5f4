#include "zcs/core/ServerLogger.h"

namespace zcs {

namespace {

std::atomic<ServerLogger*> g_instance{nullptr};

} // namespace

std::atomic<bool> ServerLogger::enabled{false};

ServerLogger::ServerLogger() { g_instance = this; }

ServerLogger::~ServerLogger()
{
    enabled = false;
    ServerLogger* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void ServerLogger::logToServer(const lang::log::Record& _record)
{
    if (!enabled)
        return;
    if (ServerLogger* instance = g_instance.load())
        instance->onLog(_record);
}

} // namespace zcs
