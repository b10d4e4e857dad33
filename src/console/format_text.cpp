// The bounded formatter.
#include "console/format_text.h"

namespace {

// The output so far: bytes past the capacity are dropped, one byte is always
// kept for the terminating zero.
struct Output {
    char* out;
    uint16_t capacity;
    uint16_t length;

    Output(char* buffer, uint16_t bytes) : out(buffer), capacity(bytes), length(0) {}
    // Adding 1 to the length reserves the zero's place: with capacity 4, characters go in at
    // lengths 0 to 2 and a fourth is dropped. With capacity 0 or 1 nothing is stored.
    void put(char c) {
        if (length + 1 < capacity) out[length++] = c;
    }
    void repeat(char c, int count) {
        for (int i = 0; i < count; ++i) put(c);
    }
};

struct Conversion {
    bool left;
    bool zero_pad;
    bool plus;
    bool space;
    int width;
    int precision;  // -1: none given
    char length;    // 0, 'l' or 'h'

    Conversion()
        : left(false),
          zero_pad(false),
          plus(false),
          space(false),
          width(0),
          precision(-1),
          length(0) {}
};

const int kMaxDigits = 24;  // enough for a 64-bit number

// The digits are collected lowest first and written backwards. For %06ld and -42 there are 2
// digits and a sign, so the body is 3, the padding 3, and the result "-00042".
void put_number(Output& output, const Conversion& request, unsigned long magnitude, bool negative,
                unsigned base, bool upper) {
    const char* digit_set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[kMaxDigits];
    int count = 0;
    // A magnitude of 0 yields no digits here. The least-digits rule below then supplies the single
    // '0', and with a precision of 0 nothing is written, as in C.
    while (magnitude != 0 && count < kMaxDigits) {
        // cppcheck-suppress zerodivcond ; base is 8, 10 or 16, never 0
        digits[count++] = digit_set[magnitude % base];
        magnitude /= base;
    }
    // A precision gives the least number of digits; none means one digit.
    const int least = request.precision < 0 ? 1 : request.precision;
    const int zeros = least > count ? least - count : 0;

    char sign = 0;
    // A minus sign wins over '+', and '+' over a space. Hexadecimal numbers get no sign.
    if (negative) {
        sign = '-';
    } else if (base == 10 && request.plus) {
        sign = '+';
    } else if (base == 10 && request.space) {
        sign = ' ';
    }
    const int body = (sign ? 1 : 0) + zeros + count;
    const int pad = request.width > body ? request.width - body : 0;
    // The '0' flag is ignored with '-' and with a precision, as in C.
    const bool pad_with_zeros = request.zero_pad && !request.left && request.precision < 0;

    // Spaces go before the sign but zeros after it: -5 in width 4 becomes "  -5", or "-005" with
    // the '0' flag.
    if (!request.left && !pad_with_zeros) output.repeat(' ', pad);
    if (sign) output.put(sign);
    if (pad_with_zeros) output.repeat('0', pad);
    output.repeat('0', zeros);
    while (count > 0) output.put(digits[--count]);
    if (request.left) output.repeat(' ', pad);
}

// The caller has already applied any precision in text_length, so the text needs no terminating
// zero. The '0' flag has no effect here; padding is done with spaces.
void put_padded_text(Output& output, const Conversion& request, const char* text, int text_length) {
    const int pad = request.width > text_length ? request.width - text_length : 0;
    if (!request.left) output.repeat(' ', pad);
    for (int i = 0; i < text_length; ++i) output.put(text[i]);
    if (request.left) output.repeat(' ', pad);
}

// Moves the caller's pattern past the digits. Without digits it returns 0, so a missing width pads
// nothing and "%.d" means precision 0, not the -1 that stands for none.
int read_number(const char*& pattern) {
    int value = 0;
    while (*pattern >= '0' && *pattern <= '9') {
        value = value * 10 + (*pattern - '0');
        ++pattern;
    }
    return value;
}

// A short is promoted to int when passed through "...", so 'h' must fetch an int and narrow it
// afterwards. The pointer lets the caller's list advance with each fetch.
long signed_argument(const Conversion& request, va_list* args) {
    if (request.length == 'l') return va_arg(*args, long);
    const int value = va_arg(*args, int);
    return request.length == 'h' ? static_cast<short>(value) : value;
}

// Narrowing keeps the low 16 bits: where int is wider than that, %hX of 12345h prints 2345.
unsigned long unsigned_argument(const Conversion& request, va_list* args) {
    if (request.length == 'l') return va_arg(*args, unsigned long);
    const unsigned value = va_arg(*args, unsigned);
    return request.length == 'h' ? static_cast<unsigned short>(value) : value;
}

}  // namespace

// Copies plain characters and expands conversions in one pass. Output that does not fit is
// dropped, but its arguments are still consumed. The result counts the characters stored, so
// unlike vsnprintf it does not tell how much room the full text needed.
uint16_t format_text_v(char* out, uint16_t capacity, const char* pattern, va_list args) {
    Output output(out, capacity);
    // A local copy, so that the helpers can take the arguments through a
    // pointer whatever type va_list has on the machine.
    va_list arguments;
    va_copy(arguments, args);

    while (*pattern != 0) {
        if (*pattern != '%') {
            output.put(*pattern++);
            continue;
        }
        // Remembers the '%', so that an unknown or unfinished conversion can be copied out whole.
        const char* start = pattern++;
        Conversion request;
        // Flags may come in any order. They are taken before the width, so in %04X the 0 is a flag
        // and the width is 4.
        for (;; ++pattern) {
            if (*pattern == '-') {
                request.left = true;
            } else if (*pattern == '0') {
                request.zero_pad = true;
            } else if (*pattern == '+') {
                request.plus = true;
            } else if (*pattern == ' ') {
                request.space = true;
            } else {
                break;
            }
        }
        request.width = read_number(pattern);
        if (*pattern == '.') {
            ++pattern;
            request.precision = read_number(pattern);
        }
        if (*pattern == 'l' || *pattern == 'h') request.length = *pattern++;

        const char conversion = *pattern;
        if (conversion == 0) {
            // A pattern ending inside a conversion: keep what was there.
            while (start < pattern) output.put(*start++);
            break;
        }
        ++pattern;
        switch (conversion) {
            case 'd':
            case 'i': {
                const long value = signed_argument(request, &arguments);
                // The negation is done in unsigned arithmetic because the most negative long has
                // no positive counterpart; with a 32-bit long, -2147483648 gives the magnitude
                // 80000000h.
                const unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value)
                                                          : static_cast<unsigned long>(value);
                put_number(output, request, magnitude, value < 0, 10, false);
                break;
            }
            case 'u':
                put_number(output, request, unsigned_argument(request, &arguments), false, 10,
                           false);
                break;
            case 'x':
            case 'X':
                put_number(output, request, unsigned_argument(request, &arguments), false, 16,
                           conversion == 'X');
                break;
            case 'c': {
                // A char arrives promoted to int. A value of 0 is stored and counted like any
                // other character, so the returned length can then exceed what strlen finds.
                const char c = static_cast<char>(va_arg(arguments, int));
                put_padded_text(output, request, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(arguments, const char*);
                // The substitute obeys width and precision like any text: %.3s with a null pointer
                // writes "(nu".
                if (text == nullptr) text = "(null)";
                int text_length = 0;
                while (text[text_length] != 0 &&
                       (request.precision < 0 || text_length < request.precision)) {
                    ++text_length;
                }
                put_padded_text(output, request, text, text_length);
                break;
            }
            case '%':
                output.put('%');
                break;
            // No argument is fetched, so the following conversions keep theirs: "%5q%d" with 7
            // gives "%5q7".
            default:
                // Not a conversion of ours: written as it stands.
                while (start < pattern) output.put(*start++);
                break;
        }
    }
    va_end(arguments);
    // The length stays below a nonzero capacity, so the zero always fits. With capacity 0 the
    // buffer is not touched.
    if (capacity != 0) out[output.length] = 0;
    return output.length;
}

uint16_t format_text(char* out, uint16_t capacity, const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    const uint16_t length = format_text_v(out, capacity, pattern, args);
    va_end(args);
    return length;
}
