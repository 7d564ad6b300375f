#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace calidra::protocol {

// Thrown by JsonCursor; the text ends with " at line {line} column {column}", the column
// being the byte just read when the fault was noticed.
class JsonDecodeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A strict reader of one JSON text (RFC 8259) for decoders that know the shape they
// expect: it builds no document, reads each value straight into its destination and
// reports type mismatches as "invalid type: {found}, expected {wanted}". Nesting deeper
// than 128 containers is refused so that hostile input cannot exhaust the stack.
class JsonCursor {
  public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    // Consumes the '{' of an object, or fails naming `expected` as the wanted type.
    void begin_object(std::string_view expected);
    // Advances to the next key of the current object and consumes its ':'; false once the
    // closing '}' has been consumed. `key` stays valid until the next call.
    bool next_key(std::string_view& key);

    void begin_array(std::string_view expected);
    // True when another element follows; false once the closing ']' has been consumed.
    bool next_element();

    std::string read_string(std::string_view expected = "a string");
    // Checks that a number comes next, as read_f64 would, but keeps nothing: for fields that
    // must be well-formed and are never used.
    void check_f64();
    bool read_bool();
    // Any JSON number; integers become the nearest double.
    double read_f64();
    // Only plain non-negative integers in range: no fraction, no exponent, no sign.
    std::uint32_t read_u32();
    std::uint64_t read_u64();
    // Consumes a null literal if one comes next.
    bool consume_null();
    // Validates and discards one value of any type.
    void skip_value();

    // Fails unless only whitespace is left.
    void finish();

    [[noreturn]] void fail(std::string_view message) const;

  private:
    struct NumberToken {
        std::string_view text;
        bool negative = false;
        bool integral = true;
        // All digits of integer and fraction part as one integer, while there are at most
        // 19 of them; `exponent` is then the power of ten that scales it to the value.
        std::uint64_t significand = 0;
        bool significand_exact = true;
        long long exponent = 0;
    };

    // The next byte that is not whitespace, without consuming it; '\0' at the end.
    char peek_significant() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void skip_plain_string_bytes();
    [[noreturn]] void fail_invalid_type(std::string_view expected);
    [[noreturn]] void fail_unexpected_byte(std::string_view message);
    void enter_container();
    void expect_literal(std::string_view rest);
    std::string_view scan_string(std::string& scratch);
    void decode_escape(std::string& out);
    std::uint32_t read_hex4();
    NumberToken scan_number();
    std::uint64_t read_unsigned(std::uint64_t max, std::string_view type_name);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    bool first_in_container_ = false;
    std::string scratch_;
};

}  // namespace calidra::protocol
