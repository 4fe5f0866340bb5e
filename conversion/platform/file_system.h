#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system_error.h"
#include "system_error_text.h"
#include "system_result.h"

namespace kalvoran {

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle INVALID_NATIVE_HANDLE = -1;

// What the system knows a file by, whichever name reached it: device and
// inode on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a file's size and last change were when looked at; two looks that
// differ mean another program changed it in between.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;  // the system's clock, in its own units
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file operations of the conversion, one call each to the system.
// Everything is opened without sharing: opening fails while another program
// holds the file, and no other program can open it meanwhile. Only regular
// files are opened, and never in a way that can wait for another program.
// Tests replace this to make single calls fail.
//
// A target is staged: written where its name does not show it and put under
// that name in one step once whole, so that the name holds either what it
// held before or the whole new file, whenever the process stops.
// An input opened with its stamp at the open.
struct StampedFile {
  NativeHandle file = INVALID_NATIVE_HANDLE;
  FileStamp stamp;
};

// A staged target as made: its handle, and its hidden name where it has
// one (empty for an unnamed file).
struct StagedFile {
  NativeHandle file = INVALID_NATIVE_HANDLE;
  std::string staging;
};

// The file operations of the conversion, one call each to the system.
// Everything is opened without sharing: opening fails while another program
// holds the file, and no other program can open it meanwhile. Only regular
// files are opened, and never in a way that can wait for another program.
// Tests replace this to make single calls fail.
//
// A call that can fail gives a SystemResult: its value, or the system's
// reason. A question that only has no answer (is this a folder, which file
// is at that name) gives false or nothing instead.
//
// A target is staged: written where its name does not show it and put under
// that name in one step once whole, so that the name holds either what it
// held before or the whole new file, whenever the process stops. The calls
// on a staged file keep its hidden name (`staging`) up to date, on every
// way out, failures included.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // False also when the system cannot tell.
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual SystemResult<NativeHandle> OpenForReading(const std::string& path) = 0;
  virtual SystemResult<FileStamp> Stamp(NativeHandle file) = 0;
  // Opens as OpenForReading and gives the file's stamp at the open; closed
  // again when the stamp cannot be had. A system that learns the stamp in
  // opening saves asking for it a second time, once per input file.
  virtual SystemResult<StampedFile> OpenStamped(const std::string& path) {
    const SystemResult<NativeHandle> file = OpenForReading(path);
    if (!file) return file.Error();
    const SystemResult<FileStamp> stamp = Stamp(*file);
    if (!stamp) {
      // The stamp's failure is the one to tell.
      static_cast<void>(Close(*file));
      return stamp.Error();
    }
    return StampedFile{*file, *stamp};
  }
  // Bytes read, 0 at the end of the file.
  virtual SystemResult<std::size_t> Read(NativeHandle file, char* buffer, std::size_t count) = 0;
  // Bytes stored, possibly fewer than count.
  virtual SystemResult<std::size_t> Write(NativeHandle file, const char* data,
                                          std::size_t count) = 0;
  // Stores all count bytes, in as many writes as the system needs. A write
  // that stores nothing found no room.
  SystemResult<void> WriteAll(NativeHandle file, const char* data, std::size_t count) {
    while (count > 0) {
      const SystemResult<std::size_t> put = Write(file, data, count);
      if (!put) return put.Error();
      if (*put == 0) return DiskFullError();
      data += *put;
      count -= *put;
    }
    return {};
  }
  virtual SystemResult<void> Close(NativeHandle file) = 0;

  // A new file that is to take the place of `path`, in the same folder: an
  // unnamed one where the system has them (nothing is left of it when the
  // process dies), else one under a hidden name of its own (on Windows
  // deleted by the system when the process dies).
  // What is at `path` is examined first as PutInPlace will: a symbolic link,
  // a file with several names, no regular file or a file that another
  // program holds is refused, and left as it is.
  virtual SystemResult<StagedFile> CreateStaged(const std::string& path) = 0;
  // Gives a staged file a hidden name where it has none yet and closes it,
  // for ReopenStaged to continue it later. Stays open when this fails.
  virtual SystemResult<void> Park(NativeHandle file, const std::string& path,
                                  std::string& staging) = 0;
  // Opens a parked file by its hidden name to write after what it holds,
  // only when the name still leads to the file that was parked (`parked`);
  // another file there is left untouched and reported as replaced.
  virtual SystemResult<NativeHandle> ReopenStaged(const std::string& staging,
                                                  const FileIdentity& parked) = 0;
  // Puts an open staged file under `path` in one step. The replaced file's permissions, owner and
  // group (where the system lets us set them) and extended attributes, the ACL among them, carry
  // over; on Windows its ACL and attributes. The name is examined again as by CreateStaged, and a
  // link planted at it meanwhile is replaced, never followed. Closes the file in every case; when
  // this fails, what is left of the staged file is for Discard.
  virtual SystemResult<void> PutInPlace(NativeHandle file, std::string& staging,
                                        const std::string& path) = 0;
  // Closes a staged file if it is open and removes it; the target's name is
  // not touched.
  virtual void Discard(NativeHandle file, const std::string& staging) = 0;

  // Has the system store what was written to the file on its disk, so that
  // a power cut after the file took an older one's name cannot leave the
  // name with nothing behind it; a system that cannot tell does nothing.
  virtual SystemResult<void> SyncData(NativeHandle /*file*/) { return {}; }

  // A hint that a file written from its start will get about that many
  // bytes, so that the system can allocate their room at once rather than
  // block by block as the writes come. The file's size stays what is
  // written; a system that cannot do it ignores it.
  virtual void Reserve(NativeHandle /*file*/, std::int64_t /*bytes*/) {}
  // Gives back what Reserve allocated beyond the file's end; content and
  // size stay.
  virtual void ReleaseReserve(NativeHandle /*file*/) {}
  virtual SystemResult<FileIdentity> Identify(NativeHandle file) = 0;
  // The file a name leads to now, without opening it for reading or writing
  // (so also while we hold it); nothing when there is none or the system
  // cannot tell. A link at the name itself is not followed.
  virtual std::optional<FileIdentity> IdentifyPath(const std::string& path) = 0;
  // The folder a path leads to, links followed; nothing when there is none.
  virtual std::optional<FileIdentity> IdentifyFolder(const std::string& folder) = 0;
  // Whether the file system of that folder takes names that differ only in
  // the case of their letters for one name (FAT, exFAT, NTFS), found out by
  // trying; false when it cannot tell.
  virtual bool FoldsCase(const std::string& /*folder*/) { return false; }
  // Removes the hidden staged files in that folder that a process of this
  // program left when it died (the process named in the hidden name no
  // longer runs, and nobody holds the file); how many went.
  virtual std::size_t RemoveAbandonedStaging(const std::string& /*folder*/) { return 0; }
};

// The running system's implementation.
FileSystem& NativeFileSystem();

// The process whose staged file has that name (.kalvoran-<process>-<n>.tmp);
// nothing for any other name.
std::optional<std::uint64_t> StagingOwner(std::string_view name);

}  // namespace kalvoran
