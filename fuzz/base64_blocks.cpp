// libFuzzer target: the block-streaming codec against the one-shot codec (first byte: option bits).
// Encoding gives the one-shot text byte for byte. Decoding goes on after padding where one-shot
// decoding stops, so what the streaming decoder accepts the one-shot decoder accepts too, and its
// result starts with the one-shot result (equal when no group ends with padding early).
#include <QBuffer>
#include <cstdlib>

#include "FuzzMain.h"
#include "compat/Base64.h"

namespace {

QByteArray streamed(const QByteArray& input, int options, bool encode)
{
    QBuffer in, out;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    if (encode)
        util::Base64::encodeStream(in, out, options);
    else
        util::Base64::decodeStream(in, out, options);
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using util::Base64;
    if (size == 0)
        return 0;
    const int options = data[0] & (Base64::URL_SAFE | Base64::ORDERED | Base64::DONT_BREAK_LINES);
    const QByteArray rest = fuzzmain::bytes(data + 1, size - 1);

    const QByteArray text = Base64::encodeBytes(rest, options).toLatin1();
    if (streamed(rest, options, true) != text || streamed(text, options, false) != rest)
        std::abort(); // streaming encoding differs from one-shot, or does not decode back

    QByteArray decoded;
    try {
        decoded = streamed(rest, options, false);
    } catch (const Base64::Error&) {
        return 0; // refused: a bad character, misplaced padding or a cut group
    }
    QString why;
    const std::optional<QByteArray> read = Base64::decode(rest, 0, rest.size(), options, why);
    if (!read)
        std::abort(); // the one-shot decoder refuses what the streaming decoder read
    const QByteArray& oneShot = *read;
    if (!decoded.startsWith(oneShot) || (!rest.contains('=') && decoded != oneShot))
        std::abort();
    return 0;
}
