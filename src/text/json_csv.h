// Writers of the export's two text formats: a JSON value and a CSV row,
// each appended to a caller's std::string.  All escaping and quoting of
// both formats is done here and nowhere else.
//
// Text handed to either writer is text as the program holds it: bytes of
// code page 866 (plain ASCII for everything the program words itself).
// JSON is written as plain ASCII: every character outside printable ASCII
// becomes a \u escape, a quote or backslash gets its backslash.  A CSV
// field is written in UTF-8 and quoted, with its quotes doubled, only where
// it holds a comma, a quote or a line end.  Numbers are written without a
// locale: integers in decimal, doubles as the shortest text that reads back
// as the same double.  The JSON writer writes no line end; a CSV row ends
// with its LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zeeman {

// The shortest text that reads back as the same double (std::to_chars):
// 2 is "2", 0.1 is "0.1", 1e-7 is "1e-07".
void AppendShortest(double v, std::string& out);

// `bytes` (code page 866) as one CSV field.
void AppendCsvField(std::string_view bytes, std::string& out);

// The length of the valid UTF-8 character at text[i] (shortest form, no
// surrogate, at most U+10FFFF), 0 when the bytes there are not one; its
// code point in `cp`.  i < text.size().
std::size_t Utf8Length(std::string_view text, std::size_t i, char32_t& cp);

// True when `bytes` is valid UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF); plain ASCII is.
bool IsUtf8(std::string_view bytes);

// The name of a JSON member: a string literal of printable ASCII without
// quote or backslash, so that it is written as it stands.  The check is
// made by the compiler: any other name does not compile.
class JsonName {
 public:
  consteval JsonName(const char* name) : text_(name) {  // NOLINT: implicit from a literal
    for (char c : text_) {
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') throw "a JSON name needs escaping";
    }
  }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// The buffer in front of a writer's string: bytes gather in `buf` and go
// into `out` when it has no room for what comes next and at Flush, so most
// pieces a writer puts are one small copy.
struct HeldText {
  static constexpr std::size_t kSize = 1024;

  explicit HeldText(std::string& to) : out(to) {}
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;

  void Flush() {
    out.append(buf, fill);
    fill = 0;
  }
  // Where the next n bytes (n <= kSize) go; Done(end) keeps those written
  // up to `end`.
  [[gnu::always_inline]] char* Room(std::size_t n) {
    if (kSize - fill < n) Flush();
    return buf + fill;
  }
  void Done(const char* end) { fill = static_cast<std::size_t>(end - buf); }
  [[gnu::always_inline]] void Byte(char ch) {
    *Room(1) = ch;
    ++fill;
  }
  void Put(std::string_view bytes);

  std::string& out;
  std::size_t fill = 0;
  char buf[kSize];
};

// One JSON value, written token by token: objects and arrays are opened and
// closed, an object's members are a Key followed by one value.  The commas
// between members and elements come by themselves.  The writer gathers its
// text in a buffer of its own and appends it to `out` in pieces: all of it
// is there once the outermost value is complete, and at the latest when the
// writer is destroyed.  Contract: Key only directly inside an object, every
// value there after its Key, End only with a container open, at most
// kMaxDepth open at once; a writer that breaks it writes text that is not
// JSON.
class JsonWriter {
 public:
  static constexpr int kMaxDepth = 64;

  explicit JsonWriter(std::string& out) : held_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { held_.Flush(); }

  JsonWriter& BeginObject() { return Open('{', false); }
  JsonWriter& BeginArray() { return Open('[', true); }
  // Closes the innermost open object or array.
  JsonWriter& End() {
    --depth_;
    held_.Byte((arrays_ >> depth_ & 1) != 0 ? ']' : '}');
    return Completed();
  }

  // The name of the next member; with a suffix, the two joined ("g" and
  // "_value" give "g_value").
  // Inline, so that the name's length is a constant where it is copied.
  [[gnu::always_inline]] JsonWriter& Key(JsonName name) { return WriteKey(name.text(), {}); }
  [[gnu::always_inline]] JsonWriter& Key(JsonName name, JsonName suffix) {
    return WriteKey(name.text(), suffix.text());
  }

  JsonWriter& Int(std::int64_t v);
  JsonWriter& Number(double v);  // shortest form, as AppendShortest
  JsonWriter& String(std::string_view bytes);  // code page 866, escaped
  // Text that may be UTF-8: valid UTF-8 is read as such (every character
  // outside printable ASCII a \u escape, a surrogate pair beyond the BMP);
  // anything else as code page 866, as String.
  JsonWriter& Text(std::string_view bytes);
  JsonWriter& Bool(bool v) { return v ? Literal("true") : Literal("false"); }
  JsonWriter& Null() { return Literal("null"); }
  // A value that another writer wrote, as it stands (a member's value after
  // its Key, or an element).
  JsonWriter& Value(std::string_view json) {
    Separate();
    held_.Put(json);
    return Completed();
  }
  // A value written in place: `fill` gets room for `room` bytes (room <=
  // HeldText::kSize) and returns the end of those it wrote, which stand as
  // they are.
  template <class Fill>
  JsonWriter& Written(std::size_t room, Fill fill) {
    Separate();
    held_.Done(fill(held_.Room(room)));
    return Completed();
  }
  // Members that another writer wrote ("a":1,"b":[2]), as they stand, as
  // the next members of the object open here.
  JsonWriter& Members(std::string_view text) {
    Separate();
    held_.Put(text);
    return Completed();
  }

  // Open objects and arrays: 0 once the value is complete.
  int depth() const { return depth_; }

 private:
  // The comma before a member or element that is not the first.
  [[gnu::always_inline]] void Separate() {
    if (comma_) held_.Byte(',');
  }
  // A string whose bytes all stand for themselves, quoted and written in one
  // copy (not Completed); false, with nothing written, for any other.
  bool Plain(std::string_view bytes);
  JsonWriter& Completed() {
    comma_ = true;
    if (depth_ == 0) held_.Flush();
    return *this;
  }
  JsonWriter& Open(char bracket, bool array) {
    Separate();
    held_.Byte(bracket);
    const std::uint64_t bit = std::uint64_t{1} << depth_;
    arrays_ = array ? arrays_ | bit : arrays_ & ~bit;
    ++depth_;
    comma_ = false;
    return *this;
  }
  // Inline, so that a name's length is known where it is written.
  [[gnu::always_inline]] JsonWriter& WriteKey(std::string_view name, std::string_view suffix) {
    Separate();
    const std::size_t size = name.size() + suffix.size() + 3;
    if (size > HeldText::kSize) {  // a name longer than the buffer
      PutLongKey(name, suffix);
    } else {
      char* to = held_.Room(size);
      *to++ = '"';
      std::memcpy(to, name.data(), name.size());
      to += name.size();
      if (!suffix.empty()) std::memcpy(to, suffix.data(), suffix.size());
      to += suffix.size();
      *to++ = '"';
      *to++ = ':';
      held_.fill += size;
    }
    comma_ = false;
    return *this;
  }
  void PutLongKey(std::string_view name, std::string_view suffix);
  // Inline, so that the word's length is a constant where it is copied.
  [[gnu::always_inline]] JsonWriter& Literal(std::string_view word) {
    Separate();
    char* to = held_.Room(word.size());
    std::memcpy(to, word.data(), word.size());
    held_.fill += word.size();
    return Completed();
  }

  std::uint64_t arrays_ = 0;  // bit d: the container at depth d is an array
  int depth_ = 0;
  bool comma_ = false;  // the next member or element follows another
  HeldText held_;
};

// One CSV row, field by field, with the commas between them; End writes
// the row's LF.  A row that is never given a field is one empty field.  As
// the JSON writer, the row gathers its text in a buffer of its own: all of
// it is in `out` after End, and at the latest when the row is destroyed.
class CsvRow {
 public:
  explicit CsvRow(std::string& out) : held_(out) {}
  CsvRow(const CsvRow&) = delete;
  CsvRow& operator=(const CsvRow&) = delete;
  ~CsvRow() { held_.Flush(); }

  // A text field (code page 866), quoted where needed.
  void Field(std::string_view bytes);
  // A text field that may be UTF-8: valid UTF-8 as it stands, anything else
  // as code page 866 (Field).
  void Text(std::string_view bytes);
  void Int(std::int64_t v);
  void Number(double v);  // shortest form, as AppendShortest
  void Empty() { Separate(); }
  // Fields that another CsvRow wrote, as they stand (the commas between
  // them included), as this row's next `count` fields (count >= 1).
  void Written(std::string_view fields, int count) {
    Separate();
    held_.Put(fields);
    fields_ += count - 1;
  }
  void End() {
    held_.Byte('\n');
    held_.Flush();
  }

  // Fields written so far.
  int fields() const { return fields_; }

 private:
  void Separate() {
    if (fields_ > 0) held_.Byte(',');
    ++fields_;
  }

  int fields_ = 0;
  HeldText held_;
};

}  // namespace zeeman
