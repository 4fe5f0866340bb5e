#include "record_formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "record_scan.h"

namespace kalvoran {
namespace {

using Field = RecordField;

// The fields follow on without gaps except for position 155, which reaches no output: the field at
// 133 ends at 154 and the last one starts at 156.
constexpr std::array<Field, 19> kPd2009Fields{{
    {1, 1},   {2, 13},       {15, 25},      {40, 22},      {62, 14},  {76, 1},  {77, 1},
    {78, 1},  {79, 8, true}, {87, 8, true}, {95, 4, true}, {99, 18},  {117, 4}, {121, 3},
    {124, 4}, {128, 1},      {129, 4},      {133, 22},     {156, 10},
}};
// A 0-based index into the table, so inserting a field before it means changing this number; 14 is
// the field at position 124.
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

// Whether the amounts keep their cents or get a decimal comma.
enum class Amounts { Cents, Euros };
// Whether the last field of a line is followed by a separator, as in PD 2009.
enum class LastField { Bare, Separated };

constexpr Amounts AmountsOf(bool Cent2Euro) { return Cent2Euro ? Amounts::Euros : Amounts::Cents; }

template <std::size_t N>
constexpr LinePlan<N> PlanLine(const std::array<Field, N>& fields, Amounts amounts,
                               LastField last) {
  LinePlan<N> plan;
  std::size_t to = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const bool comma = fields[i].amount && amounts == Amounts::Euros;
    const bool separator = i + 1 < N || last == LastField::Separated;
    plan.fields[i] = {fields[i].start - 1, fields[i].length, to, comma, separator};
    to += fields[i].length + (comma ? 1 : 0) + (separator ? 1 : 0);
  }
  plan.length = to;
  return plan;
}

constexpr auto kPd2009Plan = PlanLine(kPd2009Fields, Amounts::Cents, LastField::Separated);
constexpr auto kPd2009EuroPlan = PlanLine(kPd2009Fields, Amounts::Euros, LastField::Separated);
constexpr auto kPd2012Plan = PlanLine(kPd2012Fields, Amounts::Cents, LastField::Bare);

// P is a template argument, so Placement must keep all its members public. An amount 00001234
// becomes 000012,34: six digits, the comma at offset 6, the last two digits from 7, and the
// separator moves from 8 to 9.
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
  // Sizes are not checked at run time: the record must hold the layout's full width and the line
  // at least Plan.length bytes.
  static_assert(Plan.length <= MAX_LINE_LENGTH);
  PlaceFields<Plan>(record, line, std::make_index_sequence<Plan.fields.size()>());
  return Plan.length;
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
  // substr would throw for an offset past the end; a length past the end it shortens itself.
  if (offset >= sIn.size()) return {};
  return sIn.substr(offset, length);
}

// Cents to euros: a comma before the last two characters, nothing else.
void AppendWithDecimalComma(std::string& sOut, std::string_view value) {
  // 123 gives 1,23 and 5 gives ,5 while an empty value gives a lone comma.
  const std::size_t split = value.size() < 2 ? 0 : value.size() - 2;
  sOut.append(value.substr(0, split));
  sOut.push_back(',');
  sOut.append(value.substr(split));
}

// A record cut short: fields are cut or empty, every separator stays.
void FormatShort(std::span<const Field> fields, std::size_t groupField, LastField last,
                 Amounts amounts, std::string_view sIn, std::string& sHWG, std::string& sOut) {
  sOut.clear();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field& field = fields[i];
    const std::string_view value = Cut(sIn, field.start, field.length);
    if (field.amount && amounts == Amounts::Euros) {
      AppendWithDecimalComma(sOut, value);
    } else {
      sOut.append(value);
    }
    if (i + 1 < fields.size() || last == LastField::Separated) sOut.push_back(';');
    if (i == groupField) sHWG.assign(Cut(sIn, field.start, GROUP_CODE_LENGTH));
  }
}

// The fields and line end of a layout, for the paths that go field by field.
struct LayoutFields {
  std::span<const Field> fields;
  std::size_t groupField = 0;
  LastField last = LastField::Bare;
  bool amounts = false;  // whether the decimal comma applies at all
};

std::optional<LayoutFields> FieldsOf(std::int32_t DateiFormatLaenge) {
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      return LayoutFields{.fields = kPd2009Fields,
                          .groupField = kPd2009GroupField,
                          .last = LastField::Separated,
                          .amounts = true};
    case PD_2012_WIDTH:
      return LayoutFields{.fields = kPd2012Fields, .groupField = kPd2012GroupField};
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

// What a complete record's shaped line needs of its layout beyond the
// plan: which column each byte belongs to, and which bytes a column takes
// at all and begins with.
template <std::size_t Width>
struct ByteColumns {
  static constexpr std::uint8_t kNone = 0xFF;
  std::array<std::uint8_t, Width> column{};
  std::array<std::uint64_t, MAX_HIGH_WORDS> taken{};
  std::array<std::uint64_t, MAX_HIGH_WORDS> starts{};
};

template <std::size_t Width, std::size_t N>
constexpr ByteColumns<Width> ByteColumnsOf(const std::array<Field, N>& fields) {
  ByteColumns<Width> columns;
  for (auto& column : columns.column) column = ByteColumns<Width>::kNone;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t from = fields[i].start - 1;
    columns.starts[from / 64] |= std::uint64_t{1} << (from % 64);
    for (std::size_t at = from; at < from + fields[i].length; ++at) {
      columns.column[at] = static_cast<std::uint8_t>(i);
      columns.taken[at / 64] |= std::uint64_t{1} << (at % 64);
    }
  }
  return columns;
}

constexpr auto kPd2009Columns = ByteColumnsOf<PD_2009_WIDTH>(kPd2009Fields);
constexpr auto kPd2012Columns = ByteColumnsOf<PD_2012_WIDTH>(kPd2012Fields);

// The bits of a field's bytes, from bit 0 on.
inline std::uint64_t FieldBits(const std::uint64_t* words, std::size_t from, std::size_t length) {
  const std::size_t word = from / 64;
  const std::size_t shift = from % 64;
  std::uint64_t bits = words[word] >> shift;
  if (shift + length > 64) bits |= words[word + 1] << (64 - shift);
  return bits & ((std::uint64_t{1} << length) - 1);
}

// The fields [From, To) of a complete record, with the fast path's
// constant-size copies, at their places in line.
template <const auto& Plan, std::size_t From, std::size_t... I>
void PlaceFieldsFrom([[maybe_unused]] const char* record, [[maybe_unused]] char* line,
                     std::index_sequence<I...>) {
  (PlaceField<Plan.fields[From + I]>(record, line), ...);
}

template <const auto& Plan, std::size_t From, std::size_t To>
void PlaceFieldRange(const char* record, char* line) {
  PlaceFieldsFrom<Plan, From>(record, line, std::make_index_sequence<To - From>());
}

using FieldRange = void (*)(const char* record, char* line);

template <const auto& Plan, std::size_t... K>
constexpr std::array<FieldRange, sizeof...(K)> FieldsBefore(std::index_sequence<K...>) {
  return {&PlaceFieldRange<Plan, 0, K>...};
}
template <const auto& Plan, std::size_t... K>
constexpr std::array<FieldRange, sizeof...(K)> FieldsFrom(std::index_sequence<K...>) {
  return {&PlaceFieldRange<Plan, K, Plan.fields.size()>...};
}

// Sixteen bytes, of which the caller keeps what it needs: a copy of a
// constant size for the ASCII between two high bytes of a field.
inline void Copy16(char* to, const char* from) { std::memcpy(to, from, 16); }

// A run of up to 32 bytes of ASCII in one or two copies of 16.
inline void CopyRun(char* to, const char* from, std::size_t length) {
  Copy16(to, from);
  if (length > 16) Copy16(to + 16, from + 16);
}

// How many record bytes past a recoded field RecodeAsciiRuns reads.
inline constexpr std::size_t RECODE_READ_PAST = 16;

// A field's bytes with the high ones among them (bits), the ASCII between
// them copied in constant steps, each high byte written as its ready
// UTF-8 sequence; the RECODE_READ_PAST bytes after the field are record
// bytes too.
template <bool TwoByteHigh = false>
inline char* RecodeAsciiRuns(const char* in, std::size_t length, std::uint64_t bits, char* out) {
  std::size_t done = 0;
  for (; bits != 0; bits &= bits - 1) {
    const auto at = static_cast<std::size_t>(std::countr_zero(bits));
    CopyRun(out, in + done, at - done);
    out += at - done;
    const auto& sequence = CP1252_HIGH_AS_UTF8[static_cast<unsigned char>(in[at]) - 0x80];
    if constexpr (TwoByteHigh) {
      // Where every high byte takes two, the next place waits for no lookup.
      std::memcpy(out, sequence.data() + 1, 2);
      out += 2;
    } else {
      std::memcpy(out, sequence.data() + 1, 3);
      out += static_cast<std::size_t>(sequence[0]);
    }
    done = at + 1;
  }
  CopyRun(out, in + done, length - done);
  return out + (length - done);
}

// One field whose bytes need more than a copy: quotes (quoteBits), or
// bytes from 0x80 on (highBits) recoded with the ASCII between them copied
// in constant steps, each high byte written as its ready UTF-8 sequence.
// Returns where the next field starts.
template <std::size_t Width>
inline char* PlaceSpecialField(const Placement& field, const char* record, char* out,
                               std::uint64_t highBits, std::uint64_t quoteBits, LineShape shape) {
  const char* const in = record + field.from;
  if (quoteBits != 0 || (field.comma && highBits != 0)) {
    // Rare: the decimal comma first, then the field as an importer reads it.
    std::array<char, 16> amount{};
    std::string_view value(in, field.length);
    if (field.comma) {
      const std::size_t split = field.length - 2;
      std::copy_n(in, split, amount.begin());
      amount[split] = ',';
      std::copy_n(in + split, 2, amount.begin() + split + 1);
      value = std::string_view(amount.data(), field.length + 1);
    }
    out = PutField(value, shape, out);
  } else if (highBits == 0) {
    const std::size_t split = field.comma ? field.length - 2 : field.length;
    std::memcpy(out, in, split);
    out += split;
    if (field.comma) {
      *out++ = ',';
      std::memcpy(out, in + split, 2);
      out += 2;
    }
  } else if (field.from + field.length + RECODE_READ_PAST > Width) {
    out = PutCp1252AsUtf8({in, field.length}, out);
  } else {
    out = RecodeAsciiRuns(in, field.length, highBits, out);
  }
  if (field.separator) *out++ = ';';
  return out;
}

// The bits set, in a few steps also where the processor has no
// instruction for it (std::popcount then calls the library).
inline std::size_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::size_t>((bits * 0x0101010101010101u) >> 56);
}

// The bytes from 0x80 to 0x9F among the 32 from at on, whose UTF-8 may be
// three bytes long; every other high byte takes two.
inline std::uint64_t C1Bits(const char* at) {
#if defined(__SSE2__)
  const __m128i belowA0 = _mm_set1_epi8(static_cast<char>(0xA0));
  const auto low = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(belowA0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))));
  const auto high = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(belowA0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)))));
  return low | std::uint64_t{high} << 16;
#else
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 32; ++i) {
    const auto byte = static_cast<unsigned char>(at[i]);
    if (byte >= 0x80 && byte < 0xA0) bits |= std::uint64_t{1} << i;
  }
  return bits;
#endif
}

// What the bytes from 0x80 on in these bits make a line grow.
inline std::size_t GrowthOf(const char* record, std::size_t at, std::uint64_t bits) {
  std::size_t growth = 0;
  for (; bits != 0; bits &= bits - 1) {
    const auto byte = static_cast<unsigned char>(record[at + std::countr_zero(bits)]);
    growth += static_cast<std::size_t>(CP1252_HIGH_AS_UTF8[byte - 0x80][0]) - 1;
  }
  return growth;
}

// A complete record whose bytes from 0x80 on all stand in field I, the
// common case of German text: every other field is placed with constant
// offsets, those after it moved by what it grows, which its high bytes
// tell before it is recoded.
template <const auto& Plan, std::size_t Width, std::size_t I>
std::size_t PlaceRecodedInOneField(const char* record, char* line, const std::uint64_t* highWords) {
  constexpr Placement kField = Plan.fields[I];
  const std::uint64_t bits = FieldBits(highWords, kField.from, kField.length);
  PlaceFieldRange<Plan, 0, I>(record, line);
  std::size_t grown;
  if constexpr (kField.comma || kField.from + kField.length + RECODE_READ_PAST > Width ||
                kField.from + 32 > Width) {
    grown = GrowthOf(record, kField.from, bits);
    PlaceSpecialField<Width>(kField, record, line + kField.to, bits, 0, {true, false});
  } else {
    char* const to = line + kField.to;
    const char* const from = record + kField.from;
    char* end;
    if ((C1Bits(from) & bits) == 0) {
      grown = CountBits(bits);
      end = RecodeAsciiRuns<true>(from, kField.length, bits, to);
    } else {
      grown = GrowthOf(record, kField.from, bits);
      end = RecodeAsciiRuns<false>(from, kField.length, bits, to);
    }
    if constexpr (kField.separator) *end = ';';
  }
  // After the field, whose last copy may reach into these.
  PlaceFieldRange<Plan, I + 1, Plan.fields.size()>(record, line + grown);
  return Plan.length + grown;
}

using RecodedInOneField = std::size_t (*)(const char* record, char* line,
                                          const std::uint64_t* highWords);

template <const auto& Plan, std::size_t Width, std::size_t... I>
constexpr std::array<RecodedInOneField, sizeof...(I)> RecodedInOneFieldOf(
    std::index_sequence<I...>) {
  return {&PlaceRecodedInOneField<Plan, Width, I>...};
}

// A complete record's shaped line in one pass: the fields before the first
// that needs shaping and those after the last are placed as the fast path
// places them, the latter moved by what the shaped ones grow; only the
// fields between go one by one. German text has its umlauts in one or two
// neighbouring fields. Without quotes the growth is known from the high
// bytes alone, so that the fields after them need not wait for the
// recoding.
template <const auto& Plan, const auto& Columns, bool Utf8, bool Quote>
[[gnu::noinline]] std::size_t PlaceShapedFields(const char* record, char* line,
                                                const std::uint64_t* highWords,
                                                const std::uint64_t* quoteWords) {
  constexpr std::size_t kWidth = std::tuple_size_v<decltype(Columns.column)>;
  constexpr std::size_t kFields = Plan.fields.size();
  static constexpr auto kBefore = FieldsBefore<Plan>(std::make_index_sequence<kFields + 1>());
  static constexpr auto kFrom = FieldsFrom<Plan>(std::make_index_sequence<kFields + 1>());
  constexpr std::size_t kWords = (kWidth + 63) / 64;
  constexpr bool quotes = Quote;
  // Word by word, never as one wide load: the scan has just stored them
  // one by one, and a wider load of such stores stalls the processor.
  const auto special = [&](std::size_t w) {
    return ((Utf8 ? highWords[w] : 0) | (quotes ? quoteWords[w] : 0)) & Columns.taken[w];
  };
  std::size_t firstWord = 0;
  std::uint64_t firstBits = 0;
  for (; firstWord < kWords; ++firstWord) {
    if ((firstBits = special(firstWord)) != 0) break;
  }
  if (firstWord == kWords) return PlaceRecord<Plan>(record, line);
  std::size_t lastWord = kWords - 1;
  std::uint64_t lastBits = 0;
  for (; lastWord > firstWord; --lastWord) {
    if ((lastBits = special(lastWord)) != 0) break;
  }
  if (lastWord == firstWord) lastBits = firstBits;
  const std::size_t first =
      Columns.column[64 * firstWord + static_cast<std::size_t>(std::countr_zero(firstBits))];
  const std::size_t last =
      Columns.column[64 * lastWord + 63 - static_cast<std::size_t>(std::countl_zero(lastBits))];
  const std::size_t fastEnd = last + 1 < kFields ? Plan.fields[last + 1].to : Plan.length;

  kBefore[first](record, line);
  std::size_t grown = 0;
  if (!quotes) {
    for (std::size_t w = firstWord; w <= lastWord; ++w) {
      grown += GrowthOf(record, 64 * w, highWords[w] & Columns.taken[w]);
    }
  }
  char* out = line + Plan.fields[first].to;
  for (std::size_t i = first; i <= last; ++i) {
    const Placement& field = Plan.fields[i];
    out = PlaceSpecialField<kWidth>(
        field, record, out, Utf8 ? FieldBits(highWords, field.from, field.length) : 0,
        quotes ? FieldBits(quoteWords, field.from, field.length) : 0, {Utf8, Quote});
  }
  // After the shaped fields, whose last copy may reach into these.
  if (quotes) grown = static_cast<std::size_t>(out - line) - fastEnd;
  kFrom[last + 1](record, line + grown);
  return Plan.length + grown;
}

// Quotes only where the record has bytes that need them: the others, in
// German text with their high bytes in one field, take a short way to
// the function of that field.
template <const auto& Plan, const auto& Columns, bool Utf8, bool Quote>
std::size_t PlaceShapedRecord(const char* record, char* line, const std::uint64_t* highWords,
                              const std::uint64_t* quoteWords) {
  if (Quote && quoteWords != nullptr) {
    return PlaceShapedFields<Plan, Columns, Utf8, true>(record, line, highWords, quoteWords);
  }
  if constexpr (!Utf8) {
    return PlaceRecord<Plan>(record, line);
  } else {
    constexpr std::size_t kWidth = std::tuple_size_v<decltype(Columns.column)>;
    constexpr std::size_t kFields = Plan.fields.size();
    constexpr std::size_t kWords = (kWidth + 63) / 64;
    static constexpr auto kOneField =
        RecodedInOneFieldOf<Plan, kWidth>(std::make_index_sequence<kFields>());
    // Word by word, never as one wide load: the scan has just stored them
    // one by one, and a wider load of such stores stalls the processor.
    std::size_t firstWord = 0;
    std::uint64_t firstBits = 0;
    for (; firstWord < kWords; ++firstWord) {
      if ((firstBits = highWords[firstWord] & Columns.taken[firstWord]) != 0) break;
    }
    if (firstWord == kWords) return PlaceRecord<Plan>(record, line);
    std::size_t lastWord = kWords - 1;
    std::uint64_t lastBits = firstBits;
    for (; lastWord > firstWord; --lastWord) {
      if ((lastBits = highWords[lastWord] & Columns.taken[lastWord]) != 0) break;
    }
    if (lastWord == firstWord) lastBits = firstBits;
    const std::size_t first =
        Columns.column[64 * firstWord + static_cast<std::size_t>(std::countr_zero(firstBits))];
    const std::size_t last =
        Columns.column[64 * lastWord + 63 - static_cast<std::size_t>(std::countl_zero(lastBits))];
    if (first == last) {
      return kOneField[first](record, line, highWords);
    }
    return PlaceShapedFields<Plan, Columns, true, false>(record, line, highWords, nullptr);
  }
}

template <const auto& Plan, const auto& Columns>
auto ShapedPlacerOf(LineShape shape) {
  if (shape.utf8 && shape.quote) return &PlaceShapedRecord<Plan, Columns, true, true>;
  if (shape.utf8) return &PlaceShapedRecord<Plan, Columns, true, false>;
  if (shape.quote) return &PlaceShapedRecord<Plan, Columns, false, true>;
  return &PlaceShapedRecord<Plan, Columns, false, false>;
}

// A complete record, from the bits of its ";" and quotes: no look at its
// fields one by one.
template <std::size_t Width>
std::optional<std::size_t> ColumnSplitInComplete(const ByteColumns<Width>& columns,
                                                 const char* record) {
  RecordBits semicolons;
  RecordBits quotes;
  FindSplitBytes(record, Width, semicolons, quotes);
  for (std::size_t w = 0; w < (Width + 63) / 64; ++w) {
    const std::uint64_t split =
        (semicolons[w] & columns.taken[w]) | (quotes[w] & columns.starts[w]);
    if (split != 0)
      return columns.column[64 * w + static_cast<std::size_t>(std::countr_zero(split))];
  }
  return std::nullopt;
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
    if (i + 1 < layout->fields.size() || layout->last == LastField::Separated) *out++ = ';';
  }
  return static_cast<std::size_t>(out - begin);
}

std::optional<std::size_t> ColumnSplitOnImport(std::int32_t DateiFormatLaenge,
                                               std::string_view sIn) {
  switch (sIn.size() >= static_cast<std::size_t>(DateiFormatLaenge) ? DateiFormatLaenge : 0) {
    case PD_2009_WIDTH:
      return ColumnSplitInComplete(kPd2009Columns, sIn.data());
    case PD_2012_WIDTH:
      return ColumnSplitInComplete(kPd2012Columns, sIn.data());
    default:
      break;
  }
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
          FormatShort(kPd2009Fields, kPd2009GroupField, LastField::Separated, AmountsOf(Cent2Euro),
                      sIn, sHWG, sOut);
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
          FormatShort(kPd2012Fields, kPd2012GroupField, LastField::Bare, Amounts::Cents, sIn, sHWG,
                      sOut);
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

CompleteRecordLayout CompleteRecordLayoutOf(bool Cent2Euro, std::int32_t DateiFormatLaenge,
                                            LineShape shape) {
  switch (DateiFormatLaenge) {
    case PD_2009_WIDTH:
      if (Cent2Euro) {
        return {PD_2009_WIDTH, kPd2009Fields[kPd2009GroupField].start - 1,
                &PlaceRecord<kPd2009EuroPlan>,
                ShapedPlacerOf<kPd2009EuroPlan, kPd2009Columns>(shape), kPd2009EuroPlan.length};
      }
      return {PD_2009_WIDTH, kPd2009Fields[kPd2009GroupField].start - 1, &PlaceRecord<kPd2009Plan>,
              ShapedPlacerOf<kPd2009Plan, kPd2009Columns>(shape), kPd2009Plan.length};
    case PD_2012_WIDTH:
      return {PD_2012_WIDTH, kPd2012Fields[kPd2012GroupField].start - 1, &PlaceRecord<kPd2012Plan>,
              ShapedPlacerOf<kPd2012Plan, kPd2012Columns>(shape), kPd2012Plan.length};
    default:
      return {};
  }
}

}  // namespace kalvoran
