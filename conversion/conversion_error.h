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
