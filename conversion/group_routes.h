#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "conversion_log.h"
#include "group_files.h"
#include "record_formatter.h"
#include "target_naming.h"
#include "target_placing.h"

namespace kalvoran {

// The group files of one input's group codes, each with the lines that name
// it, kept for a code's next run of records as long as the target folder
// stays the one the name was made in. Naming a group file and finding it by
// that name cost more than the rest of a change of group, which in a price
// file sorted by article comes at every record.
class GroupRoutes final {
 public:
  struct Route {
    Route(const std::string& name, GroupFiles::GroupFile& file, std::string_view InFilename)
        : file(&file), lines(name, InFilename) {}

    GroupFiles::GroupFile* file;
    TargetLines lines;
  };

  // A new group file's folder is tidied by the placing before it is made.
  GroupRoutes(TargetNaming& naming, GroupFiles& files, TargetPlacing& placing,
              const std::string& InFilename)
      : naming_(naming), files_(files), placing_(placing), inFilename_(InFilename) {}

  // The route of a group code; throws ConversionError when its file cannot
  // be created.
  Route& For(std::string_view sHWG);

  // A group code is at most two bytes; with its length they make a key that
  // costs no hashing of a string.
  static std::uint32_t CodeKey(std::string_view sHWG) {
    static_assert(GROUP_CODE_LENGTH == 2, "the key holds two bytes of code");
    sHWG = sHWG.substr(0, GROUP_CODE_LENGTH);
    std::uint32_t key = static_cast<std::uint32_t>(sHWG.size()) << 16;
    if (!sHWG.empty()) key |= static_cast<std::uint32_t>(static_cast<unsigned char>(sHWG[0])) << 8;
    if (sHWG.size() > 1) key |= static_cast<unsigned char>(sHWG[1]);
    return key;
  }

 private:
  // The routes by key in two steps, a block of 256 for each first byte and
  // length as codes come up, so that finding one costs two reads and an
  // input with a few groups allocates a few blocks.
  class RouteTable final {
   public:
    Route*& operator[](std::uint32_t key) {
      std::unique_ptr<Block>& block = blocks_[key >> 8];
      if (!block) block = std::make_unique<Block>();
      return (*block)[key & 0xFF];
    }
    void Clear() {
      for (auto& block : blocks_) block.reset();
    }

   private:
    using Block = std::array<Route*, 256>;
    // Lengths 0 to 2 and a first byte: (GROUP_CODE_LENGTH + 1) << 8 blocks.
    std::array<std::unique_ptr<Block>, (GROUP_CODE_LENGTH + 1) << 8> blocks_;
  };

  TargetNaming& naming_;
  GroupFiles& files_;
  TargetPlacing& placing_;
  const std::string& inFilename_;
  // Their names made in zielVerzeichnis_; found by CodeKey in byKey_.
  std::deque<Route> routes_;
  RouteTable byKey_;
  std::string zielVerzeichnis_;
};

}  // namespace kalvoran
