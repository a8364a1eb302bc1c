/*
 * Formats reals as the shortest digits that read back, in plain form from 1e-3 up to below 1e7 and
 * in E-notation otherwise, and parses integer and real text strictly. The formatter takes
 * std::to_chars scientific output apart into a digit string and an exponent, then lays them out
 * again. The integer parsers share one template that builds the value as a negative number.
 * parseDouble checks the grammar by hand before from_chars converts. Each parser throws
 * NumberFormatException on refused text.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace compat {
namespace {

// Splits the shortest scientific text of to_chars into its digits and decimal exponent.
template <typename T>
QString shortestRealText(T v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (v == 0)
        return std::signbit(v) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    // Without a precision, to_chars gives the shortest digits that read back to the same T, so a
    // float gets float-length digits; 120.0 gives "1.2e+02".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    if (sci.find('.') == std::string::npos) {
        // One significant digit: the text always shows two and picks the closer pair
        // (4.9E-324 rather than 5.0E-324).
        res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 1);
        sci.assign(buf, res.ptr);
    }
    bool negative = false;
    size_t pos = 0;
    if (sci[0] == '-') {
        negative = true;
        pos = 1;
    }
    size_t e = sci.find('e');
    std::string digits;
    for (size_t i = pos; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    // The exponent keeps its sign and leading zero ("+02", "-04"), which stoi reads as 2 and -4.
    int exp = std::stoi(sci.substr(e + 1));
    // Trailing zeros go but one digit stays, so the padded "1.0e+07" leaves digits "1".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (negative)
        out += '-';
    const double mag = std::fabs(static_cast<double>(v));
    // 1e7 itself falls outside the plain range and prints as "1.0E7".
    if (mag >= 1e-3 && mag < 1e7) {
        if (exp >= 0) {
            // The first exp + 1 digits form the integer part, padded with zeros: digits "12" with
            // exp 2 give "120". With no digits left over, the fraction is "0", giving "120.0".
            std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exp + 1));
            while (static_cast<int>(intPart.size()) < exp + 1)
                intPart += '0';
            std::string frac = digits.size() > static_cast<size_t>(exp + 1) ? digits.substr(exp + 1) : "0";
            out += intPart + "." + frac;
        } else {
            // A negative exponent puts -exp - 1 zeros after the point: 0.00125 has digits "125"
            // and exp -3, giving "0.00125".
            out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
        }
    } else {
        // One digit before the point and at least one after, so 1e-4 gives "1.0E-4".
        out += digits.substr(0, 1);
        out += '.';
        out += digits.size() > 1 ? digits.substr(1) : "0";
        out += 'E';
        out += std::to_string(exp);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

template <typename T>
T parseIntegral(const QString& text, const char* what)
{
    auto fail = [&]() -> T {
        throw NumberFormatException(std::string("For input string: \"") + text.toStdString() + "\"" +
                                    (what ? std::string() : std::string()));
    };
    if (text.isEmpty())
        fail();
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
        if (text.size() == 1)
            fail();
    }
    // Accumulate negatively so the minimum value is representable.
    const T limit = negative ? std::numeric_limits<T>::min() : -std::numeric_limits<T>::max();
    // The negative range holds one more value than the positive one. So the positive limit is
    // -max, and the sign is flipped at the end.
    T result = 0;
    for (; i < text.size(); ++i) {
        const int digit = text[i].digitValue();
        // digitValue also accepts digits of other scripts; the code-point check keeps only ASCII
        // 0-9.
        if (digit < 0 || text[i].unicode() > 0x7f)
            fail();
        if (result < limit / 10)
            fail();
        result *= 10;
        // The two checks stop result from passing limit. For "2147483648" the last step gives
        // -2147483640, below -2147483647 + 8, so it fails.
        if (result < limit + digit)
            fail();
        result -= digit;
    }
    return negative ? result : -result;
}

} // namespace

QString doubleToString(double v) { return shortestRealText(v); }
QString floatToString(float v) { return shortestRealText(v); }

int32_t parseInt(const QString& text) { return parseIntegral<int32_t>(text, "int"); }
int64_t parseLong(const QString& text) { return parseIntegral<int64_t>(text, "long"); }

double parseDouble(const QString& input)
{
    // Surrounding control characters and blanks are ignored.
    qsizetype b = 0, e = input.size();
    while (b < e && input[b].unicode() <= ' ')
        ++b;
    while (e > b && input[e - 1].unicode() <= ' ')
        --e;
    const QString text = input.mid(b, e - b);
    const auto fail = [&]() -> double {
        // Blank-only text reports "empty String"; any other refusal quotes the input as given,
        // blanks included.
        throw NumberFormatException(text.isEmpty() ? std::string("empty String")
                                                   : std::string("For input string: \"") + input.toStdString() + "\"");
    };
    if (text.isEmpty())
        fail();
    QString body = text;
    bool negative = false;
    if (body[0] == QLatin1Char('-') || body[0] == QLatin1Char('+')) {
        negative = body[0] == QLatin1Char('-');
        body = body.mid(1);
    }
    // NaN and Infinity are matched exactly and before the suffix is chopped. So "nan" and "NaNd"
    // are refused, while "-NaN" gives NaN.
    if (body == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (body == QLatin1String("Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (!body.isEmpty()) {
        const QChar last = body.back();
        // One suffix letter is dropped: "1.5f" reads as 1.5, while "f" alone leaves nothing and
        // fails the mantissa check.
        if (last == QLatin1Char('d') || last == QLatin1Char('D') || last == QLatin1Char('f') || last == QLatin1Char('F'))
            body.chop(1);
    }
    // Grammar: digits [ . digits ] [ (e|E) [sign] digits ], at least one digit in the mantissa.
    qsizetype i = 0;
    int mantissaDigits = 0;
    while (i < body.size() && body[i].unicode() >= '0' && body[i].unicode() <= '9') {
        ++i;
        ++mantissaDigits;
    }
    if (i < body.size() && body[i] == QLatin1Char('.')) {
        ++i;
        while (i < body.size() && body[i].unicode() >= '0' && body[i].unicode() <= '9') {
            ++i;
            ++mantissaDigits;
        }
    }
    // "." and "e5" are refused here, while "5." and ".5" pass this check.
    if (mantissaDigits == 0)
        fail();
    if (i < body.size() && (body[i] == QLatin1Char('e') || body[i] == QLatin1Char('E'))) {
        ++i;
        if (i < body.size() && (body[i] == QLatin1Char('-') || body[i] == QLatin1Char('+')))
            ++i;
        int expDigits = 0;
        while (i < body.size() && body[i].unicode() >= '0' && body[i].unicode() <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            fail();
    }
    // Anything left over, such as a second sign or an inner blank, is refused.
    if (i != body.size())
        fail();
    const std::string s = body.toStdString();
    double value = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars refuses overflow and underflow; the text reads as infinity or zero.
        const bool tiny = s.find_first_of("123456789") == std::string::npos ||
                          std::strtod(s.c_str(), nullptr) == 0.0;
        // "1e400" becomes infinity and "1e-400" becomes 0.0.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc()) {
        fail();
    }
    // The sign is applied last, so "-0" gives -0.0 and "-1e400" gives negative infinity.
    return negative ? -value : value;
}

float parseFloat(const QString& text)
{
    // The accepted texts and the errors are those of parseDouble; only the result is narrowed.
    return static_cast<float>(parseDouble(text));
}

} // namespace compat
