#include "terminal/term_reply.h"

#include <vector>

namespace zeeman {

namespace {

constexpr char kEsc = '\x1b';
constexpr int kMaxParams = 16;
constexpr long kMaxNumber = 1000000;

// Length of the APC string at the start of `s` (ESC _ ... ESC \), 0 when it is
// not complete.
std::size_t ApcLength(std::string_view s) {
  for (std::size_t i = 2; i + 1 < s.size(); ++i) {
    if (s[i] == kEsc && s[i + 1] == '\\') return i + 2;
  }
  return 0;
}

// A kitty answer to the query: "Gi=31;OK".
void ParseApc(std::string_view body, TermReplies& replies) {
  if (body.empty() || body[0] != 'G') return;
  std::size_t semi = body.find(';');
  if (semi == std::string_view::npos) return;
  std::string_view keys = body.substr(1, semi - 1);
  std::string_view message = body.substr(semi + 1);
  bool ours = false;
  std::size_t at = 0;
  while (at <= keys.size()) {
    std::size_t comma = keys.find(',', at);
    std::string_view key = keys.substr(at, comma == std::string_view::npos ? keys.npos : comma - at);
    if (key == "i=31") ours = true;
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  if (ours && message == "OK") replies.kitty = true;
}

struct Csi {
  char lead = 0;             // '?' or '>' or 0
  std::vector<long> params;  // empty fields count as 0
  char final_byte = 0;
  std::size_t length = 0;    // 0: not complete
  bool bad = false;          // not a sequence of answer form
};

// Reads the CSI sequence at the start of `s` (ESC [ ...).
Csi ReadCsi(std::string_view s) {
  Csi csi;
  std::size_t i = 2;
  if (i < s.size() && (s[i] == '?' || s[i] == '>')) csi.lead = s[i++];
  long number = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (number < kMaxNumber) number = number * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (csi.params.size() < kMaxParams) csi.params.push_back(number);
      number = 0;
      any = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      if (any || !csi.params.empty()) {
        if (csi.params.size() < kMaxParams) csi.params.push_back(number);
      }
      csi.final_byte = c;
      csi.length = i + 1;
      return csi;
    } else {
      csi.bad = true;
      return csi;
    }
  }
  return csi;  // cut off
}

// True (and `replies` filled) when `csi` is one of the answers.
bool TakeCsi(const Csi& csi, TermReplies& replies) {
  const std::vector<long>& p = csi.params;
  if (csi.final_byte == 'c' && csi.lead == '?') {
    replies.attributes = true;
    for (std::size_t k = 1; k < p.size(); ++k) {
      if (p[k] == 4) replies.sixel = true;
    }
    return true;
  }
  if (csi.final_byte == 'c' && csi.lead == '>') return true;
  if (csi.final_byte == 't' && csi.lead == 0 && p.size() == 3 && p[0] == 4) {
    replies.window_h = static_cast<int>(p[1]);
    replies.window_w = static_cast<int>(p[2]);
    return true;
  }
  if (csi.final_byte == 't' && csi.lead == 0 && p.size() == 3 && p[0] == 6) {
    replies.cell_h = static_cast<int>(p[1]);
    replies.cell_w = static_cast<int>(p[2]);
    return true;
  }
  if (csi.final_byte == 'S' && csi.lead == '?') {
    // The answers to the current and to the largest geometry, in that
    // order; a failure status leaves its values unknown.
    if (p.size() >= 2 && p[0] == 2) {
      const int nth = replies.sixel_answers++;
      if (p.size() == 4 && p[1] == 0) {
        (nth == 0 ? replies.graphics_w : replies.graphics_max_w) = static_cast<int>(p[2]);
        (nth == 0 ? replies.graphics_h : replies.graphics_max_h) = static_cast<int>(p[3]);
      }
    }
    return true;
  }
  return false;
}

}  // namespace

bool StartsReply(std::string_view s) {
  if (s.empty() || s[0] != kEsc) return false;
  if (s.size() == 1) return true;  // an answer cut right after its ESC
  if (s == "\x1b[") return true;
  if (s[1] == '_') return ApcLength(s) == 0;
  if (s[1] != '[') return false;
  Csi csi = ReadCsi(s);
  if (csi.bad || csi.length != 0) return false;
  // A cut-off CSI: only the answer forms, not a key such as ESC [ 1 ; 5 A.
  // Without a lead only the window and cell sizes (CSI 4 ; h ; w t,
  // CSI 6 ; h ; w t) answer: the first field must be 4 or 6 or still able to
  // become one (leading zeros).
  if (csi.lead != 0) return true;
  std::string_view params = s.substr(2);
  const std::size_t semi = params.find(';');
  const std::string_view first = params.substr(0, semi);
  const std::size_t digits = first.find_first_not_of('0');
  const std::string_view value = digits == std::string_view::npos ? "" : first.substr(digits);
  if (semi == std::string_view::npos) return value.empty() || value == "4" || value == "6";
  return value == "4" || value == "6";
}

std::size_t SplitReplies(std::string_view input, TermReplies& replies, std::string& keys) {
  std::size_t i = 0;
  while (i < input.size()) {
    std::string_view rest = input.substr(i);
    if (rest == "\x1b" || rest == "\x1b[") return i;
    if (rest.size() >= 2 && rest[0] == kEsc && rest[1] == '_') {
      std::size_t n = ApcLength(rest);
      if (n == 0) return i;  // wait for its end
      ParseApc(rest.substr(2, n - 4), replies);
      i += n;
      continue;
    }
    if (rest.size() >= 2 && rest[0] == kEsc && rest[1] == '[') {
      Csi csi = ReadCsi(rest);
      if (!csi.bad && csi.length == 0 && StartsReply(rest)) return i;
      if (!csi.bad && csi.length != 0 && TakeCsi(csi, replies)) {
        i += csi.length;
        continue;
      }
    }
    keys += input[i++];
  }
  return i;
}

}  // namespace zeeman
