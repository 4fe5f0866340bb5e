#include "record_formatter.h"

#include <array>
#include <cstddef>
#include <span>

namespace kalvoran {
namespace {

struct Field {
  std::size_t start;  // 1-based character position
  std::size_t length;
  bool amount = false;  // gets the decimal comma when cents become euros
};

constexpr std::array<Field, 19> kPd2009Fields{{
    {1, 1},   {2, 13},       {15, 25},      {40, 22},      {62, 14},  {76, 1},  {77, 1},
    {78, 1},  {79, 8, true}, {87, 8, true}, {95, 4, true}, {99, 18},  {117, 4}, {121, 3},
    {124, 4}, {128, 1},      {129, 4},      {133, 22},     {156, 10},
}};
constexpr std::size_t kPd2009GroupField = 14;  // index of "KraemolderWarengruppe"

constexpr std::array<Field, 25> kPd2012Fields{{
    {1, 1},    {2, 25},   {27, 22},  {49, 4},   {53, 5},  {58, 30},  {88, 30},
    {118, 30}, {148, 14}, {162, 14}, {176, 10}, {186, 1}, {187, 10}, {197, 14},
    {211, 14}, {225, 1},  {226, 1},  {227, 3},  {230, 7}, {237, 13}, {250, 25},
    {275, 8},  {283, 8},  {291, 4},  {295, 1},
}};
constexpr std::size_t kPd2012GroupField = 23;  // index of "Krämolder Warengruppe"

constexpr std::size_t kGroupCodeLength = 2;

// The run of sIn at a 1-based position, cut short where sIn ends.
std::string_view Cut(std::string_view sIn, std::size_t start, std::size_t length) {
  const std::size_t offset = start - 1;
  if (offset >= sIn.size()) return {};
  return sIn.substr(offset, length);
}

// Cents to euros: a comma before the last two characters, nothing else.
void AppendWithDecimalComma(std::string& sOut, std::string_view value) {
  const std::size_t split = value.size() < 2 ? 0 : value.size() - 2;
  sOut.append(value.substr(0, split));
  sOut.push_back(',');
  sOut.append(value.substr(split));
}

void FormatFields(std::span<const Field> fields, std::size_t groupField,
                  bool lastFieldTakesSeparator, bool Cent2Euro, std::string_view sIn,
                  std::string& sHWG, std::string& sOut) {
  sOut.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    const std::string_view value = Cut(sIn, field.start, field.length);
    if (field.amount && Cent2Euro) {
      AppendWithDecimalComma(sOut, value);
    } else {
      sOut.append(value);
    }
    if (i + 1 < fields.size() || lastFieldTakesSeparator) sOut.push_back(';');
    if (i == groupField) sHWG.assign(Cut(sIn, field.start, kGroupCodeLength));
  }
}

}  // namespace

std::int32_t FormatDataline(bool Cent2Euro, std::int32_t DateiFormatLaenge,
                            std::int32_t /*ZeilenEndelaenge*/, std::string_view sIn,
                            std::string& sHWG, std::string& sOut) {
  try {
    switch (DateiFormatLaenge) {
      case PD_2009_WIDTH:
        FormatFields(kPd2009Fields, kPd2009GroupField, true, Cent2Euro, sIn, sHWG, sOut);
        return 0;
      case PD_2012_WIDTH:
        FormatFields(kPd2012Fields, kPd2012GroupField, false, false, sIn, sHWG, sOut);
        return 0;
      default:
        return 1;
    }
  } catch (...) {
    // Only memory can run out while the line grows; the caller reports it.
    return 1;
  }
}

}  // namespace kalvoran
