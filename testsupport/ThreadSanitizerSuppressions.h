#pragma once

namespace testsupport {

// Does nothing; calling it links in the ThreadSanitizer suppressions of the
// uninstrumented server library, which every server helper here needs.
void useThreadSanitizerSuppressions();

} // namespace testsupport
