/*
 * A small C++ tokenizer finds the texts the program passes to tr and tr_for, the constants set
 * from string literals, and the message rows whose first string starts with "tr_format_". tokenize
 * turns a file into identifiers, decoded strings, one-character punctuation and other tokens, each
 * with its line, and drops comments and whitespace. SourceScanner::scan walks those tokens:
 * literal arguments go straight into found_, while name arguments wait in pending_ until texts()
 * resolves them against constants_ gathered from all scanned files, so every file must be scanned
 * before texts is called. scan_program_sources feeds each source file under the source tree's src
 * directory through one scanner.
 */
#include "source_scan.h"

#include <cctype>
#include <cstdint>
#include <filesystem>

#include "support/temp_dir.h"
#include "util/utf8.h"

namespace orvane::test {

namespace {

struct Token {
  enum class Kind { Identifier, String, Punct, Other } kind;
  // line is the line on which the token starts, also for a string or raw string that spans several
  // lines.
  std::string text;  // identifier, decoded string, or punctuation character
  std::size_t line;
};

// The cast to unsigned char keeps bytes above 0x7F from reaching isalpha as negative values, which
// the C library does not accept.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// -1 marks a character that is not a hex digit, which the escape loops below use as their stop
// test.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the body of an ordinary string literal (between the quotes).
std::string decode_escapes(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A backslash that is the last character of the body is kept as a plain backslash.
    if (c != '\\' || i + 1 == body.size()) {
      out.push_back(c);
      continue;
    }
    const char e = body[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      // Up to three octal digits from the escape's first digit: "\101" gives 1*64 + 0*8 + 1 = 65.
      // The loop leaves i past the last digit, so --i puts it back on that digit for the outer
      // ++i.
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': {
        int v = 0;
        std::size_t n = 0;
        while (n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7') v = v * 8 + (body[i++] - '0'), ++n;
        --i;
        out.push_back(static_cast<char>(v));
        break;
      }
      // \x takes every hex digit that follows, with no limit; the cast keeps only the low eight
      // bits, and \x with no digits gives a zero byte.
      case 'x': {
        int v = 0;
        while (i + 1 < body.size() && hex_value(body[i + 1]) >= 0) v = v * 16 + hex_value(body[++i]);
        out.push_back(static_cast<char>(v));
        break;
      }
      case 'u':
      case 'U': {
        const std::size_t digits = e == 'u' ? 4 : 8;
        char32_t cp = 0;
        for (std::size_t k = 0; k < digits && i + 1 < body.size() && hex_value(body[i + 1]) >= 0; ++k) {
          cp = cp * 16 + static_cast<char32_t>(hex_value(body[++i]));
        }
        append_utf8(out, cp);
        break;
      }
      default: out.push_back(e); break;  // \" \\ \' \? and the rest
    }
  }
  return out;
}

// Prefixes that turn a directly following quote into a string literal; a trailing R marks a raw
// string.
bool is_string_prefix(std::string_view id) {
  return id == "u8" || id == "u" || id == "U" || id == "L" || id == "R" || id == "u8R" || id == "uR" ||
         id == "UR" || id == "LR";
}

std::vector<Token> tokenize(std::string_view src) {
  std::vector<Token> tokens;
  std::size_t line = 1;
  std::size_t i = 0;
  // Adds the newlines inside a skipped span, so line numbers stay right after block comments and
  // raw strings.
  const auto count_lines = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && k < src.size(); ++k) line += src[k] == '\n';
  };
  while (i < src.size()) {
    const char c = src[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (src.substr(i, 2) == "//") {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (src.substr(i, 2) == "/*") {
      // An unclosed block comment runs to the end of the source.
      const std::size_t end = src.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? src.size() : end + 2;
      count_lines(i, stop);
      i = stop;
    } else if (ident_start(c)) {
      std::size_t j = i;
      while (j < src.size() && ident_char(src[j])) ++j;
      const std::string id(src.substr(i, j - i));
      // For a prefixed ordinary string, i moves onto the quote and the next round reads it, so the
      // prefix itself yields no token.
      if (j < src.size() && src[j] == '"' && is_string_prefix(id)) {
        i = j;
        if (id.back() == 'R') {
          // Raw string: R"delim( ... )delim"
          const std::size_t open = src.find('(', i);
          // With no "(" after the quote, tokenizing stops and the rest of the source yields no
          // tokens.
          if (open == std::string_view::npos) break;
          // Example: R"x(a)x" gives the delimiter "x", the closing text ")x\"", and the token text
          // "a", kept undecoded as raw strings are.
          const std::string delim(src.substr(i + 1, open - i - 1));
          const std::string close = ")" + delim + "\"";
          const std::size_t end = src.find(close, open);
          // An unclosed raw string runs to the end; std::min keeps i within the source.
          const std::size_t stop = end == std::string_view::npos ? src.size() : end;
          tokens.push_back({Token::Kind::String, std::string(src.substr(open + 1, stop - open - 1)), line});
          count_lines(i, stop);
          i = std::min(src.size(), stop + close.size());
        }
        continue;  // an ordinary string after a prefix is read next round
      }
      tokens.push_back({Token::Kind::Identifier, id, line});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Numbers, with digit separators.
      std::size_t j = i;
      while (j < src.size() && (ident_char(src[j]) || src[j] == '.' || src[j] == '\'')) ++j;
      tokens.push_back({Token::Kind::Other, std::string(src.substr(i, j - i)), line});
      i = j;
    } else if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < src.size() && src[j] != c && src[j] != '\n') j += src[j] == '\\' ? 2 : 1;
      // j can pass the end by one when the source ends in a backslash; it is clamped before the
      // substring is taken.
      j = std::min(j, src.size());
      // Only double-quoted literals become decoded String tokens; a character literal is kept as
      // Other with its quotes.
      if (c == '"') tokens.push_back({Token::Kind::String, decode_escapes(src.substr(i + 1, j - i - 1)), line});
      else tokens.push_back({Token::Kind::Other, std::string(src.substr(i, j - i + 1)), line});
      i = j + 1;
    } else {
      // Every other character is its own Punct token, so "::" arrives as two ':' tokens and "->"
      // as '-' then '>'.
      tokens.push_back({Token::Kind::Punct, std::string(1, c), line});
      ++i;
    }
  }
  return tokens;
}

bool is_punct(const std::vector<Token>& t, std::size_t i, char c) {
  // Bounds-checked, so callers may pass indexes past the end; i - 2 with i == 1 wraps to a huge
  // value and simply fails the test.
  return i < t.size() && t[i].kind == Token::Kind::Punct && t[i].text[0] == c;
}

// Joins the adjacent string literals starting at i; returns the index after
// them, or i when there is none.
std::size_t read_literal(const std::vector<Token>& t, std::size_t i, std::string& out) {
  out.clear();
  std::size_t j = i;
  while (j < t.size() && t[j].kind == Token::Kind::String) out += t[j++].text;
  return j;
}

// One argument of a call: either a literal (joined) or a plain name
// (possibly qualified); anything else is left alone.
struct Argument {
  enum class Kind { Literal, Name, Other } kind = Kind::Other;
  std::string text;
};

// Reads the arguments of the call whose "(" is at index open.
std::vector<Argument> read_arguments(const std::vector<Token>& t, std::size_t open) {
  std::vector<Argument> args;
  std::size_t i = open + 1;
  while (i < t.size()) {
    const std::size_t start = i;
    // depth counts nested brackets so that commas inside a nested call, subscript or brace list do
    // not split the argument.
    int depth = 0;
    while (i < t.size()) {
      if (t[i].kind == Token::Kind::Punct) {
        const char c = t[i].text[0];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
          if (depth == 0) break;
          --depth;
        }
        if (c == ',' && depth == 0) break;
      }
      ++i;
    }
    Argument a;
    std::string lit;
    // Literal only when every token of the argument is a string.
    if (read_literal(t, start, lit) == i && i > start) {
      a = {Argument::Kind::Literal, lit};
    } else {
      std::string name;
      // Name when the argument holds only identifiers and ':' tokens; "ns::kTitle" keeps only
      // "kTitle", the part after the last colon. An empty argument stays Other.
      bool plain = i > start;
      for (std::size_t k = start; k < i && plain; ++k) {
        if (t[k].kind == Token::Kind::Identifier) name += t[k].text;
        else if (is_punct(t, k, ':')) name += ':';
        else plain = false;
      }
      if (plain) {
        const std::size_t cut = name.rfind(':');
        a = {Argument::Kind::Name, cut == std::string::npos ? name : name.substr(cut + 1)};
      }
    }
    args.push_back(a);
    // The list ends at the closing bracket or at the end of the tokens.
    if (i >= t.size() || !is_punct(t, i, ',')) break;
    ++i;
  }
  return args;
}

}  // namespace

void SourceScanner::scan(std::string_view source, const std::string& file) {
  const std::vector<Token> t = tokenize(source);
  std::string lit;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Calls of tr and tr_for.
    if (t[i].kind == Token::Kind::Identifier && (t[i].text == "tr" || t[i].text == "tr_for") && is_punct(t, i + 1, '(')) {
      // Member calls such as obj.tr(...) or p->tr(...) are skipped.
      const bool member = i > 0 && (is_punct(t, i - 1, '.') || (is_punct(t, i - 1, '>') && is_punct(t, i - 2, '-')));
      const std::vector<Argument> args = read_arguments(t, i + 1);
      // tr takes its text as the first argument and tr_for as the second; the next argument, when
      // it is a literal, is the English text.
      const std::size_t which = t[i].text == "tr" ? 0 : 1;
      if (!member && args.size() > which) {
        const Argument& a = args[which];
        std::string english;
        if (args.size() > which + 1 && args[which + 1].kind == Argument::Kind::Literal) english = args[which + 1].text;
        if (a.kind == Argument::Kind::Literal) found_.push_back({a.text, file, t[i].line, english});
        // A name is kept for texts() to resolve once every file's constants are known.
        if (a.kind == Argument::Kind::Name) pending_.push_back({a.text, file, t[i].line});
      }
      continue;
    }
    // Constants set from a literal: NAME = "..." or NAME{"..."}.
    if (t[i].kind == Token::Kind::Identifier && (is_punct(t, i + 1, '=') || is_punct(t, i + 1, '{'))) {
      if (t.size() > i + 2 && read_literal(t, i + 2, lit) > i + 2) constants_.emplace_back(t[i].text, lit);
    }
    // Message sites: "tr_format_name", "key", ...
    if (t[i].kind == Token::Kind::String && t[i].text.starts_with("tr_format_") && is_punct(t, i + 1, ',')) {
      const std::size_t after = read_literal(t, i + 2, lit);
      if (after > i + 2) {
        std::string english;
        if (is_punct(t, after, ',')) read_literal(t, after + 1, english);
        found_.push_back({lit, file, t[i].line, english});
      }
    }
  }
}

// Each pending name yields one text per constant of that name in any scanned file, with no
// English; a name with no such constant yields nothing.
std::vector<FoundText> SourceScanner::texts() const {
  std::vector<FoundText> all = found_;
  for (const PendingConstant& p : pending_) {
    for (const auto& [name, value] : constants_) {
      if (name == p.name) all.push_back({value, p.file, p.line, {}});
    }
  }
  return all;
}

std::vector<FoundText> scan_program_sources() {
  namespace fs = std::filesystem;
  SourceScanner scanner;
  const fs::path root = fs::path(ORVANE_SOURCE_DIR) / "src";
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    // Directories named build… or starting with a dot are not descended into.
    if (it->is_directory() && (name.starts_with("build") || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".inc")) {
      continue;
    }
    // Each found text records its file relative to the source root.
    scanner.scan(read_file(it->path()), fs::relative(it->path(), ORVANE_SOURCE_DIR).string());
  }
  return scanner.texts();
}

}  // namespace orvane::test
