/*
 * Builds the message up front, so what() can return it without rendering.
 */
#include "tarnel/modules/lang/Exception.h"

namespace lang {

Throwable::Throwable(const Format& _format) : m_format(_format), m_message(_format.toString()) {}

} // namespace lang
