// libFuzzer's entry for one target, chosen by KELVANE_FUZZ_TARGET at compile time.
#include "tools/fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size)
{
    return Kelvane::Tools::KELVANE_FUZZ_TARGET(_data, _size);
}
