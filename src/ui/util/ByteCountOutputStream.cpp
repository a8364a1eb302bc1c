/*
 * Wraps a target device as an unbuffered, write-only sequential device that forwards each write to
 * the target, adds the bytes the target accepted to a running count, and shows that count against
 * the total in the label. Reading always fails.
 */
#include "util/ByteCountOutputStream.h"

#include <QLabel>

namespace util {

ByteCountOutputStream::ByteCountOutputStream(QIODevice* target_, QLabel* label_, qint64 total_, QObject* parent)
    : QIODevice(parent)
    , target(target_)
    , label(label_)
    , total(total_)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (label)
        label->setText(QStringLiteral("Uploaded 0 of ") + QString::number(total) + QStringLiteral(" (0%)"));
}

QString ByteCountOutputStream::progressText(qint64 n, qint64 total)
{
    // A total of 0 would divide by zero: it counts as done.
    const qint64 percent = total > 0 ? n * 100 / total : 100;
    return QStringLiteral("Uploaded ") + QString::number(n) + QStringLiteral(" of ") + QString::number(total)
           + QStringLiteral(" bytes (") + QString::number(percent) + QStringLiteral("%)");
}

qint64 ByteCountOutputStream::writeData(const char* data, qint64 length)
{
    if (!target)
        return -1;
    const qint64 written = target->write(data, length);
    if (written < 0)
        return -1;
    // Only the bytes the target reports are counted, so a partial write shows real progress: 250
    // of 1000 gives "Uploaded 250 of 1000 bytes (25%)".
    count += written;
    if (label)
        label->setText(progressText(count, total));
    return written;
}

} // namespace util
