#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kalvoran {

// A failure of the file operations; what() is the German text the user sees.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name that opens as a pipe, a device or the like: a price file it is not.
class NotRegularFileError final : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

inline constexpr std::string_view STREAM_READ_ERROR = "Stream-Lesefehler";
inline constexpr std::string_view STREAM_WRITE_ERROR = "Stream-Schreibfehler";

inline ConversionError CannotOpenError(std::string_view path, const SystemError& error) {
  return ConversionError("Datei " + std::string(path) + " kann nicht ge\u00f6ffnet werden. " +
                         error.message);
}

inline ConversionError CannotCreateError(std::string_view path, const SystemError& error) {
  return ConversionError("Datei \"" + std::string(path) + "\" kann nicht erstellt werden. " +
                         error.message);
}

}  // namespace kalvoran
