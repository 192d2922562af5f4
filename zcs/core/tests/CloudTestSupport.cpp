/*
 * Registers the shared test environment with gtest during static initialisation, before main runs.
 */
#include "zcs/core/tests/CloudTestSupport.h"

namespace {

testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new CloudTestEnvironment);

} // namespace
