#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// A group code's bytes; fewer only in a record cut short.
inline constexpr std::size_t GROUP_CODE_LENGTH = 2;

// The longest line a record gives: PD 2012, or PD 2009 with decimal commas.
inline constexpr std::size_t MAX_LINE_LENGTH = 319;

// FormatDataline for the common case, writing the line straight to its
// destination (room for MAX_LINE_LENGTH bytes) instead of a string. Returns
// the line's length, or 0 when the width is unknown or the record is cut
// short: FormatDataline handles those.
std::size_t FormatRecordInto(bool Cent2Euro, std::int32_t DateiFormatLaenge, std::string_view sIn,
                             char* line);

// The group code of a complete record, as FormatDataline gives it in sHWG;
// empty when the width is unknown or the record is cut short.
std::string_view GroupCodeOf(std::int32_t DateiFormatLaenge, std::string_view sIn);

}  // namespace kalvoran
