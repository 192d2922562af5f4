// OpenAL hands data to its mixing thread through atomics that ThreadSanitizer cannot
// see in the uninstrumented library, so it would report races inside OpenAL itself.
// Our own code stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libopenal.so.1\n";
}
