#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kalvoran {

// Which of a conversion's files a failure concerns.
enum class FileRole { None, Input, Target };

// A failure of the file operations; what() is the German text the user
// sees. The file it concerns and what it comes down to are kept apart, so
// that the log can tell the way out and a front end a short summary.
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(const std::string& message) : std::runtime_error(message) {}
  ConversionError(const std::string& message, FailureCause cause, std::string_view path,
                  FileRole role)
      : std::runtime_error(message), cause_(cause), path_(path), role_(role) {}

  FailureCause Cause() const { return cause_; }
  // The file, as the user named it or the run named its target; empty when
  // the failure concerns none.
  const std::string& Path() const { return path_; }
  FileRole Role() const { return role_; }

 private:
  FailureCause cause_ = FailureCause::Other;
  std::string path_;
  FileRole role_ = FileRole::None;
};

// A name that opens as a pipe, a device or the like: a price file it is not.
class NotRegularFileError final : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

inline constexpr std::string_view STREAM_READ_ERROR = "Stream-Lesefehler";
inline constexpr std::string_view STREAM_WRITE_ERROR = "Stream-Schreibfehler";

inline ConversionError CannotOpenError(std::string_view path, const SystemError& error) {
  return ConversionError(
      "Datei " + std::string(path) + " kann nicht ge\u00f6ffnet werden. " + error.message,
      error.cause, path, FileRole::Input);
}

inline ConversionError CannotCreateError(std::string_view path, const SystemError& error) {
  return ConversionError(
      "Datei \"" + std::string(path) + "\" kann nicht erstellt werden. " + error.message,
      error.cause, path, FileRole::Target);
}

// The platform's word for a failed read or write comes first, then the file
// and the system's reason, where it told one.
inline ConversionError StreamError(std::string_view word, std::string_view verb,
                                   std::string_view path, FileRole role, const SystemError& error) {
  std::string message(word);
  if (!path.empty()) {
    message.append(": Datei \"").append(path).append("\" kann nicht ").append(verb);
    message.append(" werden.");
    if (!error.message.empty()) message.append(" ").append(error.message);
  }
  return ConversionError(message, error.cause, path, role);
}

inline ConversionError ReadError(std::string_view path, const SystemError& error) {
  return StreamError(STREAM_READ_ERROR, "gelesen", path, FileRole::Input, error);
}

inline ConversionError WriteError(std::string_view path, const SystemError& error) {
  return StreamError(STREAM_WRITE_ERROR, "geschrieben", path, FileRole::Target, error);
}

}  // namespace kalvoran
