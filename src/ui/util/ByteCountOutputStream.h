#pragma once
// A pass-through output stream that reports its progress in a label: "Uploaded n of total bytes
// (p%)". Every byte goes on to the target unchanged.
#include <QIODevice>
#include <QPointer>

class QLabel;

namespace util {

class ByteCountOutputStream : public QIODevice {
public:
    ByteCountOutputStream(QIODevice* target, QLabel* label, qint64 total, QObject* parent = nullptr);

    qint64 getCount() const { return count; }
    // The label's text for n of the total.
    static QString progressText(qint64 n, qint64 total);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    QIODevice* target;
    QPointer<QLabel> label;
    qint64 total;
    qint64 count = 0;
};

} // namespace util
