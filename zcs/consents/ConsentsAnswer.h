#pragma once
#include "zcs/consents/Consents.h"

#include <string>
#include <vector>

namespace zcs {

// The documents of the consents service's 200 reply; throws util::JSON's exceptions
// for a reply of another shape.
std::vector<Consents::Consent> readConsentsAnswer(const std::string& _body);

} // namespace zcs
