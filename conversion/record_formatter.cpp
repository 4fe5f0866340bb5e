#include "record_formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

namespace kalvoran {
namespace {

using Field = RecordField;

constexpr std::array<Field, 19> kPd2009Fields{{
    {1, 1},   {2, 13},       {15, 25},      {40, 22},      {62, 14},  {76, 1},  {77, 1},
    {78, 1},  {79, 8, true}, {87, 8, true}, {95, 4, true}, {99, 18},  {117, 4}, {121, 3},
    {124, 4}, {128, 1},      {129, 4},      {133, 22},     {156, 10},
}};
constexpr std::size_t kPd2009GroupField = 14;  // "KraemolderWarengruppe"

constexpr std::array<Field, 25> kPd2012Fields{{
    {1, 1},    {2, 25},   {27, 22},  {49, 4},   {53, 5},  {58, 30},  {88, 30},
    {118, 30}, {148, 14}, {162, 14}, {176, 10}, {186, 1}, {187, 10}, {197, 14},
    {211, 14}, {225, 1},  {226, 1},  {227, 3},  {230, 7}, {237, 13}, {250, 25},
    {275, 8},  {283, 8},  {291, 4},  {295, 1},
}};
constexpr std::size_t kPd2012GroupField = 23;  // "Krämolder Warengruppe"

// Where a field of a complete record lands in the output line. Fixed for a
// layout, so a complete record is copied with constant offsets and lengths.
struct Placement {
  std::size_t from = 0;  // 0-based offset in the record
  std::size_t length = 0;
  std::size_t to = 0;  // 0-based offset in the line
  bool comma = false;
  bool separator = true;
};

template <std::size_t N>
struct LinePlan {
  std::array<Placement, N> fields{};
  std::size_t length = 0;
};

template <std::size_t N>
constexpr LinePlan<N> PlanLine(const std::array<Field, N>& fields, bool cent2Euro,
                               bool lastFieldTakesSeparator) {
  LinePlan<N> plan;
  std::size_t to = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const bool comma = fields[i].amount && cent2Euro;
    const bool separator = i + 1 < N || lastFieldTakesSeparator;
    plan.fields[i] = {fields[i].start - 1, fields[i].length, to, comma, separator};
    to += fields[i].length + (comma ? 1 : 0) + (separator ? 1 : 0);
  }
  plan.length = to;
  return plan;
}

constexpr auto kPd2009Plan = PlanLine(kPd2009Fields, false, true);
constexpr auto kPd2009EuroPlan = PlanLine(kPd2009Fields, true, true);
constexpr auto kPd2012Plan = PlanLine(kPd2012Fields, false, false);

template <Placement P>
void PlaceField(const char* record, char* line) {
  std::size_t end = P.to + P.length;
  if constexpr (P.comma) {
    static_assert(P.length >= 2, "an amount holds at least its two cent digits");
    std::memcpy(line + P.to, record + P.from, P.length - 2);
    line[P.to + P.length - 2] = ',';
    std::memcpy(line + P.to + P.length - 1, record + P.from + P.length - 2, 2);
    ++end;
  } else {
    std::memcpy(line + P.to, record + P.from, P.length);
  }
  if constexpr (P.separator) line[end] = ';';
}

template <const auto& Plan, std::size_t... I>
void PlaceFields(const char* record, char* line, std::index_sequence<I...>) {
  (PlaceField<Plan.fields[I]>(record, line), ...);
}

// A complete record: constant-size copies.
template <const auto& Plan>
std::size_t PlaceRecord(const char* record, char* line) {
  static_assert(Plan.length <= MAX_LINE_LENGTH);
  PlaceFields<Plan>(record, line, std::make_index_sequence<Plan.fields.size()>());
  return Plan.length;
}

// A field of a complete record whose line is recoded: it lands later by
// what the fields before it grew, and is recoded when it grows itself,
// else copied with constant sizes. What each field grows is known before,
// so that no field waits for the recoding of another.
// Thirty-two bytes, of which the caller keeps what it needs: one copy of a
// constant size for the ASCII between two high bytes of a field.
inline void Copy32(char* to, const char* from) { std::memcpy(to, from, 32); }

// A field of a complete record whose line is recoded: it lands later by
// what the fields before it grew. A field without bytes from 0x80 on (its
// bits in highWords) is copied with constant sizes; one with them has the
// ASCII between them copied in constant steps and each of them written as
// UTF-8. An amount with its comma, and a field too near the end of the
// record (End) to read 32 bytes past its start, go through PutCp1252AsUtf8.
template <Placement P, std::size_t End>
void PlaceRecodedField(const char* record, char* line, const std::uint64_t* highWords,
                       std::size_t& grown) {
  constexpr std::size_t word = P.from / 64;
  constexpr std::size_t shift = P.from % 64;
  std::uint64_t bits = highWords[word] >> shift;
  if constexpr (shift + P.length > 64) bits |= highWords[word + 1] << (64 - shift);
  bits &= (std::uint64_t{1} << P.length) - 1;
  if (bits == 0) {
    PlaceField<P>(record, line + grown);
    return;
  }
  char* const start = line + P.to + grown;
  char* out = start;
  if constexpr (P.comma || P.from + P.length + 32 > End) {
    if constexpr (P.comma) {
      out = PutCp1252AsUtf8({record + P.from, P.length - 2}, out);
      *out++ = ',';
      out = PutCp1252AsUtf8({record + P.from + P.length - 2, 2}, out);
    } else {
      out = PutCp1252AsUtf8({record + P.from, P.length}, out);
    }
  } else {
    const char* const in = record + P.from;
    std::size_t done = 0;
    for (; bits != 0; bits &= bits - 1) {
      const auto at = static_cast<std::size_t>(std::countr_zero(bits));
      Copy32(out, in + done);
      out += at - done;
      const auto& sequence = CP1252_HIGH_AS_UTF8[static_cast<unsigned char>(in[at]) - 0x80];
      std::memcpy(out, sequence.data() + 1, 3);
      out += static_cast<std::size_t>(sequence[0]);
      done = at + 1;
    }
    Copy32(out, in + done);
    out += P.length - done;
  }
  if constexpr (P.separator) *out = ';';
  grown += static_cast<std::size_t>(out - start) - P.length - (P.comma ? 1 : 0);
}

// Where the last byte that a column takes ends.
template <const auto& Plan>
constexpr std::size_t EndOf() {
  std::size_t end = 0;
  for (const Placement& field : Plan.fields) end = std::max(end, field.from + field.length);
  return end;
}

template <const auto& Plan, std::size_t... I>
std::size_t PlaceRecodedFields(const char* record, char* line, const std::uint64_t* highWords,
                               std::index_sequence<I...>) {
  std::size_t grown = 0;
  (PlaceRecodedField<Plan.fields[I], EndOf<Plan>()>(record, line, highWords, grown), ...);
  return Plan.length + grown;
}

template <const auto& Plan>
std::size_t PlaceRecodedRecord(const char* record, char* line, const std::uint64_t* highWords) {
  return PlaceRecodedFields<Plan>(record, line, highWords,
                                  std::make_index_sequence<Plan.fields.size()>());
}

template <const auto& Plan>
void FormatComplete(std::string_view sIn, std::size_t groupField, std::string& sHWG,
                    std::string& sOut) {
  sOut.resize(Plan.length);
  PlaceRecord<Plan>(sIn.data(), sOut.data());
  sHWG.assign(sIn.substr(Plan.fields[groupField].from, GROUP_CODE_LENGTH));
}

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

// A record cut short: fields are cut or empty, every separator stays.
void FormatShort(std::span<const Field> fields, std::size_t groupField,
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
    if (i == groupField) sHWG.assign(Cut(sIn, field.start, GROUP_CODE_LENGTH));
  }
}

// The fields and line end of a layout, for the paths that go field by field.
struct LayoutFields {
  std::span<const Field> fields;
  std::size_t groupField = 0;
  bool lastFieldTakesSeparator = false;
  bool amounts = false;  // whether the decimal comma applies at all
};

std::optional<LayoutFields> FieldsOf(std::int32_t DateiFormatLaenge) {
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      return LayoutFields{kPd2009Fields, kPd2009GroupField, true, true};
    case PD_2012_WIDTH:
      return LayoutFields{kPd2012Fields, kPd2012GroupField, false, false};
    default:
      return std::nullopt;
  }
}

// What makes an importer put a field in quotes. A plain loop: the
// library's find_first_of looks up every byte of the field in the set with
// a call of its own.
bool NeedsQuotes(std::string_view value) {
  return std::any_of(value.begin(), value.end(),
                     [](char c) { return c == ';' || c == '"' || c == '\r' || c == '\n'; });
}

// What an importer splits a field at, or reads as the start of a quoted one.
bool SplitsOnImport(std::string_view value) {
  if (!value.empty() && value.front() == '"') return true;
  return value.find(';') != std::string_view::npos;
}

char* PutBytes(std::string_view bytes, bool utf8, char* out) {
  if (utf8) return PutCp1252AsUtf8(bytes, out);
  return std::copy(bytes.begin(), bytes.end(), out);
}

char* PutField(std::string_view value, LineShape shape, char* out) {
  if (!shape.quote || !NeedsQuotes(value)) {
    return PutBytes(value, shape.utf8, out);
  }
  *out++ = '"';
  for (;;) {
    const std::size_t quote = value.find('"');
    out = PutBytes(value.substr(0, quote), shape.utf8, out);
    if (quote == std::string_view::npos) break;
    *out++ = '"';
    *out++ = '"';
    value.remove_prefix(quote + 1);
  }
  *out++ = '"';
  return out;
}

}  // namespace

std::size_t PlaceShapedLine(LineShape shape, bool Cent2Euro, std::int32_t DateiFormatLaenge,
                            std::string_view sIn, char* out) {
  const std::optional<LayoutFields> layout = FieldsOf(DateiFormatLaenge);
  if (!layout) return 0;
  char* const begin = out;
  for (std::size_t i = 0; i < layout->fields.size(); ++i) {
    const Field& field = layout->fields[i];
    std::string_view value = Cut(sIn, field.start, field.length);
    // The decimal comma comes first: the field is quoted as it then reads.
    std::array<char, 16> amount{};
    if (field.amount && layout->amounts && Cent2Euro) {
      static_assert(sizeof amount > 8, "an amount holds at most eight characters and its comma");
      const std::size_t split = value.size() < 2 ? 0 : value.size() - 2;
      std::copy_n(value.begin(), split, amount.begin());
      amount[split] = ',';
      std::copy(value.begin() + split, value.end(), amount.begin() + split + 1);
      value = std::string_view(amount.data(), value.size() + 1);
    }
    out = PutField(value, shape, out);
    if (i + 1 < layout->fields.size() || layout->lastFieldTakesSeparator) *out++ = ';';
  }
  return static_cast<std::size_t>(out - begin);
}

std::optional<std::size_t> ColumnSplitOnImport(std::int32_t DateiFormatLaenge,
                                               std::string_view sIn) {
  const std::optional<LayoutFields> layout = FieldsOf(DateiFormatLaenge);
  if (!layout) return std::nullopt;
  for (std::size_t i = 0; i < layout->fields.size(); ++i) {
    if (SplitsOnImport(Cut(sIn, layout->fields[i].start, layout->fields[i].length))) return i;
  }
  return std::nullopt;
}

std::string_view ColumnName(std::int32_t DateiFormatLaenge, std::size_t column) {
  std::string_view header = DateiFormatLaenge == PD_2009_WIDTH ? PD_2009_HEADER : PD_2012_HEADER;
  for (; column > 0; --column) {
    const std::size_t separator = header.find(';');
    if (separator == std::string_view::npos) return {};
    header.remove_prefix(separator + 1);
  }
  return header.substr(0, header.find(';'));
}

std::int32_t FormatDataline(bool Cent2Euro, std::int32_t DateiFormatLaenge, std::string_view sIn,
                            std::string& sHWG, std::string& sOut) {
  try {
    const bool complete = sIn.size() >= static_cast<std::size_t>(DateiFormatLaenge);
    switch (DateiFormatLaenge) {
      case PD_2009_WIDTH:
        if (!complete) {
          FormatShort(kPd2009Fields, kPd2009GroupField, true, Cent2Euro, sIn, sHWG, sOut);
        } else if (Cent2Euro) {
          FormatComplete<kPd2009EuroPlan>(sIn, kPd2009GroupField, sHWG, sOut);
        } else {
          FormatComplete<kPd2009Plan>(sIn, kPd2009GroupField, sHWG, sOut);
        }
        return 0;
      case PD_2012_WIDTH:
        if (complete) {
          FormatComplete<kPd2012Plan>(sIn, kPd2012GroupField, sHWG, sOut);
        } else {
          FormatShort(kPd2012Fields, kPd2012GroupField, false, false, sIn, sHWG, sOut);
        }
        return 0;
      default:
        return 1;
    }
  } catch (...) {
    // Only memory can run out while the line grows; the caller reports it.
    return 1;
  }
}

std::span<const RecordField> RecordFieldsOf(std::int32_t DateiFormatLaenge) {
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      return kPd2009Fields;
    case PD_2012_WIDTH:
      return kPd2012Fields;
    default:
      return {};
  }
}

CompleteRecordLayout CompleteRecordLayoutOf(bool Cent2Euro, std::int32_t DateiFormatLaenge) {
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      if (Cent2Euro) {
        return {PD_2009_WIDTH, kPd2009Fields[kPd2009GroupField].start - 1,
                &PlaceRecord<kPd2009EuroPlan>, &PlaceRecodedRecord<kPd2009EuroPlan>};
      }
      return {PD_2009_WIDTH, kPd2009Fields[kPd2009GroupField].start - 1, &PlaceRecord<kPd2009Plan>,
              &PlaceRecodedRecord<kPd2009Plan>};
    case PD_2012_WIDTH:
      return {PD_2012_WIDTH, kPd2012Fields[kPd2012GroupField].start - 1, &PlaceRecord<kPd2012Plan>,
              &PlaceRecodedRecord<kPd2012Plan>};
    default:
      return {};
  }
}

}  // namespace kalvoran
