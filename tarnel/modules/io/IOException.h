#pragma once
#include "tarnel/modules/lang/Exception.h"

namespace io {

// Every failure of the io module.
class IOException : public lang::Exception {
public:
    using lang::Exception::Exception;
};

} // namespace io
