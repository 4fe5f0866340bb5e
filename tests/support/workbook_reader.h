/*
 * Takes a finished workbook apart so that tests can compare its contents with what they expect.
 * ZipParts unpacks the whole archive when constructed; the XML of a part then goes to ReadSheet,
 * while SheetNames and StyleOf fetch their parts from the archive themselves. A cell's style
 * number from ReadSheet is the index to give to StyleOf. The XML is searched as text rather than
 * parsed, so the functions depend on the form of the markup, such as attributes in double quotes.
 */
#pragma once

// Reads workbooks back in the tests: the parts of the zip container (stored
// or deflated, through zlib), and of a sheet the frozen pane, the filter and
// every cell with its kind, style and value.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kalvoran::testing {

// Unpacks every part up front by walking the central directory at the end of the archive. A
// missing directory, an offset outside the bytes or a failed inflate throws from the constructor,
// so an existing object holds all its parts.
class ZipParts {
 public:
  explicit ZipParts(std::string bytes) : bytes_(std::move(bytes)) {
    // Searched from the back, because this record closes the archive and packed data before it
    // could contain the same four bytes.
    const std::size_t end = bytes_.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string::npos) throw std::runtime_error("no zip");
    const std::uint16_t count = U16(end + 10);
    std::size_t at = U32(end + 16);
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t method = U16(at + 10);
      const std::uint32_t packed = U32(at + 20);
      const std::uint32_t size = U32(at + 24);
      const std::uint16_t nameLength = U16(at + 28);
      const std::uint16_t extra = U16(at + 30);
      const std::uint16_t comment = U16(at + 32);
      const std::uint32_t local = U32(at + 42);
      const std::string name = bytes_.substr(at + 46, nameLength);
      // The local header has its own name and extra lengths, and its extra field may differ from
      // the directory's, so the data start is computed from the local ones. With the header at 0,
      // the name "xl/workbook.xml" (15 bytes) and no extra field, the data starts at 45.
      const std::size_t data = local + 30 + U16(local + 26) + U16(local + 28);
      parts_[name] = Unpack(method, std::string_view(bytes_).substr(data, packed), size);
      at += 46 + nameLength + extra + comment;
    }
  }

  bool Has(const std::string& name) const { return parts_.contains(name); }
  // Throws std::out_of_range for an unknown name; ask Has first where a part may be absent.
  const std::string& Part(const std::string& name) const { return parts_.at(name); }
  // Sorted by name, as the map keeps them, not in archive order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, part] : parts_) names.push_back(name);
    return names;
  }

 private:
  // Little-endian: the bytes 34 12 (hex) give 0x1234. The casts keep bytes from 0x80 up from
  // turning negative, and at() throws past the end.
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_.at(at)) |
                                      static_cast<unsigned char>(bytes_.at(at + 1)) << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16;
  }

  static std::string Unpack(std::uint16_t method, std::string_view packed, std::uint32_t size) {
    if (method == 0) return std::string(packed);
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data, since zip entries carry no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    // One call must finish the stream, as the output already has its full size. The state is
    // released before the result is checked, so the throw leaks nothing.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("inflate");
    return out;
  }

  std::string bytes_;
  std::map<std::string, std::string> parts_;
};

// One cell as the sheet holds it.
struct SheetCell {
  enum class Kind { Text, Number };
  Kind kind = Kind::Text;
  std::string value;  // the text, unescaped, or the number as written
  int style = 0;
  // Compares the value as text, so the numbers "1.5" and "1.50" differ, as do equal values in
  // different styles.
  friend bool operator==(const SheetCell&, const SheetCell&) = default;
};

// What ReadSheet found in one sheet. The cells sort as text, with "A10" before "A2", so look them
// up by reference rather than rely on their order.
struct Sheet {
  std::string frozenPane;                  // the pane's topLeftCell when it is frozen
  std::string filter;                      // the autoFilter's range
  std::map<std::string, SheetCell> cells;  // by reference, "A1"
  std::int64_t rows = 0;                   // rows that hold cells

  // The cell at a reference; nullptr for an empty one.
  const SheetCell* At(const std::string& reference) const {
    // The pointer leads into cells, so the sheet must outlive it.
    const auto found = cells.find(reference);
    return found == cells.end() ? nullptr : &found->second;
  }
  // Gives "" for a missing cell as well as for an empty text; At tells the two apart.
  std::string Text(const std::string& reference) const {
    const SheetCell* cell = At(reference);
    return cell == nullptr ? std::string() : cell->value;
  }
};

namespace detail {

// The leading space and the =" in the key keep a short name such as "s" from matching the end of a
// longer one. An absent attribute gives an empty string, and entities in the value stay as
// written.
inline std::string Attribute(std::string_view element, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + key.size();
  return std::string(element.substr(begin, element.find('"', begin) - begin));
}

inline std::string UnescapeXml(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const std::size_t end = text.find(';', i);
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    if (entity == "amp") out.push_back('&');
    if (entity == "lt") out.push_back('<');
    if (entity == "gt") out.push_back('>');
    if (entity == "quot") out.push_back('"');
    if (entity == "apos") out.push_back('\'');
    // Moves to the ";", which the loop's increment then passes: "A&amp;B" becomes "A&B". Output is
    // not scanned again, so "&amp;lt;" ends as "&lt;".
    i = end;
  }
  return out;
}

}  // namespace detail

// Expects each cell element to hold its value in a plain <t> or <v>. For example, <c r="B2"
// s="1"><v>12.50</v></c> becomes the entry "B2" with kind Number, value "12.50" and style 1.
inline Sheet ReadSheet(std::string_view xml) {
  Sheet sheet;
  if (const std::size_t pane = xml.find("<pane "); pane != std::string_view::npos) {
    const std::string_view element = xml.substr(pane, xml.find('>', pane) - pane);
    if (detail::Attribute(element, "state") == "frozen") {
      sheet.frozenPane = detail::Attribute(element, "topLeftCell");
    }
  }
  if (const std::size_t filter = xml.find("<autoFilter "); filter != std::string_view::npos) {
    sheet.filter = detail::Attribute(xml.substr(filter, xml.find('>', filter) - filter), "ref");
  }
  for (std::size_t at = xml.find("<row "); at != std::string_view::npos;
       at = xml.find("<row ", at + 1)) {
    ++sheet.rows;
  }
  // The space after the "c" keeps <cols> and <col> from being taken for cells.
  for (std::size_t at = xml.find("<c "); at != std::string_view::npos;
       at = xml.find("<c ", at + 1)) {
    const std::size_t tagEnd = xml.find('>', at);
    const std::string_view element = xml.substr(at, tagEnd - at);
    SheetCell cell;
    const std::string style = detail::Attribute(element, "s");
    // A cell without the attribute has style 0, the format's default.
    cell.style = style.empty() ? 0 : std::stoi(style);
    const std::string type = detail::Attribute(element, "t");
    const std::string_view open = type == "inlineStr" ? "<t>" : "<v>";
    const std::string_view close = type == "inlineStr" ? "</t>" : "</v>";
    const std::size_t begin = xml.find(open, tagEnd) + open.size();
    cell.value = detail::UnescapeXml(xml.substr(begin, xml.find(close, begin) - begin));
    cell.kind = type == "inlineStr" ? SheetCell::Kind::Text : SheetCell::Kind::Number;
    sheet.cells[detail::Attribute(element, "r")] = std::move(cell);
  }
  return sheet;
}

// The workbook's sheet names in order, from xl/workbook.xml.
inline std::vector<std::string> SheetNames(const ZipParts& workbook) {
  std::vector<std::string> names;
  const std::string& xml = workbook.Part("xl/workbook.xml");
  // The trailing space passes over the enclosing <sheets> element.
  for (std::size_t at = xml.find("<sheet "); at != std::string::npos;
       at = xml.find("<sheet ", at + 1)) {
    names.push_back(
        detail::Attribute(std::string_view(xml).substr(at, xml.find('>', at) - at), "name"));
  }
  return names;
}

// Whether a style index of xl/styles.xml makes its cells bold, and which
// number format code it shows them with.
struct CellStyle {
  bool bold = false;
  std::string numberFormat;
};
// Resolves the index in two steps: it picks the entry of cellXfs, counted from 0, whose fontId
// then leads to the fonts and whose numFmtId leads to the format codes. A format id without a
// known code leaves numberFormat empty.
inline CellStyle StyleOf(const ZipParts& workbook, int index) {
  const std::string& xml = workbook.Part("xl/styles.xml");
  std::map<std::string, std::string> formats;  // numFmtId -> code
  for (std::size_t at = xml.find("<numFmt "); at != std::string::npos;
       at = xml.find("<numFmt ", at + 1)) {
    const std::string_view element = std::string_view(xml).substr(at, xml.find('>', at) - at);
    formats[detail::Attribute(element, "numFmtId")] = detail::Attribute(element, "formatCode");
  }
  // Built-in formats need no definition in the file; emplace keeps one the file does give.
  formats.emplace("2", "0.00");  // built in
  std::vector<bool> boldFonts;
  const std::size_t fonts = xml.find("<fonts ");
  const std::size_t fontsEnd = xml.find("</fonts>", fonts);
  // Stops at the end of the font list, because a <font> further on would not belong to the
  // numbering that fontId uses.
  for (std::size_t at = xml.find("<font>", fonts); at != std::string::npos && at < fontsEnd;
       at = xml.find("<font>", at + 1)) {
    const std::size_t end = xml.find("</font>", at);
    boldFonts.push_back(std::string_view(xml).substr(at, end - at).find("<b/>") !=
                        std::string_view::npos);
  }
  // Starts at cellXfs because cellStyleXfs also holds <xf> elements, which would shift the count.
  // For index 2 the loop below steps twice, to the third entry.
  const std::size_t xfs = xml.find("<cellXfs ");
  std::size_t at = xml.find("<xf ", xfs);
  for (int i = 0; i < index; ++i) at = xml.find("<xf ", at + 1);
  const std::string_view element = std::string_view(xml).substr(at, xml.find('>', at) - at);
  CellStyle style;
  style.bold =
      boldFonts.at(static_cast<std::size_t>(std::stoi(detail::Attribute(element, "fontId"))));
  const std::string format = detail::Attribute(element, "numFmtId");
  if (formats.contains(format)) style.numberFormat = formats[format];
  return style;
}

}  // namespace kalvoran::testing
