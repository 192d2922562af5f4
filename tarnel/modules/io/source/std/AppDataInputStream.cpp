/*
 * Opens the file that appDataStreamPath() resolves; everything else is inherited from
 * FileInputStream.
 */
#include "tarnel/modules/io/source/std/AppDataInputStream.h"

#include "tarnel/modules/io/StorageRoots.h"

namespace io {

AppDataInputStream::AppDataInputStream(const std::string& _path) : FileInputStream(appDataStreamPath(_path)) {}

} // namespace io
