#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cp1252.h"

namespace kalvoran {

// Record widths without line end; the width also names the layout.
inline constexpr std::int32_t PD_2009_WIDTH = 166;
inline constexpr std::int32_t PD_2012_WIDTH = 295;

// Column header lines, as Windows-1252 bytes (the umlauts are single bytes).
inline constexpr std::string_view PD_2009_HEADER =
    "Satzart;frei;Artikelbezeichnung;Artikelnummer;frei;MwSt.-Schluessel;"
    "Mengeneinheit;Nettokennzeichen;Bruttopreis;Kunden-Netto-EK;Rabattsatz;"
    "frei;frei;frei;KraemolderWarengruppe;Austauschteil;TecDocEinspeiser;"
    "TecDocNummer;SerialID";
inline constexpr std::string_view PD_2012_HEADER =
    "Abverkauf;Kraemolder Artikelnummer;TecDoc Nummer;TecDoc Einspeisercode;"
    "TecDoc Generische Artikelnummer;TecDoc Generische Artikelbezeichnung;"
    "Herstellername Kurzbezeichnung;Kraemolder Artikelbezeichnung;"
    "Artikel VK-Preis;Artikel NettoVerkaufspreis;Technische Einheit;"
    "Fixe TechnischeEinheit;Preiseinheit;"
    "Artikel NettoVerkaufspreis/Preiseinheit;Artikel Tauschwert;"
    "Kennzeichen Altteil;Kennzeichen Altteilsteuer;980;Altteil Ressource;"
    "EAN 13 Code;Lieferanten Artikelnummer;Kartonst\xFC"
    "ck;Palettenst\xFC"
    "ck;Kr\xE4"
    "molder Warengruppe;Kennzeichen netto";

// Turns one fixed-width record (with or without its line end) into one
// semicolon-separated line. Returns 0 on success; 1 for an unknown width, in
// which case sHWG and sOut keep what they held. sOut is reused, so a caller
// that keeps it across records allocates only for the first one.
std::int32_t FormatDataline(bool Cent2Euro, std::int32_t DateiFormatLaenge, std::string_view sIn,
                            std::string& sHWG, std::string& sOut);

// One field of a layout: where it lies in the record and whether it is one
// of the amounts that get a decimal comma when cents become euros.
struct RecordField {
  std::size_t start;  // 1-based character position
  std::size_t length;
  bool amount = false;
};
// The fields of a layout in column order, named by its header line; empty
// for an unknown width.
std::span<const RecordField> RecordFieldsOf(std::int32_t DateiFormatLaenge);

// A group code's bytes; fewer only in a record cut short.
inline constexpr std::size_t GROUP_CODE_LENGTH = 2;

// The longest line a record gives: PD 2012, or PD 2009 with decimal commas.
inline constexpr std::size_t MAX_LINE_LENGTH = 319;

// The columns of the wider layout, PD 2012.
inline constexpr std::size_t MAX_FIELDS = 25;

// What an importer needs beyond the layout: every byte as UTF-8, and fields
// that hold the separator, a quote, CR or LF in quotes, each quote inside
// doubled (RFC 4180). The header and the separators stay as they are.
struct LineShape {
  bool utf8 = false;
  bool quote = false;
};

// How a complete record of one layout becomes its line, looked up once for
// a file: FormatDataline for the common case, writing the line straight to
// its destination instead of a string.
struct CompleteRecordLayout {
  std::size_t width = 0;            // without line end
  std::size_t groupCodeOffset = 0;  // where the group code starts
  // Writes the line of a record of at least width bytes (room for
  // MAX_LINE_LENGTH) and returns its length; nullptr for an unknown width,
  // which FormatDataline handles.
  std::size_t (*place)(const char* record, char* line) = nullptr;
  // The line of a record shaped as the file asks (see LineShape), for a
  // record whose bytes from 0x80 on are the bits of highWords and whose
  // ";", quotes, CR and LF those of quoteWords, nullptr when it has none
  // (bit n of word w for byte 64 w + n, MAX_HIGH_WORDS words); room for
  // MAX_SHAPED_LINE_LENGTH.
  std::size_t (*placeShaped)(const char* record, char* line, const std::uint64_t* highWords,
                             const std::uint64_t* quoteWords) = nullptr;
  // What place writes for every record: the layout's line, without its end.
  std::size_t lineLength = 0;
};
CompleteRecordLayout CompleteRecordLayoutOf(bool Cent2Euro, std::int32_t DateiFormatLaenge,
                                            LineShape shape = {});

// The most bytes a shaped line takes: every byte of PD 2012 three bytes
// long, two quotes and a separator for each field, and the decimal commas.
inline constexpr std::size_t MAX_SHAPED_LINE_LENGTH =
    MAX_UTF8_PER_CP1252_BYTE * PD_2012_WIDTH + 3 * MAX_FIELDS + 3;

// The line FormatDataline makes of sIn, a record of a known width complete
// or cut short, shaped; out has room for MAX_SHAPED_LINE_LENGTH. Returns its
// length, 0 for an unknown width.
std::size_t PlaceShapedLine(LineShape shape, bool Cent2Euro, std::int32_t DateiFormatLaenge,
                            std::string_view sIn, char* out);

// The first column whose field an importer splits: one that holds ";" or
// begins with a quote. Counted from 0; none for a clean record and an
// unknown width.
std::optional<std::size_t> ColumnSplitOnImport(std::int32_t DateiFormatLaenge,
                                               std::string_view sIn);

// A column's name as the layout's header line spells it (Windows-1252).
std::string_view ColumnName(std::int32_t DateiFormatLaenge, std::size_t column);

}  // namespace kalvoran
